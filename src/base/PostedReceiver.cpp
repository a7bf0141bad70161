#include "base/PostedReceiver.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdint>
#include <new>

namespace tirilo {

namespace {

// Qt has about 64000 event type numbers for a whole run and never gives one
// back, so all receivers share one: a notification reaches only the receiver
// it was posted to anyway. (One number per receiver ran out after that many
// melody components had been made, and -1 came back.)
QEvent::Type NotificationType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// 64 notifications may wait at once without the heap: more than a stalled
// UI thread gathers from the 10 ms clock in half a second.
constexpr int PoolSlots = 64;
struct alignas(std::max_align_t) PoolSlot {
    unsigned char bytes[sizeof(TPostedReceiver::Notification)];
};
PoolSlot pool[PoolSlots];
// Bit i set: slot i is free. Taken by the posting thread, given back by the
// receiving one, so a lock-free word rather than a mutex.
std::atomic<std::uint64_t> freeSlots{~std::uint64_t{0}};

bool InPool(const void* p)
{
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    return address >= reinterpret_cast<std::uintptr_t>(pool) &&
           address < reinterpret_cast<std::uintptr_t>(pool + PoolSlots);
}

} // namespace

void* TPostedReceiver::Notification::operator new(std::size_t size)
{
    if (size <= sizeof(PoolSlot)) {
        std::uint64_t available = freeSlots.load(std::memory_order_relaxed);
        while (available != 0) {
            const int i = __builtin_ctzll(available);
            const std::uint64_t rest = available & ~(std::uint64_t{1} << i);
            if (freeSlots.compare_exchange_weak(available, rest, std::memory_order_acquire, std::memory_order_relaxed))
                return pool[i].bytes;
        }
    }
    return ::operator new(size);
}

void TPostedReceiver::Notification::operator delete(void* p) noexcept
{
    if (!InPool(p)) {
        ::operator delete(p);
        return;
    }
    const auto i = static_cast<const PoolSlot*>(p) - pool;
    freeSlots.fetch_or(std::uint64_t{1} << i, std::memory_order_release);
}

TPostedReceiver::TPostedReceiver(std::function<void(QEvent*)> handler)
    : handler_(std::move(handler)), type_(NotificationType())
{
}

void TPostedReceiver::Post(quintptr word)
{
    QCoreApplication::postEvent(this, new Notification(type_, word));
}

bool TPostedReceiver::event(QEvent* e)
{
    if (e->type() == type_) {
        if (handler_)
            handler_(e);
        return true;
    }
    return QObject::event(e);
}

} // namespace tirilo

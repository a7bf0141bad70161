#include "backends/DueEventQueue.h"

namespace tirilo {

// One ring slot stays empty to tell a full ring from an empty one.
TDueEventQueue::TDueEventQueue(std::size_t capacity) : Ring(capacity + 1), Waiting(capacity) {}

bool TDueEventQueue::Push(std::uint32_t message, std::int64_t due)
{
    const std::size_t tail = Tail.load(std::memory_order_relaxed);
    const std::size_t next = (tail + 1) % Ring.size();
    if (next == Head.load(std::memory_order_acquire))
        return false;
    Ring[tail] = {message, due};
    Tail.store(next, std::memory_order_release);
    return true;
}

std::int64_t TDueEventQueue::NextDue()
{
    auto none = [](std::uint32_t) {};
    Drain(none);
    return WaitingCount > 0 ? Waiting[0].Due : Never;
}

void TDueEventQueue::Clear()
{
    Head.store(Tail.load(std::memory_order_acquire), std::memory_order_release);
    WaitingCount = 0;
}

} // namespace tirilo

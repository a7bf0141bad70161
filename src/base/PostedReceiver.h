#pragma once
// Receives notifications posted from other threads and runs them on the
// thread that owns it (the UI thread), one event-loop message at a time.
#include <QEvent>
#include <QObject>

#include <cstddef>
#include <functional>

namespace tirilo {

class TPostedReceiver : public QObject {
public:
    explicit TPostedReceiver(std::function<void(QEvent*)> handler);
    // Thread-safe: queues one notification carrying an optional word.
    void Post(quintptr word = 0);
    // Event type number of the notifications, the same for every receiver.
    QEvent::Type Type() const { return type_; }

    class Notification : public QEvent {
    public:
        Notification(QEvent::Type type, quintptr value) : QEvent(type), word(value) {}
        quintptr word;
        // Qt deletes a posted event once it is delivered. Notifications take
        // their memory from a fixed pool shared by all receivers and give it
        // back there, so that a timer's tick costs no heap allocation while
        // fewer than a pool's worth wait; more come from the heap.
        static void* operator new(std::size_t size);
        static void operator delete(void* p) noexcept;
    };

protected:
    bool event(QEvent* e) override;

private:
    std::function<void(QEvent*)> handler_;
    QEvent::Type type_;
};

} // namespace tirilo

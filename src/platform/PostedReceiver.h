#pragma once
// Receives notifications posted from other threads and runs them on the
// thread that owns it (the UI thread), one event-loop message at a time.
#include <QEvent>
#include <QObject>

#include <functional>

namespace tirilo {

class TPostedReceiver : public QObject {
public:
    // Event type number of the notifications, the same for every receiver.
    explicit TPostedReceiver(std::function<void(QEvent*)> handler);
    // Thread-safe: queues one notification carrying an optional word.
    void Post(quintptr word = 0);
    QEvent::Type Type() const { return type_; }

    class Notification : public QEvent {
    public:
        Notification(QEvent::Type type, quintptr value) : QEvent(type), word(value) {}
        quintptr word;
    };

protected:
    bool event(QEvent* e) override;

private:
    std::function<void(QEvent*)> handler_;
    QEvent::Type type_;
};

} // namespace tirilo

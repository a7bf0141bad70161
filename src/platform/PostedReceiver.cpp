#include "PostedReceiver.h"

#include <QCoreApplication>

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

} // namespace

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

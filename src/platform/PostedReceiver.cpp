#include "PostedReceiver.h"

#include <QCoreApplication>

namespace tirilo {

TPostedReceiver::TPostedReceiver(std::function<void(QEvent*)> handler)
    : handler_(std::move(handler)), type_(static_cast<QEvent::Type>(QEvent::registerEventType()))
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

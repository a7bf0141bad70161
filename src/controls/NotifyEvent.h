#pragma once
// Plain notification of a control: the handler gets the control as sender.
#include <functional>

class QObject;

namespace tirilo {

using TNotifyEvent = std::function<void(QObject* Sender)>;

} // namespace tirilo

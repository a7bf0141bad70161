#pragma once
// Plain notification of a control: the handler gets the control as sender.
#include <functional>

class QObject;

using TNotifyEvent = std::function<void(QObject* Sender)>;

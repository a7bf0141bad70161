/*
 * Turns raw Qt events into ordered enter and leave calls. The event filter only marks the state as
 * dirty and follows the mouse capture; when the event loop is about to block, Idle runs CheckNow,
 * which compares the control now under the pointer, or chosen by the keyboard, with the last one
 * seen and notifies the two.
 */
#include "HoverTracker.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

namespace tirilo {

THoverTracker::THoverTracker(QApplication& app, TExceptionSink onException)
    : QObject(&app), onException_(std::move(onException))
{
    app.installEventFilter(this);
    // Emitted only when the loop will block for more events, never from a
    // plain processEvents(): exactly the idle moments we want.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(app.thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &THoverTracker::Idle);
}

THoverTracker::~THoverTracker() = default;

void THoverTracker::Add(QWidget* control, IHoverTarget* target)
{
    targets_.insert(control, target);
}

void THoverTracker::Remove(QWidget* control)
{
    // A removed control gets no leave call; it is just forgotten, so no later check can reach its
    // target.
    targets_.remove(control);
    if (mouseControl_ == control)
        mouseControl_ = nullptr;
    if (capture_ == control)
        capture_ = nullptr;
}

// Climbs to the nearest registered ancestor, so a child inside a control counts as that control.
// With none registered, the widget itself is returned.
QWidget* THoverTracker::ControlAt(QWidget* widget) const
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (targets_.contains(w))
            return w;
    return widget;
}

void THoverTracker::SetKeyboardControl(QWidget* control)
{
    keyboard_ = control;
    keyboardLeads_ = true;
    pointerAtKey_ = QCursor::pos();
    dirty_ = true;
}

void THoverTracker::Idle()
{
    if (dirty_)
        CheckNow();
}

void THoverTracker::CheckNow()
{
    // Returns with dirty_ still set, so the change is picked up by an idle check after the running
    // delivery ends.
    if (depth_ > 0)
        return;
    // Cleared before the handlers run, so that events they cause can mark the state dirty again.
    dirty_ = false;
    const QPoint pointer = QCursor::pos();
    if (keyboardLeads_ && pointer != pointerAtKey_)
        keyboardLeads_ = false;
    QWidget* now = keyboardLeads_ ? (keyboard_ && keyboard_->isVisible() ? keyboard_.data() : nullptr)
                                  : ControlAt(QApplication::widgetAt(pointer));
    if (now == mouseControl_)
        return;
    ++depth_;
    QPointer<QWidget> old = mouseControl_;
    QPointer<QWidget> next = now;
    // Updated before any handler runs and even when a capture silences the calls, which is why a
    // release alone later shows no change.
    mouseControl_ = now;
    // Both calls are judged by this one copy, even if the leave handler dispatches the release
    // that ends the capture. The QPointers turn null if a handler deletes a widget.
    const QPointer<QWidget> capture = capture_;
    if (old && (!capture || old == capture))
        Notify(old, false);
    if (next && (!capture || next == capture))
        Notify(next, true);
    --depth_;
}

void THoverTracker::Notify(QWidget* control, bool enter)
{
    // Looked up at the moment of the call, so a control removed by the preceding leave handler, or
    // one never registered, is passed over.
    IHoverTarget* target = targets_.value(control);
    if (!target)
        return;
    try {
        if (enter)
            target->MouseEnterNotify();
        else
            target->MouseLeaveNotify();
    } catch (const std::exception& e) {
        if (onException_)
            onException_(e);
    }
}

bool THoverTracker::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    // The pointer moved, or a widget appeared, went, moved or changed its
    // stacking: the control under the pointer may be another one now.
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ZOrderChange:
    case QEvent::ParentChange:
    case QEvent::ChildRemoved:
    case QEvent::WindowStateChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        dirty_ = true;
        break;
    default:
        break;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The event passes the filter again for each parent it propagates
        // to; the first widget to get it holds the capture.
        if (watched->isWidgetType() && !buttonsDown_) {
            buttonsDown_ = true;
            capture_ = ControlAt(static_cast<QWidget*>(watched));
        }
        break;
    case QEvent::MouseButtonRelease:
        // buttons() holds what is still down after this release: with left and right pressed,
        // letting go of left keeps the capture.
        if (watched->isWidgetType() && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
            buttonsDown_ = false;
            capture_ = nullptr;
        }
        break;
    default:
        break;
    }
    // Never consumes an event; the widgets receive everything as usual.
    return false;
}

} // namespace tirilo

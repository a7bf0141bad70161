#include "HoverTracker.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

namespace tirilo {

THoverTracker::THoverTracker(QApplication& app, TExceptionSink onException)
    : QObject(&app), FOnException(std::move(onException))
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
    FTargets.insert(control, target);
}

void THoverTracker::Remove(QWidget* control)
{
    FTargets.remove(control);
    if (FMouseControl == control)
        FMouseControl = nullptr;
    if (FCapture == control)
        FCapture = nullptr;
}

QWidget* THoverTracker::ControlAt(QWidget* widget) const
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (FTargets.contains(w))
            return w;
    return widget;
}

void THoverTracker::Idle()
{
    if (FDirty)
        CheckNow();
}

void THoverTracker::CheckNow()
{
    if (FDepth > 0)
        return;
    FDirty = false;
    QWidget* now = ControlAt(QApplication::widgetAt(QCursor::pos()));
    if (now == FMouseControl)
        return;
    ++FDepth;
    QPointer<QWidget> old = FMouseControl;
    QPointer<QWidget> next = now;
    FMouseControl = now;
    const QPointer<QWidget> capture = FCapture;
    if (old && (!capture || old == capture))
        Notify(old, false);
    if (next && (!capture || next == capture))
        Notify(next, true);
    --FDepth;
}

void THoverTracker::Notify(QWidget* control, bool enter)
{
    IHoverTarget* target = FTargets.value(control);
    if (!target)
        return;
    try {
        if (enter)
            target->MouseEnterNotify();
        else
            target->MouseLeaveNotify();
    } catch (const std::exception& e) {
        if (FOnException)
            FOnException(e);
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
        FDirty = true;
        break;
    default:
        break;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The event passes the filter again for each parent it propagates
        // to; the first widget to get it holds the capture.
        if (watched->isWidgetType() && !FButtonsDown) {
            FButtonsDown = true;
            FCapture = ControlAt(static_cast<QWidget*>(watched));
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched->isWidgetType() && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
            FButtonsDown = false;
            FCapture = nullptr;
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace tirilo

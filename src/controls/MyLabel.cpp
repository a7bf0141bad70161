#include "MyLabel.h"

#include <QMouseEvent>

namespace tirilo {

TMyLabel::TMyLabel(THoverTracker* tracker, QWidget* parent) : QLabel(parent), tracker_(tracker)
{
    InstallAccessibleControls();
    accessible_.Role = TAccessibleRole::Link;
    setFocusPolicy(Qt::TabFocus);
    if (tracker_)
        tracker_->Add(this, this);
}

void TMyLabel::Press()
{
    if (OnClick)
        OnClick(this);
    else
        MouseEnterNotify();
}

TMyLabel::~TMyLabel()
{
    if (tracker_)
        tracker_->Remove(this);
}

// Neither notification goes on to the parent: the page is not told that the
// pointer entered or left one of its labels.
void TMyLabel::MouseEnterNotify()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TMyLabel::MouseLeaveNotify()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TMyLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnClick) {
        pressed_ = true;
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void TMyLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        event->accept();
        if (rect().contains(event->position().toPoint()) && OnClick)
            OnClick(this);
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

// The second press of a double click starts no click: a double click clicks
// once, as on a button.
void TMyLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnClick) {
        event->accept();
        return;
    }
    QLabel::mouseDoubleClickEvent(event);
}

} // namespace tirilo

#pragma once
// A text label that tells when the pointer moves onto it and off it again.
// Everything else is QLabel's. The notifications come from the hover tracker
// (see HoverTracker.h), so they arrive only at idle, the leave of the old
// control before the enter of the new one.
#include "controls/HoverTracker.h"
#include "controls/NotifyEvent.h"

#include <QLabel>
#include <QPointer>

namespace tirilo {

class TMyLabel : public QLabel, public IHoverTarget {
    Q_OBJECT
public:
    // `tracker` may be null: the label then gets no enter or leave.
    explicit TMyLabel(THoverTracker* tracker, QWidget* parent = nullptr);
    ~TMyLabel() override;

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    // A press and release of the left button on the label.
    TNotifyEvent OnClick;

    // A number the page logic keeps with the label (the song number).
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    void MouseEnterNotify() override;
    void MouseLeaveNotify() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPointer<THoverTracker> tracker_;
    int tag_ = 0;
    bool pressed_ = false;
};

} // namespace tirilo

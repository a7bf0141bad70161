#pragma once
// A text label that tells when the pointer moves onto it and off it again.
// Everything else is QLabel's. The notifications come from the hover tracker
// (see HoverTracker.h), so they arrive only at idle, the leave of the old
// control before the enter of the new one.
#include "controls/Accessible.h"
#include "controls/HoverTracker.h"
#include "controls/NotifyEvent.h"

#include <QLabel>
#include <QPointer>

namespace tirilo {

// To a screen reader a link by default (see Accessible.h); the keyboard can
// focus it, a click does not.
class TMyLabel : public QLabel, public IHoverTarget, public IAccessibleControl {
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

    TAccessibleTraits& Accessible() override { return accessible_; }
    // The click; a label without one does what the pointer on it does
    // ("über Tirilo" shows its panel).
    void Press() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPointer<THoverTracker> tracker_;
    int tag_ = 0;
    bool pressed_ = false;
    TAccessibleTraits accessible_;
};

} // namespace tirilo

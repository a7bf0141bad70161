#pragma once
// Produces the pointer's enter and leave notifications for our controls.
//
// Qt sends its own enter and leave events at once, even from inside
// processEvents(), so a button morphing with pending events dispatched could
// be told about the next control while its own morph still runs. The tracker
// instead looks at the control under the pointer only when the event loop is
// about to wait for more events (idle); if it changed, the old control is told
// it was left before the new one is told it was entered. Nothing is delivered
// while a delivery is still running, even when that handler dispatches
// pending events or opens a nested event loop; the check after it catches up.
//
// While a control holds the mouse capture (from a press on it until every
// button is released) only that control is told: it gets leave and enter as
// the pointer leaves and re-enters it, the controls passed over get nothing,
// and the one under the pointer at the release gets no enter until the
// control under the pointer changes again.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>

class QApplication;

namespace tirilo {

// A control that wants to be told.
class IHoverTarget {
public:
    virtual ~IHoverTarget() = default;
    virtual void MouseEnterNotify() = 0;
    virtual void MouseLeaveNotify() = 0;
};

class THoverTracker : public QObject {
    Q_OBJECT
public:
    // Gets an exception that leaves a notification handler (the standard
    // exception box, in the program); without it such exceptions are dropped,
    // since none may unwind into Qt's event loop.
    using TExceptionSink = std::function<void(const std::exception&)>;

    THoverTracker(QApplication& app, TExceptionSink onException = {});
    ~THoverTracker() override;

    void Add(QWidget* control, IHoverTarget* target);
    void Remove(QWidget* control);

    // The idle check: looks up the control under the pointer and tells the
    // old and the new one. Does nothing while a delivery is running.
    void CheckNow();

    // The keyboard's choice: until the pointer moves again, the checks treat
    // `control` as the control under the pointer (null: none), so that the
    // last used of pointer and keyboard decides which control is lit.
    void SetKeyboardControl(QWidget* control);
    // The keyboard leads: it chose a control and the pointer has not moved since.
    bool KeyboardLeads() const { return keyboardLeads_; }
    // The keyboard's choice while it leads, else null.
    QWidget* KeyboardControl() const { return keyboardLeads_ ? keyboard_.data() : nullptr; }

    // The control seen under the pointer by the last check (a tracked control,
    // or the untracked widget there, or null).
    QWidget* MouseControl() const { return mouseControl_; }
    QWidget* CaptureControl() const { return capture_; }
    bool Delivering() const { return depth_ > 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs when the event loop is about to wait: the check, if anything that
    // could change the control under the pointer has happened since the last
    // one (asking for the pointer's position may be a round trip to the
    // display server, and the loop goes idle after every timer tick).
    void Idle();
    QWidget* ControlAt(QWidget* widget) const;
    void Notify(QWidget* control, bool enter);

    TExceptionSink onException_;
    QHash<QWidget*, IHoverTarget*> targets_;
    QPointer<QWidget> mouseControl_;
    QPointer<QWidget> capture_;
    bool buttonsDown_ = false;
    int depth_ = 0;
    bool dirty_ = true;
    QPointer<QWidget> keyboard_;
    bool keyboardLeads_ = false;
    QPoint pointerAtKey_; // where the pointer was when the keyboard took the lead
};

} // namespace tirilo

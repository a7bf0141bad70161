#pragma once
// What a screen reader is told about the songbook's own controls (the morph
// buttons and the hover labels), which Qt knows only as plain widgets: their
// role, name, action, state and value, from the traits each control carries.
// A control is a push button or a link with the action "press" (its click),
// an item of a list, a check box with its state or a spin button with its
// value and range. Items that name the same list are gathered, on the page
// they lie on, into one list of that name ("Lieder"), so that a page of
// titles reads as a list wherever it is made.
#include <QString>

#include <functional>

class QWidget;

namespace tirilo {

enum class TAccessibleRole { Button, Link, ListItem, CheckBox, SpinButton };

struct TAccessibleTraits {
    TAccessibleRole Role = TAccessibleRole::Button;
    QString List;                  // a list item's list, by its name
    std::function<bool()> Checked; // a check box's state
    // A spin button's value, its range and a step up (1) or down (-1).
    std::function<int()> Value;
    int Minimum = 0;
    int Maximum = 0;
    std::function<void(int step)> Step;
};

// A control that tells a screen reader what it is.
class IAccessibleControl {
public:
    virtual ~IAccessibleControl() = default;
    virtual TAccessibleTraits& Accessible() = 0;
    // What the action does: the control's click.
    virtual void Press() = 0;
};

// Lets Qt ask the traits of every such control (the controls call it as
// they are made; once is enough).
void InstallAccessibleControls();

// Marks `page` as a page or panel whose list items are gathered into their
// lists; before the screen reader first asks for it.
void MarkAccessiblePage(QWidget* page);

// Marks `widget` as text that changes (the lyrics): a label to a screen
// reader, its name the text it shows.
void MarkAccessibleText(QWidget* widget);

// Tells a listening screen reader that a check box switched or a spin
// button changed its value.
void AccessibleStateChanged(QWidget* control);

} // namespace tirilo

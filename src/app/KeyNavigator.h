#pragma once
// The songbook without a mouse: keyboards and presenter remotes (which send
// Page Up and Page Down). On the cover Enter, Space or Page Down opens the
// contents; on the contents page the arrow keys light the titles one after
// the other in reading order (left column, then right) with the same preview
// the pointer shows, Enter or Space opens the lit song and Escape goes back
// to the cover; on the song page Space or Enter plays and pauses, Escape or
// Backspace stops and goes back, Page Down and Page Up open the next and the
// previous song. Tab and Shift+Tab light the buttons and labels of a page
// one after the other, Enter or Space then clicks the lit one. F11 switches
// full screen on and off, Escape also leaves it.
//
// The keyboard lights a control through the hover tracker, as if the
// pointer were on it, so the control is lit exactly as under the pointer
// and the last used of pointer and keyboard decides which one is lit.
#include <QPointer>
#include <QWidget>
#include <Qt>

#include <functional>
#include <vector>

class QWidget;

namespace tirilo {

class TPages;
class TSongPage;
class THoverTracker;

// What the keys ask of the window.
struct TKeyActions {
    std::function<void()> OpenContents;
    std::function<void()> BackToCover;
    std::function<void(QWidget* title)> OpenSong; // the title's label
    std::function<void()> PlayPause;
    std::function<void()> StopAndBack;
    // From the song page to the song after (step 1) or before (step -1) the
    // one shown, in its book.
    std::function<void(int step)> ChangeSong;
    std::function<void()> ToggleFullScreen;
    std::function<bool()> FullScreen;
};

class TKeyNavigator {
public:
    // `songPage` gives the song page once it is built (null before);
    // `hover` may be null, the navigator then tells the controls itself.
    TKeyNavigator(TPages& pages, std::function<TSongPage*()> songPage, THoverTracker* hover, TKeyActions actions);

    // A key press; true when it was one of the navigation keys and was handled.
    bool KeyPress(int qtKey, Qt::KeyboardModifiers modifiers);

    // The control the keyboard lit, while the pointer has not moved since.
    QWidget* KeyboardControl() const;

    // The song after (step 1) or before (step -1) a song in the book's
    // order, round at the ends.
    static int NeighbourSong(int number, int step);

private:
    enum class TPage { None, Cover, Contents, Song };
    TPage Shown() const;
    // The lit control of the shown page: the keyboard's, else the pointer's.
    QWidget* Lit() const;
    std::vector<QWidget*> TabOrder(TPage page) const;
    std::vector<QWidget*> Titles() const;
    void Light(QWidget* control);
    // Moves the light `step` places through `controls`, round at the ends.
    void Step(const std::vector<QWidget*>& controls, int step);
    bool Activate(TPage page);

    TPages& pages_;
    std::function<TSongPage*()> songPage_;
    THoverTracker* hover_;
    TKeyActions actions_;
    QPointer<QWidget> lit_; // without a hover tracker: the control told last
    int lastTitle_ = -1;     // index of the title the keyboard lit last
};

} // namespace tirilo

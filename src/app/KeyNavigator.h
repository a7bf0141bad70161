#pragma once
// The songbook without a mouse: keyboards and presenter remotes. Remotes
// send Page Down and Page Up for their arrows, F5 or Shift+F5 (some
// alternate with Escape) for "start the presentation", and `.` or B for
// "blank screen"; with these alone a teacher goes from the cover into a
// song, starts and pauses it and goes on to the next one.
//
// Cover: Enter, Space, Page Down, F5 and Shift+F5 open the contents, always,
// whatever the pointer rests on; Escape leaves full screen.
// Contents: the arrow keys and Page Down/Up light the titles one after the
// other in reading order (left column, then right) with the same preview the
// pointer shows; Enter or Space opens the title the keyboard lit; F5 or
// Shift+F5 opens it (or the first title) and sings it; Escape goes back to
// the cover. "Singkreis" is the remote's stop before the first title (Page
// Up there, Page Down on to the first title): Enter, Space or F5 on it open
// the chooser of the song lists with its first list lit.
// Chooser: Page Down/Up and the arrows light the lists one after the other,
// through all its pages, and "Gute Nacht …"; Enter, Space or F5 start the
// lit list (or open "Gute Nacht …"), F5 with nothing lit the first list;
// Escape closes the chooser, "Singkreis" lit again.
// Song: Space, Enter, F5, Shift+F5, `.` and B sing and pause; Escape pauses
// a song that sings and goes back to the contents from one that does not;
// Backspace stops and goes back; Page Down and Page Up open the next and the
// previous song, ready to sing.
// Everywhere: Tab and Shift+Tab light the controls of a page one after the
// other, Enter or Space then clicks the lit one (on the cover Enter always
// opens); F11 switches full screen on and off. Moving between pages keeps
// full screen.
//
// The keyboard lights a control through the hover tracker, as if the
// pointer were on it, so the control is lit exactly as under the pointer
// and the last used of pointer and keyboard decides which one is lit. A key
// clicks only what the keyboard itself lit: a control lit by the pointer is
// never clicked by a key. The arrows go on from the pointer's title, which
// the keyboard thereby takes over.
#include <QPointer>
#include <QWidget>
#include <Qt>

#include <functional>
#include <vector>

class QWidget;

namespace tirilo {

class TOwnBookPage;
class TPages;
class TSongPage;
class TSingkreis;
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
    // The contents page's title of the song shown, or null (none there).
    std::function<QWidget*()> SongTitle;
    std::function<void()> ToggleFullScreen;
    std::function<bool()> FullScreen;
    // To the own book's contents and back to the built-in one.
    std::function<void()> OpenOwnBook;
    std::function<void()> BackFromOwnBook;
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

    // A page was shown: the focus goes to its first control, where a screen
    // reader finds it ("öffnen", the title the keys lit last or the first,
    // play or pause).
    void PageShown();

    // A Singkreis has ended or was left: back on the contents page the
    // remote stands on "Singkreis" again, ready for the next list.
    void ListLeft();

    // The song after (step 1) or before (step -1) a song in the book's
    // order, round at the ends.
    static int NeighbourSong(int number, int step);

    // The own book's contents, "Meine Lieder", once built: its titles are
    // lit with the keys the built-in contents page takes, from one double
    // page to the next; Page Down on the built-in page's last title turns
    // to it, Page Up on its first song and Escape turn back.
    TOwnBookPage* OwnBook = nullptr;
    // The Singkreis chooser on the contents page, once built, and its link.
    TSingkreis* Singkreis = nullptr;

private:
    enum class TPage { None, Cover, Contents, Chooser, Song, OwnBook };
    TPage Shown() const;
    // The lit control of the shown page: the keyboard's, else the pointer's.
    QWidget* Lit() const;
    std::vector<QWidget*> TabOrder(TPage page) const;
    std::vector<QWidget*> Titles() const;
    // Lights `control` for the keyboard and gives it the focus.
    void Light(QWidget* control);
    void Focus(QWidget* control);
    // Sings or pauses; the focus goes to the lyrics while it sings.
    void PlayPause();
    // Moves the light `step` places through `controls`, round at the ends.
    void Step(const std::vector<QWidget*>& controls, int step);
    bool Activate(TPage page);
    // The titles of the page shown: the built-in ones or the own book's double page.
    std::vector<QWidget*> PageTitles(TPage page) const;
    // Lights the own song `step` songs on from the one lit, turning the
    // double page where it stands on another; round at the ends.
    void StepOwn(int step);
    // Opens the chooser from its link and lights its first list.
    void OpenChooser();
    bool ChooserKey(int key, bool start);

    TPages& pages_;
    std::function<TSongPage*()> songPage_;
    THoverTracker* hover_;
    TKeyActions actions_;
    QPointer<QWidget> lit_; // without a hover tracker: the control told last
    int lastTitle_ = -1;     // index of the title the keyboard lit last
};

} // namespace tirilo

/*
 * Routes key presses by the page that is showing. KeyPress first turns away keys held with command
 * modifiers, then handles what works the same everywhere, and last the keys of the single page.
 * Shown works the page out anew from the widgets' hidden state, so no page variable has to be kept
 * in step. Moves end in Light, which sets the focus and marks the control through the hover
 * tracker, or through lit_ where there is none. lastTitle_ remembers a place in the contents
 * page's titles, so the keys can go on from there when nothing is lit.
 */
#include "KeyNavigator.h"

#include "library/Catalogue.h"
#include "app/OwnBookPage.h"
#include "app/Pages.h"
#include "app/Singkreis.h"
#include "app/SongPage.h"
#include "controls/HoverTracker.h"
#include "controls/LumoMorphButton.h"
#include "controls/MyLabel.h"
#include "singalong/LyricsDisplay.h"

#include <QApplication>

#include <algorithm>

namespace tirilo {

// The pages are held by reference and the tracker by plain pointer, so both must outlive the
// navigator.
TKeyNavigator::TKeyNavigator(TPages& pages, std::function<TSongPage*()> songPage, THoverTracker* hover,
                             TKeyActions actions)
    : pages_(pages), songPage_(std::move(songPage)), hover_(hover), actions_(std::move(actions))
{
}

// The double modulo wraps a negative index too, since % keeps the sign in C++: with 10 songs,
// index 0 and step -1 give (-1 % 10 + 10) % 10 = 9. A number not in the catalogue counts as index
// 0, so step 1 then gives the second song. The catalogue must hold at least one song, as its size
// is the divisor.
int TKeyNavigator::NeighbourSong(int number, int step)
{
    const int count = static_cast<int>(Catalogue.size());
    int index = 0;
    for (int i = 0; i < count; ++i)
        if (Catalogue[static_cast<size_t>(i)].Number == number)
            index = i;
    return Catalogue[static_cast<size_t>(((index + step) % count + count) % count)].Number;
}

// The order of the tests decides when more than one page is not hidden: the cover comes first,
// then the contents, the song and the own book. The chooser is tested inside the contents case
// because it lies on that page. Contents and Chooser are returned only when there are titles, so
// code for the contents page may take the first title without asking.
TKeyNavigator::TPage TKeyNavigator::Shown() const
{
    if (pages_.Deckblatt && !pages_.Deckblatt->isHidden())
        return TPage::Cover;
    if (pages_.Inhaltpanel && !pages_.Inhaltpanel->isHidden() && !pages_.Titles.empty())
        return Singkreis && Singkreis->ChooserShown() ? TPage::Chooser : TPage::Contents;
    // Song is returned only when songPage_ gives a page, so the branches for it elsewhere use that
    // pointer without a test of their own.
    if (pages_.Lied1 && !pages_.Lied1->isHidden() && songPage_ && songPage_())
        return TPage::Song;
    if (OwnBook && !OwnBook->Page->isHidden())
        return TPage::OwnBook;
    return TPage::None;
}

// lit_ is a QPointer, so without a tracker a control that has been destroyed reads as null here.
QWidget* TKeyNavigator::KeyboardControl() const
{
    return hover_ ? hover_->KeyboardControl() : lit_.data();
}

// The pointer's control is asked for only when the keyboard has none, not when the keyboard's is
// merely invisible. A control still held from a page that is now out of sight counts as nothing
// lit, so stepping starts afresh on the new page.
QWidget* TKeyNavigator::Lit() const
{
    QWidget* lit = KeyboardControl();
    if (!lit && hover_)
        lit = hover_->MouseControl();
    return lit && lit->isVisible() ? lit : nullptr;
}

std::vector<QWidget*> TKeyNavigator::Titles() const
{
    // The catalogue lists the titles in reading order: the left column from
    // top to bottom, then the right one.
    return {pages_.Titles.begin(), pages_.Titles.end()};
}

std::vector<QWidget*> TKeyNavigator::TabOrder(TPage page) const
{
    std::vector<QWidget*> order;
    switch (page) {
    case TPage::Cover:
        order = {pages_.LiederButton, pages_.beendenButton};
        break;
    case TPage::Contents:
        order = Titles();
        // "Singkreis" after the way to the own book, which Tab reached first before it came.
        order.insert(order.end(), {pages_.MyLabelMeineLieder, pages_.MyLabelSingkreis, pages_.zurueckButtoninhalt,
                                   pages_.MyLabel7, pages_.MyLabel20, pages_.MyLabel21});
        break;
    case TPage::Chooser:
        order = Singkreis->ChooserControls();
        break;
    case TPage::OwnBook:
        order = OwnBook->ShownTitles();
        order.insert(order.end(), {OwnBook->ZurueckBlaettern, OwnBook->WeiterBlaettern, OwnBook->Hinzufuegen,
                                   OwnBook->zurueckButton});
        // The page turns are hidden at the ends of the book and the add link while it has songs;
        // left in, they would be stops of Tab that nobody sees.
        std::erase_if(order, [](QWidget* control) { return control->isHidden(); });
        break;
    case TPage::Song: {
        TSongPage* song = songPage_();
        // Play and pause share one stop: the one showing is listed, so Tab does not land on its
        // hidden twin.
        order = {song->PlayButtonVisible() ? song->playButton : song->pauseButton, song->stoppButton,
                 song->zurueckbuttonabspielen, song->PaintBox1};
        break;
    }
    case TPage::None:
        break;
    }
    // Controls that are null leave the list here, so callers can use each entry without a test.
    std::erase(order, nullptr);
    return order;
}

// Null, invisible and unfocusable controls are passed over, so callers may hand in whatever they
// have.
void TKeyNavigator::Focus(QWidget* control)
{
    // Qt tells a listening screen reader where the focus went.
    if (control && control->isVisible() && control->focusPolicy() != Qt::NoFocus && !control->hasFocus())
        control->setFocus(Qt::TabFocusReason);
}

// Moves the focus but lights nothing. On the contents page Activate builds on this: with no title
// lit by keyboard or pointer, the first Enter lights the focused title and the next one opens it.
void TKeyNavigator::PageShown()
{
    switch (Shown()) {
    case TPage::Cover:
        Focus(pages_.LiederButton);
        break;
    case TPage::Contents: {
        const std::vector<QWidget*> titles = Titles();
        QWidget* lit = KeyboardControl();
        // A control the keyboard still holds comes first, then the remembered title. Title 0
        // serves while lastTitle_ is -1 or lies past the end of the list.
        Focus(lit && lit->isVisible() ? lit
                                      : titles[static_cast<size_t>(lastTitle_ >= 0 && lastTitle_ < static_cast<int>(titles.size()) ? lastTitle_ : 0)]);
        break;
    }
    case TPage::Song: {
        TSongPage* song = songPage_();
        Focus(song->PlayButtonVisible() ? song->playButton : song->pauseButton);
        break;
    }
    case TPage::OwnBook: {
        const std::vector<QWidget*> titles = OwnBook->ShownTitles();
        // An empty own book has no title to focus, so the link that adds a song takes its place.
        Focus(titles.empty() ? static_cast<QWidget*>(OwnBook->Hinzufuegen) : titles.front());
        break;
    }
    case TPage::Chooser:
    case TPage::None:
        break;
    }
}

// Call this once the contents page is showing and the chooser is closed; with any other page in
// front it lights nothing.
void TKeyNavigator::ListLeft()
{
    if (pages_.MyLabelSingkreis && Shown() == TPage::Contents)
        Light(pages_.MyLabelSingkreis);
}

// Goes through the link's own click handler and then asks Shown again, so a list is lit only if
// the chooser really came up. If the chooser is open already, the click is skipped and its first
// list is lit.
void TKeyNavigator::OpenChooser()
{
    if (auto* link = pages_.MyLabelSingkreis; link && link->OnClick && Shown() == TPage::Contents)
        link->OnClick(link);
    if (Shown() == TPage::Chooser)
        if (QWidget* first = Singkreis->ChooserStep(nullptr, 1))
            Light(first);
}

bool TKeyNavigator::ChooserKey(int key, bool start)
{
    QWidget* lit = KeyboardControl();
    const std::vector<QWidget*> controls = Singkreis->ChooserControls();
    // The keyboard may still hold a control from outside the chooser, such as the "Singkreis" link
    // that opened it. That counts as nothing lit, so the step below begins at an end of the lists.
    if (lit && std::find(controls.begin(), controls.end(), lit) == controls.end())
        lit = nullptr;
    if (start) {
        if (!lit)
            lit = Singkreis->ChooserStep(nullptr, 1);
        // The chooser's page turns are left to Enter and Space. F5 on one of them has no effect,
        // but is still reported as handled so that it goes no further.
        if (lit && lit != Singkreis->ChooserBack && lit != Singkreis->ChooserNext)
            Singkreis->ChooserClick(lit);
        return true;
    }
    switch (key) {
    case Qt::Key_PageDown:
    case Qt::Key_Down:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_Up:
    case Qt::Key_Left: {
        const int step = key == Qt::Key_PageDown || key == Qt::Key_Down || key == Qt::Key_Right ? 1 : -1;
        if (QWidget* next = Singkreis->ChooserStep(lit, step))
            Light(next);
        return true;
    }
    case Qt::Key_Escape:
        Singkreis->HideChooser();
        Light(pages_.MyLabelSingkreis);
        return true;
    default:
        return false;
    }
}

// The button is asked after the action, not before: a hidden play button then means that the song
// sings now, and the focus belongs on the lyrics.
void TKeyNavigator::PlayPause()
{
    actions_.PlayPause();
    // The sung lines are told on the focused lyrics box, a line at a time.
    if (TSongPage* song = songPage_(); song && !song->PlayButtonVisible())
        Focus(song->PaintBox1);
    else if (song)
        Focus(song->playButton);
}

std::vector<QWidget*> TKeyNavigator::PageTitles(TPage page) const
{
    return page == TPage::OwnBook ? OwnBook->ShownTitles() : Titles();
}

// Steps through all the own songs, not just those on the double page. The lit song is found by its
// Id and the new index wraps round: with 7 songs, the last one lit and step 1, (6 + 1) % 7 = 0.
// The labels are reused from page to page, so the book must be turned to the new song before its
// label can be looked for.
void TKeyNavigator::StepOwn(int step)
{
    const std::vector<TBookTitle>& songs = OwnBook->Paging().Titles();
    if (songs.empty())
        return;
    const std::string lit = OwnBook->IdOf(KeyboardControl() ? KeyboardControl() : Lit());
    const auto at = std::find_if(songs.begin(), songs.end(), [&](const TBookTitle& song) { return song.Id == lit; });
    const auto count = static_cast<std::ptrdiff_t>(songs.size());
    std::ptrdiff_t index;
    // On double page 1 with 3 titles shown and none lit, a step forward gives index PerPage, the
    // first title there, and a step back gives PerPage + 3 - 1, the third.
    if (at != songs.end())
        index = ((at - songs.begin() + step) % count + count) % count;
    else // nothing lit yet: the first or the last title of the double page shown
        index = OwnBook->ShownPage() * TBookPaging::PerPage
            + (step > 0 ? 0 : static_cast<std::ptrdiff_t>(OwnBook->ShownTitles().size()) - 1);
    const std::string& id = songs[static_cast<std::size_t>(index)].Id;
    if (OwnBook->Paging().PageOf(id) != OwnBook->ShownPage())
        OwnBook->TurnTo(id);
    for (QWidget* title : OwnBook->ShownTitles())
        if (OwnBook->IdOf(title) == id)
            Light(title);
}

// With a tracker, the tracker is told of the new control and lit_ stays untouched; without one,
// lit_ is the only record of what was lit. lastTitle_ is not changed here, so callers that jump to
// a title set it themselves.
void TKeyNavigator::Light(QWidget* control)
{
    Focus(control);
    if (hover_) {
        hover_->SetKeyboardControl(control);
        return;
    }
    // Without a tracker the controls are told here, the old one first.
    if (lit_ == control)
        return;
    // At first, and after the old control was destroyed, lit_ is null; the cast then gives null
    // and nobody is told to leave.
    if (auto* old = dynamic_cast<IHoverTarget*>(lit_.data()))
        old->MouseLeaveNotify();
    lit_ = control;
    if (auto* now = dynamic_cast<IHoverTarget*>(control))
        now->MouseEnterNotify();
}

// Moves from whatever is lit, by keyboard or pointer, which is how the keys take over the
// pointer's title. With 5 controls, the first lit and step -1, the index is (-1 % 5 + 5) % 5 = 4,
// the last.
void TKeyNavigator::Step(const std::vector<QWidget*>& controls, int step)
{
    if (controls.empty())
        return;
    const int count = static_cast<int>(controls.size());
    const auto at = std::find(controls.begin(), controls.end(), Lit());
    int index;
    // When nothing in the list is lit, the remembered title is lit as it is, without adding the
    // step: the first press shows the place and the next one moves on. Without such a title, a
    // step forward starts at the first control and a step back at the last.
    if (at != controls.end())
        index = ((static_cast<int>(at - controls.begin()) + step) % count + count) % count;
    else if (controls == Titles() && lastTitle_ >= 0 && lastTitle_ < count)
        index = lastTitle_; // back on the contents page: the title lit last
    else
        index = step > 0 ? 0 : count - 1;
    // The lists are compared by content, which tells a walk through the titles from Tab's order
    // with its links. A walk through any other list leaves the remembered place alone.
    if (controls == Titles())
        lastTitle_ = index;
    Light(controls[static_cast<size_t>(index)]);
}

// Returns true on every path, so Enter and Space go no further once a page is known. A lit control
// is used only if it is in this page's tab order, since the keyboard may still hold one from
// another page.
bool TKeyNavigator::Activate(TPage page)
{
    // The cover has one thing to do by key, whatever is lit: open the book.
    if (page == TPage::Cover) {
        actions_.OpenContents();
        return true;
    }
    QWidget* lit = KeyboardControl();
    const std::vector<QWidget*> order = TabOrder(page);
    if (lit && lit->isVisible() && std::find(order.begin(), order.end(), lit) != order.end()) {
        if (auto* button = qobject_cast<TLumoMorphButton*>(lit)) {
            if (button->OnClick)
                button->OnClick(button);
            return true;
        }
        // Titles are labels too, so they must be tested before the general label case below; here
        // they open through OpenSong instead of their own click handler.
        const std::vector<QWidget*> titles = PageTitles(page);
        if (std::find(titles.begin(), titles.end(), lit) != titles.end()) {
            actions_.OpenSong(lit);
            return true;
        }
        if (page == TPage::Contents && lit == pages_.MyLabelSingkreis) {
            OpenChooser();
            return true;
        }
        if (page == TPage::Chooser) {
            // The click may also close the chooser, which is why Shown is asked again before
            // anything is lit in it.
            Singkreis->ChooserClick(lit);
            // A page turn that hid its own "‹" or "›": the page's first list.
            if (Shown() == TPage::Chooser && lit->isHidden())
                if (QWidget* first = Singkreis->ChooserStep(nullptr, 1))
                    Light(first);
            return true;
        }
        if (auto* label = qobject_cast<TMyLabel*>(lit); label && label->OnClick) {
            label->OnClick(label);
            return true;
        }
        return true; // "über Tirilo" and "Hilfe" show their panel while lit
    }
    // Nothing on this page is lit by the keyboard. In the books and the chooser the press then
    // only lights something; on the song page it sings or pauses at once.
    switch (page) {
    case TPage::Chooser:
        if (QWidget* first = Singkreis->ChooserStep(nullptr, 1))
            Light(first);
        break;
    case TPage::Contents: {
        // Nothing lit by the keyboard: it takes over the pointer's title, or
        // lights the first one; the next press opens it.
        const std::vector<QWidget*> titles = Titles();
        QWidget* pointer = Lit();
        QWidget* focused = QApplication::focusWidget();
        if (pointer && std::find(titles.begin(), titles.end(), pointer) != titles.end())
            Light(pointer);
        else if (focused && focused->isVisible() && std::find(titles.begin(), titles.end(), focused) != titles.end())
            Light(focused); // the title the screen reader named
        else
            Step(titles, 1);
        break;
    }
    case TPage::OwnBook: {
        QWidget* pointer = Lit();
        // A pointer resting on something other than an own title, such as the back button, gives
        // an empty Id; the first title of the double page is lit then.
        if (pointer && !OwnBook->IdOf(pointer).empty())
            Light(pointer);
        else
            StepOwn(1);
        break;
    }
    case TPage::Song: PlayPause(); break;
    case TPage::Cover:
    case TPage::None: break;
    }
    return true;
}

// Shift is not among the modifiers turned away, because Shift+Tab steps back and Shift+F5 counts
// as F5. False means that the key was not used and is left to the caller.
bool TKeyNavigator::KeyPress(int key, Qt::KeyboardModifiers modifiers)
{
    // Keys held with Alt, Ctrl or Meta belong to the key commands.
    if (modifiers & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier | Qt::GroupSwitchModifier))
        return false;
    // Stands before the page is worked out, so full screen can be switched even when no known page
    // is showing.
    if (key == Qt::Key_F11) {
        actions_.ToggleFullScreen();
        return true;
    }
    const TPage page = Shown();
    // Escape leaves full screen only where it moves to no other page.
    if (key == Qt::Key_Escape && (page == TPage::Cover || page == TPage::None) && actions_.FullScreen
        && actions_.FullScreen()) {
        actions_.ToggleFullScreen();
        return true;
    }
    if (page == TPage::None)
        return false;
    // A remote's "start the presentation" (F5, Shift+F5) and "blank screen"
    // (`.`, B).
    const bool start = key == Qt::Key_F5;
    const bool blank = key == Qt::Key_Period || key == Qt::Key_B;
    switch (key) {
    case Qt::Key_Tab:
        // Shift+Tab can arrive as Key_Tab with Shift held or as Key_Backtab; both step back.
        Step(TabOrder(page), modifiers & Qt::ShiftModifier ? -1 : 1);
        return true;
    case Qt::Key_Backtab:
        Step(TabOrder(page), -1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return Activate(page);
    default:
        break;
    }
    switch (page) {
    case TPage::Cover:
        if (key == Qt::Key_PageDown || start) {
            actions_.OpenContents();
            return true;
        }
        return false;
    case TPage::Chooser:
        return ChooserKey(key, start);
    case TPage::Contents:
        // The first test keeps two nulls from matching, when nothing is lit and the link does not
        // exist.
        if (start && KeyboardControl() && KeyboardControl() == pages_.MyLabelSingkreis) {
            OpenChooser();
            return true;
        }
        // F5 opens and sings in one press. The song has to be opened first, as PlayPause acts on
        // the song page and moves the focus to its lyrics.
        if (start) {
            const std::vector<QWidget*> titles = Titles();
            QWidget* lit = KeyboardControl();
            if (!lit || std::find(titles.begin(), titles.end(), lit) == titles.end())
                lit = titles.front();
            actions_.OpenSong(lit);
            PlayPause();
            return true;
        }
        switch (key) {
        case Qt::Key_PageDown:
            // The built-in book's last title: on to the own book.
            if (OwnBook && actions_.OpenOwnBook && !Titles().empty() && Lit() == Titles().back()) {
                actions_.OpenOwnBook();
                // With no own song lit yet, this lights the first title of the double page shown
                // rather than moving past it.
                StepOwn(1);
                return true;
            }
            if (Singkreis && Lit() == pages_.MyLabelSingkreis) {
                // Light does not record the place, so it is set here to match the title lit next.
                lastTitle_ = 0;
                Light(Titles().front());
                return true;
            }
            Step(Titles(), 1);
            return true;
        // Page Up makes "Singkreis" a stop between the first and the last title: with 3 titles it
        // goes from index 0 to the link, then to index 2.
        case Qt::Key_PageUp:
            // The first title: the Singkreis, the remote's way to the lists.
            if (Singkreis && pages_.MyLabelSingkreis && !Titles().empty() && Lit() == Titles().front()) {
                Light(pages_.MyLabelSingkreis);
                return true;
            }
            // Before "Singkreis": round to the last title.
            if (Singkreis && !Titles().empty() && Lit() == pages_.MyLabelSingkreis) {
                lastTitle_ = static_cast<int>(Titles().size()) - 1;
                Light(Titles().back());
                return true;
            }
            Step(Titles(), -1);
            return true;
        // The arrows stay within the titles and wrap straight from the last to the first, past the
        // "Singkreis" link and the own book that the paging keys take in.
        case Qt::Key_Down:
        case Qt::Key_Right:
            Step(Titles(), 1);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Left:
            Step(Titles(), -1);
            return true;
        case Qt::Key_Escape:
            actions_.BackToCover();
            return true;
        default:
            return false;
        }
    case TPage::OwnBook:
        if (start) {
            QWidget* lit = KeyboardControl();
            // In an empty book StepOwn lights nothing, so the lit control is read again and tested
            // once more; F5 then opens no song but still counts as handled.
            if (!lit || OwnBook->IdOf(lit).empty()) {
                StepOwn(1);
                lit = KeyboardControl();
            }
            if (lit && !OwnBook->IdOf(lit).empty()) {
                actions_.OpenSong(lit);
                actions_.PlayPause();
            }
            return true;
        }
        switch (key) {
        case Qt::Key_PageUp: {
            // The own book's first song: back to the built-in book's last title.
            const std::vector<TBookTitle>& songs = OwnBook->Paging().Titles();
            const std::string lit = OwnBook->IdOf(Lit());
            // An empty book has no first song to stand on, so Page Up leaves it at once.
            if (songs.empty() || (!songs.empty() && lit == songs.front().Id)) {
                actions_.BackFromOwnBook();
                if (!Titles().empty()) {
                    // Lighting comes after the way back, since Focus passes over titles that are
                    // not yet visible.
                    lastTitle_ = static_cast<int>(Titles().size()) - 1;
                    Light(Titles().back());
                }
                return true;
            }
            StepOwn(-1);
            return true;
        }
        case Qt::Key_Up:
        case Qt::Key_Left:
            StepOwn(-1);
            return true;
        case Qt::Key_Down:
        case Qt::Key_Right:
        case Qt::Key_PageDown:
            StepOwn(1);
            return true;
        case Qt::Key_Escape:
            actions_.BackFromOwnBook();
            return true;
        default:
            return false;
        }
    case TPage::Song:
        if (start || blank) {
            PlayPause();
            return true;
        }
        switch (key) {
        case Qt::Key_Escape:
            // A remote that alternates F5 and Escape on one button pauses
            // with it; a second Escape goes back.
            if (!songPage_()->PlayButtonVisible())
                PlayPause();
            else
                actions_.StopAndBack();
            return true;
        case Qt::Key_Backspace:
            actions_.StopAndBack();
            return true;
        case Qt::Key_PageDown:
        case Qt::Key_PageUp: {
            // Within a list the list's window lights "Singkreis" when it ends.
            const bool listed = Singkreis && Singkreis->Running();
            // Whether a list runs is asked above, before the song changes, because the change may
            // end the list and the answer would then be lost.
            actions_.ChangeSong(key == Qt::Key_PageDown ? 1 : -1);
            if (listed)
                return true;
            // Back on the contents page, the keys go on from this song's title.
            const std::vector<QWidget*> titles = Titles();
            QWidget* shown = actions_.SongTitle ? actions_.SongTitle() : nullptr;
            // Records the place for the contents page: if the new song's title is the fifth,
            // lastTitle_ becomes 4. An own song is not among these titles, so it is lit without
            // touching lastTitle_.
            if (const auto at = std::find(titles.begin(), titles.end(), shown); shown && at != titles.end()) {
                lastTitle_ = static_cast<int>(at - titles.begin());
                Light(*at);
            } else if (shown && OwnBook && !OwnBook->IdOf(shown).empty()) {
                Light(shown);
            }
            return true;
        }
        default:
            return false;
        }
    case TPage::None:
        break;
    }
    return false;
}

} // namespace tirilo

/*
 * Puts the chooser of stored lists on the contents page and the pause between songs on the song
 * page. Opening the chooser takes a snapshot of the lists; paging and key steps work on that
 * snapshot, and a click hands one list to Start, which leaves out songs the library lacks and
 * gives the rest to run_. From then on run_ sets the pace: its handlers, set in the constructor,
 * open a song, silence it, show the pause or leave. One event filter serves the panels of both
 * pages, so it must tell by phase and widget what an event is for.
 */
#include "Singkreis.h"

#include "app/PanelTexts.h"
#include "app/Pages.h"
#include "controls/MyLabel.h"
#include "library/Catalogue.h"
#include "media/Fonts.h"
#include "media/Palette.h"

#include <QEvent>
#include <QWheelEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace tirilo {

namespace {

using K = TElementKind;

// The table names the labels with this and the constructor finds them again by it, so both must
// keep using it; slot 0 gives "Singkreis1".
std::string SlotName(std::size_t slot)
{
    return "Singkreis" + std::to_string(slot + 1);
}

// The pause's panel: in the middle of the song's picture, the preview at
// its own size under the title.
constexpr int ComingLeft = 235;
constexpr int ComingTop = 50;
constexpr int ComingWidth = 320;
// The frame round the preview, as on the contents page.
constexpr int FrameWidth = 297;
constexpr int FrameHeight = 281;
constexpr int FrameTop = 64;
// The panel ends under the frame; a waiting list's hint hangs below it.
constexpr int ComingHeight = FrameTop + FrameHeight + 8;
constexpr int HintHeight = TitleHeight + 10;
// Slot 0 lies at 42 and the last, slot 7, at 42 + 7 * 22 = 196; a larger ChooserSlots or step has
// to be checked against BottomTop.
constexpr int SlotTop = 42;
constexpr int SlotStep = 22;
// The chooser's bottom row: "‹", "Gute Nacht …", "›".
constexpr int BottomTop = PanelHeight - 30;
constexpr int TurnWidth = 45;
constexpr int TurnFontHeight = TitleFontHeight * 3 / 2; // the page turns' arrows stand out

QString Quoted(const std::string& title)
{
    return QString::fromStdString("„" + title + "“");
}

} // namespace

// The rows that depend on the stored lists start hidden and without a name; ShowChooserPage fills
// and shows them. One click handler serves every link, so Clicked has to tell them apart by the
// sender.
TPageTable SingkreisChooserTable(const TNotifyEvent& click, const TNotifyEvent& enter, const TNotifyEvent& leave)
{
    TPageTable table{{.Name = "SingkreisUeberschrift", .Kind = K::Text, .Left = 0, .Top = 10, .Width = PanelWidth,
                      .Height = TitleHeight, .Text = SingkreisTitle, .FontHeight = TitleFontHeight, .Bold = true,
                      .Align = Qt::AlignCenter}};
    for (std::size_t slot = 0; slot < TSingkreis::ChooserSlots; ++slot)
        table.push_back({.Name = SlotName(slot), .Kind = K::HoverLabel, .Left = 10,
                         .Top = SlotTop + static_cast<int>(slot) * SlotStep, .Width = PanelWidth - 20,
                         .Height = TitleHeight, .Click = click, .FontHeight = TitleFontHeight,
                         .Align = Qt::AlignCenter, .Enter = enter, .Leave = leave, .List = SingkreisTitle,
                         .Hidden = true});
    table.push_back({.Name = "SingkreisLeer", .Kind = K::Text, .Left = 20, .Top = 60, .Width = PanelWidth - 40,
                     .Height = 120, .Text = NoSingkreisText, .FontHeight = TitleFontHeight,
                     .Align = Qt::AlignHCenter | Qt::AlignTop, .Hidden = true});
    // The link leaves 5 pixels free on either side: the back arrow ends at 5 + 45 = 50 and the
    // link begins at 55; the link ends at PanelWidth - 55 and the next arrow begins at PanelWidth
    // - 50.
    table.push_back({.Name = "GuteNacht", .Kind = K::HoverLabel, .Left = TurnWidth + 10, .Top = BottomTop,
                     .Width = PanelWidth - 2 * TurnWidth - 20, .Height = TitleHeight, .Click = click,
                     .Text = "Gute Nacht …", .FontHeight = TitleFontHeight, .Align = Qt::AlignCenter,
                     .Enter = enter, .Leave = leave});
    // The page turns beside it, shown while there are more lists than slots.
    table.push_back({.Name = "SingkreisZurueck", .Kind = K::HoverLabel, .Left = 5, .Top = BottomTop - 4,
                     .Width = TurnWidth, .Height = TitleHeight + 6, .Click = click, .Text = "‹",
                     .FontHeight = TurnFontHeight, .Bold = true, .Align = Qt::AlignCenter, .Enter = enter,
                     .Leave = leave, .Hidden = true});
    table.push_back({.Name = "SingkreisWeiter", .Kind = K::HoverLabel, .Left = PanelWidth - TurnWidth - 5,
                     .Top = BottomTop - 4, .Width = TurnWidth, .Height = TitleHeight + 6, .Click = click, .Text = "›",
                     .FontHeight = TurnFontHeight, .Bold = true, .Align = Qt::AlignCenter, .Enter = enter,
                     .Leave = leave, .Hidden = true});
    return table;
}

// The title and the preview have no content here, since they change with each pause; ShowComing
// fills them. Frame and preview are both centred on the panel's width, the frame at (320 - 297) /
// 2 = 11 in whole pixels.
TPageTable SingkreisComingTable()
{
    return {
        {.Name = "GleichKommt", .Kind = K::Text, .Left = 0, .Top = 12, .Width = ComingWidth, .Height = TitleHeight,
         .Text = "Gleich kommt:", .FontHeight = TitleFontHeight, .Align = Qt::AlignCenter},
        {.Name = "GleichKommtTitel", .Kind = K::Text, .Left = 10, .Top = 38, .Width = ComingWidth - 20,
         .Height = TitleHeight + 4, .FontHeight = TitleFontHeight, .Bold = true, .Color = clHighlight,
         .Align = Qt::AlignCenter},
        {.Name = "GleichKommtRahmen", .Kind = K::StretchedPicture, .Left = (ComingWidth - FrameWidth) / 2,
         .Top = FrameTop, .Width = FrameWidth, .Height = FrameHeight, .Picture = "RAHMEN"},
        {.Name = "GleichKommtVorschau", .Kind = K::Picture, .Left = (ComingWidth - PanelWidth) / 2,
         .Top = FrameTop + PreviewTop - 24, .Width = PanelWidth, .Height = PanelHeight},
    };
}

// services_ is declared before run_ and so is initialised first; run_ takes its timer from the
// member, not from the parameter that has been moved from. Swapping the two declarations would
// hand run_ a timer read from an object not yet built.
TSingkreis::TSingkreis(QWidget* contents, QWidget* songPage, TSingkreisServices services)
    : services_(std::move(services)), run_(services_.Pause), songPage_(songPage)
{
    TPageLayout onContents;
    LayOutPage(contents,
               {{.Name = "SingkreisWahl", .Kind = K::Panel, .Left = PreviewLeft, .Top = PreviewTop,
                 .Width = PanelWidth, .Height = PanelHeight, .Hidden = true}},
               services_.Hover, onContents);
    Chooser = onContents.Widget("SingkreisWahl");
    Chooser->setAccessibleName(SingkreisTitle);
    LayOutPage(Chooser,
               SingkreisChooserTable([this](QObject* sender) { Clicked(sender); },
                                     [](QObject* sender) {
                                         if (auto* label = qobject_cast<QLabel*>(sender))
                                             SetLabelLook(*label, clHighlight, true);
                                     },
                                     [](QObject* sender) {
                                         if (auto* label = qobject_cast<QLabel*>(sender))
                                             SetLabelLook(*label, clText, false);
                                     }),
               services_.Hover, chooserLayout_);
    // The labels are kept in slot order, because the index in ListLabels is what ties a label to
    // its entry in shown_.
    for (std::size_t slot = 0; slot < ChooserSlots; ++slot) {
        ListLabels.push_back(chooserLayout_.HoverLabel(SlotName(slot)));
        // Named after its list once it shows one.
        ListLabels.back()->setAccessibleName(SingkreisTitle);
    }
    ChooserEmpty = chooserLayout_.Label("SingkreisLeer");
    ChooserEmpty->setWordWrap(true);
    GoodnightLink = chooserLayout_.HoverLabel("GuteNacht");
    GoodnightLink->setAccessibleName("Gute Nacht");
    // Without a Goodnight service the link stays hidden, and ChooserControls and ChooserStep leave
    // it out by that hidden state.
    GoodnightLink->setVisible(static_cast<bool>(services_.Goodnight));
    ChooserBack = chooserLayout_.HoverLabel("SingkreisZurueck");
    ChooserBack->setAccessibleName("vorige Seite der Singkreise");
    ChooserNext = chooserLayout_.HoverLabel("SingkreisWeiter");
    ChooserNext->setAccessibleName("nächste Seite der Singkreise");
    // The mouse wheel turns the chooser's pages.
    Chooser->installEventFilter(this);
    // An event filter sees only the events of the objects it is installed on, and the pointer is
    // mostly over a label, not the bare panel. This has to come after the labels are laid out; a
    // label added later would need the filter too.
    for (QWidget* child : Chooser->findChildren<QWidget*>())
        child->installEventFilter(this);

    TPageLayout onSong;
    // The hint has a panel of its own so that it can be shown apart from the pause. It begins
    // where the pause's panel ends: ComingHeight is 64 + 281 + 8 = 353, so its top is 50 + 353 =
    // 403.
    LayOutPage(songPage,
               {{.Name = "GleichKommtPanel", .Kind = K::Panel, .Left = ComingLeft, .Top = ComingTop,
                 .Width = ComingWidth, .Height = ComingHeight, .Hidden = true},
                {.Name = "GleichKommtWeiterPanel", .Kind = K::Panel, .Left = ComingLeft,
                 .Top = ComingTop + ComingHeight, .Width = ComingWidth, .Height = HintHeight, .Hidden = true}},
               services_.Hover, onSong);
    Coming = onSong.Widget("GleichKommtPanel");
    LayOutPage(Coming, SingkreisComingTable(), services_.Hover, comingLayout_);
    ComingTitle = comingLayout_.Label("GleichKommtTitel");
    ComingPreview = comingLayout_.Label("GleichKommtVorschau");
    ComingHintPanel = onSong.Widget("GleichKommtWeiterPanel");
    LayOutPage(ComingHintPanel,
               {{.Name = "GleichKommtWeiter", .Kind = K::Text, .Left = 0, .Top = 0, .Width = ComingWidth,
                 .Height = TitleHeight, .Text = "Weiter mit einem Klick oder einer Taste", .FontHeight = TitleFontHeight,
                 .Align = Qt::AlignCenter}},
               services_.Hover, hintLayout_);
    ComingHint = hintLayout_.Label("GleichKommtWeiter");
    // A click anywhere on the pause (or on the song's picture behind it)
    // goes on while the next song waits.
    for (QWidget* panel : {Coming, ComingHintPanel}) {
        panel->installEventFilter(this);
        for (QWidget* child : panel->findChildren<QWidget*>())
            child->installEventFilter(this);
    }

    // The pause is taken away before the page of the song is opened, so it cannot lie over the new
    // song.
    run_.OnSong = [this](const TListSong& song, std::size_t) {
        HideComing();
        services_.Sing(song.Id);
    };
    run_.OnPause = [this](const TListSong& next) {
        services_.Silence();
        ShowComing(next, false);
    };
    // Waiting shows the same panel as the pause, now with the hint below it. The song before was
    // silenced when the pause began, so that is not repeated here.
    run_.OnWaiting = [this](const TListSong& next) { ShowComing(next, true); };
    run_.OnEnded = [this] {
        HideComing();
        services_.Leave();
    };
}

TSingkreis::~TSingkreis() = default;

// Reads the store anew at each opening, so lists changed in the meantime appear, and starts again
// on the first page. Notices from reading are told after the chooser is up, joined by "\r" into
// one text.
void TSingkreis::ToggleChooser()
{
    if (ChooserShown())
        return HideChooser();
    TSongLists lists(services_.Settings);
    const TSongListsRead read = lists.Read();
    lists_ = read.Lists;
    page_ = 0;
    ShowChooserPage();
    ChooserEmpty->setVisible(lists_.empty());
    Chooser->show();
    Chooser->raise();
    if (!read.Notices.empty() && services_.Notice) {
        std::string text;
        for (const std::string& notice : read.Notices)
            text += (text.empty() ? "" : "\r") + notice;
        services_.Notice(text);
    }
}

// Rounds up: 8 lists give (8 + 7) / 8 = 1 page, 9 give 2 and 17 give 3. No lists still count as
// one page, which keeps ChooserPages() - 1 in TurnChooser from wrapping below zero.
std::size_t TSingkreis::ChooserPages() const
{
    return std::max<std::size_t>(1, (lists_.size() + ChooserSlots - 1) / ChooserSlots);
}

void TSingkreis::TurnChooser(std::size_t page)
{
    page_ = std::min(page, ChooserPages() - 1);
    ShowChooserPage();
}

// Copies the lists of page_ into shown_ and matches the labels to them. With 17 lists, page 2
// covers 16 up to min(24, 17), so one label shows and seven are hidden. Both ends are clamped to
// the size, so the iterators never pass the end, even with no lists at all.
void TSingkreis::ShowChooserPage()
{
    const std::size_t first = page_ * ChooserSlots;
    shown_.assign(lists_.begin() + static_cast<std::ptrdiff_t>(std::min(first, lists_.size())),
                  lists_.begin() + static_cast<std::ptrdiff_t>(std::min(first + ChooserSlots, lists_.size())));
    for (std::size_t slot = 0; slot < ListLabels.size(); ++slot) {
        TMyLabel* label = ListLabels[slot];
        if (slot >= shown_.size()) {
            label->hide();
            continue;
        }
        const QString name = QString::fromStdString(shown_[slot].Name);
        // A long name is cut with an ellipsis to fit the label; the tooltip and the accessible
        // name keep it whole.
        label->setText(QFontMetrics(label->font()).elidedText(name, Qt::ElideRight, label->width() - 4));
        label->setAccessibleName(name);
        label->setToolTip(name);
        // Labels are reused for other lists, so a highlight left from the last pointer or key is
        // cleared here.
        SetLabelLook(*label, clText, false);
        label->show();
    }
    ChooserBack->setVisible(page_ > 0);
    ChooserNext->setVisible(page_ + 1 < ChooserPages());
}

std::vector<QWidget*> TSingkreis::ChooserControls() const
{
    std::vector<QWidget*> controls;
    // isHidden asks for the label's own state, not whether its page is on the screen, so the
    // result does not depend on the contents page being visible.
    for (TMyLabel* label : ListLabels)
        if (!label->isHidden())
            controls.push_back(label);
    for (TMyLabel* label : {ChooserBack, GoodnightLink, ChooserNext})
        if (!label->isHidden())
            controls.push_back(label);
    return controls;
}

// Numbers all lists from 0 across the pages and puts the link, if shown, after the last. With 10
// lists and the link, count is 11: from slot 7 of page 0 a step of 1 gives 8, so page 1 is turned
// to and its slot 0 returned. It only finds the control and turns the page; lighting it is left to
// the caller.
QWidget* TSingkreis::ChooserStep(QWidget* from, int step)
{
    // Every list of every page, then "Gute Nacht …".
    const std::size_t count = lists_.size() + (GoodnightLink->isHidden() ? 0 : 1);
    if (count == 0)
        return nullptr;
    std::size_t at = count; // none
    for (std::size_t slot = 0; slot < shown_.size(); ++slot)
        if (from == ListLabels[slot])
            at = page_ * ChooserSlots + slot;
    if (from == GoodnightLink && !GoodnightLink->isHidden())
        at = lists_.size();
    std::size_t next;
    // In C++ the remainder of a negative number is negative, hence count is added and the
    // remainder taken again: from 0 a step of -1 gives -1, then 10 of 11, which is the link.
    if (at < count)
        next = static_cast<std::size_t>(((static_cast<std::ptrdiff_t>(at) + step) % static_cast<std::ptrdiff_t>(count)
                                         + static_cast<std::ptrdiff_t>(count))
                                        % static_cast<std::ptrdiff_t>(count));
    else if (shown_.empty()) // no list: "Gute Nacht …" alone
        next = lists_.size();
    else // from none: the first or the last list of the page shown
        next = page_ * ChooserSlots + (step > 0 ? 0 : shown_.size() - 1);
    if (next == lists_.size())
        return GoodnightLink;
    if (next / ChooserSlots != page_)
        TurnChooser(next / ChooserSlots);
    return ListLabels[next % ChooserSlots];
}

// Takes only a control that is shown at the moment, so a key cannot set off a hidden label; the
// click then goes the same way as one by mouse.
bool TSingkreis::ChooserClick(QWidget* control)
{
    const std::vector<QWidget*> controls = ChooserControls();
    if (std::find(controls.begin(), controls.end(), control) == controls.end())
        return false;
    Clicked(control);
    return true;
}

void TSingkreis::HideChooser()
{
    Chooser->hide();
}

bool TSingkreis::ChooserShown() const
{
    return !Chooser->isHidden();
}

void TSingkreis::Clicked(QObject* sender)
{
    if (sender == ChooserBack || sender == ChooserNext) {
        // page_ is unsigned, so going back subtracts at most page_ itself: from 0 it stays 0
        // instead of wrapping to a huge number. Going forward is limited by TurnChooser.
        TurnChooser(sender == ChooserNext ? page_ + 1 : page_ - std::min<std::size_t>(page_, 1));
        return;
    }
    if (sender == GoodnightLink) {
        HideChooser();
        // The link vanishes under the pointer, so its highlight is taken back here;
        // ShowChooserPage resets only the lists' labels.
        SetLabelLook(*GoodnightLink, clText, false);
        if (services_.Goodnight)
            services_.Goodnight();
        return;
    }
    for (std::size_t slot = 0; slot < shown_.size() && slot < ListLabels.size(); ++slot)
        if (sender == ListLabels[slot]) {
            // A copy, because Start calls services while it still uses the list, and shown_ is
            // refilled whenever the chooser shows a page.
            const TSongList list = shown_[slot];
            HideChooser();
            Start(list);
            return;
        }
}

// Builds one notice and then starts the run with the playable songs. If one song of three is gone,
// the first start tells it and adds that the others go on; a later start of the same list finds
// the notice in told_, leaves the text empty and starts without a word. A list with nothing
// playable is told every time and leaves run_ as it was.
void TSingkreis::Start(const TSongList& list)
{
    const TResolvedList resolved = ResolveList(list, services_.Exists);
    std::string text;
    // A song gone is told once while the songbook runs, not at each start of its list.
    for (const std::string& notice : resolved.Notices)
        if (told_.insert(list.Name + '\n' + notice).second)
            text += (text.empty() ? "" : "\r") + notice;
    if (!text.empty() && !resolved.Playable.empty())
        text += "\rDer Singkreis „" + list.Name + "“ geht mit den übrigen Liedern weiter.";
    if (resolved.Playable.empty())
        text += (text.empty() ? "" : "\r") + std::string("Im Singkreis „") + list.Name
            + "“ ist kein Lied, das sich singen lässt.";
    if (!text.empty() && services_.Notice)
        services_.Notice(text);
    if (!resolved.Playable.empty())
        run_.Start(resolved.Playable, list.WaitsForNext);
}

void TSingkreis::SongEnded()
{
    run_.SongEnded();
}

void TSingkreis::Next()
{
    run_.Next();
}

void TSingkreis::Previous()
{
    run_.Previous();
}

// A timed pause is cut short by moving to the next song, while a waiting run has to be released by
// its own call. In the other phases nothing happens, so callers need not check first.
void TSingkreis::Continue()
{
    if (run_.Phase() == TListPhase::Waiting)
        run_.Continue();
    else if (run_.Phase() == TListPhase::Pause)
        run_.Next();
}

void TSingkreis::HideComing()
{
    Coming->hide();
    ComingHintPanel->hide();
}

void TSingkreis::Stop()
{
    HideComing();
    run_.Stop();
}

// Fills the panel before showing it, so the song shown before does not flash up. It runs at the
// pause's start and again when the run begins to wait; only `waiting` decides on the hint. Without
// a Preview service an empty image is passed on, without PreviewName the song's id stands in for
// the name.
void TSingkreis::ShowComing(const TListSong& next, bool waiting)
{
    const QString title = Quoted(next.Title);
    ComingTitle->setText(QFontMetrics(ComingTitle->font()).elidedText(title, Qt::ElideRight, ComingTitle->width() - 4));
    Coming->setAccessibleName(QString::fromStdString("Gleich kommt: ") + title);
    const QImage preview = services_.Preview ? services_.Preview(next.Id) : QImage();
    if (services_.ShowPicture)
        services_.ShowPicture(*ComingPreview, services_.PreviewName ? services_.PreviewName(next.Id) : next.Id,
                              preview);
    Coming->show();
    Coming->raise();
    ComingHintPanel->setVisible(waiting);
    ComingHintPanel->raise();
}

bool TSingkreis::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel turns one page per event, towards the user for the next page. The event is
    // consumed even on the first or last page, so it does not travel on to the page beneath.
    if (event->type() == QEvent::Wheel && (watched == Chooser || Chooser->isAncestorOf(qobject_cast<QWidget*>(watched)))) {
        const int turn = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (turn < 0 && page_ + 1 < ChooserPages())
            TurnChooser(page_ + 1);
        else if (turn > 0 && page_ > 0)
            TurnChooser(page_ - 1);
        return true;
    }
    // Running() is needed because the chooser's labels share this filter: with no list running the
    // phase is not Singing either, and without the check their releases would be swallowed here.
    if (event->type() == QEvent::MouseButtonRelease && Running() && run_.Phase() != TListPhase::Singing) {
        Continue();
        return true;
    }
    return false;
}

} // namespace tirilo

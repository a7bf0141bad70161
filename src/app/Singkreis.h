#pragma once
// The Singkreis on the songbook's pages: the chooser on the contents page
// (the stored lists, one click starts one) and a list sung in a row on the
// song page, with the calm pause between two songs that shows the next
// song's title and preview ("Gleich kommt: …"). While a list runs, Page Down
// and Page Up move within the list and a click or play goes on from a pause.
// The chooser shows its lists a page of ChooserSlots at a time; "‹" and "›"
// (or the mouse wheel) turn its pages, and the keys step through all lists
// and "Gute Nacht …", turning the pages as they go.
#include "app/PageTable.h"
#include "lists/ListRun.h"
#include "lists/SongLists.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QWidget;

namespace tirilo {

class IIntervalTimer;
class ISettingsStore;
class THoverTracker;
class TMyLabel;

// The caption of the contents page's link and of the chooser.
inline constexpr const char* SingkreisTitle = "Singkreis";
// The chooser's sentence when no list is stored yet.
inline constexpr const char* NoSingkreisText =
    "Noch gibt es keinen Singkreis. Unter „Für Eltern“ können Sie einen zusammenstellen.";

struct TSingkreisServices {
    ISettingsStore& Settings;
    IIntervalTimer& Pause; // the pause between two songs
    THoverTracker* Hover = nullptr;
    // Whether the library has the song of that id.
    std::function<bool(const std::string& id)> Exists;
    // A song's preview, and its picture's name.
    std::function<QImage(const std::string& id)> Preview;
    std::function<std::string(const std::string& id)> PreviewName;
    // Opens the song's page; the song starts as soon as it is ready.
    std::function<void(const std::string& id)> Sing;
    // The song just ended stays on its page, silent.
    std::function<void()> Silence;
    // Back to the contents page.
    std::function<void()> Leave;
    // A German notice (the songs gone from the library).
    std::function<void(const std::string& text)> Notice;
    // Shows a picture on one of the pages' picture labels, at the pages' scale.
    std::function<void(QLabel& label, const std::string& name, const QImage& picture)> ShowPicture;
    // The chooser's "Gute Nacht …"; empty: no such link.
    std::function<void()> Goodnight;
};

class TSingkreis : public QObject {
public:
    // The chooser lists this many lists a page.
    static constexpr std::size_t ChooserSlots = 8;

    // The chooser lies on `contents` over the preview, the pause on `songPage`.
    TSingkreis(QWidget* contents, QWidget* songPage, TSingkreisServices services);
    ~TSingkreis() override;

    // The contents page's link: reads the lists and shows them, or hides
    // the chooser when it shows.
    void ToggleChooser();
    void HideChooser();
    bool ChooserShown() const;

    // Sings `list` from its first song; the songs gone from the library
    // are told and skipped.
    void Start(const TSongList& list);
    bool Running() const { return run_.Phase() != TListPhase::Idle; }
    TListPhase Phase() const { return run_.Phase(); }
    const TListRun& Run() const { return run_; }
    // The song on the page has been sung to its end.
    void SongEnded();
    // Page Down and Page Up while the list runs.
    void Next();
    void Previous();
    // Play, a click or a remote key in a pause: the next song now.
    void Continue();
    // The list is left (back to the contents page); its pause vanishes.
    void Stop();

    // The chooser's pages: `page` from 0, kept within the pages there are.
    void TurnChooser(std::size_t page);
    std::size_t ChooserPage() const { return page_; }
    std::size_t ChooserPages() const;
    // The chooser's controls shown, in the order Tab lights them.
    std::vector<QWidget*> ChooserControls() const;
    // The list (or "Gute Nacht …") `step` places on from `from` among all
    // lists of all pages, round at the ends, its page turned to; from none,
    // the first (step > 0) or the last. Null when there is nothing to choose.
    QWidget* ChooserStep(QWidget* from, int step);
    // A chooser's control clicked by a key: true when it was one.
    bool ChooserClick(QWidget* control);

    // The chooser's lists on the page shown, and their labels.
    const std::vector<TSongList>& Shown() const { return shown_; }
    std::vector<TMyLabel*> ListLabels;
    QWidget* Chooser = nullptr;
    QLabel* ChooserEmpty = nullptr;
    TMyLabel* GoodnightLink = nullptr;
    TMyLabel* ChooserBack = nullptr; // "‹": the page before
    TMyLabel* ChooserNext = nullptr; // "›": the page after
    // The pause's panel on the song page, its text and preview.
    QWidget* Coming = nullptr;
    QLabel* ComingTitle = nullptr;
    QLabel* ComingHint = nullptr;     // "Weiter mit einem Klick oder einer Taste", on its panel below
    QWidget* ComingHintPanel = nullptr;
    QLabel* ComingPreview = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Clicked(QObject* sender);
    void ShowComing(const TListSong& next, bool waiting);
    void ShowChooserPage();
    void HideComing();

    TSingkreisServices services_;
    TListRun run_;
    TPageLayout chooserLayout_, comingLayout_, hintLayout_;
    std::set<std::string> told_; // the lists' gone songs told, list name and notice
    std::vector<TSongList> lists_; // all lists, as read when the chooser opened
    std::vector<TSongList> shown_; // those on the page shown
    std::size_t page_ = 0;
    QWidget* songPage_;
};

// The chooser's rows (in the panel's coordinates) and the pause's rows.
TPageTable SingkreisChooserTable(const TNotifyEvent& click, const TNotifyEvent& enter, const TNotifyEvent& leave);
TPageTable SingkreisComingTable();

} // namespace tirilo

#pragma once
// The three pages of the main window: the cover page, the contents page with
// its titles, preview and the help and about panels, and the song page. Each
// page is laid out from its table (see PageTable.h); the handlers of its
// buttons and labels are the main window's, handed in.
#include "app/PageTable.h"
#include "app/PanelTexts.h"
#include "controls/Color.h"
#include "controls/NotifyEvent.h"

#include <vector>

class QLabel;
class QWidget;

namespace tirilo {

class THoverTracker;
class TLumoMorphButton;
class TMyLabel;

inline constexpr int PageWidth = 790;  // pixels
inline constexpr int PageHeight = 570; // pixels
// Each half of the open book on the contents page (pixels): two fill the page.
inline constexpr int BookPageWidth = PageWidth / 2;
// The contents page's preview, which the help and about panels cover (pixels).
inline constexpr int PreviewLeft = 472;
inline constexpr int PreviewTop = 40;
// The lyrics' two rows on the song page: width and left edge, pixels.
inline constexpr int PageLyricsWidth = 633;
inline constexpr int PageLyricsLeft = 0;

// The list the contents page's titles make for a screen reader.
inline constexpr const char* SongListName = "Lieder";
// The tag of "Meine Lieder ›" on the contents page (no song's number).
inline constexpr int MeineLiederTag = 104;
// The tag of "Singkreis" on the contents page (no song's number).
inline constexpr int SingkreisTag = 105;

// What the pages' buttons and labels call; each gets the control as sender.
struct TPageHandlers {
    TNotifyEvent Inhaltsverzeichnis; // cover: to the contents
    TNotifyEvent beenden;            // cover: close the songbook
    TNotifyEvent Deckblattaufrufen;  // contents: back to the cover
    TNotifyEvent Liedstart;          // a title: open its song
    TNotifyEvent mousedrueber;       // the pointer entered a hover label
    TNotifyEvent mouserunter;        // and left it
    TNotifyEvent MyLabelhpClick;     // about panel: the maker's web page
    TNotifyEvent MyLabelemailClick;  // about panel: a mail to the support address
    TNotifyEvent Elternaufrufen;     // contents: the parents' place
    TNotifyEvent MeineLieder;        // contents: to the own book's contents
    TNotifyEvent Singkreis;          // contents: the stored song lists
};

// The pages' tables, front-most row last. The about panel's links are sized
// with the songbook font, so these need a QGuiApplication.
TPageTable CoverTable(const TPageHandlers& handlers);
TPageTable ContentsTable(const TPageHandlers& handlers);
TPageTable HelpPanelTable();
TPageTable AboutPanelTable(const TPageHandlers& handlers, const TAboutAddresses& addresses);

class TPages {
public:
    // Makes the pages as hidden children of `form` and lays out the cover;
    // `hover` (may be null) tells the buttons and labels when the pointer
    // enters and leaves them. The contents page with its panels is laid out
    // now or, when not `contentsNow`, by LayOutContents; until then its
    // pointers below are null and the page is empty.
    TPages(QWidget* form, THoverTracker* hover, const TPageHandlers& handlers = {}, bool contentsNow = true);
    // Lays out the contents page and its panels, once; the about panel's
    // links lead to `addresses`.
    void LayOutContents(const TAboutAddresses& addresses = AboutAddressesOfThisBuild());

    QWidget* Deckblatt;
    QWidget* Inhaltpanel;
    QWidget* Lied1;
    QWidget* EigeneLieder; // the own book's contents, laid out by TOwnBookPage

    // Every element of a page, by name.
    TPageLayout Cover;
    TPageLayout Contents;
    TPageLayout Help;
    TPageLayout About;

    QLabel* Titelbild;
    TLumoMorphButton* LiederButton;
    TLumoMorphButton* beendenButton;

    TLumoMorphButton* zurueckButtoninhalt = nullptr;
    QLabel* Image4 = nullptr;       // the preview, sized to its picture
    std::vector<TMyLabel*> Titles;  // in catalogue order; a title's Tag is its song number
    TMyLabel* MyLabel7 = nullptr;   // "über Tirilo"
    TMyLabel* MyLabel20 = nullptr;  // "Hilfe"
    QWidget* HilfePanel = nullptr;
    QWidget* Hinweis = nullptr;
    TMyLabel* MyLabel21 = nullptr;  // "Für Eltern": the parents' place (ParentsView.h)
    QLabel* Label11 = nullptr;      // the device line of the help panel
    TMyLabel* MyLabelhp = nullptr;
    TMyLabel* MyLabelemail = nullptr;
    TMyLabel* MyLabelMeineLieder = nullptr; // "Meine Lieder ›"
    TMyLabel* MyLabelSingkreis = nullptr;   // "Singkreis": the song lists

    // The title label of a song number, or null.
    TMyLabel* Title(int number) const;

    // Gives each page its size and centres it on a screen of the given size
    // (pixels); the integer divisions round toward zero, so a negative
    // margin is never rounded away from the screen.
    void Place(int screenWidth, int screenHeight);

private:
    THoverTracker* hover_;
    TPageHandlers handlers_;
    bool contentsLaidOut_ = false;
};

} // namespace tirilo

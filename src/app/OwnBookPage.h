#pragma once
// The contents pages of the family's own book, "Meine Lieder": the same
// open book as the built-in contents page, its titles in the same places,
// face and colours, the preview of the title under the pointer in the same
// frame, and as many double pages as the book needs, turned with "nächste
// Seite" and "vorige Seite". Only one double page of title labels exists;
// turning a page gives them other titles, so a book of hundreds of songs
// costs no more than one of eighteen. Empty, the page says in one sentence
// how a song is added and offers "Lied hinzufügen …".
#include "app/BookPaging.h"
#include "app/PageTable.h"
#include "library/Song.h"

#include <QImage>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QObject;
class QWidget;

namespace tirilo {

class THoverTracker;
class TLumoMorphButton;
class TMyLabel;

inline constexpr const char* OwnBookEmptyText =
    "Hier ist noch Platz für eure eigenen Lieder: Ziehen Sie eine MIDI- oder Karaoke-Datei, Noten aus einem "
    "Notenprogramm (MusicXML) oder ABC-Noten auf dieses Fenster oder klicken Sie auf „Lied hinzufügen …“.";
inline constexpr const char* AddSongCaption = "Lied hinzufügen …";

// What the page reads of the book.
struct TOwnBookSource {
    // The book's songs, in any order.
    std::function<std::vector<TBookTitle>()> Titles;
    // A song's preview (250 x 250) as drawn for the page, and the name the
    // picture caches keep it under; the decoder's or reader's error is raised.
    std::function<QImage(const std::string& id)> Preview;
    std::function<std::string(const std::string& id)> PreviewName;
};

// What the page's labels and button call.
struct TOwnBookHandlers {
    std::function<void(const std::string& id)> Open; // a title was clicked
    std::function<void()> Back;                      // "zurück": the built-in contents page
    std::function<void()> AddSong;                   // the empty book's "Lied hinzufügen …"
    std::function<void(const std::string& id)> Lit;  // a title lit by the pointer or the keys
};

// The page's table without its titles' texts, front-most row last: the
// built-in contents page's book, frame, flowers and back button, an empty
// preview, one double page of title labels, the page turns, the page number
// and the empty book's sentence and link.
TPageTable OwnBookTable(const TNotifyEvent& click, const TNotifyEvent& enter, const TNotifyEvent& leave);

class TOwnBookPage {
public:
    // Lays the page out on `page` (shown or hidden as it is); the titles are
    // read from `source` at the first Reload.
    TOwnBookPage(QWidget* page, THoverTracker* hover, TOwnBookSource source, TOwnBookHandlers handlers);

    // Reads the book's titles again (after a song was added, renamed or
    // removed) and shows the double page it showed, or the last one left.
    void Reload();
    // Shows double page `page` (0-based, clamped) with the preview of its
    // first title; reads the titles first when they were never read.
    void Turn(int page);
    // Turns to the double page a song stands on.
    void TurnTo(const std::string& id);
    int ShownPage() const { return shown_; }
    int PageCount() const { return paging_.PageCount(); }
    const TBookPaging& Paging() const { return paging_; }

    // The song of a title label; empty for any other control or an unused title.
    std::string IdOf(const QObject* control) const;
    // The title labels showing a title, in reading order.
    std::vector<QWidget*> ShownTitles() const;

    // The pointer (or the keys) entered or left one of the page's labels:
    // a title lights up and shows its preview, the others light up.
    void MouseEnter(QObject* sender);
    void MouseLeave(QObject* sender);

    // Puts a decoded preview on the preview label; by default as it is. The
    // full-screen pages draw it at their scale.
    std::function<void(QLabel& label, const std::string& name, const QImage& picture)> ShowPicture;
    int TextColor;
    int HighlightColor;

    QWidget* Page;
    TPageLayout Layout;
    std::vector<TMyLabel*> Titles; // one double page of title labels, in reading order
    QLabel* Vorschau;              // the preview
    TMyLabel* WeiterBlaettern;     // "nächste Seite ›"
    TMyLabel* ZurueckBlaettern;    // "‹ vorige Seite"
    QLabel* Seitenzahl;            // "Meine Lieder", and on a book of several double pages which one
    QLabel* Leer;                  // the empty book's sentence
    TMyLabel* Hinzufuegen;         // the empty book's "Lied hinzufügen …"
    TLumoMorphButton* zurueckButton;

private:
    void ShowPreview(const std::string& id);
    void Clicked(QObject* sender);

    TOwnBookSource source_;
    TOwnBookHandlers handlers_;
    TBookPaging paging_;
    bool read_ = false;
    int shown_ = 0;
    std::vector<std::string> ids_; // of each title label; empty when unused
    std::string previewId_;        // the song whose preview is shown (or was tried last)
};

} // namespace tirilo

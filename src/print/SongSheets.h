#pragma once
// Song sheets and the whole songbook on A4 paper, composed with Qt's paint
// device for PDF files and printers: the title, the key, metre and tempo, the
// song's picture, the first verse's melody as engraved (vectors, its
// syllables and chord symbols as text), the other verses as text and a footer
// with "Melodie: traditionell" and the songbook's name. A sheet takes one
// page, or two where the verses need it.
#include "print/OwnSheet.h"
#include "print/SheetIndex.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace tirilo {

class IPrintSource;

// An own song's sheet as the page shows it, made ready off the window's
// thread by MakeOwnSheet (OwnSheets.h).
struct TOwnSheet {
    QString Title;
    QString Info;           // "in G-Dur · 4/4-Takt · Viertel = 96"; empty where not known
    QImage Picture;
    QByteArray Engraving;   // the first verse's melody (SVG); empty: a sheet without staff
    // The verses printed as text: with an engraving the second and later,
    // else all of them, with their chords.
    std::vector<TChordedVerse> Verses;
    int FirstVerseNumber = 1;
    QString NoNotes;        // why there is no staff; empty with an engraving
    QString Footer;         // "Melodie: …" where the file names who wrote it
    QStringList Problems;   // each naming the song
};

// A song as the parents set it.
struct TSheetChoice {
    int Number = 0;
    int Shift = 0;          // semitones up (negative: down), within the index's range
    int TempoPercent = 100; // of the song's own tempo
};

// One sheet of a Singkreis's songbook: a built-in song as chosen or an own song's sheet.
using TBookSheet = std::variant<TSheetChoice, TOwnSheet>;

class TSongSheets {
public:
    // Reads the index from `source`; throws Exception when it is missing or broken.
    explicit TSongSheets(const IPrintSource& source);

    const TSheetIndex& Index() const { return index_; }

    // Prints one song's sheet onto `device` (a QPdfWriter or a QPrinter set
    // to the full page), which it sets to A4 portrait. Returns the problems
    // met, each naming the song: a missing or damaged picture or engraving
    // leaves its place empty and the rest prints. Throws Exception for a
    // song number or shift the songbook does not have.
    QStringList PrintSheet(QPagedPaintDevice& device, const TSheetChoice& choice) const;

    // An own song's sheet, made ready by MakeOwnSheet (OwnSheets.h).
    QStringList PrintOwnSheet(QPagedPaintDevice& device, const TOwnSheet& sheet) const;

    // The cover with the cover picture, the contents with page numbers and
    // the sheets of `songs` in that order (the cover is page 1), then, where
    // there are any, the section "Meine Lieder" with the sheets of `own`. A
    // `title` (a Singkreis's name) is the cover's title, the songbook's name under it.
    QStringList PrintSongbook(QPagedPaintDevice& device, const std::vector<TSheetChoice>& songs,
                              const std::vector<TOwnSheet>& own = {}, const QString& title = {}) const;

    // A Singkreis's songbook: the cover with `title` (the list's name), the
    // contents and the sheets in the list's order, own and built-in songs
    // mixed as the list has them, without a section of their own.
    QStringList PrintListSongbook(QPagedPaintDevice& device, const std::vector<TBookSheet>& sheets,
                                  const QString& title) const;

    // The choices for every song of the songbook in its own key.
    std::vector<TSheetChoice> AllSongs() const;

private:
    struct TPlan;
    TPlan Plan(QPagedPaintDevice& device, const TSheetChoice& choice, QStringList& problems) const;
    TPlan PlanOwn(QPagedPaintDevice& device, const TOwnSheet& own, QStringList& problems) const;
    void LayOut(QPagedPaintDevice& device, TPlan& plan) const;
    // The book of `sheets`; where `section` is one of them, the section "Meine Lieder" begins there.
    QStringList PrintBook(QPagedPaintDevice& device, const std::vector<TBookSheet>& sheets, std::size_t section,
                          const QString& title) const;
    void PaintSheet(QPainter& painter, QPagedPaintDevice& device, const TPlan& plan, int firstPage,
                    bool numbered) const;

    const IPrintSource& source_;
    TSheetIndex index_;
};

// The contents' section of own songs in the songbook.
inline constexpr const char* OwnSectionTitle = "Meine Lieder";

// Writes one song's sheet, or the whole songbook, into the PDF file `path`.
// Returns the problems met as PrintSheet does; throws EInOutError "Datei %s
// kann nicht erstellt werden" when the file cannot be written.
QStringList WriteSheetPdf(const TSongSheets& sheets, const QString& path, const TSheetChoice& choice);
QStringList WriteSongbookPdf(const TSongSheets& sheets, const QString& path,
                             const std::vector<TSheetChoice>& songs, const std::vector<TOwnSheet>& own = {},
                             const QString& title = {});
QStringList WriteListSongbookPdf(const TSongSheets& sheets, const QString& path,
                                 const std::vector<TBookSheet>& book, const QString& title);
QStringList WriteOwnSheetPdf(const TSongSheets& sheets, const QString& path, const TOwnSheet& sheet);

} // namespace tirilo

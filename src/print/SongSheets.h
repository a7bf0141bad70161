#pragma once
// Song sheets and the whole songbook on A4 paper, composed with Qt's paint
// device for PDF files and printers: the title, the key, metre and tempo, the
// song's picture, the first verse's melody as engraved (vectors, its
// syllables and chord symbols as text), the other verses as text and a footer
// with "Melodie: traditionell" and the songbook's name. A sheet takes one
// page, or two where the verses need it.
#include "print/SheetIndex.h"

#include <QStringList>

#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace tirilo {

class IPrintSource;

// A song as the parents set it.
struct TSheetChoice {
    int Number = 0;
    int Shift = 0;          // semitones up (negative: down), within the index's range
    int TempoPercent = 100; // of the song's own tempo
};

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

    // The cover with the cover picture, the contents with page numbers and
    // the sheets of `songs` in that order (the cover is page 1). A `title`
    // (a Singkreis's name) is the cover's title, the songbook's name under it.
    QStringList PrintSongbook(QPagedPaintDevice& device, const std::vector<TSheetChoice>& songs,
                              const QString& title = {}) const;

    // The choices for every song of the songbook in its own key.
    std::vector<TSheetChoice> AllSongs() const;

private:
    struct TPlan;
    TPlan Plan(QPagedPaintDevice& device, const TSheetChoice& choice, QStringList& problems) const;
    void PaintSheet(QPainter& painter, QPagedPaintDevice& device, const TPlan& plan, int firstPage,
                    bool numbered) const;

    const IPrintSource& source_;
    TSheetIndex index_;
};

// Writes one song's sheet, or the whole songbook, into the PDF file `path`.
// Returns the problems met as PrintSheet does; throws EInOutError "Datei %s
// kann nicht erstellt werden" when the file cannot be written.
QStringList WriteSheetPdf(const TSongSheets& sheets, const QString& path, const TSheetChoice& choice);
QStringList WriteSongbookPdf(const TSongSheets& sheets, const QString& path,
                             const std::vector<TSheetChoice>& songs, const QString& title = {});

} // namespace tirilo

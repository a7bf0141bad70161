#pragma once
// What resources/engraved/sheets.json says of the printed songbook: per song
// its title, metre, tempo, the key's name for every shift the parents can
// choose, the verses line by line and the names of its picture and
// engravings; written by tools/songgen/sheetgen.py.
#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

namespace tirilo {

struct TSheetSong {
    int Number = 0;
    QString Title;
    QString Metre;                          // "3/4"
    int Tempo = 0;                          // quarter notes a minute
    std::map<int, QString> KeyNames;        // semitones up -> "D-Dur"
    std::vector<std::vector<QString>> Verses; // each verse's lines, as its lyric events join them
    QString Picture;                        // resource name of the print picture
};

struct TSheetIndex {
    QString Songbook;       // the songbook's name, for the footer and the cover
    int MinShift = 0;       // semitones, e.g. -7
    int MaxShift = 0;       // e.g. 7
    double WidthMm = 0;     // the engravings' width
    QString CoverPicture;   // resource name of the cover's picture
    std::vector<TSheetSong> Songs; // in song number order, the contents page's order

    // Reads the index; throws Exception "Liederheft-Verzeichnis beschädigt: ..." on bad input.
    static TSheetIndex FromJson(const QByteArray& json);
    // The song of that number, or nullptr.
    const TSheetSong* Find(int number) const;
};

// Resource names of a song's engraving and MusicXML, `shift` semitones up: "S19K+2.svg".
QString EngravingName(int number, int shift);
QString MusicXmlName(int number, int shift);

} // namespace tirilo

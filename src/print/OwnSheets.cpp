/*
 * Builds the printed sheet of an own song: picture, engraved notes, verses and the lines around
 * them. The kept import file is read from the song's folder, KeptNotation picks a reader for it,
 * and the transposed result feeds both the LilyPond engraving and the verse text, so the two agree
 * in key. Without usable notation the verses come from the song's melody and a German line tells
 * why there are no notes. Standard exceptions from reading the notation, the melody or the
 * engraving become entries in Problems, and the sheet is still returned with what did work.
 */
#include "OwnSheets.h"

#include "LilyPond.h"

#include "base/Errors.h"
#include "import/AbcImporter.h"
#include "import/Importers.h"
#include "import/MusicXmlReader.h"
#include "library/Song.h"
#include "media/JpegDecoder.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace tirilo {

namespace {

// The largest kept file read for a sheet (bytes): what the importers take.
constexpr qint64 MaxKeptBytes = 16 << 20;
constexpr const char* NoNotesFromMidi =
    "Ohne Noten: Eine MIDI- oder Karaoke-Datei enthält keine Notenschrift.";

QString Quoted(const QString& title)
{
    return "„" + title + "“";
}

// An empty result stands alike for a file that is missing, unreadable, too large or really empty,
// so callers test only isEmpty(). A file of exactly MaxKeptBytes still passes.
QByteArray ReadLimited(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxKeptBytes)
        return {};
    return file.readAll();
}

// A file that is absent or fails to decode is passed over silently for the next one. Only when
// song.Picture() fails as well is a problem noted and a null image returned.
QImage SheetPicture(const TSong& song, QStringList& problems, const QString& name)
{
    // the large picture where there is one, for paper's finer dots
    for (const QString& file : {QStringLiteral("bild-gross.jpg"), QStringLiteral("bild.jpg")}) {
        const QByteArray bytes = ReadLimited(QString::fromStdString(song.Folder) + "/" + file);
        if (bytes.isEmpty())
            continue;
        try {
            return DecodeJpeg(bytes);
        } catch (const Exception&) {
        }
    }
    try {
        return DecodeJpeg(song.Picture());
    } catch (const std::exception& e) {
        problems << name + ": Bild fehlt (" + QString::fromUtf8(e.what()) + ")";
    }
    return {};
}

} // namespace

// The MusicXML test runs first and also looks at the content, so a file with an ABC ending but a
// score-partwise tag in its first 4096 bytes is read as MusicXML. Gives nullopt for other formats
// and for ABC without tunes; what the readers throw reaches the caller.
std::optional<TNotatedSong> KeptNotation(const QByteArray& bytes, const std::string& fileName, int tune)
{
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                             static_cast<std::size_t>(bytes.size()));
    // by its ending, else by what it starts with
    const QByteArray head = bytes.left(4096);
    // span::first must not ask for more than the span holds, hence the minimum for files under
    // four bytes.
    if (HasEnding(fileName, {".musicxml", ".xml", ".mxl"}) || IsZip(data.first(std::min<std::size_t>(data.size(), 4)))
        || head.contains("<score-partwise") || head.contains("<score-timewise"))
        return ReadMusicXmlNotation(data, fileName);
    if (HasEnding(fileName, TAbcImporter::Format().Endings) || head.startsWith("X:") || head.startsWith("%abc")) {
        const std::vector<TAbcTune> tunes = AbcTunes(data);
        if (tunes.empty())
            return std::nullopt;
        // A tune of 0 or less means the first in the file: if that one is numbered 5, then 5 is
        // asked for.
        return TAbcImporter().Notation(data, fileName, tune > 0 ? tune : tunes.front().Number);
    }
    return std::nullopt;
}

// Unlike MakeOwnSheet, this lets a reader's exception through; nullopt covers no kept file, an
// empty read and notation without measures.
std::optional<TNotatedSong> OwnSongNotation(const TSong& song)
{
    if (song.Origin.KeptFile.empty() || song.Folder.empty())
        return std::nullopt;
    const QByteArray kept = ReadLimited(QString::fromStdString(song.Folder + "/" + song.Origin.KeptFile));
    if (kept.isEmpty())
        return std::nullopt;
    std::optional<TNotatedSong> notation =
        KeptNotation(kept, song.Origin.FileName.empty() ? song.Origin.KeptFile : song.Origin.FileName, song.Origin.Tune);
    if (notation && notation->Measures.empty())
        return std::nullopt;
    return notation;
}

TOwnSheet MakeOwnSheet(const TSong& song, const TSheetChoice& choice, const QString& lilypond)
{
    TOwnSheet sheet;
    sheet.Title = QString::fromStdString(song.Title);
    const QString name = "Lied " + Quoted(sheet.Title);
    sheet.Picture = SheetPicture(song, sheet.Problems, name);

    std::optional<TNotatedSong> notation;
    if (!song.Origin.KeptFile.empty() && !song.Folder.empty()) {
        const QByteArray kept = ReadLimited(QString::fromStdString(song.Folder + "/" + song.Origin.KeptFile));
        try {
            if (!kept.isEmpty())
                notation = KeptNotation(kept, song.Origin.FileName.empty() ? song.Origin.KeptFile : song.Origin.FileName,
                                        song.Origin.Tune);
        } catch (const std::exception& e) {
            sheet.Problems << name + ": " + QString::fromUtf8(e.what());
        }
    }
    if (notation && notation->Measures.empty())
        notation.reset();
    if (!notation) {
        try {
            sheet.Verses = MelodyVerseLines(song.Melody());
        } catch (const std::exception& e) {
            sheet.Problems << name + ": " + QString::fromUtf8(e.what());
        }
        // The imported name decides the wording, the kept name stands in for it, and with neither
        // the MIDI line is used.
        const std::string& from = song.Origin.FileName.empty() ? song.Origin.KeptFile : song.Origin.FileName;
        sheet.NoNotes = HasEnding(from, {".mid", ".midi", ".kar", ".rmi"}) || from.empty()
            ? QString::fromUtf8(NoNotesFromMidi)
            : QStringLiteral("Ohne Noten: Aus dieser Datei kann das Liederbuch keine Noten setzen.");
        return sheet;
    }

    const TNotatedSong moved = Transposed(*notation, choice.Shift);
    // A song tempo of 120 at 90 percent prints as 108; a tempo of 0 or less falls back to the
    // MusicXML default before scaling.
    const double qpm = (moved.TempoQpm > 0 ? moved.TempoQpm : MusicXmlDefaultQpm) * choice.TempoPercent / 100.0;
    sheet.Info = QString("in %1 · %2/%3-Takt · Viertel = %4")
                     .arg(GermanKeyName(moved.Key))
                     .arg(moved.Metre.Beats)
                     .arg(moved.Metre.BeatType)
                     .arg(std::lround(qpm));
    if (!moved.Composer.empty())
        sheet.Footer = "Melodie: " + QString::fromStdString(moved.Composer).simplified();
    std::vector<TChordedVerse> verses = VerseLines(moved);
    if (!lilypond.isEmpty()) {
        try {
            sheet.Engraving = KeptEngraving(QString::fromStdString(song.Folder), choice.Shift, LilyPondInput(moved),
                                            lilypond);
        } catch (const std::exception& e) {
            sheet.Problems << name + ": " + QString::fromUtf8(e.what());
        }
    }
    // Empty means either no LilyPond or a failed run. In both cases the verses keep their chords
    // and the first one stays, as no notes carry them.
    if (!sheet.Engraving.isEmpty()) {
        // the first verse stands under the notes; its chords are over them
        if (!verses.empty() && notation->Verses > 0)
            verses.erase(verses.begin());
        for (TChordedVerse& verse : verses)
            for (TChordedLine& line : verse)
                line.Chords.clear();
        // Of three verses under the notes, the first has just been dropped, so the text goes on
        // with 2. With none under the notes nothing was dropped and counting starts at 1.
        sheet.FirstVerseNumber = notation->Verses > 0 ? 2 : 1;
    } else {
        sheet.NoNotes = lilypond.isEmpty() ? QString::fromUtf8(NoLilyPondLine)
                                           : QStringLiteral("Ohne Noten: Der Notensatz ist diesmal nicht gelungen.");
    }
    sheet.Verses = std::move(verses);
    return sheet;
}

} // namespace tirilo

// Own songs written as MusicXML read back through the songbook's own
// MusicXML reader with the same verses, syllables and chords: from ABC (as
// abc2midi plays it) and from a MuseScore export; and every text escaped.
#include "import/AbcNotation.h"
#include "import/MusicXmlImporter.h"
#include "import/MusicXmlReader.h"
#include "import/MusicXmlWriter.h"
#include "midi/ManualClock.h"
#include "midi/MidiFile.h"

#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tirilo {
namespace {

// Checks the MusicXML writer by round trip: a fixture song is loaded, in some cases with its keys
// shifted, written out and read back. Written flattens both notations into one string each, so a
// single comparison covers syllables, chords, measure lengths, keys and ties. A second comparison
// imports the written file as a melody and sets its lyric events, gathered by LyricEvents, against
// those of the source file's own import. The last test builds one measure in memory to try markup
// characters, a held syllable and an elision.
std::string Fixture(const char* name)
{
    std::ifstream in(std::filesystem::path(TIRILO_SOURCE_DIR) / "tests" / "import" / "fixtures" / name,
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The span only borrows the string's storage, so the string must outlive it; callers pass named
// locals, not temporaries.
std::span<const std::uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::span<const std::uint8_t> Bytes(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// The sung syllables, '|' a verse's end, as the melody carries them.
std::string LyricEvents(const std::string& melody)
{
    ManualClockServices services;
    TMidiFile midi(services.Get());
    midi.LoadFromBytes(reinterpret_cast<const std::uint8_t*>(melody.data()), melody.size());
    std::string out;
    // Status 0xFF is a MIDI meta event and type 5 a lyric. Each syllable gets its own brackets so
    // that its borders count in the comparison: "Kuk" and "kuck" give "[Kuk][kuck]", not one word.
    for (const auto& track : midi.Tracks)
        for (const TMidiEvent& e : track->Events)
            if (e.Status == 0xFF && e.Data1 == 5)
                out += e.Text == "\r" ? std::string("|") : "[" + e.Text + "]";
    // Each byte is taken as one Latin-1 character and re-encoded, so the result is valid UTF-8
    // whatever bytes the events hold.
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size())).toStdString();
}

// Per verse, the syllables as written: text, '-' where the word goes on,
// '_' held, '+' elided; then the chords and the measures' lengths.
std::string Written(const TNotatedSong& song)
{
    std::string text;
    // Verses run outermost, so a verse's text comes out in one piece across all measures. The size
    // check stands before the index because a note may have fewer syllable slots than the song has
    // verses.
    for (int verse = 0; verse < song.Verses; ++verse) {
        for (const TNotationMeasure& measure : song.Measures)
            for (const TNotationNote& note : measure.Notes)
                if (static_cast<std::size_t>(verse) < note.Syllables.size() && note.Syllables[verse]) {
                    const TNotationSyllable& s = *note.Syllables[verse];
                    // With text "ben", WordEnd and Extend set, this adds "ben _"; without either
                    // flag it adds "ben-".
                    text += s.Text + (s.WordEnd ? " " : "-") + (s.Extend ? "_" : "") + (s.Elision ? "+" : "");
                }
        text += "|";
    }
    for (const TNotationMeasure& measure : song.Measures) {
        // Four characters cut the number instead of rounding it: 2.666667 becomes "2.66". Smaller
        // differences do not show in the comparison.
        text += "[" + std::to_string(measure.LengthQ).substr(0, 4);
        for (const TNotationChord& chord : measure.Chords)
            text += " " + std::to_string(chord.Root.Step) + std::to_string(chord.Root.Alter) + chord.Kind + "@" +
                    std::to_string(chord.OffsetQ).substr(0, 4);
        // A note's offset, length and spelling are left out, so a difference there does not fail
        // the comparison.
        for (const TNotationNote& note : measure.Notes)
            text += " " + std::to_string(note.Key) + (note.TieStart ? "~" : "");
        text += "]";
    }
    return text;
}

bool HaveAbc2midi()
{
    return !QStandardPaths::findExecutable(QStringLiteral("abc2midi")).isEmpty();
}

TEST(MusicXmlWriter, OwnSongsReadBackWithTheirVersesSyllablesAndChords)
{
    // Each source runs once with its own keys and once with shifted ones, where the writer gets no
    // note spelling from the source.
    struct {
        const char* file;
        int shift;
    } cases[] = {{"kuckuck-drei-strophen.abc", 0}, {"kuckuck-drei-strophen.abc", 2}, {"der-kleine-hase.musicxml", 0},
                 {"der-kleine-hase.musicxml", -3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.shift));
        const std::string bytes = Fixture(c.file);
        const bool abc = std::string(c.file).ends_with(".abc");
        if (abc && !HaveAbc2midi()) {
            GTEST_SKIP() << "abc2midi (package abcmidi) is not installed";
        }
        TNotatedSong song = abc ? TAbcImporter().Notation(Bytes(bytes), c.file, 1)
                                : ReadMusicXmlNotation(Bytes(bytes), c.file);
        // Without measures the comparisons below would hold for two empty songs.
        ASSERT_FALSE(song.Measures.empty());
        const int fifths = song.Key.Fifths;
        if (c.shift != 0) {
            for (TNotationMeasure& measure : song.Measures)
                for (TNotationNote& note : measure.Notes)
                    if (note.Key >= 0) {
                        note.Key += c.shift;
                        // The old spelling belongs to the key before the shift and would
                        // contradict the new one.
                        note.Spelling = {};
                    }
            song.Key.Fifths = c.shift == 2 ? fifths + 2 : fifths - 3;
        }
        const QByteArray xml = WriteMusicXml(song);
        const TNotatedSong read = ReadMusicXmlNotation(Bytes(xml), "lied.musicxml");
        EXPECT_EQ(read.Title, song.Title);
        EXPECT_EQ(read.Key.Fifths, song.Key.Fifths);
        EXPECT_EQ(read.Metre.Beats, song.Metre.Beats);
        EXPECT_DOUBLE_EQ(read.PickupQ, song.PickupQ);
        EXPECT_EQ(read.Verses, song.Verses);
        EXPECT_EQ(Written(read), Written(song));
        // And sung as the file it came from sings it.
        const TImportedSong sung = TMusicXmlImporter().Import(Bytes(xml), "lied.musicxml");
        // Shifting keys changes no syllable, so the untouched source file gives the expected
        // lyrics for the shifted cases too.
        if (abc) {
            EXPECT_EQ(LyricEvents(sung.Melody), LyricEvents(TAbcImporter().Import(Bytes(bytes), c.file).Melody));
        } else {
            EXPECT_EQ(LyricEvents(sung.Melody), LyricEvents(TMusicXmlImporter().Import(Bytes(bytes), c.file).Melody));
        }
    }
}

TEST(MusicXmlWriter, ElisionsMelismasAndEveryTextEscaped)
{
    TNotatedSong song;
    song.Title = "<Lied> & \"Lieder\"";
    // The "&amp;" is meant literally: its ampersand has to be escaped again, or a reader would
    // turn the five characters into one.
    song.TextVerses = {"2. Zwei </words> &amp; drei"};
    TNotationMeasure measure;
    measure.LengthQ = 4;
    const auto note = [](double at, int key, std::optional<TNotationSyllable> syllable) {
        TNotationNote n;
        n.OffsetQ = at;
        n.Key = key;
        n.Value = 4;
        n.LengthQ = 1;
        // Without a syllable the list stays empty, which is the case the size check in Written is
        // for.
        if (syllable)
            n.Syllables = {syllable};
        return n;
    };
    measure.Notes = {note(0, 60, TNotationSyllable{"Sie-", false, false, false}),
                     note(1, 62, TNotationSyllable{"ben<", true, true, false}), note(2, 64, std::nullopt),
                     note(3, 65, TNotationSyllable{"und ein", true, false, true})};
    song.Measures = {measure};
    song.Verses = 1;
    const QByteArray xml = WriteMusicXml(song);
    // The raw bytes are searched as well, since the round trip does not compare the text verses.
    EXPECT_FALSE(xml.contains("<Lied>"));
    EXPECT_FALSE(xml.contains("</words> &amp;"));
    const TNotatedSong read = ReadMusicXmlNotation(Bytes(xml), "lied.musicxml");
    EXPECT_EQ(read.Title, song.Title);
    EXPECT_EQ(Written(read), Written(song));
}

} // namespace
} // namespace tirilo

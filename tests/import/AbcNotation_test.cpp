// ABC tunes as written on paper: header, measures after the pickup, note
// values as abc2midi plays them (triplets, ties), chord symbols where the
// text puts them, each verse's syllables on their notes, W: lines after the
// tune.
#include "import/AbcNotation.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tirilo {
namespace {

std::span<const std::uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string Fixture(const char* name)
{
    std::ifstream in(std::filesystem::path(TIRILO_SOURCE_DIR) / "tests" / "import" / "fixtures" / name,
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool HaveAbc2midi()
{
    return !QStandardPaths::findExecutable(QStringLiteral("abc2midi")).isEmpty();
}

// A measure as a line: each note's key (r a rest), value, dots as '.',
// '3' in a triplet, '~' tied on; the verse's syllable in brackets, '-'
// where the word goes on, '_' where it is held; chords as <G@1>.
std::string Described(const TNotationMeasure& measure, std::size_t verse)
{
    std::string text;
    for (const TNotationChord& chord : measure.Chords)
        text += "<" + chord.Text + "@" + std::to_string(chord.OffsetQ).substr(0, 4) + ">";
    for (const TNotationNote& note : measure.Notes) {
        text += " " + (note.Key < 0 ? std::string("r") : std::to_string(note.Key)) + "/" + std::to_string(note.Value);
        text += std::string(static_cast<std::size_t>(note.Dots), '.');
        if (note.TupletActual == 3)
            text += std::string("3") + (note.TupletStart ? "[" : "") + (note.TupletStop ? "]" : "");
        if (note.TieStart)
            text += "~";
        if (verse < note.Syllables.size() && note.Syllables[verse]) {
            const TNotationSyllable& s = *note.Syllables[verse];
            text += "(" + s.Text + (s.WordEnd ? "" : "-") + (s.Extend ? "_" : "") + (s.Elision ? "+" : "") + ")";
        }
    }
    return text;
}

TEST(AbcNotation, ThreeVersesChordsPickupTripletTieAndMelisma)
{
    if (!HaveAbc2midi())
        GTEST_SKIP() << "abc2midi (package abcmidi) is not installed";
    const std::string abc = Fixture("kuckuck-drei-strophen.abc");
    const TNotatedSong song = TAbcImporter().Notation(Bytes(abc), "lieder/kuckuck.abc", 1);
    EXPECT_EQ(song.Title, "Kuckuck im Walde");
    EXPECT_EQ(song.Composer, "Volksweise");
    EXPECT_EQ(song.Key.Fifths, 1);
    EXPECT_FALSE(song.Key.Minor);
    EXPECT_EQ(song.Metre.Beats, 3);
    EXPECT_EQ(song.Metre.BeatType, 4);
    EXPECT_DOUBLE_EQ(song.TempoQpm, 96);
    EXPECT_DOUBLE_EQ(song.PickupQ, 1);
    EXPECT_EQ(song.Verses, 3);
    const std::vector<std::string> first{
        " 62/4(Ruft)",
        "<G@0.00> 67/4(der) 67/4(Kuck-) 69/83[(uck_) 71/83 69/83](aus)",
        "<D7@0.00><Em@1.00> 66/4(dem) 64/2(Wald,)",
        "<A/C#@0.00> 69/2(hört) 71/4~(man)",
        "<G@0.00> 71/4 67/4(weit.)",
    };
    ASSERT_EQ(song.Measures.size(), first.size());
    for (std::size_t m = 0; m < first.size(); ++m)
        EXPECT_EQ(Described(song.Measures[m], 0), first[m]) << "measure " << m;
    // The last measure as long as the pickup leaves it.
    EXPECT_DOUBLE_EQ(song.Measures.front().LengthQ, 1);
    EXPECT_DOUBLE_EQ(song.Measures.back().LengthQ, 2);
    EXPECT_EQ(Described(song.Measures[1], 2), "<G@0.00> 67/4(das) 67/4(Kind-) 69/83[(lein_) 71/83 69/83](in)");
    EXPECT_EQ(Described(song.Measures[4], 1), "<G@0.00> 71/4 67/4(schön.)");
    // The chords' kinds and a slash chord's bass.
    EXPECT_EQ(song.Measures[2].Chords[0].Kind, "dominant");
    EXPECT_EQ(song.Measures[2].Chords[1].Kind, "minor");
    ASSERT_TRUE(song.Measures[3].Chords[0].Bass);
    EXPECT_EQ(song.Measures[3].Chords[0].Bass->Step, 0);
    EXPECT_EQ(song.Measures[3].Chords[0].Bass->Alter, 1);
    // The W: lines after the tune, a W: line without words between two
    // verses, their stanza numbers off.
    EXPECT_EQ(song.TextVerses,
              (std::vector<std::string>{"Und am Morgen,\nwenn die Sonne lacht,", "singen alle\nwieder froh."}));
}

// Repeats as they are sung, their chords each time; the unit of a metre
// below 3/4; a tune of the file by its number.
TEST(AbcNotation, RepeatsUnfoldedAndTheOtherTunesOfAFile)
{
    if (!HaveAbc2midi())
        GTEST_SKIP() << "abc2midi (package abcmidi) is not installed";
    const std::string abc = "X:1\nT:Eins\nK:C\nC|\n\nX:7\nT:Sieben\nM:2/4\nK:F\n"
                            "|: \"F\"F4 A4 | \"C7\"G8 :|\nw: la la lu\n";
    const TNotatedSong song = TAbcImporter().Notation(Bytes(abc), "zwei.abc", 7);
    EXPECT_EQ(song.Title, "Sieben");
    EXPECT_EQ(song.Key.Fifths, -1);
    std::vector<std::string> measures;
    for (const TNotationMeasure& measure : song.Measures)
        measures.push_back(Described(measure, 0));
    // abc2midi sings the words once: the second time has none.
    EXPECT_EQ(measures, (std::vector<std::string>{"<F@0.00> 65/4(la) 69/4(la)", "<C7@0.00> 67/2(lu)",
                                                  "<F@0.00> 65/4 69/4", "<C7@0.00> 67/2"}));
}

// A metre or key changed in the tune: the measures after it in the new one.
TEST(AbcNotation, MetreAndKeyChangesAtTheirBarLines)
{
    if (!HaveAbc2midi())
        GTEST_SKIP() << "abc2midi (package abcmidi) is not installed";
    const std::string abc = "X:1\nT:Wechsel\nM:3/4\nL:1/4\nK:G\nG A B | c2 d |\nw: a b c d e\n"
                            "M:2/4\nK:D\nB A | G2 |]\nw: f g h\n";
    const TNotatedSong song = TAbcImporter().Notation(Bytes(abc), "wechsel.abc", 1);
    ASSERT_EQ(song.Measures.size(), 4u);
    std::vector<std::string> metres;
    for (const TNotationMeasure& measure : song.Measures)
        metres.push_back(std::to_string(measure.Metre.Beats) + "/" + std::to_string(measure.Metre.BeatType) + " " +
                         std::to_string(measure.LengthQ).substr(0, 3) +
                         (measure.KeyChange ? " K" + std::to_string(measure.KeyChange->Fifths) : ""));
    EXPECT_EQ(metres, (std::vector<std::string>{"3/4 3.0", "3/4 3.0", "2/4 2.0 K2", "2/4 2.0"}));
    EXPECT_EQ(Described(song.Measures[2], 0), " 71/4(f) 69/4(g)");
}

// The header's fields as notation programs and folk-tune collections write them.
TEST(AbcNotation, HeaderFields)
{
    struct {
        const char* header;
        int fifths;
        bool minor;
        int beats, beatType;
        double tempo;
    } cases[] = {
        {"M:C\nK:Dm", -1, true, 4, 4, 0},
        {"M:C|\nQ:1/2=60\nK:Bb", -2, false, 2, 2, 120},
        {"M:6/8\nQ:3/8=60\nK:A minor", 0, true, 6, 8, 90},
        {"M:2+3/8\nK:D dorian", 0, true, 5, 8, 0},
        {"L:1/4\nQ:120\nK:G Mix", 0, false, 4, 4, 120},
        {"Q:\"Munter\" 1/4=100\nK:F#", 6, false, 4, 4, 100},
        {"M:none\nK:HP", 0, false, 4, 4, 0},
    };
    for (const auto& c : cases) {
        const std::string abc = std::string("X:1\nT:Lied\n") + c.header + "\nCDEF|\n";
        const TNotatedSong song = AbcNotation(Bytes(abc), 1, {});
        EXPECT_EQ(song.Key.Fifths, c.fifths) << c.header;
        EXPECT_EQ(song.Key.Minor, c.minor) << c.header;
        EXPECT_EQ(song.Metre.Beats, c.beats) << c.header;
        EXPECT_EQ(song.Metre.BeatType, c.beatType) << c.header;
        EXPECT_DOUBLE_EQ(song.TempoQpm, c.tempo) << c.header;
    }
}

// Chord symbols as they are typed; annotations in quotes are none.
TEST(AbcNotation, ChordSymbols)
{
    struct {
        const char* text;
        int step, alter;
        const char* kind;
    } cases[] = {{"G", 4, 0, "major"},      {"D7", 1, 0, "dominant"},      {"Em", 2, 0, "minor"},
                 {"Bbmaj7", 6, -1, "major-seventh"}, {"F#m7", 3, 1, "minor-seventh"}, {"Cdim", 0, 0, "diminished"},
                 {"Asus4", 5, 0, "suspended-fourth"}};
    for (const auto& c : cases) {
        const std::optional<TNotationChord> chord = AbcChordSymbol(c.text);
        ASSERT_TRUE(chord) << c.text;
        EXPECT_EQ(chord->Root.Step, c.step) << c.text;
        EXPECT_EQ(chord->Root.Alter, c.alter) << c.text;
        EXPECT_EQ(chord->Kind, c.kind) << c.text;
        EXPECT_EQ(chord->Text, c.text);
    }
    for (const char* annotation : {"^leise", "_Refrain", "<links", "", "x"})
        EXPECT_FALSE(AbcChordSymbol(annotation)) << annotation;
}

} // namespace
} // namespace tirilo

// A MusicXML score read as written, for its sheet: the sung voice's notes
// with their written values, the syllables of every verse under them, the
// chord symbols and the marks a singer follows.
#include "import/Importers.h"
#include "import/MusicXmlReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tirilo {
namespace {

std::string FixtureBytes(const char* name)
{
    std::ifstream in(std::filesystem::path(TIRILO_SOURCE_DIR) / "tests" / "import" / "fixtures" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::span<const std::uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// "-" stands for both ways a verse can be silent on a note: the list is shorter than the verse
// index, or it has an empty slot there. The length is tested first, so that a note without lyrics
// is not indexed out of range.
std::string Syllable(const TNotationNote& note, std::size_t verse)
{
    return verse < note.Syllables.size() && note.Syllables[verse] ? note.Syllables[verse]->Text : "-";
}

TEST(MusicXmlNotation, AnExportedSongReadsAsWritten)
{
    for (const char* file : {"der-kleine-hase.musicxml", "der-kleine-hase.mxl"}) {
        SCOPED_TRACE(file);
        // The plain and the packed file go through the same entry point and must give the same
        // result, so each expectation below holds for both.
        const TNotatedSong song = ReadMusicXmlNotation(Bytes(FixtureBytes(file)), file);
        EXPECT_EQ(song.Title, "Der kleine Hase");
        EXPECT_EQ(song.Composer, "Tirilo");
        EXPECT_EQ(song.Key.Fifths, 1);
        EXPECT_FALSE(song.Key.Minor);
        EXPECT_EQ(song.Metre.Beats, 4);
        EXPECT_EQ(song.Metre.BeatType, 4);
        EXPECT_DOUBLE_EQ(song.TempoQpm, 96);
        EXPECT_DOUBLE_EQ(song.PickupQ, 0);
        EXPECT_EQ(song.Verses, 3);
        // The cases below index up to measure 7 without a further check, so a wrong count has to
        // stop the test here.
        ASSERT_EQ(song.Measures.size(), 8u);
        // measure, note: key, value, the three verses' syllables (stanza numbers taken off)
        struct {
            std::size_t measure, note;
            int key, value;
            const char* verses[3];
        } cases[] = {
            {0, 0, 67, 4, {"Mor", "Mit", "A"}},
            {1, 2, 69, 2, {"Gras", "Sonn'", "geht,"}},
            {6, 3, 72, 4, {"fröh", "mü", "Au"}},
            {7, 0, 71, 4, {"-", "-", "-"}}, // the melisma's second note has no syllable of its own
            {7, 1, 69, 4, {"lich", "de", "gen"}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.measure) + "/" + std::to_string(c.note));
            // The note index is taken from the table, so it is checked before the access; an
            // ASSERT leaves the test instead of reading past the end.
            ASSERT_LT(c.note, song.Measures[c.measure].Notes.size());
            const TNotationNote& note = song.Measures[c.measure].Notes[c.note];
            EXPECT_EQ(note.Key, c.key);
            EXPECT_EQ(note.Value, c.value);
            for (std::size_t v = 0; v < 3; ++v)
                EXPECT_EQ(Syllable(note, v), c.verses[v]);
        }
        const TNotationNote& mor = song.Measures[0].Notes[0];
        // "Mor" is followed by "gens" in the same word, so the word must still be open after it.
        EXPECT_FALSE(mor.Syllables[0]->WordEnd);
        // "fröh" is the last note looked at in measure 6 and is held into measure 7, whose first
        // note has no syllable in the table above. Extend is what tells the two cases apart: a
        // held syllable and a note without words.
        EXPECT_TRUE(song.Measures[6].Notes[3].Syllables[0]->Extend);
        // B in G major is written as B (step 6), D7 over it in measure 7
        EXPECT_EQ(song.Measures[0].Notes[3].Spelling.Step, 6);
        ASSERT_EQ(song.Measures[6].Chords.size(), 2u);
        EXPECT_EQ(song.Measures[6].Chords[0].Kind, "minor");
        EXPECT_EQ(song.Measures[6].Chords[1].Root.Step, 1);
        EXPECT_EQ(song.Measures[6].Chords[1].Kind, "dominant");
        // Offsets count quarters from the start of the measure, so 2 is the third beat of a 4/4
        // bar.
        EXPECT_DOUBLE_EQ(song.Measures[6].Chords[1].OffsetQ, 2);
    }
}

TEST(MusicXmlNotation, WrittenValuesTupletsTiesRepeatsAndAPickup)
{
    // With 6 divisions to the quarter, a duration of 6 is a quarter, 9 a dotted quarter, 3 an
    // eighth and 2 a triplet eighth. Voice 1 of measure 1 fills its 3/4 bar with 9 + 3 + 2 + 2 + 2
    // = 18. The backup of 18 then goes back to the start of the bar for voice 2. Part P2 has a
    // division of its own, 1, and contributes rests and one chord symbol.
    const std::string score = R"(<?xml version="1.0"?>
<score-partwise version="3.1"><part-list><score-part id="P1"/><score-part id="P2"/></part-list>
<part id="P1">
<measure number="0" implicit="yes"><attributes><divisions>6</divisions><key><fifths>-3</fifths><mode>minor</mode></key>
<time><beats>3</beats><beat-type>4</beat-type></time></attributes>
<barline location="left"><repeat direction="forward"/></barline>
<note><pitch><step>C</step><octave>5</octave></pitch><duration>6</duration><voice>1</voice><type>quarter</type>
<lyric number="1"><syllabic>single</syllabic><text>Ein</text><elision/><text>und</text></lyric></note></measure>
<measure number="1">
<note><pitch><step>E</step><alter>-1</alter><octave>5</octave></pitch><duration>9</duration><tie type="start"/><voice>1</voice><type>quarter</type><dot/></note>
<note><chord/><pitch><step>G</step><octave>5</octave></pitch><duration>9</duration><voice>1</voice><type>quarter</type><dot/></note>
<note><pitch><step>E</step><alter>-1</alter><octave>5</octave></pitch><duration>3</duration><tie type="stop"/><voice>1</voice><type>eighth</type></note>
<note><pitch><step>D</step><octave>5</octave></pitch><duration>2</duration><voice>1</voice><type>eighth</type><time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification><notations><tuplet type="start"/></notations></note>
<note><rest/><duration>2</duration><voice>1</voice><type>eighth</type><time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification></note>
<note><pitch><step>B</step><alter>-1</alter><octave>4</octave></pitch><duration>2</duration><voice>1</voice><type>eighth</type><time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification><notations><tuplet type="stop"/></notations></note>
<backup><duration>18</duration></backup>
<note><pitch><step>C</step><octave>3</octave></pitch><duration>18</duration><voice>2</voice><type>half</type><dot/></note>
<barline location="right"><ending number="1" type="stop"/><repeat direction="backward"/></barline>
</measure>
<measure number="2"><barline location="left"><ending number="2" type="start"/></barline>
<note><rest measure="yes"/><duration>18</duration><voice>1</voice></note></measure>
</part>
<part id="P2"><measure number="0"><attributes><divisions>1</divisions></attributes><harmony><root><root-step>C</root-step></root><kind>minor</kind><bass><bass-step>E</bass-step><bass-alter>-1</bass-alter></bass></harmony><note><rest/><duration>1</duration></note></measure>
<measure number="1"><note><rest/><duration>3</duration></note></measure><measure number="2"><note><rest/><duration>3</duration></note></measure></part>
</score-partwise>)";
    const TNotatedSong song = ReadMusicXmlNotation(Bytes(score), "lied.musicxml");
    EXPECT_EQ(song.Key.Fifths, -3);
    EXPECT_TRUE(song.Key.Minor);
    // The implicit measure 0 holds one note of 6 divisions, 6 / 6 = 1 quarter, in a bar that would
    // have room for 3.
    EXPECT_DOUBLE_EQ(song.PickupQ, 1);
    // The score names no tempo, and 0 reports that instead of an assumed value.
    EXPECT_DOUBLE_EQ(song.TempoQpm, 0);
    ASSERT_EQ(song.Measures.size(), 3u);
    EXPECT_TRUE(song.Measures[0].RepeatStart);
    // Two texts around an elision on one note give one syllable, joined by a blank, so the note
    // still takes a single slot in the verse.
    const TNotationSyllable& joined = *song.Measures[0].Notes[0].Syllables[0];
    EXPECT_EQ(joined.Text, "Ein und");
    EXPECT_TRUE(joined.Elision);
    const auto& notes = song.Measures[1].Notes; // the chord's second note and voice 2 are not sung
    // Five notes are left of seven: three from the plain rhythm and the first triplet note, then
    // the triplet's rest and its last note, with the rest counted as a note. The loop below
    // indexes the table by note, so the count must agree first.
    ASSERT_EQ(notes.size(), 5u);
    // Offsets are the running sum of the durations divided by 6: 9 / 6 = 1.5, 12 / 6 = 2, 14 / 6 =
    // 2 1/3, 16 / 6 = 2 2/3. A rest has the key -1. Value stays the written 8 inside the triplet;
    // the 3 in the time of 2 is told by the actual and normal counts, which are 1 and 1 outside a
    // tuplet.
    struct {
        int key, value, dots, actual, normal;
        bool tieStart, tupletStart, tupletStop;
        double offset;
    } cases[] = {
        {75, 4, 1, 1, 1, true, false, false, 0},   {75, 8, 0, 1, 1, false, false, false, 1.5},
        {74, 8, 0, 3, 2, false, true, false, 2},   {-1, 8, 0, 3, 2, false, false, false, 2 + 1 / 3.0},
        {70, 8, 0, 3, 2, false, false, true, 2 + 2 / 3.0},
    };
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(notes[i].Key, cases[i].key);
        EXPECT_EQ(notes[i].Value, cases[i].value);
        EXPECT_EQ(notes[i].Dots, cases[i].dots);
        EXPECT_EQ(notes[i].TupletActual, cases[i].actual);
        EXPECT_EQ(notes[i].TupletNormal, cases[i].normal);
        EXPECT_EQ(notes[i].TieStart, cases[i].tieStart);
        EXPECT_EQ(notes[i].TupletStart, cases[i].tupletStart);
        EXPECT_EQ(notes[i].TupletStop, cases[i].tupletStop);
        // Thirds of a quarter have no exact binary value, so the offsets are compared with a
        // tolerance.
        EXPECT_NEAR(notes[i].OffsetQ, cases[i].offset, 1e-9);
    }
    // Steps count from C as 0, so 2 is E, and with Alter -1 the note is E flat. Key 75 alone could
    // as well be D sharp; the spelling keeps what was written.
    EXPECT_EQ(notes[0].Spelling.Step, 2);
    EXPECT_EQ(notes[0].Spelling.Alter, -1);
    // The backward repeat has no times attribute, which means two passes in all.
    EXPECT_EQ(song.Measures[1].RepeatEndTimes, 2);
    EXPECT_TRUE(song.Measures[1].EndingStop);
    EXPECT_EQ(song.Measures[2].Ending, std::vector<int>{2});
    ASSERT_EQ(song.Measures[2].Notes.size(), 1u);
    EXPECT_TRUE(song.Measures[2].Notes[0].MeasureRest);
    // A whole-measure rest has no written type, so its length comes from the duration: 18 / 6 = 3
    // quarters.
    EXPECT_DOUBLE_EQ(song.Measures[2].Notes[0].LengthQ, 3);
    // the chord symbol from the other part: C minor over E flat
    ASSERT_EQ(song.Measures[0].Chords.size(), 1u);
    const TNotationChord& chord = song.Measures[0].Chords[0];
    EXPECT_EQ(chord.Kind, "minor");
    // The bass is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(chord.Bass);
    EXPECT_EQ(chord.Bass->Step, 2);
    EXPECT_EQ(chord.Bass->Alter, -1);
}

TEST(MusicXmlNotation, WhatIsNoScoreIsRefusedInGerman)
{
    // Three different ways to fail: well-formed markup with a foreign root, a score cut off inside
    // a tag, and no bytes at all.
    for (const std::string& bytes : {std::string("<html/>"), std::string("<score-partwise><part"), std::string()}) {
        SCOPED_TRACE(bytes);
        try {
            ReadMusicXmlNotation(Bytes(bytes), "kaputt.musicxml");
            // ADD_FAILURE lets the loop go on, so one accepted input does not hide the result of
            // the next.
            ADD_FAILURE() << "read";
        } catch (const EImportError& e) {
            EXPECT_NE(std::string(e.what()).find("kaputt.musicxml"), std::string::npos);
        }
    }
}

} // namespace
} // namespace tirilo

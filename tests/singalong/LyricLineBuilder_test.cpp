// Display lines built from a song's lyric events.
#include "midi/MidiFile.h"
#include "singalong/LyricLineBuilder.h"
#include "singalong/SilentPass.h"

#include "support/CollectLyricLines.h"
#include "support/SmfWriter.h"

#include <gtest/gtest.h>

namespace tirilo {

namespace {

// Makes a meta event: status 255 marks it as one and Data1 holds the meta type. The default type 5
// is a lyric, so a test names a type only when the type itself matters.
TMidiEvent Text(const std::string& text, uint8_t type = 5)
{
    TMidiEvent e;
    e.Status = 255;
    e.Data1 = type;
    e.Text = text;
    return e;
}

// The builder writes its finished lines and the line in progress into the two members declared
// before it. Members are initialised in declaration order, so they must stay above the builder.
struct Builder : ::testing::Test {
    TStringList lines;
    std::string lineBuffer;
    TLyricLineBuilder builder{lines, lineBuffer};

    void Feed(std::initializer_list<std::string> texts)
    {
        for (const auto& t : texts)
            builder.TakeEvent(Text(t));
    }
};

// "Köpf", "Schwänz", "Höh" in Windows-1252.
const std::vector<std::string> FirstVerse = {
    "Al", "le ", "mei", "ne ", "Ent", "chen ", "schwim", "men ", "auf ", "dem ", "See, ", "schwim", "men ", "auf ",
    "dem ", "See, ", "K\xF6pf", "chen ", "in ", "das ", "Was", "ser, ", "Schw\xE4nz", "chen ", "in ", "die ",
    "H\xF6h! ", "\r"};

TEST_F(Builder, BuildsTheFirstVerseOfAlleMeineEntchen)
{
    builder.VerseBreaks = true;
    for (const auto& s : FirstVerse)
        builder.TakeEvent(Text(s));
    EXPECT_EQ(lines, (TStringList{"Alle meine Entchen schwimmen auf dem See, schwimmen ",
                                  "auf dem See, K\xF6pfchen in das Wasser, Schw\xE4nzchen in ", "die H\xF6h! ", ""}));
    // Both full lines hold exactly 52 characters. The next syllable, "auf " or "die ", would make
    // 56, so it starts a new line.
    EXPECT_EQ(lines[0].size(), 52u);
    EXPECT_EQ(lines[1].size(), 52u);
    EXPECT_TRUE(lineBuffer.empty());
    // The marker has already flushed the buffer and added the empty verse line, giving 4 lines;
    // finishing the pass adds two more empty ones.
    builder.FinishPass();
    EXPECT_EQ(lines.size(), 6u);
}

TEST_F(Builder, SongSixKeepsItsVersesTogether)
{
    builder.VerseBreaks = false; // the verses of song 6 run on
    Feed({"Ein ", "Vo", "gel ", "\r", "Die ", "Dros", "sel ", "\r"});
    // With VerseBreaks off a marker still ends the line, but no empty line follows it.
    EXPECT_EQ(lines, (TStringList{"Ein Vogel ", "Die Drossel "}));
}

TEST_F(Builder, OnlyTextMetaEventsCount)
{
    TMidiEvent note;
    note.Status = 0x90;
    note.Data1 = 60;
    note.Text = "x ";
    builder.TakeEvent(note);
    // Types 0 and 15 are dropped while 3 and 14 are taken, which pins both ends of the accepted
    // range.
    builder.TakeEvent(Text("Meta0 ", 0));
    builder.TakeEvent(Text("Meta15 ", 15));
    builder.TakeEvent(Text("Name ", 3)); // a track name would be taken as a syllable
    builder.TakeEvent(Text("Ende ", 14));
    Feed({"", "\r"}); // an empty text changes nothing
    EXPECT_EQ(lines, (TStringList{"Name Ende ", ""}));
}

TEST_F(Builder, EdgeCasesOfVerseMarkersAndLongWords)
{
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        TStringList expected;
        std::string lineBuffer;
    };
    // With its trailing space the word has 54 characters, too long for any line. It is never
    // split: the line before it is put out first, even when that line is empty.
    const std::string longWord(53, 'x');
    const std::vector<Case> cases = {
        {"marker must be exactly CR", {"a\r", "b ", "\r"}, {"a", "b ", ""}, ""},
        {"two markers in a row", {"la ", "\r", "\r"}, {"la ", "", "", ""}, ""},
        {"long word alone", {longWord + " ", "\r"}, {"", longWord + " ", ""}, ""},
        {"long word after text", {"kurz ", longWord + " ", "\r"}, {"kurz ", longWord + " ", ""}, ""},
        {"line break inside a syllable", {"a\nb ", "\r"}, {"a", "b ", ""}, ""},
        {"no final marker", {"la ", "\r", "le ", "lu"}, {"la ", ""}, "le "},
        {"unfinished word at the marker", {"la", "\r"}, {"la", ""}, ""},
    };
    for (const auto& c : cases) {
        // The cases share the fixture's lines and buffer, and "no final marker" leaves "le "
        // behind, so each case must start from a reset. Its "lu" is missing from the buffer
        // because a word without a closing space is held back.
        builder.Reset();
        builder.VerseBreaks = true;
        for (const auto& t : c.texts)
            builder.TakeEvent(Text(t));
        EXPECT_EQ(lines, c.expected) << c.name;
        EXPECT_EQ(lineBuffer, c.lineBuffer) << c.name;
    }
}

TEST(Splitting, AppendsOneEmptyLineAndSplitsAtEveryBreak)
{
    // "\r\n" counts as one break and a lone "\r" as one, but "\n\r" as two, hence the empty line
    // between "f" and "g".
    TStringList lines{"a", "b\r\nc", "d\re", "f\n\rg"};
    AppendEmptyLineBySplitting(lines);
    EXPECT_EQ(lines, (TStringList{"a", "b", "c", "d", "e", "f", "", "g", ""}));
    TStringList none;
    AppendEmptyLineBySplitting(none);
    EXPECT_EQ(none, TStringList{""});
}

TEST(SilentPass, CollectsLinesTrackByTrackAndEndsWithTwoEmptyLines)
{
    TrackData conductor;
    conductor.Tempo(0, 400000).End();
    TrackData first;
    // The last {60, 0} carries no status byte: it relies on the running status 0x90, and velocity
    // 0 ends the note.
    first.Raw(0, {0xC0, 1}).Meta(0, 5, "spä").Meta(0, 5, "ter ").Raw(0, {0x90, 60, 90}).Meta(192, 5, "\r").Raw(0, {60, 0}).End(960);
    TrackData second;
    second.Meta(0, 5, "zu").Meta(0, 5, "erst ").Meta(10, 5, "\r").End();
    TempMidiFile file(Concat({Header(1, 3, 192), conductor.Chunked(), first.Chunked(), second.Chunked()}));
    // The whole song falls due in one tick, so the second track's words come after the first's.
    EXPECT_EQ(CollectLyricLines(file.path(), 1), (TStringList{"spä" "ter ", "", "zuerst ", "", "", ""}));

    // Without any text, only the two empty lines from the end of the pass remain.
    TrackData silent;
    silent.Raw(0, {0x90, 60, 90}).Raw(100, {60, 0}).End();
    TempMidiFile noText(Concat({Header(1, 2, 192), conductor.Chunked(), silent.Chunked()}));
    EXPECT_EQ(CollectLyricLines(noText.path(), 1), (TStringList{"", ""}));
}

} // namespace

} // namespace tirilo

// Reading Standard MIDI Files into tracks of timed events.
#include "base/Errors.h"
#include "midi/MidiFile.h"

#include "support/CountingAllocator.h"
#include "midi/ManualClock.h"
#include "support/SmfWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace tirilo {

namespace {

struct Reader : ::testing::Test, ManualClockServices {
    TMidiFile midi{Get()};

    int LoadBytes(const Bytes& bytes) { return midi.LoadFromBytes(bytes.data(), bytes.size()); }
    std::string LoadError(const Bytes& bytes)
    {
        try {
            LoadBytes(bytes);
        } catch (const EInOutError& e) {
            return e.what();
        } catch (const Exception& e) {
            return std::string("other: ") + e.what();
        }
        return "no error";
    }
};

TrackData Conductor(uint32_t tempo)
{
    TrackData t;
    t.Raw(0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}).Raw(0, {0xFF, 0x59, 0x02, 0x00, 0x00}).Tempo(0, tempo).End();
    return t;
}

TEST_F(Reader, ReadsHeaderTempoAndEventsOfASong)
{
    TrackData voice;
    voice.Raw(0, {0xC0, 73})          // program change, one data byte
        .Raw(0, {0xB0, 7, 100})       // volume controller
        .Meta(0, 5, "Al")             // lyric
        .Raw(96, {0x90, 60, 80})      // note-on at 96
        .Raw(96, {60, 0})             // running status: note-on velocity 0 at 192 ends it
        .Raw(0, {0x80, 62, 0})        // note-off with no note-on of its key
        .Raw(0, {0xE0, 0x00, 0x40})   // pitch bend, two data bytes
        .End(10);
    const Bytes file = Concat({Header(1, 2, 192), Conductor(400000).Chunked(), voice.Chunked()});

    EXPECT_EQ(LoadBytes(file), 2);
    EXPECT_EQ(midi.NumberOfTracks(), 2);
    EXPECT_EQ(midi.FileFormat(), TFileFormat::multi_synch);
    EXPECT_EQ(midi.TicksPerQuarter(), 192);
    EXPECT_EQ(midi.Bpm(), 150);
    EXPECT_DOUBLE_EQ(midi.MicrosecondsPerTick(), 400000.0 / 192);

    const auto& conductor = midi.Tracks[0]->Events;
    ASSERT_EQ(conductor.size(), 4u);
    EXPECT_EQ(conductor[1].Status, 255);
    EXPECT_EQ(conductor[1].Data1, 89);
    EXPECT_EQ(conductor[1].Text, ""); // key signature 0 0: the text stops at the first zero byte

    const auto& e = midi.Tracks[1]->Events;
    ASSERT_EQ(e.size(), 8u);
    EXPECT_EQ(e[0].Status, 0xC0);
    EXPECT_EQ(e[0].Data1, 73);
    EXPECT_EQ(e[0].Data2, 0);
    EXPECT_EQ(e[1].Data1, 7);
    EXPECT_EQ(e[1].Data2, 100);
    EXPECT_EQ(e[2].Text, "Al");
    EXPECT_EQ(e[2].Data1, 5);
    EXPECT_EQ(e[3].Time, 96);
    EXPECT_EQ(e[3].NoteLength, 96);
    EXPECT_EQ(e[4].Status, 0x90);
    EXPECT_EQ(e[4].DeltaTicks, 96);
    EXPECT_EQ(e[4].Time, 192);
    EXPECT_EQ(e[4].NoteLength, -1);
    EXPECT_EQ(e[5].NoteLength, 0);
    EXPECT_EQ(e[6].Data1, 0x00);
    EXPECT_EQ(e[6].Data2, 0x40);
    EXPECT_EQ(e[7].Time, 202);
}

TEST_F(Reader, PairsANoteOffWithTheNearestNoteOnEvenIfAlreadyPaired)
{
    TrackData t;
    t.Raw(0, {0x91, 64, 90}).Raw(10, {0x81, 64, 0}).Raw(10, {0x81, 64, 0}).Raw(0, {0x92, 64, 0});
    LoadBytes(Concat({Header(0, 1, 96), t.Chunked()}));
    const auto& e = midi.Tracks[0]->Events;
    EXPECT_EQ(e[0].NoteLength, 20); // the second note-off finds the same note-on again
    EXPECT_EQ(e[1].NoteLength, -1);
    EXPECT_EQ(e[2].NoteLength, -1);
    EXPECT_EQ(e[3].NoteLength, 0);  // another channel: nothing to pair with

    TMidiEvent late; // appended after reading still finds its note-on
    late.Status = 0x81;
    late.Data1 = 64;
    late.DeltaTicks = 5;
    midi.Tracks[0]->AddEvent(late);
    EXPECT_EQ(e[0].NoteLength, 25);
    EXPECT_EQ(e[4].NoteLength, -1);
}

TEST_F(Reader, ManySmallTracksCostWhatTheirEventsCost)
{
    Bytes file = Header(1, 2000, 192);
    const Bytes track = Chunk("MTrk", {0, 0x90, 60, 64});
    for (int i = 0; i < 2000; ++i)
        file.insert(file.end(), track.begin(), track.end());
    StartCountingAllocations();
    const int tracks = LoadBytes(file);
    StopCountingAllocations();
    EXPECT_EQ(tracks, 2000);
    EXPECT_LT(CountedBytesHeld(), 2000 * 1024); // the 12-byte chunks keep well under 1 KB each
}

TEST_F(Reader, TimesWrapAt32Bits)
{
    TrackData t;
    t.Raw(0x7FFFFFF0, {0x90, 60, 90}).Raw(0x20, {0x80, 60, 0}).Raw(0xFFFFFFFF, {0x90, 61, 90});
    LoadBytes(Concat({Header(0, 1, 96), t.Chunked()}));
    const auto& e = midi.Tracks[0]->Events;
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1].Time, INT32_MIN + 0x10);
    EXPECT_EQ(e[0].NoteLength, 0x20);
    EXPECT_EQ(e[2].DeltaTicks, -1);
    EXPECT_EQ(e[2].Time, INT32_MIN + 0x0F);
}

TEST_F(Reader, AcceptsTheOddCornersOfTheFormat)
{
    TrackData first;
    first.Raw(5, {0x40, 0x10}).End();      // no status byte yet: Status 0, the byte becomes the next delta
    TrackData meta;
    meta.Meta(0, 1, std::string("ab\0cd", 5)).Tempo(0, 500000).Tempo(0, 461538).End();
    const Bytes file = Concat({Header(1, 3, 192), Chunk("XFIL", {1, 2, 3}), first.Chunked(), Chunk("MTrk", {}),
                               meta.Chunked(), Header(3, 9, 192)});
    EXPECT_EQ(LoadBytes(file), 3);
    EXPECT_EQ(midi.FileFormat(), TFileFormat::multi_synch); // format 3 in the second header changes nothing
    const auto& e = midi.Tracks[0]->Events;
    ASSERT_EQ(e.size(), 4u); // each status-less byte is read again as a delta time
    EXPECT_EQ(e[0].Status, 0);
    EXPECT_EQ(e[0].DeltaTicks, 5);
    EXPECT_EQ(e[1].Status, 0);
    EXPECT_EQ(e[1].DeltaTicks, 0x40);
    EXPECT_EQ(e[2].DeltaTicks, 0x10);
    EXPECT_EQ(e[3].Status, 255);
    EXPECT_TRUE(midi.Tracks[1]->Events.empty());
    EXPECT_EQ(midi.Tracks[2]->Events[0].Text, "ab");
    EXPECT_EQ(midi.Bpm(), 130); // the last tempo event holds
    EXPECT_DOUBLE_EQ(midi.MicrosecondsPerTick(), 2403.84375);
}

TEST_F(Reader, StopsAtTheChunkEndOnATruncatedLastEvent)
{
    const struct {
        Bytes data;
        size_t events;
    } cases[] = {
        {{0x00, 0x90, 60}, 0},                   // note-on missing its velocity
        {{0x00, 0xFF, 0x05, 0x09, 'a', 'b'}, 0}, // lyric longer than what is left
        {{0x00, 0x90, 60, 1, 0x81, 0x80}, 1},    // delta time cut off after a whole note-on
        {{0x00, 0xC0, 5, 0x00}, 1},              // single trailing byte is never read
    };
    for (const auto& c : cases) {
        LoadBytes(Concat({Header(1, 1, 192), Chunk("MTrk", c.data)}));
        ASSERT_EQ(midi.Tracks.size(), 1u);
        EXPECT_EQ(midi.Tracks[0]->Events.size(), c.events) << testing::PrintToString(c.data);
    }
}

TEST_F(Reader, ReportsFileErrorsAndKeepsTheTracksReadBefore)
{
    midi.Filename = "/nonexistent/dir/song.mid";
    try {
        midi.Load();
        FAIL();
    } catch (const EInOutError&) {
    }
    midi.Filename = "/tmp/tirilo-no-such-file.mid";
    EXPECT_THROW(midi.Load(), EInOutError);
    try {
        midi.Load();
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), "Datei nicht gefunden");
    }

    const Bytes good = Concat({Header(1, 7, 192), Conductor(400000).Chunked()});
    Bytes cut = Concat({good, Chunk("MTrk", {0, 0x90, 60, 100, 10, 60, 0})});
    cut.resize(cut.size() - 3);
    EXPECT_EQ(LoadError(cut), "Versuch hinter dem Dateiende zu lesen");
    EXPECT_EQ(midi.Tracks.size(), 1u);
    EXPECT_EQ(midi.NumberOfTracks(), 7); // the header's count, since the end did not come
    // The same file read from disk fails the same way.
    TempMidiFile cutFile(cut);
    midi.Filename = cutFile.path();
    try {
        midi.Load();
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), "Versuch hinter dem Dateiende zu lesen");
    }
    EXPECT_EQ(midi.Tracks.size(), 1u);

    Bytes huge = good;
    huge.insert(huge.end(), {'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xF0, 0});
    EXPECT_EQ(LoadError(huge), "Versuch hinter dem Dateiende zu lesen");
    Bytes shortHead = good;
    shortHead.insert(shortHead.end(), {'M', 'T', 'r'});
    EXPECT_EQ(LoadError(shortHead), "Versuch hinter dem Dateiende zu lesen");
}

TEST_F(Reader, APipeWithoutWriterDoesNotBlockTheLoad)
{
    const std::string path = TempMidiFile({}).path() + ".fifo";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    midi.Filename = path;
    EXPECT_EQ(midi.Load(), 0); // no file of its own length: nothing to read
    ::unlink(path.c_str());
}

TEST_F(Reader, ReportsDivisionErrorsOfTheTempo)
{
    EXPECT_EQ(LoadError(Concat({Header(1, 1, 192), Conductor(0).Chunked()})), "other: Division durch Null");
    TMidiFile fresh{{timer, clock, priority, dialogs}};
    TempMidiFile noHeader(Conductor(400000).Chunked());
    fresh.Filename = noHeader.path();
    try {
        fresh.Load();
        FAIL();
    } catch (const EZeroDivide& e) {
        EXPECT_STREQ(e.what(), "Gleitkommadivision durch Null");
    }
    EXPECT_EQ(fresh.Tracks.size(), 1u);
}

TEST_F(Reader, KeepsHeaderValuesAndTempoAcrossLoadsAndHandsOutTheHandler)
{
    LoadBytes(Concat({Header(2, 1, 192), Conductor(461538).Chunked()}));
    int calls = 0;
    midi.SetOnMidiEvent([&](PMidiEvent) { ++calls; });
    EXPECT_TRUE(midi.Tracks[0]->OnMidiEvent);
    TrackData plain;
    plain.Raw(0, {0x90, 60, 1}).End();
    LoadBytes(plain.Chunked()); // no header, no tempo: the values of the earlier file stay
    EXPECT_EQ(midi.FileFormat(), TFileFormat::multi_asynch);
    EXPECT_EQ(midi.TicksPerQuarter(), 192);
    EXPECT_EQ(midi.Bpm(), 130);
    ASSERT_EQ(midi.Tracks.size(), 1u);
    EXPECT_TRUE(midi.Tracks[0]->OnMidiEvent); // a later load takes the handler in force
}

} // namespace

} // namespace tirilo

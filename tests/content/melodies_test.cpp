// The songbook's melodies read through the real MIDI file reader and the
// real lyric line builder: the file subset, the lyric conventions the lyrics
// display relies on, and the figures fixed for songs 1, 3 and 19.
#include "library/Catalogue.h"
#include "midi/MidiFile.h"
#include "midiout/MidiFacts.h"
#include "singalong/SilentPass.h"

#include "support/CollectLyricLines.h"
#include "midi/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace tirilo {

namespace {

// One Melody test suite run is made for each number here. There is no 7, so a path for song 7 is
// not built from this list.
const std::vector<int> SongNumbers = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};


std::string MelodyPath(int song)
{
    return std::string(TIRILO_SOURCE_DIR) + "/resources/compiled/" + std::to_string(song) + "SOUND";
}

bool Exists(const std::string& path)
{
    return std::ifstream(path, std::ios::binary).good();
}

// Used on parsed events, whose Status holds the full status byte with the channel in its low four
// bits.
bool IsChannelEvent(const TMidiEvent& e) { return Midi::IsChannelMessage(e.Status); }
// A note-on with velocity 0 ends a note in these files, so it must not count as a note that
// sounds.
bool IsNoteOn(const TMidiEvent& e) { return Midi::Kind(e.Status) == Midi::NoteOn && e.Data2 > 0; }
bool IsLyric(const TMidiEvent& e) { return e.Status == Midi::Meta && e.Data1 == Midi::LyricMeta; }

// Walks the raw track chunks the way the reader does and counts, per chunk, the
// channel events that repeat a status byte already in force: running status
// means there are none.
std::vector<int> RepeatedStatusBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int> repeats;
    size_t pos = 0;
    // Reads a variable-length number, seven bits a byte with the high bit set on all but the last:
    // 0x81 0x48 gives 1 * 128 + 72 = 200. It moves p past the bytes it read and stops quietly at
    // the end of the data.
    auto quantity = [&](const std::vector<uint8_t>& d, size_t& p) {
        uint32_t v = 0;
        while (p < d.size()) {
            const uint8_t b = d[p++];
            v = (v << 7) | (b & 0x7F);
            if (b < 0x80)
                break;
        }
        return v;
    };
    while (pos + 8 <= file.size()) {
        const std::string id(file.begin() + pos, file.begin() + pos + 4);
        // Chunk lengths are big-endian. The casts to size_t come before the shifts so that a high
        // top byte does not overflow an int.
        const size_t length = (size_t(file[pos + 4]) << 24) | (size_t(file[pos + 5]) << 16) |
                              (size_t(file[pos + 6]) << 8) | file[pos + 7];
        pos += 8;
        // A chunk that claims more bytes than the file holds ends the walk, and only the chunks
        // before it are reported.
        if (pos + length > file.size())
            break;
        if (id == "MTrk") {
            const std::vector<uint8_t> d(file.begin() + pos, file.begin() + pos + length);
            int count = 0;
            // Starts at 0 in each chunk, which no status byte equals, so a track's first status
            // never counts as a repeat.
            uint8_t running = 0;
            size_t p = 0;
            while (p + 1 < d.size()) {
                quantity(d, p);
                // A byte below 0x80 is already data: the event runs on under the previous status,
                // and p must stay where it is.
                if (d[p] >= 0x80) {
                    // Meta events have to write their status each time, so only statuses below
                    // 0xF0 can be needless repeats. For 90 3C 40, delta 10, 90 3C 00 the second 90
                    // counts once.
                    if (d[p] == running && running < 0xF0)
                        ++count;
                    // A meta event replaces the running status too, so a channel status written
                    // again right after a lyric is not a repeat.
                    running = d[p++];
                }
                if (running == 0xFF) {
                    ++p; // meta type
                    // quantity first moves p past the length bytes, then the length is added to
                    // that new p, which lands behind the payload. This needs the right side
                    // evaluated before the left, as C++17 guarantees.
                    p += quantity(d, p);
                } else if (running >= 0xC0 && running < 0xE0) {
                    // Program change (0xC0) and channel pressure (0xD0) carry one data byte; the
                    // other channel messages carry two.
                    p += 1;
                } else {
                    p += 2;
                }
            }
            repeats.push_back(count);
        }
        pos += length;
    }
    return repeats;
}

struct Melody : ::testing::TestWithParam<int> {
    ManualClockServices services;
    // Must stay declared after services: members are built in declaration order, and the reader is
    // constructed from services.Get().
    TMidiFile midi{services.Get()};
    std::string path;

    void SetUp() override
    {
        path = MelodyPath(GetParam());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to
        // inspect a song that was not loaded.
        ASSERT_TRUE(Exists(path)) << "no melody for song " << GetParam();
        midi.Filename = path;
        midi.Load();
    }

    // Looks only at the last event of each track, which is the latest one as long as events are
    // kept in time order. Tracks without events are passed over, and the result is 0 if there are
    // none.
    int32_t EndTick() const
    {
        int32_t end = 0;
        for (const auto& track : midi.Tracks)
            if (!track->Events.empty())
                end = std::max(end, track->Events.back().Time);
        return end;
    }
    // At 400000 microseconds a quarter and 192 ticks a quarter, 960 ticks are five quarters, or
    // 2.0 seconds.
    double Seconds(int32_t ticks) const { return ticks * midi.MicrosecondsPerTick() / 1e6; }
};

TEST_P(Melody, HasTheFileLayoutOfTheSongbook)
{
    EXPECT_EQ(midi.FileFormat(), TFileFormat::multi_synch);
    EXPECT_EQ(midi.TicksPerQuarter(), 192);
    ASSERT_GE(midi.NumberOfTracks(), 5);
    ASSERT_LE(midi.NumberOfTracks(), 6);

    // The conductor: time signature, key signature, one tempo, end of track.
    const auto& conductor = midi.Tracks[0]->Events;
    ASSERT_EQ(conductor.size(), 4u);
    // The meta types in decimal, in the order the comment above names them. The order in the file
    // is checked as well, and the size assertion keeps the indexes below valid.
    const uint8_t types[] = {88, 89, 81, 47};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(conductor[i].Status, Midi::Meta);
        EXPECT_EQ(conductor[i].Data1, types[i]);
    }

    // The instruments: program and volume first, notes ended by velocity 0,
    // each track on a channel of its own, no text but lyrics.
    std::vector<int> channels;
    for (size_t t = 1; t < midi.Tracks.size(); ++t) {
        SCOPED_TRACE("track " + std::to_string(t));
        const auto& events = midi.Tracks[t]->Events;
        // Program, volume and end of track are three separate events, so the first two and the
        // last can be read without overlap.
        ASSERT_GE(events.size(), 3u);
        // 192 to 207 is a program change on any of the 16 channels; 176 to 191 below is a control
        // change, with controller 7 the channel volume.
        EXPECT_TRUE(events[0].Status >= 192 && events[0].Status < 208 && events[0].Time == 0);
        EXPECT_TRUE(events[1].Status >= 176 && events[1].Status < 192 && events[1].Data1 == 7 && events[1].Time == 0);
        EXPECT_EQ(events[0].Status & 15, events[1].Status & 15);
        channels.push_back(events[0].Status & 15);
        EXPECT_EQ(events.back().Status, Midi::Meta);
        EXPECT_EQ(events.back().Data1, 47);
        for (const auto& e : events) {
            // Ending notes with a note-on of velocity 0 keeps the same status in force, which is
            // what lets running status carry on through the notes.
            EXPECT_FALSE(e.Status >= 128 && e.Status < 144) << "note-off status at " << e.Time;
            EXPECT_TRUE(e.Status == Midi::Meta || (IsChannelEvent(e) && Midi::Channel(e.Status) == channels.back()))
                << "status " << int(e.Status) << " at " << e.Time;
            if (e.Status == Midi::Meta) {
                EXPECT_TRUE(e.Data1 == Midi::LyricMeta || e.Data1 == Midi::EndOfTrackMeta) << "meta type " << int(e.Data1);
            }
            if (IsNoteOn(e)) {
                EXPECT_GT(e.NoteLength, 0) << "note-on without its end at " << e.Time;
            }
        }
    }
    std::sort(channels.begin(), channels.end());
    // unique only finds neighbours that are equal, hence the sort before it. It returns the end
    // unchanged exactly when no two tracks share a channel.
    EXPECT_EQ(std::unique(channels.begin(), channels.end()), channels.end());

    // Checked on the raw bytes, because a parsed event has its Status whether or not the file
    // wrote the byte again.
    for (int repeats : RepeatedStatusBytes(path))
        EXPECT_EQ(repeats, 0) << "a channel event repeats the running status";
}

TEST_P(Melody, FollowsTheLyricConventions)
{
    // Stays -1 until the first lyric. The condition below lets the assertion run only when a lyric
    // lies in a track other than the remembered one, so a second lyric track fails at its first
    // lyric.
    int lyricTrack = -1;
    for (size_t t = 0; t < midi.Tracks.size(); ++t)
        for (const auto& e : midi.Tracks[t]->Events)
            if (IsLyric(e) && lyricTrack != int(t)) {
                ASSERT_EQ(lyricTrack, -1) << "lyrics in two tracks";
                lyricTrack = int(t);
            }
    // Rejects -1, no lyrics at all, and also 0, because track 0 is the conductor.
    ASSERT_GT(lyricTrack, 0);

    // Pointers into the track's own event list, valid only while midi is not loaded again.
    std::vector<const TMidiEvent*> lyrics;
    for (const auto& e : midi.Tracks[lyricTrack]->Events)
        if (IsLyric(e))
            lyrics.push_back(&e);
    ASSERT_FALSE(lyrics.empty());
    ASSERT_EQ(lyrics.back()->Text, Midi::VerseMarker) << "the last verse lacks its marker";

    const int32_t end = EndTick();
    int verses = 0;
    for (size_t i = 0; i < lyrics.size(); ++i) {
        const TMidiEvent& e = *lyrics[i];
        if (e.Text != Midi::VerseMarker) {
            EXPECT_FALSE(e.Text.empty()) << "empty syllable at " << e.Time;
            EXPECT_EQ(e.Text.find_first_of("-\r\n"), std::string::npos) << "syllable \"" << e.Text << "\"";
            continue;
        }
        ++verses;
        SCOPED_TRACE("verse " + std::to_string(verses));
        // A marker as the very first lyric would have no syllable before it, and i - 1 would wrap
        // around.
        ASSERT_GT(i, 0u);
        const TMidiEvent& last = *lyrics[i - 1];
        EXPECT_NE(last.Text, Midi::VerseMarker);
        EXPECT_EQ(last.Time, e.Time) << "the marker stands at its verse's last syllable";
        EXPECT_EQ(last.Text.back(), ' ') << "the verse's last syllable ends its word";
        // A verse's pause runs to the first syllable of the next verse, or for the last verse to
        // the end of the longest track. At 150 beats a minute the 2 seconds asked for are 960
        // ticks.
        const int32_t next = i + 1 < lyrics.size() ? lyrics[i + 1]->Time : end;
        EXPECT_GE(Seconds(next - e.Time), 2.0) << "music after the verse marker";
    }

    // The melody lies where children sing and leads the arrangement: its
    // volume times its loudest note beats every other pitched track.
    auto loudness = [&](size_t t) {
        const auto& events = midi.Tracks[t]->Events;
        if (events.size() < 2)
            return 0;
        int velocity = 0;
        for (const auto& e : events)
            if (IsNoteOn(e))
                velocity = std::max<int>(velocity, e.Data2);
        // The second event is the channel volume, as the layout test requires. Volume 100 with a
        // loudest note of velocity 90 gives 9000.
        return events[1].Data2 * velocity;
    };
    for (const auto& e : midi.Tracks[lyricTrack]->Events) {
        if (IsNoteOn(e)) {
            EXPECT_GE(e.Data1, 57) << "melody note below A3 at " << e.Time;
            EXPECT_LE(e.Data1, 76) << "melody note above E5 at " << e.Time;
        }
    }
    for (size_t t = 1; t < midi.Tracks.size(); ++t) {
        // Channel 9, counted from 0, is percussion: its note numbers pick drums instead of
        // pitches, so it does not compete with the melody.
        if (int(t) != lyricTrack && (midi.Tracks[t]->Events[0].Status & 15) != 9) {
            EXPECT_LT(loudness(t), loudness(lyricTrack)) << "track " << t << " drowns the melody";
        }
    }
}

TEST_P(Melody, GivesDisplayLinesThroughTheSilentPass)
{
    const int song = GetParam();
    // The song number is passed along with the path because the line builder treats one song
    // differently; the last branch below uses this to read the same file in both ways.
    const TStringList lines = CollectLyricLines(path, song);
    // Three lines are the least for which the indexes counted back from the end, down to size() -
    // 3, stay valid.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 1], "");
    EXPECT_EQ(lines[lines.size() - 2], "");

    int markers = 0;
    for (const auto& track : midi.Tracks)
        for (const auto& e : track->Events)
            markers += IsLyric(e) && e.Text == Midi::VerseMarker;

    // Every verse ends with a line longer than 4 characters and, but in song 6,
    // an empty line; no line is longer than 52.
    std::vector<std::string> verseEnds;
    // Leaves out the two closing lines checked above. Writing i + 2 on the left avoids subtracting
    // from an unsigned size.
    for (size_t i = 0; i + 2 < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), TLyricLineBuilder::LineLimit) << '"' << lines[i] << '"';
        if (song == BuiltInSongWithoutVersePause) {
            EXPECT_FALSE(lines[i].empty()) << "line " << i;
        } else if (lines[i].empty()) {
            // Remembers the line before each empty one. An empty line at the very start, or two in
            // a row, stores an empty string, which then fails the length check below.
            verseEnds.push_back(i > 0 ? lines[i - 1] : std::string());
        }
    }
    if (song != BuiltInSongWithoutVersePause) {
        EXPECT_TRUE(lines[lines.size() - 3].empty()) << "the last verse ends without its empty line";
        EXPECT_EQ(int(verseEnds.size()), markers);
        for (const auto& line : verseEnds)
            EXPECT_GT(line.size(), 4u) << "a verse ends with the short line \"" << line << '"';
    } else {
        // Read as any other song, the melody shows where its verses end: each
        // of those lines must hold more than 4 characters too, and without the
        // empty lines the two readings agree.
        const TStringList broken = CollectLyricLines(path, 1);
        TStringList joined;
        for (size_t i = 0; i + 2 < broken.size(); ++i) {
            if (!broken[i].empty()) {
                joined.push_back(broken[i]);
            } else {
                ASSERT_GT(i, 0u);
                verseEnds.push_back(broken[i - 1]);
            }
        }
        // The loop stopped before the two closing lines, so they are put back before the
        // comparison with the full list.
        joined.insert(joined.end(), 2, "");
        EXPECT_EQ(lines, joined);
        EXPECT_EQ(int(verseEnds.size()), markers);
        for (const auto& line : verseEnds)
            EXPECT_GT(line.size(), 4u) << "a verse ends with the short line \"" << line << '"';
    }
}

// Names each run by its song number instead of its position, which differ after the gap: the entry
// at index 6 appears as Song8.
INSTANTIATE_TEST_SUITE_P(Songbook, Melody, ::testing::ValuesIn(SongNumbers),
                         [](const ::testing::TestParamInfo<int>& info) { return "Song" + std::to_string(info.param); });

// The figures the songbook fixes for three of its melodies.
struct Figures {
    int song;
    int tracks;
    int bpm;
    // Microseconds a quarter divided by 192 ticks. 60000000 / 400000 is 150 beats a minute, and
    // 60000000 / 461538 is just over 130, which is reported as 130.
    double microsecondsPerTick;
    // Counts verse markers as well as syllables, since both are lyric events.
    int lyricEvents; // 0: not fixed
    // The full length of the collected list, with the empty lines after verses and the two closing
    // lines included.
    size_t lines;
};

TEST(MelodyFigures, SongsOneThreeAndNineteen)
{
    const Figures figures[] = {
        {1, 6, 150, 400000.0 / 192, 112, 18},
        {3, 5, 130, 461538.0 / 192, 54, 8},
        {19, 5, 130, 461538.0 / 192, 183, 20},
    };
    for (const auto& f : figures) {
        SCOPED_TRACE("song " + std::to_string(f.song));
        const std::string path = MelodyPath(f.song);
        ASSERT_TRUE(Exists(path));
        ManualClockServices services;
        TMidiFile midi{services.Get()};
        midi.Filename = path;
        EXPECT_EQ(midi.Load(), f.tracks);
        EXPECT_EQ(midi.Bpm(), f.bpm);
        EXPECT_DOUBLE_EQ(midi.MicrosecondsPerTick(), f.microsecondsPerTick);
        // The conductor says 4/4 and C major.
        const auto& conductor = midi.Tracks[0]->Events;
        ASSERT_EQ(conductor.size(), 4u);
        ASSERT_GE(conductor[0].Text.size(), 2u);
        EXPECT_EQ(conductor[0].Text[0], 4);
        // A time signature stores its denominator as a power of two, so 4 and 2 mean 4 over 2^2,
        // that is 4/4.
        EXPECT_EQ(conductor[0].Text[1], 2);
        EXPECT_EQ(conductor[1].Text, "");
        if (f.lyricEvents) {
            int lyrics = 0;
            for (const auto& track : midi.Tracks)
                for (const auto& e : track->Events)
                    lyrics += IsLyric(e);
            EXPECT_EQ(lyrics, f.lyricEvents);
        }
        EXPECT_EQ(CollectLyricLines(path, f.song).size(), f.lines);
    }
}

TEST(MelodyFigures, SongOneBeginsWithTheVerseOfTheExample)
{
    const std::string path = MelodyPath(1);
    ASSERT_TRUE(Exists(path));
    ManualClockServices services;
    TMidiFile midi{services.Get()};
    midi.Filename = path;
    midi.Load();
    std::vector<std::string> syllables;
    // Takes the first 28 lyric events: the 27 syllables of the first verse and the marker that
    // closes it.
    for (const auto& track : midi.Tracks)
        for (const auto& e : track->Events)
            if (IsLyric(e) && syllables.size() < 28)
                syllables.push_back(e.Text);
    // A trailing space ends a word and its absence joins the syllable to the next, so "Al" and "le
    // " make "Alle ". Umlauts are single Latin-1 bytes.
    const std::vector<std::string> expected = {
        "Al", "le ", "mei", "ne ", "Ent", "chen ", "schwim", "men ", "auf ", "dem ", "See, ", "schwim", "men ", "auf ",
        "dem ", "See, ", "K\xF6pf", "chen ", "in ", "das ", "Was", "ser, ", "Schw\xE4nz", "chen ", "in ", "die ",
        "H\xF6h! ", "\r"};
    EXPECT_EQ(syllables, expected);
    const TStringList lines = CollectLyricLines(path, 1);
    ASSERT_GE(lines.size(), 4u);
    // This line and the next are exactly 52 characters long, the limit. Adding "auf " here, or
    // "die " to the next, would make 56, so those words move down a line.
    EXPECT_EQ(lines[0], "Alle meine Entchen schwimmen auf dem See, schwimmen ");
    EXPECT_EQ(lines[1], "auf dem See, K\xF6pfchen in das Wasser, Schw\xE4nzchen in ");
    EXPECT_EQ(lines[2], "die H\xF6h! ");
    EXPECT_EQ(lines[3], "");
}

} // namespace

} // namespace tirilo

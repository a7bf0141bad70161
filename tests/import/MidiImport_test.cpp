// The MIDI and karaoke importer and the melody writer, checked through what
// the songbook does with a melody: its own reader, silent pass, line
// builder and playback filter (support/MelodyDialect).
#include "base/Cp1252.h"
#include "import/Importers.h"
#include "import/MelodyWriter.h"
#include "import/MidiImporter.h"
#include "midi/MidiFile.h"
#include "midiout/MidiOutput.h"
#include "singalong/PlaybackFilter.h"
#include "singalong/SongControl.h"
#include "support/CollectLyricLines.h"
#include "midi/ManualClock.h"
#include "support/MelodyDialect.h"
#include "support/MidiOutTestDouble.h"
#include "support/SmfWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace tirilo {
namespace {

const std::string Fixtures = std::string(TIRILO_SOURCE_DIR) + "/tests/import/fixtures/";

// A file that cannot be opened gives empty bytes and no error; the test of the songbook's own
// melodies uses this to pass over numbers without a song.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The name matters to the result: without a title in the file, the song is called after it, so the
// default gives "lied".
TImportedSong Import(const Bytes& bytes, const std::string& name = "lied.mid")
{
    return TMidiImporter().Import(bytes, name);
}

// The songbook's view of an imported melody; fails the test on any broken convention.
TDialectCheck Checked(const TImportedSong& song)
{
    // The required room is lowered by one longest tick, so that rounding to whole ticks does not
    // count as a broken convention.
    TDialectCheck check = CheckMelodyDialect(song.Melody, TMelodyWriter::RoomAfterVerseMs - TMelodyWriter::LongestTickMs);
    EXPECT_EQ(check.Fault, "");
    // A song without a melody channel carries a negative number; the playback filter is then
    // expected to report channel 0.
    EXPECT_EQ(check.LearnedChannel, song.MelodyChannel < 0 ? 0 : song.MelodyChannel);
    return check;
}

// The builder's lines without the closing empty lines and the words'
// trailing spaces, as UTF-8.
std::vector<std::string> Lines(const TDialectCheck& check)
{
    // For a line that is empty or all spaces, find_last_not_of returns npos, and npos + 1 wraps to
    // 0, so the line becomes empty. Empty lines between verses stay, because they show where a
    // verse ends; those at the end are dropped.
    std::vector<std::string> lines;
    for (const std::string& line : check.Lines)
        lines.push_back(Cp1252ToUtf8(line.substr(0, line.find_last_not_of(' ') + 1)));
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

struct TNote {
    const char* syllable; // lyric text; nullptr: a note without one
    std::uint8_t key;
};

// Quarter notes on `channel`, each with its syllable as an event of `type`
// just before it.
TrackData& Sing(TrackData& track, std::uint8_t channel, std::uint8_t type, std::initializer_list<TNote> notes,
                std::uint32_t ticks = 96, std::uint32_t firstDelta = 0)
{
    // The waiting time goes to whichever event comes first: the syllable if there is one,
    // otherwise the note. With a firstDelta of 96, the first syllable falls on tick 96 and its
    // note follows at delta 0.
    std::uint32_t delta = firstDelta;
    for (const TNote& n : notes) {
        if (n.syllable) {
            track.Meta(delta, type, n.syllable);
            delta = 0;
        }
        track.Raw(delta, {static_cast<std::uint8_t>(0x90 | channel), n.key, 100});
        // The note ends after `ticks`, and the next syllable or note follows at delta 0, so the
        // notes lie end to end without rests.
        track.Raw(ticks, {static_cast<std::uint8_t>(0x80 | channel), n.key, 0});
        delta = 0;
    }
    // The same track is handed back so that a call can go on with End().
    return track;
}

TEST(MidiImport, FormatZeroWithLyricEventsSystemExclusiveAndATempoChange)
{
    TrackData t;
    t.Tempo(0, 500000).Meta(0, 3, "Hänschen klein");
    t.Raw(0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}); // General MIDI on
    t.Raw(0, {0xC1, 0x49});
    // The carriage return after "klein" ends a short line, which still comes out joined with the
    // next one. The line feed after "lein" ends the verse and shows up as an empty line below.
    Sing(t, 1, 5, {{"Häns", 67}, {"chen ", 64}, {"klein\r", 64}});
    // An 0xF7 event carries raw bytes with a length of its own, here two, so a reader must skip it
    // by that length. The tempo changes in the middle of the song.
    t.Raw(0, {0xF7, 0x02, 0x01, 0xF7}).Tempo(0, 400000);
    // Running status on after a system-exclusive and a meta event, as files rely on it.
    t.Raw(0, {0x91, 65, 100}).Raw(0, {0xF0, 0x02, 0x01, 0xF7}).Meta(0, 5, "ging ").Raw(96, {65, 0});
    Sing(t, 1, 5, {{"al", 62}, {"lein\n", 62}});
    Sing(t, 1, 5, {{"in ", 60}, {"die ", 62}, {"wei", 64}, {"te ", 65}, {"Welt ", 67}, {"hin", 67}, {"ein. ", 67}});
    t.End();
    const TImportedSong song = Import(Concat({Header(0, 1, 96), t.Chunked()}), "haenschen.mid");
    EXPECT_EQ(song.Title, "Hänschen klein");
    EXPECT_EQ(song.Format, "MIDI-Datei");
    EXPECT_EQ(song.MelodyChannel, 1);
    const std::vector<std::string> lines{"Hänschen klein ging allein", "", "in die weite Welt hinein."};
    EXPECT_EQ(Lines(Checked(song)), lines);
    // The first lines leave out the empty line that parts the verses.
    EXPECT_EQ(song.FirstLines, (std::vector<std::string>{"Hänschen klein ging allein", "in die weite Welt hinein."}));
}

// The comments below count channels from 1, the status bytes and MelodyChannel from 0: the melody
// on channel 4 is written with 0x93 and expected as 3.
TEST(MidiImport, FormatOneTakesTheChannelWhoseNotesStartWithTheSyllables)
{
    TrackData conductor;
    conductor.Tempo(0, 600000).Raw(0, {0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08}).End();
    // Chords on channel 1 that start first and play on; drums on channel 10
    // with every syllable; the melody on channel 4 in the lyrics track.
    TrackData chords, drums, melody;
    // The syllables fall on ticks 96, 192 and so on up to 576. A chord starts every 192 ticks from
    // 0 and meets three of the six. The drums start at 96 and strike every 48 ticks, so they meet
    // all six, and yet must not be taken for the melody.
    for (int bar = 0; bar < 6; ++bar) {
        chords.Raw(0, {0x90, 48, 60}).Raw(0, {0x90, 52, 60}).Raw(192, {0x80, 48, 0}).Raw(0, {0x80, 52, 0});
        drums.Raw(bar == 0 ? 96 : 0, {0x99, 36, 90}).Raw(48, {0x89, 36, 0}).Raw(0, {0x99, 36, 90}).Raw(48, {0x89, 36, 0});
    }
    chords.End();
    drums.End();
    // The first delta of 96 lets the singing begin one quarter after the chords.
    Sing(melody, 3, 5, {{"Kuckuck, ", 67}, {"Kuckuck, ", 64}, {"ruft's ", 67}, {"aus ", 64}, {"dem ", 62}, {"Wald. ", 60}},
         96, 96);
    melody.End();
    const TImportedSong song =
        Import(Concat({Header(1, 4, 96), conductor.Chunked(), chords.Chunked(), drums.Chunked(), melody.Chunked()}));
    EXPECT_EQ(song.MelodyChannel, 3);
    EXPECT_EQ(Lines(Checked(song)), (std::vector<std::string>{"Kuckuck, Kuckuck, ruft's aus dem Wald."}));
    EXPECT_EQ(song.Title, "lied"); // no track name: the file's name
}

// Title, words and notes lie in different tracks here, so syllables and notes can be matched by
// their time alone.
TEST(MidiImport, SoftKaraokeTextEventsWithHeadersParagraphsAndLines)
{
    TrackData head, words, tune;
    head.Meta(0, 1, "@KMIDI KARAOKE FILE").Tempo(0, 500000).End();
    // Two @T lines follow each other; the first one is expected as the title, not the second and
    // not the track name "Words".
    words.Meta(0, 3, "Words").Meta(0, 1, "@V0100").Meta(0, 1, "@LGERM").Meta(0, 1, "@TBruder Jakob");
    words.Meta(0, 1, "@TVolkslied").Meta(0, 1, "@IAus dem Liederbuch");
    // A label of the track, then the words: the first without a paragraph mark.
    words.Meta(0, 1, "words of the song");
    // A slash begins a line and a backslash a paragraph. Only the paragraph appears as an empty
    // line in the result; the two short lines around a slash are joined, with a space between
    // "noch?" and "Schläfst" that no syllable brings along.
    const char* syllables[] = {"Bru", "der ", "Ja", "kob, ", "/Bru", "der ", "Ja", "kob,",
                               "\\Schläfst", " du", " noch?", "/Schläfst", " du", " noch?"};
    // The first syllable comes at delta 0 and the others 96 ticks apart, so syllable i falls on
    // tick 96 * i, where note i of the tune starts.
    std::uint32_t delta = 0;
    for (const char* s : syllables) {
        words.Meta(delta, 1, s);
        delta = 96;
    }
    words.End();
    // The tune on channel 1, and on channel 2 a beat that strikes with every
    // syllable and between them.
    TrackData beat;
    // Fourteen rounds for the fourteen syllables. Both channels have a note at each syllable, but
    // the beat has 28 notes and the tune 14, so meeting the syllables does not settle the choice;
    // the extra notes must count against the beat.
    for (int i = 0; i < 14; ++i) {
        tune.Raw(0, {0x90, static_cast<std::uint8_t>(60 + i % 5), 90}).Raw(96, {0x80, static_cast<std::uint8_t>(60 + i % 5), 0});
        beat.Raw(0, {0x91, 40, 60}).Raw(48, {0x81, 40, 0}).Raw(0, {0x91, 43, 60}).Raw(48, {0x81, 43, 0});
    }
    tune.End();
    beat.End();
    // The beat's track stands before the tune's, so taking the first channel that fits would give
    // 1 where 0 is expected.
    const TImportedSong song = Import(
        Concat({Header(1, 4, 96), head.Chunked(), words.Chunked(), beat.Chunked(), tune.Chunked()}), "jakob.kar");
    EXPECT_EQ(song.Title, "Bruder Jakob");
    EXPECT_EQ(song.Format, "Karaoke-Datei");
    EXPECT_EQ(song.MelodyChannel, 0);
    EXPECT_EQ(Lines(Checked(song)), (std::vector<std::string>{"Bruder Jakob, Bruder Jakob,", "",
                                                              "Schläfst du noch? Schläfst du noch?"}));
}

// Each text event holds several words and lasts four quarters, and no slash or backslash tells
// where a line begins. The events must still count as words to sing.
TEST(MidiImport, AKaraokeFileOfWholeLinesWithoutMarks)
{
    TrackData t;
    t.Meta(0, 1, "@KMIDI KARAOKE FILE");
    Sing(t, 0, 1, {{"Alle Vögel sind schon da, ", 67}, {"alle Vögel, alle. ", 64}}, 384);
    t.End();
    EXPECT_EQ(Lines(Checked(Import(Concat({Header(0, 1, 96), t.Chunked()})))),
              (std::vector<std::string>{"Alle Vögel sind schon da, alle Vögel, alle."}));
}

TEST(MidiImport, ATempoMapBecomesOneTempoWithEveryEventWithinAMillisecondOfItsTime)
{
    TrackData conductor, tune;
    // The deltas add up: the tempo changes on ticks 0, 192, 384 and 514. The last change lies
    // between two notes, so the quarter from tick 480 to 576 is played partly in one tempo and
    // partly in the next.
    conductor.Tempo(0, 500000).Tempo(192, 250000).Tempo(192, 1000000).Tempo(130, 333333).End();
    Sing(tune, 0, 5, {{"eins ", 60}, {"zwei ", 62}, {"drei ", 64}, {"vier ", 65}, {"fünf ", 67}, {"sechs ", 69},
                      {"sie", 71}, {"ben ", 72}});
    tune.End();
    const TImportedSong song = Import(Concat({Header(1, 2, 96), conductor.Chunked(), tune.Chunked()}));
    // Called for its expectations; the result is not needed here.
    Checked(song);
    ManualClockServices services;
    TMidiFile midi(services.Get());
    midi.LoadFromBytes(reinterpret_cast<const std::uint8_t*>(song.Melody.data()), song.Melody.size());
    // Starts of the notes (every 96 ticks) along the map: 500 ms a quarter,
    // from tick 192 250 ms, from 384 1000 ms, from 514 333.333 ms.
    const double starts[] = {0, 500, 1000, 1250, 1500, 2500, 2500 + 34 * 1000.0 / 96 + 62 * 333.333 / 96,
                             2500 + 34 * 1000.0 / 96 + 158 * 333.333 / 96};
    std::vector<double> heard;
    // The melody written has a single tempo, so a start in ticks times the length of a tick gives
    // its time. A note-on with velocity 0 ends a note and is not counted.
    for (const auto& track : midi.Tracks)
        for (const TMidiEvent& e : track->Events)
            if ((e.Status & 0xF0) == 0x90 && e.Data2 > 0)
                heard.push_back(e.Time * midi.MicrosecondsPerTick() / 1000.0);
    // Must stop the test on a mismatch, because the loop below uses the index of one list for the
    // other.
    ASSERT_EQ(heard.size(), std::size(starts));
    for (std::size_t i = 0; i < heard.size(); ++i)
        EXPECT_NEAR(heard[i], starts[i], 1.0) << "note " << i;
}

// When each note starts (milliseconds), as the songbook's reader plays the melody written.
std::vector<double> NoteStarts(const TImportedSong& song)
{
    ManualClockServices services;
    TMidiFile midi(services.Get());
    midi.LoadFromBytes(reinterpret_cast<const std::uint8_t*>(song.Melody.data()), song.Melody.size());
    std::vector<double> starts;
    for (const auto& track : midi.Tracks)
        for (const TMidiEvent& e : track->Events)
            if ((e.Status & 0xF0) == 0x90 && e.Data2 > 0)
                starts.push_back(e.Time * midi.MicrosecondsPerTick() / 1000.0);
    // The starts are gathered track by track; only sorting brings them into the order in which
    // they sound.
    std::sort(starts.begin(), starts.end());
    return starts;
}

TEST(MidiImport, TimeCodeDivisionsAndTheOrderOfFormatTwo)
{
    TrackData frames; // 25 frames of 40 ticks a second: a tick a millisecond; tempo events say nothing
    Sing(frames.Tempo(0, 1000000), 0, 5, {{"eins ", 60}, {"zwei ", 62}, {"drei ", 64}}, 96).End();
    TrackData first, second; // patterns one after the other, each in its tempo: a prelude, then the words
    Sing(first.Tempo(0, 1000000), 0, 5, {{nullptr, 60}, {nullptr, 62}}).End(96);
    Sing(second.Tempo(0, 250000), 0, 5, {{"drei ", 64}, {"vier ", 65}}).End();
    // In 0xE728 the high byte 0xE7 is -25 as a signed number and the low byte 0x28 is 40: 25 * 40
    // = 1000 ticks a second, so notes 96 ticks apart start at 0, 96 and 192 ms. In the format 2
    // file the first pattern has two notes of 1000 ms and a closing rest of 96 ticks, so the
    // second begins at 3000 ms, and its next note follows 250 ms later.
    struct TCase {
        const char* what;
        Bytes file;
        std::vector<double> starts;
    } cases[] = {
        {"time code", Concat({Header(0, 1, 0xE728), frames.Chunked()}), {0, 96, 192}},
        {"format 2", Concat({Header(2, 2, 96), first.Chunked(), second.Chunked()}), {0, 1000, 3000, 3250}},
    };
    for (const TCase& c : cases) {
        const TImportedSong song = Import(c.file);
        Checked(song);
        const std::vector<double> starts = NoteStarts(song);
        ASSERT_EQ(starts.size(), c.starts.size()) << c.what;
        for (std::size_t i = 0; i < starts.size(); ++i)
            EXPECT_NEAR(starts[i], c.starts[i], 1.0) << c.what << ", note " << i;
    }
}

TEST(MidiImport, AVerseWithTooLittleMusicAfterItGetsItsLastNoteHeld)
{
    // Two verses, the second 250 ms after the first ends.
    TrackData tune;
    tune.Tempo(0, 500000);
    // At 48 ticks and 500 ms a quarter each note lasts 250 ms. The line feed after the sixth
    // syllable ends the first verse, and the second verse goes on without a rest.
    Sing(tune, 0, 5, {{"Sankt ", 67}, {"Mar", 69}, {"tin,\r", 67}, {"Sankt ", 65}, {"Mar", 64}, {"tin\n", 62}}, 48);
    Sing(tune, 0, 5, {{"ritt ", 60}, {"durch ", 62}, {"Schnee ", 64}, {"und ", 65}, {"Wind. ", 67}}, 48);
    tune.End();
    const TImportedSong song = Import(Concat({Header(0, 1, 96), tune.Chunked()}));
    const TDialectCheck check = Checked(song);
    EXPECT_EQ(Lines(check), (std::vector<std::string>{"Sankt Martin, Sankt Martin", "", "ritt durch Schnee und Wind."}));
    EXPECT_EQ(song.Notices, (std::vector<std::string>{
                                "Nach 2 Strophen klingt der letzte Ton länger, damit die Pause zwischen den Strophen "
                                "Platz hat."}));
    // Every syllable still starts with its note; the verse's last note
    // sounds on into the room.
    ManualClockServices services;
    TMidiFile midi(services.Get());
    midi.LoadFromBytes(reinterpret_cast<const std::uint8_t*>(song.Melody.data()), song.Melody.size());
    const double tickMs = midi.MicrosecondsPerTick() / 1000.0;
    // Starts at -1, which no note can have as its time, so a note before the first syllable fails
    // the comparison.
    std::int32_t syllableAt = -1;
    int sung = 0;
    // Syllables and sung notes are read from the same track, so the text event seen last belongs
    // to the note that follows. Events that hold just a carriage return are passed over, or they
    // would replace the time of the syllable.
    for (const TMidiEvent& e : midi.Tracks[1]->Events) {
        if (e.Status == 0xFF && e.Text != "\r")
            syllableAt = e.Time;
        if ((e.Status & 0xF0) == 0x90 && e.Data2 > 0) {
            EXPECT_EQ(e.Time, syllableAt);
            ++sung;
            if (sung == 6) { // the verse's last note
                EXPECT_NEAR(e.NoteLength * tickMs, TMelodyWriter::RoomAfterVerseMs, 1.0);
            }
        }
    }
    EXPECT_EQ(sung, 11);
    // Eleven notes of 250 ms, of which the last of each verse grows from 250 ms to the full room:
    // that adds the difference twice.
    EXPECT_NEAR(check.LengthMs, 11 * 250 + 2 * (TMelodyWriter::RoomAfterVerseMs - 250), 1.0);
}

TEST(MidiImport, ARestAfterTheLastNoteStaysUpToAFewSeconds)
{
    // The four notes take 2000 ms and the last starts at 1500 ms; without a tempo event, MIDI's
    // default of 500 ms a quarter applies. With no rest the last note is given the room. A rest of
    // 768 ticks is 4000 ms and stays whole, giving 6000 ms. A rest of 120 quarters, a whole
    // minute, is cut so that the song ends at 7000 ms.
    struct TCase {
        std::uint32_t restTicks; // after the last note, at 500 ms a quarter of 96 ticks
        double lengthMs;
    } cases[] = {{0, 1500 + TMelodyWriter::RoomAfterVerseMs}, {768, 6000}, {96 * 120, 7000}};
    for (const TCase& c : cases) {
        TrackData tune;
        Sing(tune, 0, 5, {{"Schlaf, ", 60}, {"Kind", 62}, {"lein, ", 64}, {"schlaf. ", 65}}).End(c.restTicks);
        const TDialectCheck check = Checked(Import(Concat({Header(0, 1, 96), tune.Chunked()})));
        EXPECT_NEAR(check.LengthMs, c.lengthMs, 1.0) << c.restTicks;
    }
}

TEST(MidiImport, LineFeedsAloneAfterEveryFewWordsEndLinesNotVerses)
{
    TrackData tune;
    // There is no carriage return among these syllables, so the line feeds are taken as line ends:
    // no empty line appears, and the short lines run together. They part words as well, since
    // "gel" and "schon" have no space after them.
    Sing(tune, 0, 5, {{"Al", 60}, {"le ", 62}, {"Vö", 64}, {"gel\n", 65}, {"sind ", 67}, {"schon\n", 67},
                      {"da, ", 69}, {"al", 69}, {"le\n", 69}, {"Vö", 69}, {"gel ", 67}, {"al", 65}, {"le.", 64}});
    tune.End();
    const TImportedSong song = Import(Concat({Header(0, 1, 96), tune.Chunked()}));
    EXPECT_EQ(Lines(Checked(song)), (std::vector<std::string>{"Alle Vögel sind schon da, alle Vögel alle."}));
}

TEST(MidiImport, TextIsUtf8WhereItIsValidElseCodePage1252)
{
    // In the first case C3 B6 is valid UTF-8 for ö. A lone F6 is not valid UTF-8 and is read as
    // code page 1252, as are the curly quotes 93 and 94. The last case is valid UTF-8, but of its
    // characters code page 1252 has the euro sign and not ő or the snowman, so these two become
    // question marks and are named in the notice.
    struct TCase {
        std::string syllable; // as stored in the file
        std::string line;     // as sung
        std::string notice;
    } cases[] = {
        {"K\xC3\xB6pfchen ", "Köpfchen", ""},
        {"K\xF6pfchen ", "Köpfchen", ""},
        {"\x93Gr\xFC\xDF Gott\x94 ", "“Grüß Gott”", ""},
        {"Gr\xC5\x91n \xE2\x82\xAC\xE2\x98\x83 ", "Gr?n €? ",
         "Diese Zeichen kann das Liederbuch nicht zeigen, im Liedtext steht dafür ein Fragezeichen: ő, ☃."},
    };
    for (const TCase& c : cases) {
        TrackData t;
        Sing(t, 0, 5, {{c.syllable.c_str(), 60}});
        t.End();
        const TImportedSong song = Import(Concat({Header(0, 1, 96), t.Chunked()}));
        const std::vector<std::string> lines = Lines(Checked(song));
        // Must stop the test when there are no lines, because lines[0] is read next.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].substr(0, lines[0].find_last_not_of(' ') + 1),
                  c.line.substr(0, c.line.find_last_not_of(' ') + 1));
        // Only the notice about characters matters here; other notices about the song are let
        // through. A case without an expected notice compares with an empty list, so an unwanted
        // one fails too.
        std::vector<std::string> characters;
        for (const std::string& notice : song.Notices)
            if (notice.rfind("Diese Zeichen", 0) == 0)
                characters.push_back(notice);
        EXPECT_EQ(characters, c.notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.notice});
    }
}

TEST(MidiImport, RefusesWithOneMessageNamingTheFileAndTheReason)
{
    TrackData noLyrics;
    // A plain text event without a karaoke header is a comment and must not be taken for words to
    // sing.
    noLyrics.Meta(0, 1, "Nur ein Kommentar").Raw(0, {0x90, 60, 100}).Raw(96, {0x80, 60, 0}).End();
    TrackData tooLong;
    // 0x0FFFFFFF is the longest delta a MIDI file can store. At 96 ticks and 500 ms a quarter this
    // one note lasts about 388 hours.
    tooLong.Meta(0, 5, "La ").Raw(0, {0x90, 60, 100}).Raw(0x0FFFFFFF, {0x80, 60, 0}).End();
    TrackData tooMany;
    tooMany.Meta(0, 5, "La ");
    // Each round adds two messages, so half the limit plus one round is just enough to go beyond
    // it. The notes are one tick long, which keeps the song short, so that its length is not the
    // reason for the refusal.
    for (std::size_t i = 0; i < TMidiImporter::MostEvents / 2 + 1; ++i)
        tooMany.Raw(0, {0x90, 60, 100}).Raw(1, {0x80, 60, 0});
    tooMany.End();
    // The header announces no tracks, yet the chunks that follow are counted. The added tracks are
    // empty, so their number alone must reach the limit, and that refusal is expected even though
    // the first track is also too long.
    Bytes manyTracks = Concat({Header(1, 0, 96), tooLong.Chunked()});
    for (std::size_t i = 0; i < TMidiImporter::MostEvents; ++i)
        manyTracks.insert(manyTracks.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
    TrackData silent;
    silent.Meta(0, 5, "La ").Meta(96, 5, "la ").End();
    // Some files could be refused for more than one reason, and the message fixes which one is
    // reported: the file that is too big holds only zeros, but its size is named and not that it
    // is no MIDI file.
    struct TCase {
        const char* what;
        Bytes bytes;
        std::string message;
    } cases[] = {
        {"empty", {}, "„lied.mid“ lässt sich nicht als Lied übernehmen: die Datei ist leer."},
        {"no MIDI", Bytes{'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E'},
         "„lied.mid“ lässt sich nicht als Lied übernehmen: es ist keine MIDI-Datei."},
        {"cut header", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1},
         "„lied.mid“ lässt sich nicht als Lied übernehmen: die Datei ist beschädigt."},
        {"no lyrics", Concat({Header(0, 1, 96), noLyrics.Chunked()}),
         "„lied.mid“ lässt sich nicht als Lied übernehmen: die Datei enthält keinen Liedtext zum Mitsingen."},
        {"no notes", Concat({Header(0, 1, 96), silent.Chunked()}),
         "„lied.mid“ lässt sich nicht als Lied übernehmen: die Datei enthält keine Töne."},
        {"too long", Concat({Header(0, 1, 96), tooLong.Chunked()}),
         "„lied.mid“ lässt sich nicht als Lied übernehmen: das Lied dauert länger als 30 Minuten."},
        {"too many events", Concat({Header(0, 1, 96), tooMany.Chunked()}),
         "„lied.mid“ lässt sich nicht als Lied übernehmen: die Datei enthält mehr als 200 000 Noten und "
         "Steuerbefehle."},
        {"too many tracks", manyTracks,
         "„lied.mid“ lässt sich nicht als Lied übernehmen: die Datei enthält mehr als 200 000 Noten und "
         "Steuerbefehle."},
        {"too big", Bytes(TMidiImporter::MostBytes + 1, 0),
         "„lied.mid“ lässt sich nicht als Lied übernehmen: die Datei ist größer als 16 Megabyte."},
    };
    for (const TCase& c : cases) {
        try {
            // The importer gets a whole path, while the expected messages name just "lied.mid".
            Import(c.bytes, "/home/eltern/Musik/lied.mid");
            // Records a failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << " imported";
        } catch (const EImportError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.what;
        }
    }
}

// A RIFF file of the given chunks, as RMID files wrap a MIDI file.
Bytes Riff(std::initializer_list<std::pair<std::string, Bytes>> chunks)
{
    // The form type is part of the body, so its four bytes count towards the size in the RIFF
    // header.
    Bytes body{'R', 'M', 'I', 'D'};
    for (const auto& [id, data] : chunks) {
        body.insert(body.end(), id.begin(), id.end());
        // RIFF stores sizes with the lowest byte first, unlike the chunk lengths of a MIDI file:
        // 300 is written as 2C 01 00 00. The size is that of the data alone, without the padding
        // byte.
        for (int i = 0; i < 4; ++i)
            body.push_back(static_cast<std::uint8_t>(data.size() >> (8 * i)));
        body.insert(body.end(), data.begin(), data.end());
        if (data.size() % 2)
            body.push_back(0); // chunks are padded to even lengths
    }
    Bytes file{'R', 'I', 'F', 'F'};
    for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<std::uint8_t>(body.size() >> (8 * i)));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(MidiImport, ARiffWrappedFileIsReadInside)
{
    TrackData t;
    Sing(t, 0, 5, {{"Hop", 60}, {"pe ", 62}, {"Rei", 64}, {"ter ", 65}});
    t.End();
    const Bytes smf = Concat({Header(0, 1, 96), t.Chunked()});
    // The INFO chunk has three bytes and one of padding; a reader that forgets the padding looks
    // for the next chunk one byte too early and misses the MIDI data.
    EXPECT_EQ(Lines(Checked(Import(Riff({{"INFO", {1, 2, 3}}, {"data", smf}})))), (std::vector<std::string>{"Hoppe Reiter"}));
    // A last chunk whose padding byte is missing.
    Bytes cut = Riff({{"LIST", {1, 2, 3}}});
    // Takes off the padding after the three bytes of LIST. Stepping over that chunk now leads one
    // byte past the end of the file, which must end in a refusal and not in a read beyond it.
    cut.pop_back();
    EXPECT_THROW(Import(cut), EImportError);
}

TEST(MidiImport, OutsideProgramsFiles)
{
    struct TCase {
        const char* file;
        std::string title, format;
        int melodyChannel;
        std::vector<std::string> lines;
        std::vector<std::string> notices;
    } cases[] = {
        // LilyPond: UTF-8, no word joins, a second shorter stanza.
        {"lilypond-alle.midi", "Alle meine Entchen", "MIDI-Datei", 0,
         {"Al le mei ne Ent chen schwim men auf dem See,", "schwim men auf dem See, Köpf chen in das Was ser,",
          "Schwänz chen in die Höh!"},
         {"In der Datei steht nicht, welche Silben zusammen ein Wort sind; jede Silbe steht deshalb für sich.",
          "Die Datei enthält mehr als einen Liedtext; übernommen ist der mit den meisten Silben.",
          "Nach einer Strophe klingt der letzte Ton länger, damit die Pause zwischen den Strophen Platz hat."}},
        // abc2midi: Soft Karaoke text events with leading spaces, UTF-8, a
        // label of the track before the words, '\' for the second w: line.
        {"abc2midi-alle.mid", "Alle meine Entchen", "Karaoke-Datei", 0,
         {"Alle meine Entchen schwimmen auf dem See,", "", "schwimmen auf dem See, Köpfchen in das Wasser,",
          "Schwänzchen in die Höh!"},
         {"Nach 2 Strophen klingt der letzte Ton länger, damit die Pause zwischen den Strophen Platz hat."}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file);
        // A missing fixture gives empty bytes, which the importer refuses, so the test fails with
        // an exception and does not pass unnoticed.
        const TImportedSong song = Import(ReadFile(Fixtures + c.file), c.file);
        EXPECT_EQ(song.Title, c.title);
        EXPECT_EQ(song.Format, c.format);
        EXPECT_EQ(song.MelodyChannel, c.melodyChannel);
        std::vector<std::string> lines = Lines(Checked(song));
        EXPECT_EQ(lines, c.lines);
        // The whole list is compared, in its order, so a notice too many fails as well as a
        // missing one.
        EXPECT_EQ(song.Notices, c.notices);
    }
}

TEST(MidiImport, TheSongbooksOwnMelodiesComeBackAsTheyAre)
{
    for (int number = 1; number <= 19; ++number) {
        const std::string path = std::string(TIRILO_SOURCE_DIR) + "/resources/compiled/" + std::to_string(number) + "SOUND";
        const Bytes bytes = ReadFile(path);
        if (bytes.empty())
            continue; // no song of that number
        SCOPED_TRACE(number);
        const TImportedSong song = Import(bytes, std::to_string(number) + "SOUND");
        const TDialectCheck check = Checked(song);
        // The lines built from the imported melody are set against those collected from the
        // songbook's own file, trailing spaces and closing empty lines included.
        EXPECT_EQ(check.Lines, CollectLyricLines(path, 0));
        // front() is evaluated only when the expectation fails, so it is not called on an empty
        // list.
        EXPECT_TRUE(song.Notices.empty()) << song.Notices.front();
        ManualClockServices services;
        TMidiFile read(services.Get());
        // The filter learns from the original file, not from the imported melody, so the importer
        // must choose the channel that playback takes for the songbook's own file.
        read.Filename = path;
        read.Load();
        TMidiOutTestDouble system;
        TMidiOutput out(system);
        TPlaybackFilter filter(read, out);
        filter.LearnMelodyChannel(read);
        EXPECT_EQ(song.MelodyChannel, filter.MelodyChannel());
    }
}

TEST(MelodyWriter, KeepsTheLineBuildersWordsAndGivesAShortLastLineRoom)
{
    TSongScore score;
    score.QuarterMs = 2400; // slow: the division grows so that a tick stays short
    // The third value joins a syllable to the one before: "lein" is marked true and makes
    // "Sternlein" with "Stern". The syllables come every 300 ms, so "ja" at 3000 follows the
    // tenth.
    for (int i = 0; i < 5; ++i) {
        score.Syllables.push_back({i * 600.0, "Stern", false, false});
        score.Syllables.push_back({i * 600.0 + 300, "lein", true, false});
    }
    score.Syllables.push_back({3000, "  ja\r\n", false, false}); // spaces and line breaks go
    // Key 60 starts and ends at 0 ms. The first note on key 64 does the same at 10 ms, and a
    // second one on that key starts at the same moment. Leaving out the empty notes must not take
    // the second start or its end with them.
    score.Messages.push_back({0, 0x90, 60, 90});
    score.Messages.push_back({0, 0x80, 60, 0}); // lasts no tick: left out
    score.Messages.push_back({10, 0x92, 64, 90});
    score.Messages.push_back({10, 0x82, 64, 0});
    score.Messages.push_back({10, 0x92, 64, 90}); // ends and starts again at one tick
    score.Messages.push_back({900, 0x82, 64, 0});
    score.MelodyChannel = 2;
    const TWrittenMelody written = TMelodyWriter::Write(score);
    const TDialectCheck check = CheckMelodyDialect(written.Bytes, TMelodyWriter::RoomAfterVerseMs - TMelodyWriter::LongestTickMs);
    EXPECT_EQ(check.Fault, "");
    // The channel asked for is kept, although the first messages of the score are on channel 0.
    EXPECT_EQ(written.MelodyChannel, 2);
    EXPECT_EQ(check.LearnedChannel, 2);
    // The five words fill the first line, so "ja" is left alone on the last. The spaces behind it
    // do not come from the syllable, whose own were in front and are gone. The empty text ends the
    // verse.
    std::vector<std::string> expected{"Sternlein Sternlein Sternlein Sternlein Sternlein ", "ja   ", ""};
    EXPECT_EQ(written.Lines, expected);
    // The line builder closes with two more empty lines than the writer reports.
    expected.push_back("");
    expected.push_back("");
    EXPECT_EQ(check.Lines, expected);
    ManualClockServices services;
    TMidiFile midi(services.Get());
    midi.LoadFromBytes(reinterpret_cast<const std::uint8_t*>(written.Bytes.data()), written.Bytes.size());
    EXPECT_LE(midi.MicrosecondsPerTick(), TMelodyWriter::LongestTickMs * 1000);
    // Text and tempo events have status 0xFF and are passed over. Another channel message would
    // appear as one more entry and fail the comparison, and so would a note without length; what
    // remains is the one note on key 64.
    std::vector<std::int32_t> notes; // note-on keys and note-off keys as negatives
    for (const auto& track : midi.Tracks)
        for (const TMidiEvent& e : track->Events)
            if (e.Status != 0xFF)
                notes.push_back((e.Status & 0xF0) == 0x90 && e.Data2 > 0 ? e.Data1 : -e.Data1);
    EXPECT_EQ(notes, (std::vector<std::int32_t>{64, -64}));
}

TEST(MelodyWriter, TheRoomAfterAVerseCoversTheVersePauseAtTheFastestTempo)
{
    // The pause runs in real time, while the room is measured in the melody's own tempo. Played
    // faster, the same pause uses up more of the melody: at twice the tempo, a pause of 1000 ms
    // needs 2000 ms of room. A change to one of these constants has to be carried over to the
    // others.
    EXPECT_EQ(TMelodyWriter::RoomAfterVerseMs,
              TSongControl::VersePauseMs * TPlaybackSettings::MaxTempo / TPlaybackSettings::OwnTempo);
    // The writer works out beforehand which lines the builder will make, so both must break lines
    // at the same length.
    EXPECT_EQ(TMelodyWriter::LineLimit, TLyricLineBuilder::LineLimit);
}

TEST(ImportTable, FindsTheImporterByEndingOrFirstBytes)
{
    const std::vector<TImporter> importers = SongImporters();
    // Must stop the test when the table is empty, because its first entry is read next.
    ASSERT_FALSE(importers.empty());
    EXPECT_EQ(importers[0].Format.DialogFilter, "MIDI- und Karaoke-Dateien (*.mid *.midi *.kar)");
    const Bytes smf{'M', 'T', 'h', 'd', 0, 0, 0, 6};
    const Bytes text{'h', 'a', 'l', 'l', 'o'};
    // The ending counts regardless of case, and it is enough even when the first bytes are no
    // MIDI. A name without an ending is found by its first bytes, "MThd". The name ".mid" is only
    // a dot and letters with nothing before them, so it has no ending. `head` is a reference, so
    // smf and text must outlive the cases.
    struct TCase {
        const char* name;
        const Bytes& head;
        bool found;
    } cases[] = {{"Lied.MID", text, true}, {"lied.midi", text, true}, {"a/b.Kar", text, true},
                 {"ohne-endung", smf, true}, {"lied.txt", text, false}, {".mid", text, false}};
    for (const TCase& c : cases)
        EXPECT_EQ(ImporterFor(importers, c.name, c.head) != nullptr, c.found) << c.name;
}

} // namespace
} // namespace tirilo

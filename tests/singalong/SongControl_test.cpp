#include "singalong/SongControl.h"

#include "base/Errors.h"
#include "base/Resources.h"
#include "library/Library.h"
#include "library/SongPictures.h"
#include "media/Fonts.h"
#include "midiout/MidiOutput.h"
#include "singalong/LyricsDisplay.h"
#include "singalong/SilentPass.h"
#include "system/PrivateTempDir.h"

#include "support/GuiApplication.h"
#include "support/MidiOutTestDouble.h"
#include "support/SmfWriter.h"
#include "support/SongDoubles.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tirilo {

namespace {

using Strings = std::vector<std::string>;
using Messages = std::vector<std::uint32_t>;

// The song page as the control sees it.
struct FakePage : ISongPage {
    bool songShown = false;
    QImage picture;
    bool play = true;
    bool deviceOpen = true;
    int messagesHandled = 0;
    void ProcessMessages() override { ++messagesHandled; }
    void ShowSongPage() override { songShown = true; }
    void ShowContentsPage() override { songShown = false; }
    void SetSongPicture(const QImage& p) override { picture = p; }
    void ShowPlayButton(bool p) override { play = p; }
    bool PlayButtonVisible() const override { return play; }
    bool DeviceOpen() const override { return deviceOpen; }
};

// Two verses at 120 beats per minute: "Eins " at 0 ms, "zwei " and the
// verse marker at 500 ms, "drei " at 3000 ms and its marker with it, the
// end at 6000 ms. A note sounds under each verse.
Bytes TwoVerses(bool withTempo = true, std::uint32_t microsecondsPerQuarter = 500000)
{
    TrackData conductor;
    if (withTempo)
        conductor.Tempo(0, microsecondsPerQuarter);
    conductor.End();
    TrackData voice;
    voice.Raw(0, {0x90, 60, 100}).Meta(0, 5, "Eins ").Meta(192, 5, "zwei ").Meta(0, 5, "\r").Raw(0, {0x80, 60, 0});
    voice.Raw(960, {0x90, 62, 100}).Meta(0, 5, "drei ").Meta(0, 5, "\r").Raw(192, {0x80, 62, 0}).End(960);
    return Concat({Header(1, 2, 192), conductor.Chunked(), voice.Chunked()});
}

QByteArray ToBytes(const Bytes& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

std::uint32_t Short(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    return status | (data1 << 8) | (data2 << 16);
}

Messages AllSoundOff()
{
    Messages m;
    for (std::uint8_t c = 0; c < 16; ++c)
        m.push_back(Short(0xB0 + c, 120, 0));
    return m;
}

class SongControlTest : public ::testing::Test, protected TSongDoubles {
protected:
    static void SetUpTestSuite()
    {
        EnsureGuiApplication();
        RegisterSongbookFonts();
    }

    FakePage page;
    std::map<std::string, QByteArray> melodies{{"1Sound", ToBytes(TwoVerses())}, {"6Sound", ToBytes(TwoVerses())}};
    // The songs' resources by name.
    TResourceReader resource = [this](const std::string& name) {
        if (name.size() > 4 && name.substr(name.size() - 4) == "Bild")
            return LoadResource("1BILD");
        auto it = melodies.find(name);
        if (it == melodies.end())
            throw EResNotFound("Ressource " + name + " nicht gefunden");
        return it->second;
    };
    TSongControl song{{midi, out, pause, temp, box, page}};
    Strings steps;

    void SetUp() override
    {
        ASSERT_TRUE(out.Open());
        song.OnStep = [this](TSongStep step) {
            static const char* names[] = {"ready", "syllable", "versepause", "verseend", "end"};
            steps.push_back(names[static_cast<int>(step)]);
        };
    }

    // One turn of the event loop: what was posted is handled.
    static void Turn() { QCoreApplication::sendPostedEvents(); }
    // Moves time on in steps of 10 ms, as the timers would.
    void Run(int milliseconds)
    {
        for (int t = 0; t < milliseconds; t += 10)
            Step();
    }
    Messages Sent()
    {
        Messages m = system.ShortMessages();
        system.ClearLog();
        return m;
    }
    Strings Rows() const { return {box.RowText(0), box.RowText(1)}; }
    // Liedstart and the silent pass to its end.
    void StartReady(int number = 1)
    {
        song.Liedstart(BuiltInSong(number, resource));
        Run(20);
        ASSERT_TRUE(song.AudiblePass);
        Sent();
        steps.clear();
    }
};

TEST_F(SongControlTest, SongStartCollectsSilentlyThenWaitsReady)
{
    song.Liedstart(BuiltInSong(1, resource));
    EXPECT_EQ(page.messagesHandled, 1);
    EXPECT_TRUE(page.songShown);
    EXPECT_FALSE(page.picture.isNull());
    EXPECT_EQ(song.Current.Id, TSongId(1));
    EXPECT_EQ(song.SongFile, temp.Path() + "/elbm");
    QFile file(QString::fromStdString(song.SongFile));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), melodies["1Sound"]);
    EXPECT_TRUE(song.Collecting());
    EXPECT_FALSE(midi.Playing());
    EXPECT_EQ(song.SongBpm, 120);
    EXPECT_FALSE(song.AudiblePass);
    EXPECT_TRUE(song.RewindOnPlay);
    EXPECT_TRUE(page.play);
    EXPECT_TRUE(steps.empty());

    // The next turn of the event loop collects the lines; the clock need
    // not move.
    const std::uint32_t before = clock.clock.value;
    Turn();
    EXPECT_EQ(clock.clock.value, before);
    EXPECT_EQ(steps, Strings{"ready"});
    EXPECT_FALSE(song.Collecting());
    EXPECT_FALSE(midi.Playing());
    EXPECT_TRUE(song.AudiblePass);
    EXPECT_EQ(midi.Bpm(), 120);
    EXPECT_EQ(box.LyricLines, (Strings{"Eins zwei ", "", "drei ", "", "", ""}));
    EXPECT_EQ(Rows(), (Strings{"Eins zwei ", ""}));
    // Nothing of the silent pass reached the device; the halt silences it.
    EXPECT_EQ(Sent(), AllSoundOff());
}

// The melody is read once, at the start: the lines and every round after
// come from what was read then, the note at the first tick included.
TEST_F(SongControlTest, TheMelodyIsReadOnceAtTheStart)
{
    song.Liedstart(BuiltInSong(1, resource));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(song.SongFile)));
    Run(20);
    ASSERT_TRUE(song.AudiblePass);
    EXPECT_TRUE(clock.dialogs.boxes.empty());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Sent();
        song.midiplay();
        Run(10);
        EXPECT_EQ(Sent(), Messages{Short(0x90, 60, 100)});
        song.midistop();
        Run(20);
    }
}

// Ready, play, pause, play, the verse pauses and the end: the device gets
// the notes in the audible pass only and falls silent at pause and end.
TEST_F(SongControlTest, PlayPauseResumeVersePausesAndEnd)
{
    StartReady();
    song.midiplay();
    EXPECT_FALSE(page.play);
    EXPECT_TRUE(midi.Playing());
    EXPECT_FALSE(song.RewindOnPlay);
    Run(100);
    EXPECT_EQ(Sent(), Messages{Short(0x90, 60, 100)});
    EXPECT_EQ(box.HighlightedSyllable, "Eins ");

    song.midiplay(); // pause
    EXPECT_TRUE(page.play);
    EXPECT_FALSE(midi.Playing());
    EXPECT_EQ(Sent(), AllSoundOff());
    const double position = midi.TickPosition();
    Run(5000);
    song.midiplay(); // play again: goes on where it stopped
    EXPECT_EQ(midi.TickPosition(), position);
    EXPECT_FALSE(page.play);

    Run(420); // "zwei " and the verse marker at 500 ms of song time
    EXPECT_EQ(steps, (Strings{"syllable", "syllable", "versepause"}));
    EXPECT_TRUE(pause.Enabled());
    EXPECT_EQ(Rows(), (Strings{"Eins zwei ", ""}));
    Run(1960);
    EXPECT_TRUE(pause.Enabled());
    Run(30);
    EXPECT_FALSE(pause.Enabled());
    EXPECT_EQ(steps.back(), "verseend");
    EXPECT_EQ(Rows(), (Strings{"drei ", ""}));
    EXPECT_EQ(box.HighlightedSyllable, "");

    Run(600); // "drei " at 3000 ms
    EXPECT_EQ(box.HighlightedSyllable, "drei ");
    Run(2500);
    EXPECT_EQ(Rows(), (Strings{"", ""}));
    Sent();
    steps.clear();
    Run(1000); // the end at 6000 ms
    EXPECT_EQ(steps, (Strings{"end", "ready"}));
    const Messages sent = Sent();
    ASSERT_GE(sent.size(), 32u);
    // The note-off at the end, then silence at the end and again when the silent pass has ended.
    EXPECT_EQ(Messages(sent.end() - 32, sent.end() - 16), AllSoundOff());
    EXPECT_EQ(Messages(sent.end() - 16, sent.end()), AllSoundOff());
    EXPECT_TRUE(page.play);
    EXPECT_TRUE(song.RewindOnPlay);
    EXPECT_EQ(Rows(), (Strings{"Eins zwei ", ""}));
    song.midiplay();
    Run(10);
    EXPECT_EQ(Sent(), Messages{Short(0x90, 60, 100)}); // from the beginning
}

// A device that is heard 50 ms after an event's due time: its note goes
// out at once, its syllable turns red when the note is heard (at the clock
// tick nearest to that), a verse pause starts with its marker, and a stop
// drops what still waits.
TEST_F(SongControlTest, SyllablesWaitUntilTheirNotesAreHeard)
{
    system.DelayMs = 50;
    StartReady();
    song.midiplay();
    Run(10);
    EXPECT_EQ(Sent(), Messages{Short(0x90, 60, 100)});
    EXPECT_EQ(box.HighlightedSyllable, "");
    Run(30); // 40 ms: more than half a tick early
    EXPECT_EQ(box.HighlightedSyllable, "");
    EXPECT_EQ(steps, Strings{});
    Run(10); // 50 ms
    EXPECT_EQ(box.HighlightedSyllable, "Eins ");
    EXPECT_EQ(steps, Strings{"syllable"});
    Run(460); // 510 ms: "zwei " and the marker came at 500 ms
    EXPECT_EQ(box.HighlightedSyllable, "Eins ");
    EXPECT_TRUE(pause.Enabled());
    Run(30);
    EXPECT_EQ(box.HighlightedSyllable, "Eins ");
    Run(10); // 550 ms
    EXPECT_EQ(box.HighlightedSyllable, "zwei ");
    EXPECT_EQ(steps, (Strings{"syllable", "versepause", "syllable"}));

    // "drei " came at 3000 ms; a stop at 3020 ms drops it.
    Run(2470);
    EXPECT_EQ(box.HighlightedSyllable, "");
    song.midistop();
    Run(100);
    EXPECT_EQ(box.HighlightedSyllable, "");
}

// Each stretch of singing hands the device the time line its due times
// stand on: after a pause they count from a later start.
TEST_F(SongControlTest, PlayAndResumeHandTheDeviceTheTimelineOfTheDueTimes)
{
    StartReady();
    system.ClearLog();
    song.midiplay();
    Run(100);
    song.midiplay(); // pause
    Run(5000);
    song.midiplay();
    Run(3500);
    const auto timelines = system.Timelines();
    ASSERT_EQ(timelines.size(), 2u);
    std::vector<double> songMs; // each due time on the latest time line
    std::size_t shorts = 0;
    for (const auto& r : system.Log()) {
        if (r.Kind != TMidiOutTestDouble::Record::Short || r.DueMs < 0)
            continue;
        // The first message is the only one before the pause.
        const auto& t = timelines[shorts++ == 0 ? 0 : 1];
        EXPECT_DOUBLE_EQ(t.MsPerTick, 500.0 / 192);
        songMs.push_back(r.DueMs - t.StartMs);
    }
    ASSERT_EQ(songMs.size(), 4u);
    const double expected[] = {0, 500, 3000, 3500}; // the two notes' starts and ends
    for (std::size_t i = 0; i < songMs.size(); ++i)
        EXPECT_NEAR(songMs[i], expected[i], 1e-6) << "message " << i;
}

// Stop from every state leads to a new silent pass; the rows stay until it
// has ended, then the first lines return and play starts from the beginning.
TEST_F(SongControlTest, StopFromEveryStateCollectsAgain)
{
    enum class From { Collecting, Ready, Singing, Paused, VersePause };
    for (From from : {From::Collecting, From::Ready, From::Singing, From::Paused, From::VersePause}) {
        SCOPED_TRACE(static_cast<int>(from));
        song.Liedstart(BuiltInSong(1, resource));
        if (from != From::Collecting)
            Run(20);
        if (from == From::Singing || from == From::Paused)
            song.midiplay(), Run(100);
        if (from == From::VersePause)
            song.midiplay(), Run(1000);
        if (from == From::Paused || from == From::VersePause)
            song.midiplay();
        const Strings rows = Rows();
        Sent();
        song.midistop();
        EXPECT_EQ(Sent(), AllSoundOff());
        EXPECT_TRUE(page.play);
        EXPECT_FALSE(pause.Enabled());
        EXPECT_FALSE(song.VersePauseHeld);
        EXPECT_TRUE(song.Collecting());
        EXPECT_FALSE(midi.Playing());
        EXPECT_FALSE(song.AudiblePass);
        EXPECT_TRUE(song.RewindOnPlay);
        EXPECT_EQ(Rows(), rows);
        Run(20);
        EXPECT_TRUE(song.AudiblePass);
        EXPECT_EQ(box.LyricLines.size(), 6u);
        EXPECT_EQ(Rows(), (Strings{"Eins zwei ", ""}));
        EXPECT_EQ(box.HighlightedSyllable, "");
        Sent();
        song.midiplay();
        Run(3100); // no held verse pause comes back
        EXPECT_EQ(Rows(), (Strings{"drei ", ""}));
        EXPECT_EQ(box.HighlightedSyllable, "drei ");
        song.zurueckinhalt();
    }
}

// Back from every state: the contents page, the clock halted, the device
// silent, the melody file gone, and no verse pause fires afterwards.
TEST_F(SongControlTest, BackFromEveryStateReturnsToTheContents)
{
    for (int from = 0; from < 5; ++from) {
        SCOPED_TRACE(from);
        song.Liedstart(BuiltInSong(1, resource));
        if (from >= 1)
            Run(20); // Ready
        if (from >= 2)
            song.midiplay(), Run(1000); // singing in the verse pause
        if (from >= 3)
            song.midiplay(); // paused, verse pause held
        if (from == 4)
            song.midiplay(); // singing again
        Sent();
        const std::string file = song.SongFile;
        song.zurueckinhalt();
        EXPECT_FALSE(page.songShown);
        EXPECT_FALSE(midi.Playing());
        EXPECT_TRUE(page.play);
        EXPECT_FALSE(pause.Enabled());
        EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
        EXPECT_EQ(Sent(), AllSoundOff());
        steps.clear();
        Run(5000);
        EXPECT_TRUE(steps.empty());
        song.Liedstart(BuiltInSong(6, resource));
        Run(5000);
        EXPECT_EQ(steps, Strings{"ready"});
        song.zurueckinhalt();
        steps.clear();
    }
}

// Pause in a verse pause holds it; play runs a full 2 seconds from the press.
TEST_F(SongControlTest, PauseInAVersePauseHoldsItUntilPlay)
{
    StartReady();
    song.midiplay();
    Run(600);
    ASSERT_TRUE(pause.Enabled());
    song.midiplay();
    EXPECT_FALSE(pause.Enabled());
    EXPECT_TRUE(song.VersePauseHeld);
    Run(10000);
    EXPECT_EQ(Rows(), (Strings{"Eins zwei ", ""}));
    song.midiplay();
    EXPECT_TRUE(pause.Enabled());
    EXPECT_FALSE(song.VersePauseHeld);
    Run(1990);
    EXPECT_EQ(Rows(), (Strings{"Eins zwei ", ""}));
    Run(10);
    EXPECT_EQ(Rows(), (Strings{"drei ", ""}));
}

// Song 6: its verses follow one another without a pause or an empty line.
TEST_F(SongControlTest, SongSixHasNoVersePauses)
{
    StartReady(6);
    EXPECT_EQ(box.LyricLines, (Strings{"Eins zwei ", "drei ", "", ""}));
    EXPECT_EQ(Rows(), (Strings{"Eins zwei ", "drei "}));
    song.midiplay();
    Run(3100);
    EXPECT_FALSE(pause.Enabled());
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "versepause"), 0);
    EXPECT_EQ(box.HighlightedSyllable, "drei ");
    EXPECT_EQ(Rows(), (Strings{"drei ", ""}));
}

// Presses while the lines are collected count as slow ones would: an odd
// number starts the song the moment Ready is reached, an even number leaves
// it ready; the button shows what the presses asked for throughout, and the
// lines are collected once.
TEST_F(SongControlTest, PressesWhileCollectingCountEachOne)
{
    for (int presses = 0; presses <= 4; ++presses) {
        SCOPED_TRACE(presses);
        song.Liedstart(BuiltInSong(1, resource));
        for (int i = 0; i < presses; ++i)
            song.midiplay();
        const bool play = presses % 2 == 1;
        EXPECT_EQ(song.PlayRequested(), play);
        EXPECT_EQ(page.play, !play);
        EXPECT_FALSE(midi.Playing());
        Run(10);
        EXPECT_TRUE(song.AudiblePass);
        EXPECT_FALSE(song.PlayRequested());
        EXPECT_EQ(page.play, !play);
        EXPECT_EQ(midi.Playing(), play);
        EXPECT_EQ(midi.Bpm(), 120);
        EXPECT_EQ(box.LyricLines, (Strings{"Eins zwei ", "", "drei ", "", "", ""}));
        Run(20);
        EXPECT_EQ(box.HighlightedSyllable, play ? "Eins " : "");
        song.zurueckinhalt();
    }
}

// Stop forgets a press made while collecting.
TEST_F(SongControlTest, StopForgetsAPressWhileCollecting)
{
    StartReady();
    song.midistop();
    song.midiplay();
    EXPECT_FALSE(page.play);
    song.midistop();
    EXPECT_TRUE(page.play);
    Run(20);
    EXPECT_TRUE(page.play);
    EXPECT_FALSE(midi.Playing());
}

// A melody at 120 beats per minute in 2/4 whose first syllable comes after
// `introMs` of music (a multiple of 250 ms).
Bytes WithIntro(int introMs)
{
    TrackData conductor;
    conductor.Tempo(0, 500000).Meta(0, 0x58, "\x02\x02\x18\x08").End();
    TrackData voice;
    const auto ticks = static_cast<uint32_t>(introMs * 192 / 500);
    voice.Raw(0, {0x90, 60, 100}).Raw(ticks, {0x80, 60, 0}).Meta(0, 5, "Eins ").Raw(0, {0x90, 62, 100});
    voice.Raw(192, {0x80, 62, 0}).Meta(0, 5, "\r").End(960);
    return Concat({Header(1, 2, 192), conductor.Chunked(), voice.Chunked()});
}

// During the last bar before the first syllable of an intro longer than
// 2 s that syllable blinks in the highlight colour on each beat (on for its
// first half) at its place in the first row; the cue goes at the first
// syllable and at pause, and a short intro has none.
TEST_F(SongControlTest, IntroCueBlinksInTheLastBarOfALongIntro)
{
    struct Case {
        int introMs;
        std::vector<std::pair<int, bool>> shownAt; // ms after play, cue shown
    };
    const Case cases[] = {
        {3000, {{100, false}, {1900, false}, {2100, true}, {2400, false}, {2600, true}, {2900, false}, {3100, false}}},
        {1500, {{100, false}, {600, false}, {1100, false}, {1600, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.introMs);
        melodies["1Sound"] = ToBytes(WithIntro(c.introMs));
        StartReady();
        const QWidget* cue = song.IntroCue().Widget();
        ASSERT_NE(cue, nullptr);
        EXPECT_EQ(cue->parentWidget(), &box);
        song.midiplay();
        int now = 0;
        for (const auto& [at, shown] : c.shownAt) {
            Run(at - now);
            now = at;
            SCOPED_TRACE(at);
            EXPECT_EQ(song.IntroCue().Shown(), shown);
            EXPECT_EQ(box.HighlightedSyllable, at < c.introMs ? "" : "Eins ");
            if (shown) {
                EXPECT_EQ(song.IntroCue().Syllable(), "Eins ");
                EXPECT_EQ(song.IntroCue().Left(), box.CentredLeft(box.TextWidth(box.RowText(0))));
                EXPECT_LE(cue->geometry().bottom(), TLyricsDisplay::SecondRowTop);
            }
        }
        song.zurueckinhalt();
    }
    // Pause in the last bar hides the cue; play brings it back on the beat.
    melodies["1Sound"] = ToBytes(WithIntro(3000));
    StartReady();
    song.midiplay();
    Run(2100);
    EXPECT_TRUE(song.IntroCue().Shown());
    song.midiplay();
    EXPECT_FALSE(song.IntroCue().Shown());
    Run(1000);
    EXPECT_FALSE(song.IntroCue().Shown());
    song.midiplay();
    Run(20);
    EXPECT_TRUE(song.IntroCue().Shown());
}

// With the device closed the song and its lyrics run silently, and the user
// is told once per song start.
TEST_F(SongControlTest, ClosedDeviceSingsSilentlyWithOneMessagePerStart)
{
    out.Close();
    page.deviceOpen = false;
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        StartReady();
        song.midiplay();
        Run(7000);
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "syllable"), 3);
        EXPECT_EQ(steps.back(), "ready");
        EXPECT_TRUE(Sent().empty());
        ASSERT_EQ(clock.dialogs.boxes.size(), static_cast<size_t>(start));
        EXPECT_EQ(clock.dialogs.boxes.back().text,
                  "Das Lied läuft ohne Ton weiter (MIDI Output device not open). "
                  "Mit Alt und T wählen Sie ein anderes Gerät.");
        song.zurueckinhalt();
    }
}

// A start that fails leaves play, pause and stop without effect until a song
// has started; back still works.
// An own song whose picture file was damaged, or is of another size, still
// opens: the default picture, or its own drawn to the page's size; a
// built-in song's damaged picture is the program's fault and raises.
TEST_F(SongControlTest, AnOwnSongsDamagedPictureGivesTheDefaultPicture)
{
    const QByteArray melody = ToBytes(TwoVerses());
    const QImage blue = [] {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::blue);
        return image;
    }();
    const struct {
        const char* id;
        QByteArray picture;
        bool raises;
    } cases[] = {
        {"kaputt", QByteArray("\xFF\xD8\xFF kein Bild"), false},
        {"klein", EncodeJpeg(blue), false},
        {"3", QByteArray("\xFF\xD8\xFF kein Bild"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        TSong own;
        own.Id = TSongId(std::string(c.id));
        own.Title = "Ein Lied";
        own.Read = [&](TSongPart part) { return part == TSongPart::Melody ? melody : c.picture; };
        if (c.raises) {
            EXPECT_THROW(song.Liedstart(own), EJpegError);
            continue;
        }
        song.Liedstart(own);
        Run(20);
        EXPECT_TRUE(song.AudiblePass);
        EXPECT_EQ(page.picture.size(), SongPictureSize);
        song.zurueckinhalt();
    }
}

TEST_F(SongControlTest, FailedStartLeavesTheButtonsInert)
{
    for (const char* missing : {"1Sound", "unwritable"}) {
        SCOPED_TRACE(missing);
        if (std::string(missing) == "1Sound") {
            melodies.erase("1Sound");
            EXPECT_THROW(song.Liedstart(BuiltInSong(1, resource)), EResNotFound);
        } else {
            melodies["1Sound"] = ToBytes(TwoVerses());
            // A base directory that does not exist: the file cannot be made.
            TPrivateTempDir locked{(tempBase.path() + "/gone").toStdString()};
            TSongControl other({midi, out, pause, locked, box, page});
            EXPECT_THROW(other.Liedstart(BuiltInSong(1, resource)), EInOutError);
            other.midiplay();
            other.midistop();
            EXPECT_FALSE(midi.Playing());
            EXPECT_TRUE(page.play);
            continue;
        }
        EXPECT_TRUE(page.songShown);
        EXPECT_TRUE(box.LyricLines.empty());
        EXPECT_FALSE(song.SongStarted());
        Sent();
        song.midiplay();
        song.midistop();
        song.midiplay();
        Run(100);
        EXPECT_FALSE(midi.Playing());
        EXPECT_TRUE(page.play);
        EXPECT_TRUE(Sent().empty());
        song.zurueckinhalt();
        EXPECT_FALSE(page.songShown);
    }
}

// A melody without a tempo event plays at 120 beats per minute, whatever
// tempo the song before left.
TEST_F(SongControlTest, MelodyWithoutTempoPlaysAtTheDefault)
{
    melodies["2Sound"] = ToBytes(TwoVerses(true, 400000));
    melodies["3Sound"] = ToBytes(TwoVerses(false));
    StartReady(2);
    EXPECT_EQ(midi.Bpm(), 150);
    song.zurueckinhalt();
    StartReady(3);
    EXPECT_EQ(song.SongBpm, 120);
    EXPECT_EQ(midi.Bpm(), 120);
    EXPECT_DOUBLE_EQ(midi.MicrosecondsPerTick(), 500000.0 / 192);
    EXPECT_TRUE(clock.dialogs.boxes.empty());
}

// Closing while a song plays: the clock halts and the device falls silent.
TEST_F(SongControlTest, ShutdownHaltsAndSilences)
{
    StartReady();
    song.midiplay();
    Run(1000);
    ASSERT_TRUE(pause.Enabled());
    Sent();
    song.Shutdown();
    EXPECT_FALSE(midi.Playing());
    EXPECT_FALSE(pause.Enabled());
    EXPECT_EQ(Sent(), AllSoundOff());
}

} // namespace

} // namespace tirilo

// Key, tempo, melody and once-more through the song playback control, on
// the hand-driven clock and a recording device.
#include "singalong/PlaybackFilter.h"
#include "singalong/SongControl.h"

#include "base/Errors.h"
#include "media/Fonts.h"
#include "base/Resources.h"
#include "library/Library.h"

#include "support/GuiApplication.h"
#include "singalong/HeadlessSong.h"
#include "support/SmfWriter.h"
#include "support/SongDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tirilo {

namespace {

using Messages = std::vector<std::uint32_t>;

std::uint32_t Short(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    return status | (data1 << 8) | (data2 << 16);
}

// 120 beats per minute, 192 ticks a quarter (1 tick = 500/192 ms). The
// melody (channel 1, with the lyrics) has a note under each of "Eins " (0 ms),
// "zwei " (1000 ms) and "drei " (2000 ms); the accompaniment on channel 2
// starts with a program change and a controller and holds one long note; the
// drums (channel 10) strike at 0 and 1000 ms. The end is at 2500 ms.
QByteArray ThreeVoices()
{
    TrackData conductor;
    conductor.Tempo(0, 500000).End();
    TrackData melody;
    melody.Raw(0, {0x90, 60, 100}).Meta(0, 5, "Eins ").Raw(192, {0x80, 60, 0});
    melody.Raw(192, {0x90, 62, 100}).Meta(0, 5, "zwei ").Raw(192, {0x80, 62, 0});
    melody.Raw(192, {0x90, 64, 100}).Meta(0, 5, "drei ").Raw(192, {0x80, 64, 0}).End();
    TrackData accompaniment;
    accompaniment.Raw(0, {0xC1, 5}).Raw(0, {0xB1, 7, 100}).Raw(0, {0x91, 48, 90}).Raw(768, {0x81, 48, 0}).End(192);
    TrackData drums;
    drums.Raw(0, {0x99, 36, 80}).Raw(96, {0x89, 36, 0}).Raw(288, {0x99, 36, 80}).Raw(96, {0x89, 36, 0}).End();
    const Bytes bytes = Concat({Header(1, 4, 192), conductor.Chunked(), melody.Chunked(), accompaniment.Chunked(),
                                drums.Chunked()});
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

class PlaybackTest : public ::testing::Test, protected TSongDoubles {
protected:
    static void SetUpTestSuite()
    {
        EnsureGuiApplication();
        RegisterSongbookFonts();
    }

    TSilentSongPage page;
    // The songs' resources by name.
    TResourceReader resource = [](const std::string& name) {
        if (name.size() > 4 && name.substr(name.size() - 4) == "Bild")
            return LoadResource("1BILD");
        return ThreeVoices();
    };
    TSongControl song{{midi, out, pause, temp, box, page}};
    // Milliseconds since play of each step, by name.
    std::vector<std::pair<std::string, int>> steps;
    int now = 0;

    void SetUp() override
    {
        ASSERT_TRUE(out.Open());
        song.OnStep = [this](TSongStep step) {
            static const char* names[] = {"ready", "syllable", "versepause", "verseend", "end"};
            steps.emplace_back(names[static_cast<int>(step)], now);
        };
    }
    void Run(int milliseconds)
    {
        for (int t = 0; t < milliseconds; t += 10) {
            now += 10;
            Step();
        }
    }
    Messages Sent()
    {
        Messages m = system.ShortMessages();
        system.ClearLog();
        return m;
    }
    // Note messages only (on, off), in order.
    Messages Notes()
    {
        Messages notes;
        for (std::uint32_t m : Sent())
            if ((m & 0xE0) == 0x80)
                notes.push_back(m);
        return notes;
    }
    void StartAndPlay(const TPlaybackSettings& settings = {})
    {
        song.SetPlayback(settings);
        song.Liedstart(BuiltInSong(1, resource));
        Run(20);
        ASSERT_TRUE(song.AudiblePass);
        Sent();
        steps.clear();
        now = 0;
        song.midiplay();
    }
    std::vector<int> SyllableTimes() const
    {
        std::vector<int> times;
        for (const auto& [name, t] : steps)
            if (name == "syllable")
                times.push_back(t);
        return times;
    }
};

} // namespace

TEST_F(PlaybackTest, KeyMovesEveryNoteButTheDrumsAndNothingElse)
{
    StartAndPlay({.Key = 2});
    Run(2600);
    const Messages expected{
        Short(0x90, 62, 100), Short(0xC1, 5, 0), Short(0xB1, 7, 100), Short(0x91, 50, 90), Short(0x99, 36, 80),
        Short(0x89, 36, 0),   Short(0x80, 62, 0), Short(0x90, 64, 100), Short(0x99, 36, 80), Short(0x89, 36, 0),
        Short(0x80, 64, 0),   Short(0x90, 66, 100), Short(0x81, 50, 0), Short(0x80, 66, 0),
    };
    Messages sent = Sent();
    ASSERT_GE(sent.size(), expected.size());
    sent.resize(expected.size()); // then the silence at the end
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(song.Filter().MelodyChannel(), 0);
}

TEST_F(PlaybackTest, KeyChangeEndsHeldNotesAtTheOldPitchAndTheNextNoteMoves)
{
    StartAndPlay();
    Run(100); // melody 60, accompaniment 48 and a drum sound
    Sent();
    song.SetPlayback({.Key = -3});
    // The held notes end at once, the drum's is left to end by itself.
    EXPECT_EQ(Notes(), (Messages{Short(0x80, 60, 0), Short(0x81, 48, 0)}));
    Run(2500);
    // The song's own note-offs of the ended notes are not sent again.
    EXPECT_EQ(Notes(), (Messages{Short(0x89, 36, 0), Short(0x90, 59, 100), Short(0x99, 36, 80), Short(0x89, 36, 0),
                                 Short(0x80, 59, 0), Short(0x90, 61, 100), Short(0x80, 61, 0)}));
}

TEST_F(PlaybackTest, MelodyOffSilencesOnlyTheMelodyAndTheLyricsRunOn)
{
    StartAndPlay();
    Run(100);
    Sent();
    song.SetPlayback({.Melody = false});
    EXPECT_EQ(Notes(), Messages{Short(0x80, 60, 0)});
    Run(2500);
    for (std::uint32_t m : Notes())
        EXPECT_NE(m & 0x0F, 0u) << std::hex << m;
    EXPECT_EQ(SyllableTimes(), (std::vector<int>{10, 1010, 2010}));

    // From the start without melody: the same steps at the same times.
    steps.clear();
    song.midistop();
    Run(20);
    Sent();
    steps.clear();
    now = 0;
    song.midiplay();
    Run(2600);
    const Messages notes = Notes();
    for (std::uint32_t m : notes)
        EXPECT_NE(m & 0x0F, 0u) << std::hex << m;
    EXPECT_EQ(notes.size(), 6u); // the accompaniment's two, the drums' four
    EXPECT_EQ(SyllableTimes(), (std::vector<int>{10, 1010, 2010}));
}

TEST_F(PlaybackTest, SlowerTempoStretchesEveryStepAndKeepsThePosition)
{
    // Each syllable is due at the first tick past its time: 1.25 times later at 80 %.
    StartAndPlay({.TempoPercent = 80});
    Run(3200);
    EXPECT_EQ(SyllableTimes(), (std::vector<int>{10, 1260, 2510}));
    const auto timeline = system.Timelines().back();
    EXPECT_DOUBLE_EQ(timeline.MsPerTick, 1.25 * 500.0 / 192);

    // A change at 500 ms (192 ticks): the position stays, the rest of the
    // way to "zwei " (192 ticks) takes twice as long at 50 %.
    StartAndPlay();
    Run(500);
    const double position = midi.TickPosition();
    system.ClearLog();
    song.SetPlayback({.TempoPercent = 50});
    EXPECT_EQ(midi.TickPosition(), position);
    Run(1600);
    EXPECT_EQ(SyllableTimes(), (std::vector<int>{10, 1510}));
    // The device's new time line puts every later message at its tick.
    const auto changed = system.Timelines().back();
    EXPECT_DOUBLE_EQ(changed.MsPerTick, 2 * 500.0 / 192);
    for (const auto& r : system.Log())
        if (r.Kind == TMidiOutTestDouble::Record::Short && r.DueMs >= 0) {
            const double ticks = (r.DueMs - changed.StartMs) / changed.MsPerTick;
            EXPECT_NEAR(ticks, std::round(ticks / 96) * 96, 1e-6); // every event of the song lies on 96 ticks
        }
    // Faster than allowed is the fastest allowed.
    song.SetPlayback({.TempoPercent = 400});
    EXPECT_EQ(song.Playback().TempoPercent, TPlaybackSettings::MaxTempo);
}

TEST_F(PlaybackTest, OnceMoreStartsAgainAfterAVersePauseUntilStopped)
{
    StartAndPlay({.Repeat = true});
    Run(2520);
    ASSERT_GE(steps.size(), 5u);
    EXPECT_EQ(steps[3].first, "end");
    EXPECT_EQ(steps[4].first, "ready");
    EXPECT_FALSE(page.play); // still singing: the pause button shows
    const int end = steps[3].second;
    Sent();
    Run(1900);
    EXPECT_TRUE(Notes().empty());
    Run(200); // 2 s after the end the first note sounds again
    EXPECT_EQ(Notes().front(), Short(0x90, 60, 100));
    EXPECT_NEAR(SyllableTimes().back() - end, 2000 + 20, 20);

    // Stop ends the rounds: the song waits for play.
    song.midistop();
    Run(5000);
    EXPECT_TRUE(page.play);
    EXPECT_TRUE(Notes().empty());

    // Switched off while waiting for the next round: no next round.
    song.midiplay();
    Run(2520);
    EXPECT_TRUE(song.WaitingToRepeat());
    song.SetPlayback({});
    EXPECT_FALSE(song.WaitingToRepeat());
    EXPECT_TRUE(page.play);
    Sent();
    Run(3000);
    EXPECT_TRUE(Notes().empty());
}

TEST_F(PlaybackTest, PauseWhileWaitingForTheNextRoundWaitsForPlay)
{
    StartAndPlay({.Repeat = true});
    Run(2600);
    song.midiplay(); // the pause button shows while waiting
    EXPECT_TRUE(page.play);
    Sent();
    Run(3000);
    EXPECT_TRUE(Notes().empty());
    song.midiplay();
    Run(10);
    EXPECT_EQ(Notes().front(), Short(0x90, 60, 100)); // from the beginning, at once
}

} // namespace tirilo

/*
 * Drives a TListRun through songs, pauses and waits and checks what it announces and the state it
 * keeps. The tests report the end of a song with SongEnded and move time on with a manual timer,
 * so nothing sleeps. Callbacks set in SetUp write the announcements as text into seen, in the
 * order they come, and the tests compare that log, or its last entry, with what should have
 * happened.
 */
#include "lists/ListRun.h"

#include "system/ManualIntervalTimer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tirilo {
namespace {

struct ListRunTest : ::testing::Test {
    // Declared before run, because members are built in this order and run is constructed from it.
    TManualIntervalTimer pause;
    TListRun run{pause};
    std::vector<std::string> seen;

    void SetUp() override
    {
        run.OnSong = [this](const TListSong& song, std::size_t) { seen.push_back("song " + song.Id); };
        run.OnPause = [this](const TListSong& next) { seen.push_back("pause before " + next.Id); };
        run.OnWaiting = [this](const TListSong& next) { seen.push_back("waiting for " + next.Id); };
        run.OnEnded = [this] { seen.push_back("ended"); };
    }
    void Start(bool waits) { run.Start({{"1", "a"}, {"m-x", "b"}, {"16", "c"}}, waits); }
};

TEST_F(ListRunTest, SongsFollowInOrderWithACalmPauseBetween)
{
    Start(false);
    run.SongEnded();
    EXPECT_EQ(run.Phase(), TListPhase::Pause);
    // One millisecond short of the pause nothing fires; the next one completes it and starts the
    // song.
    EXPECT_FALSE(pause.Advance(TListRun::PauseMs - 1));
    EXPECT_TRUE(pause.Advance(1));
    run.SongEnded();
    pause.Advance(TListRun::PauseMs);
    run.SongEnded();
    EXPECT_EQ(seen, (std::vector<std::string>{"song 1", "pause before m-x", "song m-x", "pause before 16", "song 16",
                                              "ended"}));
    EXPECT_EQ(run.Phase(), TListPhase::Idle);
    EXPECT_FALSE(pause.Enabled());
}

TEST_F(ListRunTest, AListThatWaitsGoesOnOnlyWhenAskedTo)
{
    Start(true);
    run.SongEnded();
    pause.Advance(TListRun::PauseMs);
    EXPECT_EQ(run.Phase(), TListPhase::Waiting);
    pause.Advance(60000);
    // While the list waits, the index still names the song just sung, although OnWaiting has
    // already named the next one.
    EXPECT_EQ(run.Index(), 0u);
    run.Continue();
    EXPECT_EQ(seen, (std::vector<std::string>{"song 1", "pause before m-x", "waiting for m-x", "song m-x"}));
}

TEST_F(ListRunTest, PageDownAndUpMoveWithinTheList)
{
    struct Step {
        void (TListRun::*move)();
        std::size_t index;
        TListPhase phase;
    };
    Start(false);
    // The steps share one run, so each starts where the one before it left off and their order
    // matters.
    const Step steps[] = {
        {&TListRun::Previous, 0, TListPhase::Singing}, // the first song starts again
        {&TListRun::Next, 1, TListPhase::Singing},
        {&TListRun::Next, 2, TListPhase::Singing},
        {&TListRun::Previous, 1, TListPhase::Singing},
        {&TListRun::Next, 2, TListPhase::Singing},
        {&TListRun::Next, 2, TListPhase::Idle}, // past the last song the list ends
    };
    for (const Step& step : steps) {
        (run.*step.move)();
        EXPECT_EQ(run.Index(), step.index);
        EXPECT_EQ(run.Phase(), step.phase);
    }
    EXPECT_EQ(seen.back(), "ended");
}

TEST_F(ListRunTest, FromAPausePageDownSkipsItAndPageUpSingsTheSongAgain)
{
    Start(false);
    run.SongEnded();
    run.Previous();
    EXPECT_EQ(seen.back(), "song 1");
    EXPECT_FALSE(pause.Enabled());
    run.SongEnded();
    run.Next();
    EXPECT_EQ(seen.back(), "song m-x");
    EXPECT_FALSE(pause.Enabled());
    // A pause that has been left does not start a song later.
    pause.Advance(TListRun::PauseMs);
    EXPECT_EQ(seen.back(), "song m-x");
}

TEST_F(ListRunTest, LeavingTheListStopsItsPause)
{
    Start(false);
    run.SongEnded();
    run.Stop();
    EXPECT_FALSE(pause.Enabled());
    // After Stop both calls must stay without effect; a Next that still worked would put "song
    // m-x" last in seen. Stop itself announces no "ended".
    run.SongEnded();
    run.Next();
    EXPECT_EQ(seen.back(), "pause before m-x");
}

} // namespace
} // namespace tirilo

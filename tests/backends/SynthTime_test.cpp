// The built-in synthesizer's time arithmetic.
#include "backends/SynthTime.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tirilo::synthtime {

namespace {

// Rows measured by rendering a file with one note at `tick` through the
// fluidsynth program (2.3.1, 44.1 kHz): the note's first sound is the
// second frame of the block named.
TEST(SynthTime, FilePlayerStartsAnEventInTheBlockItsPlayerWouldStartItIn)
{
    const struct {
        std::int64_t tick;
        double msPerTick;
        std::int64_t block;
    } cases[] = {
        // At song time 0: the second block, not the first.
        {0, 500.0 / 96, 1},
        // Half a tick early, counted in whole milliseconds of the block's
        // start: tick 1 (5.2 ms) plays from the 3 ms count (block 3) on,
        // one block later than its nearest boundary would be.
        {1, 500.0 / 96, 4},
        {2, 500.0 / 96, 7},
        {3, 500.0 / 96, 11},
        {10, 500.0 / 96, 36},
        {100, 500.0 / 96, 359},
        // A count exactly half a tick early rounds up, so it plays.
        {1, 4.0, 3},
        {2, 4.0, 6},
        {1, 2.0, 2},
        // Block starts that are whole milliseconds (every 441st block)
        // are not truncated to the millisecond before.
        {1, 1280.0, 442},
        {2, 1280.0, 1324},
        {50, 1280.0, 43660},
        // Song 1's tempo (2.08 ms a tick), a minute and a half in.
        {43200, 400.0 / 192, 62016},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilePlayerBlock(c.tick, c.msPerTick), c.block) << "tick " << c.tick << " at " << c.msPerTick << " ms";
}

// Frames and nanoseconds both ways, before frame 0 too: a frame's time is
// truncated, and the frame at a time is the last one started by then, so
// a nanosecond after a frame's truncated time is in that frame.
TEST(SynthTime, FramesAndNanosecondsConvertBothWays)
{
    const struct {
        std::int64_t frames, ns;
    } cases[] = {
        {0, 0},
        {1, 22675},              // 22675.7 ns, truncated
        {44100, NsPerSecond},
        {44101, NsPerSecond + 22675},
        {-1, -22676},            // towards minus infinity before frame 0
        {-44100, -NsPerSecond},
        {44100LL * 3600 * 24, NsPerSecond * 3600 * 24},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FramesToNs(c.frames), c.ns) << c.frames << " frames";
        EXPECT_EQ(NsToFrames(FramesToNs(c.frames) + 1), c.frames) << c.frames << " frames";
    }
    // A time between two frames belongs to the earlier one.
    EXPECT_EQ(NsToFrames(22676), 1);
    EXPECT_EQ(NsToFrames(22675), 0);
    EXPECT_EQ(NsToFrames(-1), -1);
    EXPECT_EQ(FloorDiv(-7, 2), -4);
    EXPECT_EQ(FloorDiv(7, -2), -4);
    EXPECT_EQ(FloorDiv(-8, 2), -4);
}

// The tick clock wraps at 2^32 ms: a difference across the wrap is small.
TEST(SynthTime, TickClockDifferencesWrapAt32Bits)
{
    const struct {
        double later, earlier, diff;
    } cases[] = {
        {10.5, 10.0, 0.5},
        {10.0, 10.5, -0.5},
        {5.0, 4294967291.0, 10.0},  // across the wrap
        {4294967291.0, 5.0, -10.0}, // and back
        {2147483648.0, 0.0, -2147483648.0}, // half way: taken as earlier
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(WrappedDiffMs(c.later, c.earlier), c.diff) << c.later << " - " << c.earlier;
}

// The stream's frame 0: the first time taken as it is, jitter smoothed, a
// late report passed over, a time that has really moved followed.
TEST(SynthTime, HeardOriginAveragesSmoothsPassesOverFarOffAndFollowsAMove)
{
    constexpr std::int64_t ms = 1000000;
    const struct {
        std::int64_t measured;
        bool restart;
        std::int64_t expected;
    } steps[] = {
        {1000 * ms, false, 1000 * ms},                // the first: as it is
        {1003 * ms, false, 1001 * ms + ms / 2},       // the mean of the first ones
        {1003 * ms, false, 1002 * ms},
        {1090 * ms, false, 1002 * ms},                // a late report: passed over
        {2000 * ms, true, 2000 * ms},                 // the stream starts again
    };
    THeardOrigin origin;
    for (const auto& s : steps)
        EXPECT_EQ(origin.Take(s.measured, s.restart), s.expected) << s.measured;
    for (int i = 1; i < THeardOrigin::Smoothing; ++i)
        origin.Take(2000 * ms, false);
    // Once as many as the smoothing have come, each moves it by that share.
    EXPECT_EQ(origin.Take(2000 * ms + 16 * ms / 10, false), 2000 * ms + ms / 10);
    // The time has moved by 30 ms: followed once it keeps being measured.
    for (int i = 1; i < THeardOrigin::FarOffToFollow; ++i)
        EXPECT_EQ(origin.Take(2030 * ms, false), 2000 * ms + ms / 10) << i;
    EXPECT_EQ(origin.Take(2030 * ms, false), 2030 * ms);
}

// PipeWire takes a cycle's frames at a time (235 or 236 at 44.1 kHz of a
// 256-frame cycle at 48 kHz): reports within one cycle, one, two or ten
// cycles apart; a cycle that shortens and one that grows again.
TEST(SynthTime, ServerCycleIsTheShortestAdvanceOfTheLatestReports)
{
    const struct {
        std::int64_t readIndex, expected;
    } steps[] = {
        {268, 0},              // no advance yet
        {268, 0},              // of the same cycle
        {738, 470},            // two cycles on
        {974, 236},
        {1209, 235},
        {1209, 235},
        {3561, 235},           // ten cycles on
    };
    TServerCycle cycle;
    for (const auto& s : steps)
        EXPECT_EQ(cycle.Take(s.readIndex), s.expected) << s.readIndex;
    // Another program asks for a quarter of the cycle: followed at once.
    std::int64_t at = 3561;
    EXPECT_EQ(cycle.Take(at += 59), 59);
    // It ends, the cycle is long again: followed once the short advances
    // have left the latest ones.
    for (int i = 1; i < TServerCycle::Steps; ++i)
        EXPECT_EQ(cycle.Take(at += 235), 59) << i;
    EXPECT_EQ(cycle.Take(at += 235), 235);
    cycle.Reset();
    EXPECT_EQ(cycle.Take(at += 5000), 0) << "no advance across a rest";
}

} // namespace

} // namespace tirilo::synthtime

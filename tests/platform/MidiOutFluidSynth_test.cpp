// Where the built-in synthesizer places a message of the song's time line:
// the block in which FluidSynth's own file player starts it.
#include "platform/MidiOutFluidSynth.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tirilo {

namespace {

// Rows measured by rendering a file with one note at `tick` through the
// fluidsynth program (2.3.1, 44.1 kHz): the note's first sound is the
// second frame of the block named.
TEST(FluidSynthFilePlayer, StartsAnEventInTheBlockItsPlayerWouldStartItIn)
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
        EXPECT_EQ(TMidiOutFluidSynth::FilePlayerBlock(c.tick, c.msPerTick), c.block)
            << "tick " << c.tick << " at " << c.msPerTick << " ms";
}

} // namespace

} // namespace tirilo

// Where the built-in synthesizer places a message of the song's time line:
// the block in which FluidSynth's own file player starts it.
#include "backends/MidiOutFluidSynth.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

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

// The WAV file's first frame at or after `from` whose left and right sum
// is above `level`.
std::int64_t FirstAbove(const QByteArray& wav, std::int64_t from, int level)
{
    const auto* samples = reinterpret_cast<const std::int16_t*>(wav.constData() + 44);
    const std::int64_t frames = (wav.size() - 44) / 4;
    for (std::int64_t f = from; f < frames; ++f)
        if (std::abs(samples[2 * f] + samples[2 * f + 1]) > level)
            return f;
    return -1;
}

// Notes of a time line handed over well ahead come out of the WAV file
// as many blocks apart as the file player puts them, whatever the phase
// of the song's start against the output's blocks. Waits until the last
// note has been rendered (about a second and a half).
TEST(FluidSynthFilePlayer, NotesOfTheTimelineComeOutInItsBlocks)
{
    if (!QFile::exists(TMidiOutFluidSynth::DefaultSoundFont))
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    QTemporaryDir dir;
    const std::string path = dir.filePath("timeline.wav").toStdString();
    TMidiOutFluidSynth system(TMidiOutFluidSynth::DefaultSoundFont, path);
    std::unique_ptr<IMidiOutPort> port;
    ASSERT_EQ(system.Open(0, nullptr, port), MidiOutOk);

    // Side sticks a quarter of a second apart at 5.2 ms a tick; the
    // nearest block to each due time would put some a block off.
    const double msPerTick = 500.0 / 96;
    const std::int64_t ticks[] = {0, 49, 97, 146};
    using Clock = std::chrono::steady_clock;
    const auto nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    // The song starts half a second from now on the tick clock.
    const double startMs = std::fmod(static_cast<double>(nowNs) / 1e6 + 500.0, 4294967296.0);
    port->SetTimeline(startMs, msPerTick);
    for (std::int64_t tick : ticks) {
        const double dueMs = std::fmod(startMs + tick * msPerTick, 4294967296.0);
        ASSERT_EQ(port->ShortMsgAt(0x7F2599, dueMs), MidiOutOk);
        ASSERT_EQ(port->ShortMsgAt(0x002589, dueMs + 50), MidiOutOk);
    }
    // Closing renders the file up to the moment of closing.
    std::this_thread::sleep_until(Clock::now() + std::chrono::milliseconds(500 + 146 * 6 + 300));
    ASSERT_EQ(port->Close(), MidiOutOk);

    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    std::vector<std::int64_t> onsets;
    std::int64_t from = 0;
    for (std::size_t i = 0; i < std::size(ticks); ++i) {
        const std::int64_t at = FirstAbove(wav, from, 1000);
        ASSERT_GE(at, 0) << "note " << i << " is missing";
        onsets.push_back(at);
        // Past the note's attack and the side stick's second, weaker click
        // 160 ms later; the notes are 255 ms apart.
        from = at + 44100 / 5;
    }
    // The level is crossed a few frames later in the first note than in
    // the others (the synthesizer's first voice), so whole blocks count.
    for (std::size_t i = 1; i < onsets.size(); ++i)
        EXPECT_EQ(std::lround((onsets[i] - onsets[0]) / 64.0),
                  TMidiOutFluidSynth::FilePlayerBlock(ticks[i], msPerTick) -
                      TMidiOutFluidSynth::FilePlayerBlock(ticks[0], msPerTick))
            << "note at tick " << ticks[i];
}

} // namespace

} // namespace tirilo

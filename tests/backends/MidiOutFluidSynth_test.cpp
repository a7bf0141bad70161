// The built-in synthesizer recording into a WAV file: where it places a
// message of the song's time line (the block in which FluidSynth's own file
// player starts it), a recording that goes on across a reopen, and the
// fade that ends a cut sound without a click.
#include "backends/MidiOutFluidSynth.h"
#include "backends/SynthTime.h"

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
                  synthtime::FilePlayerBlock(ticks[i], msPerTick) -
                      synthtime::FilePlayerBlock(ticks[0], msPerTick))
            << "note at tick " << ticks[i];
}

QByteArray ReadFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const std::int16_t* Samples(const QByteArray& wav)
{
    return reinterpret_cast<const std::int16_t*>(wav.constData() + 44);
}

std::int64_t Frames(const QByteArray& wav)
{
    return (wav.size() - 44) / 4;
}

// The largest step from one frame to the next (left channel) in [from, to).
int LargestStep(const QByteArray& wav, std::int64_t from, std::int64_t to)
{
    const auto* s = Samples(wav);
    int largest = 0;
    for (std::int64_t f = std::max<std::int64_t>(from, 1); f < std::min(to, Frames(wav)); ++f)
        largest = std::max(largest, std::abs(s[2 * f] - s[2 * (f - 1)]));
    return largest;
}

// Choosing the device again in the same run (a reopen) goes on with the
// recording: what was recorded before stays, what follows is added.
TEST(FluidSynthRecording, AReopenGoesOnWithTheRecording)
{
    if (!QFile::exists(TMidiOutFluidSynth::DefaultSoundFont))
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    QTemporaryDir dir;
    const std::string path = dir.filePath("reopen.wav").toStdString();
    TMidiOutFluidSynth system(TMidiOutFluidSynth::DefaultSoundFont, path);
    std::int64_t firstFrames = 0;
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<IMidiOutPort> port;
        ASSERT_EQ(system.Open(0, nullptr, port), MidiOutOk) << "round " << round;
        ASSERT_EQ(port->ShortMsg(0x7F2599), MidiOutOk); // a side stick
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(port->Close(), MidiOutOk);
        const QByteArray wav = ReadFile(path);
        if (round == 0) {
            firstFrames = Frames(wav);
            ASSERT_GE(FirstAbove(wav, 0, 1000), 0);
            continue;
        }
        EXPECT_GE(Frames(wav), firstFrames + 44100 / 4) << "the second recording is added";
        EXPECT_GE(FirstAbove(wav, 0, 1000), 0) << "the first note is still there";
        EXPECT_GE(FirstAbove(wav, firstFrames, 1000), firstFrames) << "the second note follows it";
    }
}

// A held organ tone cut by all sound off, or by the end of the recording,
// fades out: no step from one frame to the next is larger than the tone's
// own steps (a click would be one as large as the tone).
TEST(FluidSynthRecording, ACutSoundFadesOutInsteadOfClicking)
{
    if (!QFile::exists(TMidiOutFluidSynth::DefaultSoundFont))
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    const struct {
        const char* name;
        bool allSoundOff;
    } cases[] = {{"all sound off", true}, {"close", false}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const std::string path = dir.filePath("cut.wav").toStdString();
        {
            TMidiOutFluidSynth system(TMidiOutFluidSynth::DefaultSoundFont, path);
            std::unique_ptr<IMidiOutPort> port;
            ASSERT_EQ(system.Open(0, nullptr, port), MidiOutOk);
            ASSERT_EQ(port->ShortMsg(0x13C0), MidiOutOk);   // church organ
            ASSERT_EQ(port->ShortMsg(0x7F4590), MidiOutOk); // A4, held
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            if (c.allSoundOff) {
                ASSERT_EQ(port->ShortMsg(0x0078B0), MidiOutOk);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
            ASSERT_EQ(port->Close(), MidiOutOk);
        }
        const QByteArray wav = ReadFile(path);
        const std::int64_t onset = FirstAbove(wav, 0, 1000);
        ASSERT_GE(onset, 0) << c.name;
        const int tone = LargestStep(wav, onset + 44100 / 10, onset + 44100 / 4);
        ASSERT_GT(tone, 100) << c.name;
        EXPECT_LE(LargestStep(wav, onset + 44100 / 4, Frames(wav)), tone * 3 / 2) << c.name;
        // The recording ends in silence.
        EXPECT_LE(std::abs(Samples(wav)[2 * (Frames(wav) - 1)]), tone) << c.name;
    }
}

} // namespace

} // namespace tirilo

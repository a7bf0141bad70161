#pragma once
// The built-in synthesizer's time arithmetic: frames of its output against
// nanoseconds of steady_clock, milliseconds of the 32-bit tick clock, and
// the block in which FluidSynth's own file player would start an event.
// Pure functions, so that the rules can be tested without a synthesizer.
#include <cstdint>

namespace tirilo::synthtime {

inline constexpr int SampleRate = 44100;
inline constexpr int Channels = 2;
// FluidSynth starts voices only at the start of one of its blocks of this
// many frames, counted from the first frame it renders.
inline constexpr int BlockFrames = 64;
inline constexpr std::int64_t NsPerSecond = 1000000000;

// a / b rounded towards minus infinity.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b);
// Nanoseconds from frame 0 to `frames` (negative before it), truncated.
std::int64_t FramesToNs(std::int64_t frames);
// The last frame that starts at or before `ns` from frame 0.
std::int64_t NsToFrames(std::int64_t ns);
// `laterMs` less `earlierMs` on the tick clock, which wraps at 32 bits:
// in [-2^31, 2^31) milliseconds.
double WrappedDiffMs(double laterMs, double earlierMs);
// The block (of BlockFrames, counted from the song's first frame) in which
// FluidSynth's file player starts an event at `tick` of a song whose ticks
// last `msPerTick` milliseconds.
std::int64_t FilePlayerBlock(std::int64_t tick, double msPerTick);

// The time of a live output's frame 0 (nanoseconds), from the times its
// reports give (a sound server's timing report, ALSA's delay). A report
// jitters, and now and then one is far off: the first ones are averaged,
// then each moves the time in use by a share of its difference, which
// follows the sound card's clock; one far off is passed over, unless they
// keep coming (the stream's time has really moved: a server whose cycle
// came late plays everything after it later), when the time goes to the
// latest, so that the notes stay with the red syllable.
class THeardOrigin {
public:
    static constexpr std::int64_t Smoothing = 16;
    static constexpr std::int64_t FarOffNs = 4000000;
    static constexpr int FarOffToFollow = 8;

    // The time in use after `measured`; `restart` takes it as it is (the
    // stream starts again).
    std::int64_t Take(std::int64_t measured, bool restart);

private:
    bool known_ = false;
    std::int64_t origin_ = 0;
    int farOff_ = 0;
    std::int64_t taken_ = 0; // measurements averaged, up to Smoothing
};

// The cycle of a sound server that takes a stream's frames a cycle's worth
// at a time (PipeWire): the shortest advance of the stream's read index
// between its reports, among the latest ones. Reports come within one cycle
// (no advance) or one or more cycles apart; the latest alone count, so a
// server that changes its cycle (another program asked for a shorter one)
// is followed.
class TServerCycle {
public:
    static constexpr int Steps = 16;

    // The cycle in frames after a report of the read index `frames`; 0
    // while no advance is known.
    std::int64_t Take(std::int64_t frames);
    // The cycle in frames now; 0 while no advance is known.
    std::int64_t Frames() const;
    // The stream starts again: advances from before are not taken.
    void Reset();

private:
    std::int64_t steps_[Steps] = {};
    int count_ = 0, next_ = 0;
    bool hasLast_ = false;
    std::int64_t last_ = 0;
};

} // namespace tirilo::synthtime

#pragma once
// What the built-in synthesizer plays into: a live output that asks its
// source for frames on a thread of its own, tells when they will be heard,
// and rests while nothing can sound.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace tirilo {

// steady_clock (CLOCK_MONOTONIC) in nanoseconds: the clock of every time an
// output tells and of the due times it is given.
inline std::int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The real-time priority an output's thread asks for where the user may
// have it (as sound servers' own clients do), so that a busy machine does
// not starve it: below the sound server's own threads (PulseAudio takes 5).
inline constexpr int RealtimePriority = 4;

class IAudioSource {
public:
    static constexpr std::int64_t UnknownTime = std::numeric_limits<std::int64_t>::min();
    virtual ~IAudioSource() = default;
    // The stream's thread: fills `frames` interleaved stereo frames.
    // `heardNs`: steady_clock nanoseconds at which the first of them will
    // be heard, or UnknownTime. `resync`: the stream started again (after
    // a rest or an underrun), so the time line may have jumped. False: the
    // stream may rest after these frames until the next Start.
    virtual bool Fill(float* samples, std::size_t frames, std::int64_t heardNs, bool resync) = 0;
    // Any thread: something was sent that is not yet rendered.
    virtual bool Pending() const = 0;
    // The output closes and can play on (a file): what still sounds fades
    // out; the frames that takes, which the output fills before it closes.
    virtual std::size_t FadeOut() { return 0; }
};

// What the output reports about itself.
struct TAudioOutputInfo {
    std::string Server;  // the sound server's address; empty for ALSA
    std::string Device;  // the sink or ALSA device played to
    int Rate = 0;        // frames per second
    double BufferMs = 0; // the buffer granted
    double LatencyMs = 0; // latest measured: written now, heard after this
    unsigned Underruns = 0;
    bool Running = false; // not resting
    bool Closed = false;  // resting long: no stream until the next Start
};

class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    // Opens the output, which runs until its source says nothing sounds.
    // False (Error says why) when it cannot.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // Wakes a resting output and waits (at most `timeout`) until it is
    // filled with its time known; opens it afresh first when it went away
    // or was closed after a long rest. False when there is no output.
    virtual bool Start(std::chrono::milliseconds timeout) = 0;
    // The output went away (the server, the device).
    virtual bool Failed() const = 0;
    // The output rests; a sender that has just queued something wakes it.
    virtual bool Resting() const = 0;
    // How long after its rendering a frame is heard at most, in
    // nanoseconds (0 before Open).
    virtual std::int64_t BufferNs() const = 0;
    virtual TAudioOutputInfo Info() = 0;
    virtual const std::string& Error() const = 0;
};

} // namespace tirilo

#pragma once
// The built-in synthesizer's engine: FluidSynth with its sound font,
// rendering blocks for whichever audio output plays them. It checks and
// loads the sound font (on a thread of its own), places each message at
// its due frame, fades a cut of the sound out instead of clicking, and
// tells its output when nothing sounds. It knows nothing of the output but
// what the output tells it through IAudioSource.
//
// A message starts at one of FluidSynth's block boundaries (64 frames,
// 1.45 ms). One with a due time on the song's time line (SetTimeline)
// starts in the block where FluidSynth's own file player would start it,
// had that player started the song at the last boundary at or before
// LatencyMs after the time line's start; so the sound is the offline
// render's, up to LatencyMs later. Another message with a due time starts
// at the boundary nearest to LatencyMs after it; one without, or one that
// comes later than its block, at the next one.
#include "backends/AudioOutput.h"
#include "backends/DueEventQueue.h"
#include "backends/FluidSynthApi.h"
#include "backends/SynthTime.h"
#include "midiout/MidiOutSystem.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>

namespace tirilo {

class TSynthEngine final : public IAudioSource {
public:
    // Milliseconds between a message's due time and its rendering: more
    // than the clock's dispatch is late on an idle machine (its 10 ms
    // period and a little).
    static constexpr int LatencyMs = 30;
    // A cut of the sound (all sound off, a reset, the end of a recording)
    // fades out over this many frames (20 ms, whole blocks) instead of
    // clicking.
    static constexpr int FadeFrames = 14 * 64;

    explicit TSynthEngine(std::string soundFont) : soundFont_(std::move(soundFont)) {}
    ~TSynthEngine() override { Unload(); }
    TSynthEngine(const TSynthEngine&) = delete;
    TSynthEngine& operator=(const TSynthEngine&) = delete;

    // Checks the sound font's header and starts loading it with the
    // synthesizer at `gain`; silent until loaded, messages wait for it.
    // `wait`: returns once it is loaded. A failure is written to stderr
    // (a device that does not open shows no box).
    MidiOutResult Load(float gain, bool wait);
    // Waits for a load under way; true when the synthesizer is there.
    bool WaitLoaded();
    bool LoadFailed() const { return loadFailed_.load(std::memory_order_acquire); }
    // Ends the load and frees the synthesizer. The output must be closed.
    void Unload();
    void SetGain(float gain);

    // The output's delay from rendering to the ear, beyond LatencyMs.
    void SetOutputDelay(std::int64_t ns) { outputDelayNs_.store(ns, std::memory_order_release); }
    // From a message's due time to the ear, in milliseconds.
    double DelayMs() const;
    // The sending thread: the song's time line from `startMs` of the tick
    // clock, `msPerTick` milliseconds a tick; a bad one, or one given
    // before the output's time is known, is none.
    void SetTimeline(double startMs, double msPerTick);
    bool TimeKnown() const { return origin_.load(std::memory_order_acquire) != UnknownOrigin; }
    // Queues a channel or system message (no running status) due at
    // `dueMs` of the tick clock, or at once.
    void Send(std::uint32_t message, double dueMs);
    void SendNow(std::uint32_t message);
    // A system exclusive message's bytes between F0 and F7, taken at once.
    void SysEx(const std::uint8_t* data, std::size_t length);
    // The output is being woken: it counts its silence afresh.
    void Woken() { woken_.store(true); }

    // IAudioSource, on the output's thread.
    bool Fill(float* samples, std::size_t frames, std::int64_t heardNs, bool resync) override;
    bool Pending() const override { return !queue_.Empty(); }
    std::size_t FadeOut() override;

private:
    static constexpr std::int64_t UnknownOrigin = std::numeric_limits<std::int64_t>::min();
    static constexpr std::size_t MaxHeld = 64;

    std::int64_t Place(double dueMs) const;
    void Queue(std::uint32_t message, std::int64_t dueNs);
    void Apply(std::uint32_t message);
    void ApplyOrHold(std::uint32_t message);
    void RenderFloat(float* out, std::size_t frames);
    void FadeStep(float* p, std::size_t n);
    std::int64_t RenderOrigin() const;

    std::string soundFont_;
    fluid_settings_t* settings_ = nullptr;
    // Written by the loader before loaded_ turns true; read after it is.
    fluid_synth_t* synth_ = nullptr;
    std::thread loader_;
    std::atomic<bool> loaded_{false}, loadFailed_{false};
    std::atomic<float> gain_{0};
    bool sounding_ = false; // rendering thread: loaded_, seen at a block boundary
    // From the rendering to the hearing of a frame, beyond LatencyMs.
    std::atomic<std::int64_t> outputDelayNs_{0};
    // Sending thread: the song's time line, when given and the output's
    // time is known. The file player's frame 0 stands at frame songFrame_
    // of the output (a block boundary), reckoned with the origin of then.
    bool timeline_ = false;
    double timelineStartMs_ = 0, msPerTick_ = 0;
    std::int64_t timelineOrigin_ = 0, songFrame_ = 0;

    // From the sending thread to the one that renders.
    TDueEventQueue queue_;
    // Rendering thread: the fade under way (frames left) and the messages
    // it holds back.
    int fadeLeft_ = 0, riseLeft_ = 0;
    std::array<std::uint32_t, MaxHeld> held_{};
    std::size_t heldCount_ = 0;
    // Rendering thread: frames rendered, and of silence up to the last.
    std::uint64_t frames_ = 0;
    std::int64_t quietFrames_ = 0;
    // Set when the output is woken, so that it counts its silence afresh.
    std::atomic<bool> woken_{false};
    // Steady_clock nanoseconds at which frame 0 is heard: written by the
    // rendering thread, read by both. Frame 0's time on the time line of
    // due messages (RenderOrigin) is that less the output's delay, kept
    // apart so that the time the output told while it opened holds once
    // its delay is set.
    std::atomic<std::int64_t> origin_{UnknownOrigin};
    synthtime::THeardOrigin heardOrigin_;
};

} // namespace tirilo

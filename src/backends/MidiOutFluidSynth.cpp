#include "backends/MidiOutFluidSynth.h"

#include "backends/AlsaPcmOutput.h"
#include "backends/DueEventQueue.h"
#include "backends/FluidSynthLibrary.h"
#include "backends/PulseOutput.h"
#include "backends/SynthTime.h"
#include "backends/WavWriter.h"
#include "midiout/MidiFacts.h"

#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace tirilo {

using namespace synthtime;

namespace {

// A message is started at the block boundary nearest to its due time.
constexpr std::int64_t HalfBlockNs = BlockFrames * NsPerSecond / SampleRate / 2;
// Output quieter than this (of full scale) is silence to the rest rule.
constexpr float SilentLevel = 1e-4f;
// The stream rests after this much silence with nothing to play: the
// reverb's tail has faded by then.
constexpr std::int64_t RestAfterFrames = SampleRate / 2;
// How long a wake waits for the stream to run with its time known.
constexpr std::chrono::milliseconds WakeTimeout{250};
// Messages held back while a fade runs, at most.
constexpr std::size_t MaxHeld = 64;

constexpr std::int64_t LatencyNs = std::int64_t{TMidiOutFluidSynth::LatencyMs} * 1000000;
// A due time this far (in ticks) from a whole tick of the time line is not
// on it: the tempo changed without a new time line.
constexpr double TickTolerance = 1e-3;

// A due time on the tick clock (milliseconds of CLOCK_MONOTONIC, wrapping
// at 32 bits) as nanoseconds of steady_clock, which is CLOCK_MONOTONIC too.
std::int64_t DueNs(double dueMs)
{
    const std::int64_t now = SteadyNs();
    const double nowMs = std::fmod(static_cast<double>(now) / 1e6, 4294967296.0);
    return now + std::llround(WrappedDiffMs(dueMs, nowMs) * 1e6);
}
// How often the WAV renderer catches up with the clock.
constexpr std::chrono::milliseconds RenderPeriod{5};

// Status byte and controller of the messages that cut every sound.
constexpr int ControlChange = 0xB0;
constexpr int AllSoundOff = 120;
constexpr int SystemReset = 0xFF;

bool CutsSound(std::uint32_t message)
{
    const int status = message & 0xFF;
    return status == SystemReset || ((status & 0xF0) == ControlChange && ((message >> 8) & 0x7F) == AllSoundOff);
}

} // namespace

class TMidiOutFluidSynth::Port : public IMidiOutPort, public IAudioSource {
public:
    Port(TMidiOutFluidSynth& owner, MidiOutDoneCallback done) : owner_(&owner), done_(std::move(done)) {}
    ~Port() override { Shut(); }

    // The synthesizer and its sound font load on a thread of their own,
    // the output silent until they are ready; unless the owner loads later,
    // Start waits for them.
    MidiOutResult Start()
    {
        if (!LooksLikeSoundFont(owner_->soundFont_)) {
            // A device that does not open shows no box, so the terminal
            // learns why, with the package to install.
            ReportSoundFontFailure();
            return MidiOutErrNoSoundFont;
        }
        settings_ = new_fluid_settings();
        if (!settings_)
            return FluidSynthLibraryError().empty() ? MidiOutErrNoMemory : MidiOutErrNoDriver;
        fluid_settings_setnum(settings_, "synth.sample-rate", SampleRate);
        fluid_settings_setnum(settings_, "synth.gain", GainFor(owner_->volume_));
        // Samples load when a channel selects their instrument, not all with the sound font.
        fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
        opened_ = true;
        if (!owner_->wavPath_.empty()) {
            // The first open of the run starts the recording; a later one
            // goes on with it.
            auto& wav = owner_->wav_;
            if (!wav)
                wav = std::make_unique<TWavWriter>(SampleRate, Channels);
            if (!wav->IsOpen() && !wav->Open(owner_->wavPath_))
                return MidiOutErrWriteFailed;
            wav_ = wav.get();
            startTime_ = std::chrono::steady_clock::now();
            origin_.store(std::chrono::duration_cast<std::chrono::nanoseconds>(startTime_.time_since_epoch()).count(),
                          std::memory_order_release);
            outputDelayNs_.store(0, std::memory_order_release);
            if (!StartLoading())
                return MidiOutErrNoSoundFont;
            renderer_ = std::thread([this] { Render(); });
            return MidiOutOk;
        }
        if (!StartLoading())
            return MidiOutErrNoSoundFont;
        // The desktop's sound server first: it mixes us with everything
        // else and tells the real delay. ALSA where none answers. Never
        // FluidSynth's own drivers (its pulseaudio driver asks for a 1.45 ms
        // buffer and crackles).
        output_ = std::make_unique<TPulseOutput>(*this, SampleRate, "Tirilo");
        if (!output_->Open()) {
            serverError_ = output_->Error();
            output_ = std::make_unique<TAlsaPcmOutput>(*this, SampleRate, "default");
            if (!output_->Open()) {
                if (owner_->verbose_)
                    std::fprintf(stderr, "tirilo: no sound server (%s), and %s\n", serverError_.c_str(),
                                 output_->Error().c_str());
                output_.reset();
                return MidiOutErrNoDriver;
            }
        }
        outputDelayNs_.store(output_->BufferNs(), std::memory_order_release);
        return MidiOutOk;
    }

    MidiOutResult Close() override
    {
        if (!opened_)
            return MidiOutErrInvalidHandle;
        Shut();
        return MidiOutOk;
    }

    MidiOutResult ShortMsg(std::uint32_t message) override { return Send(message, TDueEventQueue::Now); }

    MidiOutResult ShortMsgAt(std::uint32_t message, double dueMs) override { return Send(message, Place(dueMs)); }

    // Sending thread. The file player's song start is fixed on the output's
    // block grid here, once for every message until the next call.
    void SetTimeline(double startMs, double msPerTick) override
    {
        timeline_ = false;
        const std::int64_t origin = RenderOrigin();
        if (!opened_ || origin == UnknownOrigin || !(msPerTick > 0) || !std::isfinite(msPerTick) ||
            !std::isfinite(startMs))
            return;
        const std::int64_t songStart = DueNs(startMs) + LatencyNs;
        songFrame_ = FloorDiv(NsToFrames(songStart - origin), BlockFrames) * BlockFrames;
        timelineOrigin_ = origin;
        timelineStartMs_ = startMs;
        msPerTick_ = msPerTick;
        timeline_ = true;
        // For measuring what is heard against what was due (bench/live_sound.py).
        if (owner_->verbose_)
            std::fprintf(stderr, "tirilo: time line from %.3f ms of the tick clock, %.6f ms per tick\n", startMs,
                         msPerTick);
    }

    MidiOutResult Wake() override
    {
        if (!opened_)
            return MidiOutErrInvalidHandle;
        woken_.store(true);
        // A stream that has just connected runs before its time is known:
        // it is waited for too, so that a time line given next is kept.
        const bool timeUnknown = origin_.load(std::memory_order_acquire) == UnknownOrigin;
        if (output_ && (output_->Resting() || output_->Failed() || timeUnknown) && !output_->Start(WakeTimeout) &&
            output_->Failed())
            return MidiOutErrDeviceGone;
        if (owner_->verbose_)
            std::fprintf(stderr, "tirilo: %s\n", Status().c_str());
        return MidiOutOk;
    }

    double OutputDelayMs() const override
    {
        return static_cast<double>(LatencyNs + outputDelayNs_.load(std::memory_order_acquire)) / 1e6;
    }

    std::string Status() const override
    {
        char line[512];
        const double delay = OutputDelayMs();
        if (wav_) {
            std::snprintf(line, sizeof line, "output: WAV file %s, %d Hz, delay %.1f ms", owner_->wavPath_.c_str(),
                          SampleRate, delay);
        } else if (output_) {
            const TAudioOutputInfo i = output_->Info();
            const bool server = !i.Server.empty();
            const char* state = output_->Failed() ? "gone"
                                : i.Running       ? "running"
                                : !i.Closed       ? "resting"
                                : server          ? "resting (stream closed)"
                                                  : "resting (device let go)";
            if (server)
                std::snprintf(line, sizeof line,
                              "output: sound server %s, sink %s, %d Hz, buffer %.1f ms, measured latency %.1f ms, "
                              "delay %.1f ms, underruns %u, %s",
                              i.Server.c_str(), i.Device.empty() ? "-" : i.Device.c_str(), i.Rate, i.BufferMs,
                              i.LatencyMs, delay, i.Underruns, state);
            else
                std::snprintf(line, sizeof line,
                              "output: ALSA device %s, %d Hz, buffer %.1f ms, measured latency %.1f ms, delay %.1f ms, "
                              "underruns %u, %s (no sound server: %s)",
                              i.Device.c_str(), i.Rate, i.BufferMs, i.LatencyMs, delay, i.Underruns, state,
                              serverError_.c_str());
        } else {
            std::snprintf(line, sizeof line, "output: none");
        }
        return line;
    }

    MidiOutResult LongMsg(MidiOutHeader& header) override
    {
        if (MidiOutResult r = Usable())
            return r;
        if (MidiOutResult r = BeginLongMsg(header))
            return r;
        // FluidSynth takes the bytes between F0 and F7.
        const std::uint8_t* data = header.Data;
        std::size_t length = header.BufferLength;
        if (length > 0 && data[0] == Midi::SysEx) {
            ++data;
            --length;
        }
        if (length > 0 && data[length - 1] == Midi::EndOfSysEx)
            --length;
        if (length > 0 && WaitLoaded())
            fluid_synth_sysex(synth_, reinterpret_cast<const char*>(data), static_cast<int>(length), nullptr, nullptr,
                              nullptr, 0);
        // The synthesizer has taken the message before returning.
        FinishLongMsg(header, done_);
        return MidiOutOk;
    }

    void ApplyVolume(std::uint32_t volume)
    {
        if (loaded_.load(std::memory_order_acquire))
            fluid_synth_set_gain(synth_, GainFor(volume));
    }

private:
    // When a message due at `dueMs` is to start, in steady_clock nanoseconds.
    std::int64_t Place(double dueMs) const
    {
        if (timeline_) {
            const double ticks = WrappedDiffMs(dueMs, timelineStartMs_) / msPerTick_;
            const double tick = std::nearbyint(ticks);
            if (tick >= 0 && tick < 2147483648.0 && std::abs(ticks - tick) < TickTolerance) {
                const std::int64_t block = FilePlayerBlock(static_cast<std::int64_t>(tick), msPerTick_);
                return timelineOrigin_ + FramesToNs(songFrame_ + block * BlockFrames);
            }
        }
        return DueNs(dueMs) + LatencyNs;
    }

    // Resolves running status and queues the message for the renderer.
    MidiOutResult Send(std::uint32_t message, std::int64_t due)
    {
        if (MidiOutResult r = Usable())
            return r;
        int status = message & 0xFF;
        int data1 = (message >> 8) & 0x7F;
        int data2 = (message >> 16) & 0x7F;
        if (!Midi::IsStatus(status)) { // running status: the message starts with data
            if (runningStatus_ == 0)
                return MidiOutOk;
            data2 = data1;
            data1 = status;
            status = runningStatus_;
        } else if (Midi::IsChannelMessage(status)) {
            runningStatus_ = status;
        } else if (status < Midi::RealTime) {
            runningStatus_ = 0;
        }
        const std::uint32_t resolved = status | (data1 << 8) | (data2 << 16);
        // A stalled renderer has filled the queue: the synthesizer takes the
        // message at once rather than losing it.
        if (!queue_.Push(resolved, due))
            Apply(resolved);
        // A resting stream wakes for the message (see TPulseOutput::OnWrite).
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (output_ && output_->Resting() && !output_->Failed()) {
            woken_.store(true);
            output_->Start(std::chrono::milliseconds{0});
        }
        return MidiOutOk;
    }

    // Hands one resolved message to the synthesizer, on the rendering thread.
    void Apply(std::uint32_t message)
    {
        const int status = message & 0xFF;
        const int data1 = (message >> 8) & 0x7F;
        const int data2 = (message >> 16) & 0x7F;
        const int channel = Midi::Channel(status);
        // FluidSynth's own refusals (a note-off for a silent key and the
        // like) are normal MIDI traffic, not device errors.
        switch (Midi::Kind(status)) {
        case Midi::NoteOff: fluid_synth_noteoff(synth_, channel, data1); break;
        case Midi::NoteOn: fluid_synth_noteon(synth_, channel, data1, data2); break;
        case Midi::KeyPressure: fluid_synth_key_pressure(synth_, channel, data1, data2); break;
        case Midi::ControlChange: fluid_synth_cc(synth_, channel, data1, data2); break;
        case Midi::ProgramChange: fluid_synth_program_change(synth_, channel, data1); break;
        case Midi::ChannelPressure: fluid_synth_channel_pressure(synth_, channel, data1); break;
        case Midi::PitchBend: fluid_synth_pitch_bend(synth_, channel, data1 | (data2 << 7)); break;
        default:
            if (status == Midi::Reset)
                fluid_synth_system_reset(synth_);
            break;
        }
    }

    // Rendering thread: applies a message, or, once a message that cuts
    // the sound has started a fade, holds it (and all after it) until the
    // fade has ended.
    void ApplyOrHold(std::uint32_t message)
    {
        if (fadeLeft_ == 0 && CutsSound(message) && fluid_synth_get_active_voice_count(synth_) > 0)
            fadeLeft_ = FadeFrames;
        if (fadeLeft_ == 0 || heldCount_ == MaxHeld) {
            Apply(message);
            return;
        }
        held_[heldCount_++] = message;
    }

    // Renders `frames` interleaved stereo frames, starting each queued
    // message at the block boundary nearest to its due time; one that is
    // overdue starts at the next boundary. Until the synthesizer is loaded
    // the output is silence, starting at a block boundary, so that its
    // blocks and ours are the same. A fade spans whole blocks; messages
    // wait while it runs.
    void RenderFloat(float* out, std::size_t frames)
    {
        auto apply = [this](std::uint32_t m) { ApplyOrHold(m); };
        std::size_t done = 0;
        while (done < frames) {
            const std::uint64_t at = frames_ + done;
            const std::uint64_t inBlock = at % BlockFrames;
            if (inBlock == 0) {
                if (!sounding_)
                    sounding_ = loaded_.load(std::memory_order_acquire);
                const std::int64_t origin = RenderOrigin();
                if (sounding_ && fadeLeft_ == 0 && origin != UnknownOrigin)
                    queue_.TakeDue(origin + FramesToNs(static_cast<std::int64_t>(at)) + HalfBlockNs, apply);
            }
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(BlockFrames - inBlock, frames - done));
            float* p = out + done * Channels;
            if (sounding_)
                fluid_synth_write_float(synth_, static_cast<int>(n), p, 0, Channels, p, 1, Channels);
            else
                std::fill(p, p + n * Channels, 0.0f);
            if (fadeLeft_ > 0 || riseLeft_ > 0)
                FadeStep(p, n);
            done += n;
        }
        frames_ += frames;
        for (std::size_t i = 0; i < frames * Channels; ++i) {
            if (std::abs(out[i]) > SilentLevel) {
                quietFrames_ = 0;
                return;
            }
        }
        quietFrames_ += static_cast<std::int64_t>(frames);
    }

    // Lowers `n` frames along the fade's line; at its end the held
    // messages take effect (the block ends with the fade), and the output
    // comes back up over as long again, so that the reverb's tail of what
    // was cut rises softly instead of with a click of its own.
    void FadeStep(float* p, std::size_t n)
    {
        std::size_t i = 0;
        for (; i < n && fadeLeft_ > 0; ++i) {
            --fadeLeft_;
            const float gain = static_cast<float>(fadeLeft_) / FadeFrames;
            p[i * Channels] *= gain;
            p[i * Channels + 1] *= gain;
            if (fadeLeft_ == 0) {
                for (std::size_t h = 0; h < heldCount_; ++h)
                    Apply(held_[h]);
                heldCount_ = 0;
                riseLeft_ = FadeFrames;
                ++i;
                break;
            }
        }
        for (; i < n && riseLeft_ > 0; ++i) {
            --riseLeft_;
            const float gain = static_cast<float>(FadeFrames - riseLeft_) / FadeFrames;
            p[i * Channels] *= gain;
            p[i * Channels + 1] *= gain;
        }
    }

    // The start of a SoundFont file: a RIFF chunk of form "sfbk". Checked
    // at Open, so that a missing or foreign file fails there.
    static bool LooksLikeSoundFont(const std::string& path)
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return false;
        char head[12] = {};
        const bool ok = std::fread(head, 1, sizeof head, f) == sizeof head && std::memcmp(head, "RIFF", 4) == 0 &&
                        std::memcmp(head + 8, "sfbk", 4) == 0;
        std::fclose(f);
        return ok;
    }

    void ReportSoundFontFailure()
    {
        std::fprintf(stderr, "%s: %s\n", owner_->soundFont_.c_str(), MidiOutErrorText(MidiOutErrNoSoundFont).c_str());
    }

    // False when the synthesizer was to be ready now and could not be made.
    [[nodiscard]] bool StartLoading()
    {
        loader_ = std::thread([this] {
            fluid_synth_t* synth = new_fluid_synth(settings_);
            if (synth && fluid_synth_sfload(synth, owner_->soundFont_.c_str(), 1) != FLUID_FAILED) {
                synth_ = synth;
                loaded_.store(true, std::memory_order_release);
                // A volume step made while loading.
                fluid_synth_set_gain(synth, GainFor(owner_->volume_));
                return;
            }
            if (synth)
                delete_fluid_synth(synth);
            ReportSoundFontFailure();
            loadFailed_.store(true, std::memory_order_release);
        });
        return owner_->loadLater_ || WaitLoaded();
    }

    // UI thread: waits for the load to end; true when the synthesizer is there.
    bool WaitLoaded()
    {
        if (loader_.joinable())
            loader_.join();
        return loaded_.load(std::memory_order_acquire);
    }

    // The sound server's thread: the next frames of its stream.
    bool Fill(float* samples, std::size_t frames, std::int64_t heardNs, bool resync) override
    {
        if (heardNs != UnknownTime)
            TrackHeard(heardNs - FramesToNs(static_cast<std::int64_t>(frames_)), resync);
        if (woken_.exchange(false))
            quietFrames_ = 0; // stays awake for the rest period at least
        RenderFloat(samples, frames);
        // Rest once nothing sounds or waits to.
        return !(queue_.Empty() && heldCount_ == 0 && quietFrames_ >= RestAfterFrames &&
                 (!sounding_ || fluid_synth_get_active_voice_count(synth_) == 0));
    }

    bool Pending() const override { return !queue_.Empty(); }

    // When the stream's frame 0 is heard, smoothed; taken afresh when the
    // stream starts again.
    void TrackHeard(std::int64_t candidate, bool resync)
    {
        origin_.store(heardOrigin_.Take(candidate, resync), std::memory_order_release);
    }

    MidiOutResult Usable()
    {
        if (!opened_)
            return MidiOutErrInvalidHandle;
        if (loadFailed_.load(std::memory_order_acquire))
            return MidiOutErrNoSoundFont;
        if (output_ && output_->Failed())
            return MidiOutErrDeviceGone;
        std::lock_guard lock(mutex_);
        return writeFailed_ ? MidiOutErrWriteFailed : MidiOutOk;
    }

    // Writes `frames` frames into the recording.
    void RenderToWav(std::uint64_t frames)
    {
        std::array<float, BlockFrames * Channels> buffer;
        while (frames > 0) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, BlockFrames));
            RenderFloat(buffer.data(), n);
            wav_->WriteFloat(buffer.data(), n);
            frames -= n;
        }
    }

    // Writes the samples that are due by `until`.
    void RenderUntil(std::chrono::steady_clock::time_point until)
    {
        auto due = std::chrono::duration_cast<std::chrono::nanoseconds>(until - startTime_).count();
        std::uint64_t target = static_cast<std::uint64_t>(due) * SampleRate / 1000000000ull;
        if (target > frames_)
            RenderToWav(target - frames_);
    }

    // The renderer thread: catches up with the clock every RenderPeriod.
    void Render()
    {
        auto next = startTime_;
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            next += RenderPeriod;
            wake_.wait_until(lock, next, [this] { return stopping_; });
            lock.unlock();
            RenderUntil(std::chrono::steady_clock::now());
            bool good = wav_->Good();
            lock.lock();
            writeFailed_ = !good;
            auto now = std::chrono::steady_clock::now();
            if (next < now - RenderPeriod)
                next = now; // fell behind (machine busy): no burst of catch-up wakes
        }
    }

    void Shut()
    {
        if (loader_.joinable())
            loader_.join();
        if (output_) {
            if (owner_ && owner_->verbose_)
                std::fprintf(stderr, "tirilo: %s\n", Status().c_str());
            output_->Close();
            output_.reset();
        }
        if (renderer_.joinable()) {
            auto end = std::chrono::steady_clock::now();
            {
                std::lock_guard lock(mutex_);
                stopping_ = true;
            }
            wake_.notify_all();
            renderer_.join();
            RenderUntil(end);
            // The recording ends without a click: what still sounds fades
            // out (a fade under way goes on to its end).
            if (fadeLeft_ == 0)
                fadeLeft_ = FadeFrames;
            riseLeft_ = 0;
            RenderToWav(static_cast<std::uint64_t>(fadeLeft_));
            wav_->Flush();
            wav_ = nullptr;
        }
        if (synth_) {
            delete_fluid_synth(synth_);
            synth_ = nullptr;
        }
        if (settings_) {
            delete_fluid_settings(settings_);
            settings_ = nullptr;
        }
        opened_ = false;
        if (owner_ && owner_->openPort_ == this)
            owner_->openPort_ = nullptr;
        owner_ = nullptr;
    }

    TMidiOutFluidSynth* owner_; // null once closed
    MidiOutDoneCallback done_;
    fluid_settings_t* settings_ = nullptr;
    bool opened_ = false; // between a successful start and Close
    // Written by the loader before Loaded turns true; read after it is.
    fluid_synth_t* synth_ = nullptr;
    std::thread loader_;
    std::atomic<bool> loaded_{false}, loadFailed_{false};
    bool sounding_ = false; // rendering thread: Loaded, seen at a block boundary
    std::unique_ptr<IAudioOutput> output_; // none while recording
    std::string serverError_; // why no sound server was used
    // From the rendering to the hearing of a frame, beyond LatencyNs: set
    // once the output is open, which already fills (and tells when its
    // frames are heard) while it opens.
    std::atomic<std::int64_t> outputDelayNs_{0};
    int runningStatus_ = 0; // on the sending thread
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
    // Rendering thread: frames of silence up to the last rendered.
    std::int64_t quietFrames_ = 0;
    // Set when the stream is woken, so that it counts its silence afresh.
    std::atomic<bool> woken_{false};
    // Steady_clock nanoseconds at which frame 0 is heard: written by the
    // rendering thread (live output) or at the start (WAV file), read by both.
    static constexpr std::int64_t UnknownOrigin = std::numeric_limits<std::int64_t>::min();
    std::atomic<std::int64_t> origin_{UnknownOrigin};
    // Frame 0's time on the time line of due messages: when it is heard,
    // less the output's delay. Kept apart from origin_ so that the time
    // the output told while it opened holds once its delay is set.
    std::int64_t RenderOrigin() const
    {
        const std::int64_t heard = origin_.load(std::memory_order_acquire);
        return heard == UnknownOrigin ? UnknownOrigin : heard - outputDelayNs_.load(std::memory_order_acquire);
    }
    THeardOrigin heardOrigin_;

    TWavWriter* wav_ = nullptr; // the owner's, while recording
    std::thread renderer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool writeFailed_ = false;
    std::chrono::steady_clock::time_point startTime_;
    std::uint64_t frames_ = 0; // rendered, live or into the WAV file
};

TMidiOutFluidSynth::TMidiOutFluidSynth(std::string soundFont, std::string wavPath, bool loadLater, bool verbose)
    : soundFont_(std::move(soundFont)), wavPath_(std::move(wavPath)), loadLater_(loadLater), verbose_(verbose)
{
    // FluidSynth reports to stderr by default; the device's result codes
    // carry what matters.
    fluid_set_log_function(FLUID_ERR, nullptr, nullptr);
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
}

TMidiOutFluidSynth::~TMidiOutFluidSynth()
{
    // An open port outliving us must not call back into freed memory.
    if (openPort_)
        openPort_->Close();
}

MidiOutResult TMidiOutFluidSynth::GetDevCaps(int device, MidiOutCaps& caps)
{
    if (device != 0)
        return MidiOutErrBadDeviceId;
    caps.ProductName = Name;
    return MidiOutOk;
}

MidiOutResult TMidiOutFluidSynth::Open(int device, MidiOutDoneCallback done, std::unique_ptr<IMidiOutPort>& port)
{
    if (device != 0)
        return MidiOutErrBadDeviceId;
    if (openPort_)
        return MidiOutErrAllocated;
    auto p = std::make_unique<Port>(*this, std::move(done));
    if (MidiOutResult r = p->Start())
        return r;
    openPort_ = p.get();
    port = std::move(p);
    return MidiOutOk;
}

MidiOutResult TMidiOutFluidSynth::GetVolume(int device, std::uint32_t& volume)
{
    if (device != 0)
        return MidiOutErrBadDeviceId;
    volume = volume_;
    return MidiOutOk;
}

MidiOutResult TMidiOutFluidSynth::SetVolume(int device, std::uint32_t volume)
{
    if (device != 0)
        return MidiOutErrBadDeviceId;
    volume_ = volume;
    if (openPort_)
        openPort_->ApplyVolume(volume);
    return MidiOutOk;
}

float TMidiOutFluidSynth::GainFor(std::uint32_t volume)
{
    double mean = ((volume & 0xFFFFu) + (volume >> 16)) / 2.0;
    return static_cast<float>(FullGain * mean / 65535.0);
}

} // namespace tirilo

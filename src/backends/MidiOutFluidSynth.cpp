#include "backends/MidiOutFluidSynth.h"

#include "backends/DueEventQueue.h"

#include <fluidsynth.h>

#include <algorithm>
#include <array>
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

namespace {

constexpr int SampleRate = 44100;
constexpr int Channels = 2;
// FluidSynth starts voices only at the start of one of its blocks of this
// many frames, counted from the first frame it renders.
constexpr int BlockFrames = 64;
constexpr std::int64_t NsPerSecond = 1000000000;
// A message is started at the block boundary nearest to its due time.
constexpr std::int64_t HalfBlockNs = BlockFrames * NsPerSecond / SampleRate / 2;
// The live output's callbacks are late at times, never early: the earliest
// callback of the last one to two of these windows fixes the time line.
constexpr std::int64_t OriginWindowNs = NsPerSecond;

std::int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr std::int64_t LatencyNs = std::int64_t{TMidiOutFluidSynth::LatencyMs} * 1000000;
// A due time this far (in ticks) from a whole tick of the time line is not
// on it: the tempo changed without a new time line.
constexpr double TickTolerance = 1e-3;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return a % b != 0 && (a < 0) != (b < 0) ? q - 1 : q;
}

// Nanoseconds from frame 0 to `frames` (negative before it), truncated.
std::int64_t FramesToNs(std::int64_t frames)
{
    const std::int64_t seconds = FloorDiv(frames, SampleRate);
    return seconds * NsPerSecond + (frames - seconds * SampleRate) * NsPerSecond / SampleRate;
}

// The last frame that starts at or before `ns` from frame 0.
std::int64_t NsToFrames(std::int64_t ns)
{
    const std::int64_t seconds = FloorDiv(ns, NsPerSecond);
    return seconds * SampleRate + (ns - seconds * NsPerSecond) * SampleRate / NsPerSecond;
}

// `laterMs` less `earlierMs` on the tick clock, which wraps at 32 bits:
// in [-2^31, 2^31) milliseconds.
double WrappedDiffMs(double laterMs, double earlierMs)
{
    double diff = std::fmod(laterMs - earlierMs, 4294967296.0);
    if (diff >= 2147483648.0)
        diff -= 4294967296.0;
    else if (diff < -2147483648.0)
        diff += 4294967296.0;
    return diff;
}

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

// 16-bit stereo PCM WAV file; the sizes in the header are filled in by
// Finish.
class TWavWriter {
public:
    ~TWavWriter() { Finish(); }
    bool Open(const std::string& path)
    {
        file_ = std::fopen(path.c_str(), "wb");
        if (!file_)
            return false;
        std::uint8_t header[44] = {};
        Fill(header, 0);
        ok_ = std::fwrite(header, 1, sizeof header, file_) == sizeof header;
        return ok_;
    }
    void Write(const std::int16_t* samples, std::size_t frames)
    {
        if (!file_ || !ok_)
            return;
        std::size_t bytes = frames * Channels * sizeof(std::int16_t);
        ok_ = std::fwrite(samples, 1, bytes, file_) == bytes;
        dataBytes_ += bytes;
    }
    bool Good() const { return ok_; }
    // Writes the final sizes and closes the file.
    void Finish()
    {
        if (!file_)
            return;
        std::uint8_t header[44];
        Fill(header, static_cast<std::uint32_t>(dataBytes_));
        if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, file_) != sizeof header)
            ok_ = false;
        if (std::fclose(file_) != 0)
            ok_ = false;
        file_ = nullptr;
    }

private:
    static void Put32(std::uint8_t* p, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    static void Put16(std::uint8_t* p, std::uint16_t v)
    {
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
    }
    static void Fill(std::uint8_t* h, std::uint32_t dataBytes)
    {
        const std::uint16_t blockAlign = Channels * 2;
        std::memcpy(h, "RIFF", 4);
        Put32(h + 4, 36 + dataBytes);
        std::memcpy(h + 8, "WAVEfmt ", 8);
        Put32(h + 16, 16);
        Put16(h + 20, 1); // PCM
        Put16(h + 22, Channels);
        Put32(h + 24, SampleRate);
        Put32(h + 28, SampleRate * blockAlign);
        Put16(h + 32, blockAlign);
        Put16(h + 34, 16);
        std::memcpy(h + 36, "data", 4);
        Put32(h + 40, dataBytes);
    }

    std::FILE* file_ = nullptr;
    std::uint64_t dataBytes_ = 0;
    bool ok_ = true;
};

} // namespace

class TMidiOutFluidSynth::Port : public IMidiOutPort {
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
            return MidiOutErrNoMemory;
        fluid_settings_setnum(settings_, "synth.sample-rate", SampleRate);
        fluid_settings_setnum(settings_, "synth.gain", GainFor(owner_->volume_));
        // Samples load when a channel selects their instrument, not all with the sound font.
        fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
        opened_ = true;
        if (!owner_->wavPath_.empty()) {
            if (!wav_.Open(owner_->wavPath_))
                return MidiOutErrWriteFailed;
            startTime_ = std::chrono::steady_clock::now();
            origin_.store(std::chrono::duration_cast<std::chrono::nanoseconds>(startTime_.time_since_epoch()).count(),
                          std::memory_order_release);
            if (!StartLoading())
                return MidiOutErrNoSoundFont;
            renderer_ = std::thread([this] { Render(); });
            return MidiOutOk;
        }
        if (!StartLoading())
            return MidiOutErrNoSoundFont;
        driver_ = new_fluid_audio_driver2(settings_, &Port::Play, this);
        if (!driver_) {
            // The system's default output may be missing where a sound
            // server still plays.
            char* name = nullptr;
            fluid_settings_dupstr(settings_, "audio.driver", &name);
            bool triedPulse = name && std::string(name) == "pulseaudio";
            fluid_free(name);
            if (!triedPulse && fluid_settings_setstr(settings_, "audio.driver", "pulseaudio") == FLUID_OK)
                driver_ = new_fluid_audio_driver2(settings_, &Port::Play, this);
        }
        return driver_ ? MidiOutOk : MidiOutErrNoDriver;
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
        const std::int64_t origin = origin_.load(std::memory_order_acquire);
        if (!opened_ || origin == UnknownOrigin || !(msPerTick > 0) || !std::isfinite(msPerTick) ||
            !std::isfinite(startMs))
            return;
        const std::int64_t songStart = DueNs(startMs) + LatencyNs;
        songFrame_ = FloorDiv(NsToFrames(songStart - origin), BlockFrames) * BlockFrames;
        timelineOrigin_ = origin;
        timelineStartMs_ = startMs;
        msPerTick_ = msPerTick;
        timeline_ = true;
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
        if (length > 0 && data[0] == 0xF0) {
            ++data;
            --length;
        }
        if (length > 0 && data[length - 1] == 0xF7)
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
        if (status < 0x80) { // running status: the message starts with data
            if (runningStatus_ == 0)
                return MidiOutOk;
            data2 = data1;
            data1 = status;
            status = runningStatus_;
        } else if (status < 0xF0) {
            runningStatus_ = status;
        } else if (status < 0xF8) {
            runningStatus_ = 0;
        }
        const std::uint32_t resolved = status | (data1 << 8) | (data2 << 16);
        // A stalled renderer has filled the queue: the synthesizer takes the
        // message at once rather than losing it.
        if (!queue_.Push(resolved, due))
            Apply(resolved);
        return MidiOutOk;
    }

    // Hands one resolved message to the synthesizer, on the rendering thread.
    void Apply(std::uint32_t message)
    {
        const int status = message & 0xFF;
        const int data1 = (message >> 8) & 0x7F;
        const int data2 = (message >> 16) & 0x7F;
        const int channel = status & 0x0F;
        // FluidSynth's own refusals (a note-off for a silent key and the
        // like) are normal MIDI traffic, not device errors.
        switch (status & 0xF0) {
        case 0x80: fluid_synth_noteoff(synth_, channel, data1); break;
        case 0x90: fluid_synth_noteon(synth_, channel, data1, data2); break;
        case 0xA0: fluid_synth_key_pressure(synth_, channel, data1, data2); break;
        case 0xB0: fluid_synth_cc(synth_, channel, data1, data2); break;
        case 0xC0: fluid_synth_program_change(synth_, channel, data1); break;
        case 0xD0: fluid_synth_channel_pressure(synth_, channel, data1); break;
        case 0xE0: fluid_synth_pitch_bend(synth_, channel, data1 | (data2 << 7)); break;
        default:
            if (status == 0xFF)
                fluid_synth_system_reset(synth_);
            break;
        }
    }

    // Renders `frames` frames through `write(offset, count)`, starting each
    // queued message at the block boundary nearest to its due time; one
    // that is overdue starts at the next boundary.
    // Until the synthesizer is loaded, `write` is asked for silence
    // (its last argument false); it starts at a block boundary, so that
    // its blocks and ours are the same.
    template <class Write> void RenderScheduled(std::uint64_t frames, Write&& write)
    {
        auto apply = [this](std::uint32_t m) { Apply(m); };
        std::uint64_t done = 0;
        while (done < frames) {
            const std::uint64_t at = frames_ + done;
            const std::uint64_t inBlock = at % BlockFrames;
            if (inBlock == 0) {
                if (!sounding_)
                    sounding_ = loaded_.load(std::memory_order_acquire);
                if (sounding_)
                    queue_.TakeDue(origin_.load(std::memory_order_relaxed) + FramesToNs(static_cast<std::int64_t>(at)) +
                                       HalfBlockNs,
                                   apply);
            }
            const std::uint64_t n = std::min<std::uint64_t>(BlockFrames - inBlock, frames - done);
            write(done, n, sounding_);
            done += n;
        }
        frames_ += frames;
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

    // FluidSynth's audio thread asks for the next frames of the live output.
    static int Play(void* data, int len, int nfx, float* fx[], int nout, float* out[])
    {
        auto* port = static_cast<Port*>(data);
        constexpr int MaxBuffers = 32;
        if (len <= 0 || nout > MaxBuffers || nfx > MaxBuffers)
            return FLUID_FAILED;
        port->TrackOrigin(SteadyNs());
        for (int i = 0; i < nout; ++i)
            std::fill(out[i], out[i] + len, 0.0f);
        for (int i = 0; i < nfx; ++i)
            std::fill(fx[i], fx[i] + len, 0.0f);
        // A driver without effect buffers gets reverb and chorus mixed into
        // the stereo output, as FluidSynth's own rendering does (buffers:
        // reverb left and right, chorus left and right).
        const bool mixEffects = nfx == 0 && nout == 2;
        const int effects = mixEffects ? 4 : nfx;
        std::array<float*, MaxBuffers> outAt{}, fxAt{};
        int result = FLUID_OK;
        port->RenderScheduled(static_cast<std::uint64_t>(len), [&](std::uint64_t offset, std::uint64_t n, bool sounding) {
            if (!sounding)
                return; // the buffers are cleared already
            for (int i = 0; i < nout; ++i)
                outAt[i] = out[i] + offset;
            for (int i = 0; i < effects; ++i)
                fxAt[i] = mixEffects ? outAt[i % 2] : fx[i] + offset;
            if (fluid_synth_process(port->synth_, static_cast<int>(n), effects, effects ? fxAt.data() : nullptr, nout,
                                    outAt.data()) != FLUID_OK)
                result = FLUID_FAILED;
        });
        return result;
    }

    // Live output: the time of frame 0 as the earliest seen lately, since a
    // callback comes when the device wants the frames, or later.
    void TrackOrigin(std::int64_t now)
    {
        const std::int64_t candidate = now - FramesToNs(static_cast<std::int64_t>(frames_));
        if (!originKnown_) {
            originKnown_ = true;
            windowStart_ = now;
            windowMin_ = previousMin_ = candidate;
        }
        if (now - windowStart_ >= OriginWindowNs) {
            previousMin_ = windowMin_;
            windowMin_ = candidate;
            windowStart_ = now;
        }
        windowMin_ = std::min(windowMin_, candidate);
        origin_.store(std::min(windowMin_, previousMin_), std::memory_order_release);
    }

    MidiOutResult Usable()
    {
        if (!opened_)
            return MidiOutErrInvalidHandle;
        if (loadFailed_.load(std::memory_order_acquire))
            return MidiOutErrNoSoundFont;
        std::lock_guard lock(mutex_);
        return writeFailed_ ? MidiOutErrWriteFailed : MidiOutOk;
    }

    // Writes the samples that are due by `until`.
    void RenderUntil(std::chrono::steady_clock::time_point until)
    {
        auto due = std::chrono::duration_cast<std::chrono::nanoseconds>(until - startTime_).count();
        std::uint64_t target = static_cast<std::uint64_t>(due) * SampleRate / 1000000000ull;
        std::int16_t buffer[BlockFrames * Channels];
        if (target <= frames_)
            return;
        RenderScheduled(target - frames_, [&](std::uint64_t, std::uint64_t n, bool sounding) {
            if (sounding)
                fluid_synth_write_s16(synth_, static_cast<int>(n), buffer, 0, 2, buffer, 1, 2);
            else
                std::fill(buffer, buffer + n * Channels, std::int16_t{0});
            wav_.Write(buffer, n);
        });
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
            bool good = wav_.Good();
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
        if (renderer_.joinable()) {
            auto end = std::chrono::steady_clock::now();
            {
                std::lock_guard lock(mutex_);
                stopping_ = true;
            }
            wake_.notify_all();
            renderer_.join();
            RenderUntil(end);
            wav_.Finish();
        }
        if (driver_) {
            delete_fluid_audio_driver(driver_);
            driver_ = nullptr;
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
    fluid_audio_driver_t* driver_ = nullptr;
    int runningStatus_ = 0; // on the sending thread
    // Sending thread: the song's time line, when given and the output's
    // time is known. The file player's frame 0 stands at frame songFrame_
    // of the output (a block boundary), reckoned with the origin of then.
    bool timeline_ = false;
    double timelineStartMs_ = 0, msPerTick_ = 0;
    std::int64_t timelineOrigin_ = 0, songFrame_ = 0;

    // From the sending thread to the one that renders.
    TDueEventQueue queue_;
    // Steady_clock nanoseconds of frame 0: written by the rendering thread
    // (live output) or at the start (WAV file), read by both.
    static constexpr std::int64_t UnknownOrigin = std::numeric_limits<std::int64_t>::min();
    std::atomic<std::int64_t> origin_{UnknownOrigin};
    bool originKnown_ = false;
    std::int64_t windowStart_ = 0, windowMin_ = 0, previousMin_ = 0;

    TWavWriter wav_;
    std::thread renderer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool writeFailed_ = false;
    std::chrono::steady_clock::time_point startTime_;
    std::uint64_t frames_ = 0; // rendered, live or into the WAV file
};

TMidiOutFluidSynth::TMidiOutFluidSynth(std::string soundFont, std::string wavPath, bool loadLater)
    : soundFont_(std::move(soundFont)), wavPath_(std::move(wavPath)), loadLater_(loadLater)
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

std::int64_t TMidiOutFluidSynth::FilePlayerBlock(std::int64_t tick, double msPerTick)
{
    // The player takes the time at the start of each block as whole
    // milliseconds (block k: k * 64000 / 44100, truncated), turns that into
    // ticks rounded half up and plays the events up to that tick, which
    // sound from the next block on. So an event waits for the first block
    // whose millisecond count reaches half a tick before it. Found by
    // rendering single notes with the fluidsynth program (2.3).
    const double threshold = (static_cast<double>(tick) - 0.5) * msPerTick;
    if (!(threshold > 0))
        return 1;
    // A count exactly at the threshold rounds up to the tick, so it plays;
    // the margin (ms) keeps that so through the threshold's rounding.
    constexpr double Tie = 1e-9;
    constexpr double MaxMs = 1e15;
    const auto ms = static_cast<std::int64_t>(std::min(std::ceil(threshold - Tie), MaxMs));
    // The first block k with k * PerBlock / SampleRate >= ms.
    constexpr std::int64_t PerBlock = std::int64_t{BlockFrames} * 1000;
    const std::int64_t first = ms / PerBlock * SampleRate + ((ms % PerBlock) * SampleRate + PerBlock - 1) / PerBlock;
    return first + 1;
}

float TMidiOutFluidSynth::GainFor(std::uint32_t volume)
{
    double mean = ((volume & 0xFFFFu) + (volume >> 16)) / 2.0;
    return static_cast<float>(FullGain * mean / 65535.0);
}

} // namespace tirilo

#include "backends/SynthEngine.h"

#include "midiout/MidiFacts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tirilo {

using namespace synthtime;

namespace {

// A message is started at the block boundary nearest to its due time.
constexpr std::int64_t HalfBlockNs = BlockFrames * NsPerSecond / SampleRate / 2;
// Output quieter than this (of full scale) is silence to the rest rule.
constexpr float SilentLevel = 1e-4f;
// The output may rest after this much silence with nothing to play: the
// reverb's tail has faded by then.
constexpr std::int64_t RestAfterFrames = SampleRate / 2;
constexpr std::int64_t LatencyNs = std::int64_t{TSynthEngine::LatencyMs} * 1000000;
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

// Status byte and controller of the messages that cut every sound.
constexpr int ControlChange = 0xB0;
constexpr int AllSoundOff = 120;
constexpr int SystemReset = 0xFF;

bool CutsSound(std::uint32_t message)
{
    const int status = message & 0xFF;
    return status == SystemReset || ((status & 0xF0) == ControlChange && ((message >> 8) & 0x7F) == AllSoundOff);
}

// The start of a SoundFont file: a RIFF chunk of form "sfbk". Checked
// before loading, so that a missing or foreign file fails at once.
bool LooksLikeSoundFont(const std::string& path)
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

void ReportSoundFontFailure(const std::string& path)
{
    // The terminal learns why, with the package to install.
    std::fprintf(stderr, "%s: %s\n", path.c_str(), MidiOutErrorText(MidiOutErrNoSoundFont).c_str());
}

} // namespace

MidiOutResult TSynthEngine::Load(float gain, bool wait)
{
    if (!LooksLikeSoundFont(soundFont_)) {
        ReportSoundFontFailure(soundFont_);
        return MidiOutErrNoSoundFont;
    }
    const TFluidSynthApi& fs = FluidSynth();
    if (!fs.handle)
        return MidiOutErrNoDriver;
    settings_ = fs.new_fluid_settings();
    if (!settings_)
        return MidiOutErrNoMemory;
    gain_.store(gain);
    fs.fluid_settings_setnum(settings_, "synth.sample-rate", SampleRate);
    fs.fluid_settings_setnum(settings_, "synth.gain", gain);
    // Samples load when a channel selects their instrument, not all with the sound font.
    fs.fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
    loader_ = std::thread([this, &fs] {
        fluid_synth_t* synth = fs.new_fluid_synth(settings_);
        if (synth && fs.fluid_synth_sfload(synth, soundFont_.c_str(), 1) != FLUID_FAILED) {
            synth_ = synth;
            loaded_.store(true, std::memory_order_release);
            // A volume step made while loading.
            fs.fluid_synth_set_gain(synth, gain_.load());
            return;
        }
        if (synth)
            fs.delete_fluid_synth(synth);
        ReportSoundFontFailure(soundFont_);
        loadFailed_.store(true, std::memory_order_release);
    });
    return !wait || WaitLoaded() ? MidiOutOk : MidiOutErrNoSoundFont;
}

bool TSynthEngine::WaitLoaded()
{
    if (loader_.joinable())
        loader_.join();
    return loaded_.load(std::memory_order_acquire);
}

void TSynthEngine::Unload()
{
    WaitLoaded();
    if (!synth_ && !settings_)
        return;
    const TFluidSynthApi& fs = FluidSynth();
    if (synth_) {
        fs.delete_fluid_synth(synth_);
        synth_ = nullptr;
    }
    if (settings_) {
        fs.delete_fluid_settings(settings_);
        settings_ = nullptr;
    }
    loaded_.store(false, std::memory_order_release);
}

void TSynthEngine::SetGain(float gain)
{
    gain_.store(gain);
    if (loaded_.load(std::memory_order_acquire))
        FluidSynth().fluid_synth_set_gain(synth_, gain);
}

double TSynthEngine::DelayMs() const
{
    return static_cast<double>(LatencyNs + outputDelayNs_.load(std::memory_order_acquire)) / 1e6;
}

// The file player's song start is fixed on the output's block grid here,
// once for every message until the next call.
void TSynthEngine::SetTimeline(double startMs, double msPerTick)
{
    timeline_ = false;
    const std::int64_t origin = RenderOrigin();
    if (origin == UnknownOrigin || !(msPerTick > 0) || !std::isfinite(msPerTick) || !std::isfinite(startMs))
        return;
    const std::int64_t songStart = DueNs(startMs) + LatencyNs;
    songFrame_ = FloorDiv(NsToFrames(songStart - origin), BlockFrames) * BlockFrames;
    timelineOrigin_ = origin;
    timelineStartMs_ = startMs;
    msPerTick_ = msPerTick;
    timeline_ = true;
}

// When a message due at `dueMs` is to start, in steady_clock nanoseconds.
std::int64_t TSynthEngine::Place(double dueMs) const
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

void TSynthEngine::Send(std::uint32_t message, double dueMs)
{
    Queue(message, Place(dueMs));
}

void TSynthEngine::SendNow(std::uint32_t message)
{
    Queue(message, TDueEventQueue::Now);
}

void TSynthEngine::Queue(std::uint32_t message, std::int64_t dueNs)
{
    // A stalled renderer has filled the queue: the synthesizer takes the
    // message at once rather than losing it (off the rendering thread then).
    if (!queue_.Push(message, dueNs) && loaded_.load(std::memory_order_acquire))
        Apply(message);
}

void TSynthEngine::SysEx(const std::uint8_t* data, std::size_t length)
{
    // The synthesizer has taken the message before returning.
    if (length > 0 && WaitLoaded())
        FluidSynth().fluid_synth_sysex(synth_, reinterpret_cast<const char*>(data), static_cast<int>(length), nullptr,
                                       nullptr, nullptr, 0);
}

// Hands one message to the synthesizer.
void TSynthEngine::Apply(std::uint32_t message)
{
    const TFluidSynthApi& fs = FluidSynth();
    const int status = message & 0xFF;
    const int data1 = (message >> 8) & 0x7F;
    const int data2 = (message >> 16) & 0x7F;
    const int channel = Midi::Channel(status);
    // FluidSynth's own refusals (a note-off for a silent key and the like)
    // are normal MIDI traffic, not device errors.
    switch (Midi::Kind(status)) {
    case Midi::NoteOff: fs.fluid_synth_noteoff(synth_, channel, data1); break;
    case Midi::NoteOn: fs.fluid_synth_noteon(synth_, channel, data1, data2); break;
    case Midi::KeyPressure: fs.fluid_synth_key_pressure(synth_, channel, data1, data2); break;
    case Midi::ControlChange: fs.fluid_synth_cc(synth_, channel, data1, data2); break;
    case Midi::ProgramChange: fs.fluid_synth_program_change(synth_, channel, data1); break;
    case Midi::ChannelPressure: fs.fluid_synth_channel_pressure(synth_, channel, data1); break;
    case Midi::PitchBend: fs.fluid_synth_pitch_bend(synth_, channel, data1 | (data2 << 7)); break;
    default:
        if (status == Midi::Reset)
            fs.fluid_synth_system_reset(synth_);
        break;
    }
}

// Rendering thread: applies a message, or, once a message that cuts the
// sound has started a fade, holds it (and all after it) until the fade
// has ended.
void TSynthEngine::ApplyOrHold(std::uint32_t message)
{
    if (fadeLeft_ == 0 && CutsSound(message) && FluidSynth().fluid_synth_get_active_voice_count(synth_) > 0)
        fadeLeft_ = FadeFrames;
    if (fadeLeft_ == 0 || heldCount_ == MaxHeld) {
        Apply(message);
        return;
    }
    held_[heldCount_++] = message;
}

// Renders `frames` interleaved stereo frames, starting each queued message
// at the block boundary nearest to its due time; one that is overdue starts
// at the next boundary. Until the synthesizer is loaded the output is
// silence, starting at a block boundary, so that its blocks and ours are
// the same. A fade spans whole blocks; messages wait while it runs.
void TSynthEngine::RenderFloat(float* out, std::size_t frames)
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
            FluidSynth().fluid_synth_write_float(synth_, static_cast<int>(n), p, 0, Channels, p, 1, Channels);
        else
            std::fill(p, p + n * Channels, 0.0f);
        if (fadeLeft_ > 0 || riseLeft_ > 0)
            FadeStep(p, n);
        done += n;
    }
    frames_ += frames;
    const bool quiet = std::all_of(out, out + frames * Channels, [](float s) { return std::abs(s) <= SilentLevel; });
    quietFrames_ = quiet ? quietFrames_ + static_cast<std::int64_t>(frames) : 0;
}

// Lowers `n` frames along the fade's line; at its end the held messages
// take effect (the block ends with the fade), and the output comes back up
// over as long again, so that the reverb's tail of what was cut rises
// softly instead of with a click of its own.
void TSynthEngine::FadeStep(float* p, std::size_t n)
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

bool TSynthEngine::Fill(float* samples, std::size_t frames, std::int64_t heardNs, bool resync)
{
    // When the output's frame 0 is heard, smoothed; taken afresh when it
    // starts again.
    if (heardNs != UnknownTime)
        origin_.store(heardOrigin_.Take(heardNs - FramesToNs(static_cast<std::int64_t>(frames_)), resync),
                      std::memory_order_release);
    if (woken_.exchange(false))
        quietFrames_ = 0; // stays awake for the rest period at least
    RenderFloat(samples, frames);
    // Rest once nothing sounds or waits to.
    return !(queue_.Empty() && heldCount_ == 0 && quietFrames_ >= RestAfterFrames &&
             (!sounding_ || FluidSynth().fluid_synth_get_active_voice_count(synth_) == 0));
}

std::size_t TSynthEngine::FadeOut()
{
    // A fade under way goes on to its end.
    if (fadeLeft_ == 0)
        fadeLeft_ = FadeFrames;
    riseLeft_ = 0;
    return static_cast<std::size_t>(fadeLeft_);
}

std::int64_t TSynthEngine::RenderOrigin() const
{
    const std::int64_t heard = origin_.load(std::memory_order_acquire);
    return heard == UnknownOrigin ? UnknownOrigin : heard - outputDelayNs_.load(std::memory_order_acquire);
}

} // namespace tirilo

#include "backends/AlsaPcmOutput.h"

#include "backends/AudioOutputs.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string_view>

namespace tirilo {

namespace {

constexpr int Channels = 2;
// How long a wait for room in the device's buffer may take before the
// thread looks again (whether it is to end, say), in milliseconds.
constexpr int WaitMs = 100;
// How long Open waits for the device to run with its time known.
constexpr std::chrono::seconds OpenTimeout{2};
// A delay read that took longer than this (nanoseconds: the thread was
// preempted meanwhile) says nothing sure about now.
constexpr std::int64_t ReadWithinNs = 500000;

// What ALSA tells of `pcm` (snd_pcm_dump); empty where it cannot.
std::string Description(snd_pcm_t* pcm)
{
    snd_output_t* out = nullptr;
    if (snd_output_buffer_open(&out) < 0)
        return {};
    std::string description;
    if (snd_pcm_dump(pcm, out) >= 0) {
        char* text = nullptr;
        const std::size_t size = snd_output_buffer_string(out, &text);
        if (text)
            description.assign(text, size);
    }
    snd_output_close(out);
    return description;
}

std::int16_t ToShort(float sample)
{
    return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

} // namespace

int TAlsaPcmOutput::PeriodsFor(std::string_view description)
{
    // As PipeWire's plug-in names itself (pipewire-alsa 0.3 and 1.x).
    return description.find("ALSA <-> PipeWire PCM I/O Plugin") != std::string_view::npos ? PipeWirePeriods
                                                                                            : Periods;
}

TAlsaPcmOutput::TAlsaPcmOutput(IAudioSource& source, int rate, std::string device)
    : source_(source), rate_(rate), device_(std::move(device))
{
}

TAlsaPcmOutput::~TAlsaPcmOutput()
{
    Close();
}

std::int64_t TAlsaPcmOutput::FramesNs(std::int64_t frames) const
{
    return frames * 1000000000 / rate_;
}

bool TAlsaPcmOutput::Open()
{
    Close();
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
        timedWrite_ = false;
    }
    error_.clear();
    failed_.store(false);
    closed_.store(false);
    resting_.store(false);
    thread_ = std::thread([this] { Run(); });
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, OpenTimeout, [this] { return timedWrite_ || Failed(); });
    if (Failed()) {
        lock.unlock();
        Close();
        return false;
    }
    // A buffer's worth more of delays read, so that BufferNs has seen what
    // a server behind the plug-in adds at its most.
    changed_.wait_for(lock, std::chrono::nanoseconds{BufferNs()}, [this] { return Failed(); });
    return true;
}

void TAlsaPcmOutput::Close()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
    resting_.store(true);
}

bool TAlsaPcmOutput::Start(std::chrono::milliseconds timeout)
{
    if (!thread_.joinable())
        return false;
    std::unique_lock lock(mutex_);
    if (resting_.load() || Failed()) {
        // The thread opens the device afresh where it went away or was
        // let go.
        failed_.store(false, std::memory_order_release);
        timedWrite_ = false;
        resting_.store(false);
        changed_.notify_all();
    }
    return changed_.wait_for(lock, timeout, [this] { return timedWrite_ || Failed(); }) && !Failed();
}

TAudioOutputInfo TAlsaPcmOutput::Info()
{
    TAudioOutputInfo info;
    info.Device = device_;
    info.Rate = rate_;
    info.BufferMs = BufferNs() / 1e6;
    info.LatencyMs = latencyNs_.load(std::memory_order_relaxed) / 1e6;
    info.Underruns = underruns_.load(std::memory_order_relaxed);
    info.Running = !resting_.load() && !Failed();
    info.Closed = closed_.load();
    return info;
}

void TAlsaPcmOutput::Started()
{
    std::lock_guard lock(mutex_);
    if (!timedWrite_) {
        timedWrite_ = true;
        changed_.notify_all();
    }
}

void TAlsaPcmOutput::Run()
{
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (resting_.load()) {
            // A device left open while resting long is let go.
            const auto awake = [this] { return stop_ || !resting_.load(); };
            if (pcm_ && !changed_.wait_for(lock, std::chrono::milliseconds{CloseAfterMs}, awake)) {
                CloseDevice();
                closed_.store(true);
            }
            changed_.wait(lock, awake);
            continue;
        }
        if (!pcm_) {
            lock.unlock();
            const bool opened = OpenDevice();
            lock.lock();
            closed_.store(false);
            if (!opened) {
                failed_.store(true, std::memory_order_release);
                resting_.store(true);
                changed_.notify_all();
                continue;
            }
        }
        lock.unlock();
        const bool keep = Step();
        lock.lock();
        if (!pcm_) {
            // The device went away.
            resting_.store(true);
            changed_.notify_all();
        } else if (!keep) {
            // Marked resting before the source is asked once more, so that
            // a message sent meanwhile either sees the mark (and wakes the
            // output) or is seen here.
            resting_.store(true);
            if (source_.Pending()) {
                resting_.store(false);
            } else {
                // What is still queued is silence: dropped, and the device
                // made ready for the next start.
                snd_pcm_drop(pcm_);
                snd_pcm_prepare(pcm_);
                resync_ = true;
                settled_ = false;
                timedWrite_ = false;
            }
        }
    }
    CloseDevice();
}

const char* TAlsaPcmOutput::SetHardware(_snd_pcm* pcm, _snd_pcm_hw_params* hw, unsigned long& period,
                                        unsigned long& buffer, int& r)
{
    if ((r = snd_pcm_hw_params_any(pcm, hw)) < 0 ||
        (r = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0)
        return "ALSA's default device takes no interleaved frames";
    // Floats as the synthesizer renders them; 16 bits where the device
    // takes no floats.
    floatSamples_ = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_FLOAT) >= 0;
    if (!floatSamples_ && (r = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16)) < 0)
        return "ALSA's default device takes neither float nor 16-bit samples";
    if ((r = snd_pcm_hw_params_set_channels(pcm, hw, Channels)) < 0)
        return "ALSA's default device plays no stereo";
    if ((r = snd_pcm_hw_params_set_rate(pcm, hw, static_cast<unsigned>(rate_), 0)) < 0)
        return "ALSA's default device does not play at the synthesizer's rate";
    if ((r = snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr)) < 0 ||
        (r = snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer)) < 0 || (r = snd_pcm_hw_params(pcm, hw)) < 0)
        return "ALSA's default device takes no buffer of the periods asked for";
    return nullptr;
}

bool TAlsaPcmOutput::OpenDevice()
{
    snd_pcm_t* pcm = nullptr;
    int r = snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_uframes_t period = PeriodFrames, buffer = PeriodFrames * Periods;
    const auto fail = [&](int error, const char* what) {
        error_ = std::string(what) + ": " + snd_strerror(error);
        if (hw)
            snd_pcm_hw_params_free(hw);
        if (sw)
            snd_pcm_sw_params_free(sw);
        if (pcm)
            snd_pcm_close(pcm);
        return false;
    };
    if (r < 0)
        return fail(r, "ALSA's default device does not open");
    if ((r = snd_pcm_hw_params_malloc(&hw)) < 0 || (r = snd_pcm_sw_params_malloc(&sw)) < 0)
        return fail(r, "no memory for ALSA's parameters");
    buffer = PeriodFrames * PeriodsFor(Description(pcm));
    if (const char* refused = SetHardware(pcm, hw, period, buffer, r))
        return fail(r, refused);
    snd_pcm_hw_params_get_period_size(hw, &period, nullptr);
    snd_pcm_hw_params_get_buffer_size(hw, &buffer);
    // Starts with its buffer full: PipeWire's plug-in takes a whole graph
    // cycle (up to 1882 frames at 44.1 kHz) at its first cycle, and a start
    // with a period written underran there at once (at cycles of 1024 and
    // 2048 frames). Wakes with a period of room.
    if ((r = snd_pcm_sw_params_current(pcm, sw)) < 0 ||
        (r = snd_pcm_sw_params_set_start_threshold(pcm, sw, buffer)) < 0 ||
        (r = snd_pcm_sw_params_set_avail_min(pcm, sw, period)) < 0 || (r = snd_pcm_sw_params(pcm, sw)) < 0)
        return fail(r, "ALSA's default device takes no start threshold");
    snd_pcm_hw_params_free(hw);
    snd_pcm_sw_params_free(sw);
    if ((r = snd_pcm_prepare(pcm)) < 0) {
        hw = nullptr;
        sw = nullptr;
        return fail(r, "ALSA's default device does not get ready");
    }
    pcm_ = pcm;
    periodFrames_ = static_cast<long>(period);
    bufferFrames_ = static_cast<long>(buffer);
    samples_.assign(static_cast<std::size_t>(periodFrames_) * Channels, 0.0f);
    if (!floatSamples_)
        converted_.assign(samples_.size(), 0);
    bufferNs_.store(FramesNs(bufferFrames_), std::memory_order_release);
    resync_ = true;
    settled_ = false;
    error_.clear();
    return true;
}

void TAlsaPcmOutput::CloseDevice()
{
    if (!pcm_)
        return;
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
}

void TAlsaPcmOutput::Recover(long error)
{
    if (error == -EPIPE || error == -ESTRPIPE) {
        // Underrun, or the machine slept: what is written next is heard
        // later than the time line said.
        if (error == -EPIPE)
            underruns_.fetch_add(1, std::memory_order_relaxed);
        resync_ = true;
        settled_ = false;
        if (snd_pcm_recover(pcm_, static_cast<int>(error), 1) >= 0)
            return;
    }
    CloseDevice();
    std::lock_guard lock(mutex_);
    error_ = std::string("ALSA's default device failed: ") + snd_strerror(static_cast<int>(error));
    failed_.store(true, std::memory_order_release);
    changed_.notify_all();
}

bool TAlsaPcmOutput::Write(const float* samples, std::size_t frames)
{
    const void* data = samples;
    if (!floatSamples_) {
        std::transform(samples, samples + frames * Channels, converted_.begin(), ToShort);
        data = converted_.data();
    }
    const std::size_t frameBytes = floatSamples_ ? Channels * sizeof(float) : Channels * sizeof(std::int16_t);
    while (frames > 0) {
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, data, frames);
        if (written < 0) {
            Recover(written);
            return false;
        }
        frames -= static_cast<std::size_t>(written);
        data = static_cast<const char*>(data) + static_cast<std::size_t>(written) * frameBytes;
    }
    return true;
}

bool TAlsaPcmOutput::Step()
{
    if (!prioritySet_) {
        prioritySet_ = true;
        // Without the right the thread stays as it is.
        sched_param param{};
        param.sched_priority = RealtimePriority;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    }
    const snd_pcm_sframes_t room = snd_pcm_avail_update(pcm_);
    if (room < 0) {
        Recover(room);
        return true;
    }
    if (room < periodFrames_) {
        const int r = snd_pcm_wait(pcm_, WaitMs);
        if (r < 0)
            Recover(r);
        else if (r > 0)
            settled_ = true;
        return true;
    }
    std::int64_t heard = IAudioSource::UnknownTime;
    if (settled_ && snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING) {
        // Frames written now are heard after what is queued before them:
        // the device's buffer, and a server's behind a plug-in.
        snd_pcm_sframes_t delay = 0;
        const std::int64_t before = SteadyNs();
        const int r = snd_pcm_delay(pcm_, &delay);
        const std::int64_t after = SteadyNs();
        if (r == 0 && after - before <= ReadWithinNs) {
            heard = before + (after - before) / 2 + FramesNs(delay);
            latencyNs_.store(FramesNs(delay), std::memory_order_relaxed);
            // The most that can be queued: a full buffer, and what lies
            // behind it.
            const std::int64_t behind = std::max<std::int64_t>(0, delay - (bufferFrames_ - room));
            bufferNs_.store(std::max(bufferNs_.load(std::memory_order_relaxed), FramesNs(bufferFrames_ + behind)),
                            std::memory_order_release);
        }
    }
    const bool keep = source_.Fill(samples_.data(), static_cast<std::size_t>(periodFrames_), heard, resync_);
    if (heard != IAudioSource::UnknownTime)
        resync_ = false;
    if (Write(samples_.data(), static_cast<std::size_t>(periodFrames_)) && heard != IAudioSource::UnknownTime)
        Started();
    return keep;
}

} // namespace tirilo

namespace tirilo {

std::unique_ptr<IAudioOutput> MakeAlsaPcmOutput(const TAudioOutputSetup& setup)
{
    return std::make_unique<TAlsaPcmOutput>(setup.Source, setup.Rate, "default");
}

} // namespace tirilo

/*
 * Records an audio source into a WAV file at the pace of the steady clock, as if the file were a
 * sound device. Open fixes the start time and tells it to the source, then a thread wakes
 * periodically and renders the frames that the elapsed time calls for. Close joins that thread
 * before rendering the remainder and the fade itself, so one thread renders at a time and the
 * mutex guards only the stop flag.
 */
#include "backends/WavFileOutput.h"

#include "backends/AudioOutputs.h"
#include "backends/SynthTime.h"

#include <algorithm>
#include <array>

namespace tirilo {

using synthtime::BlockFrames;
using synthtime::Channels;

TWavFileOutput::TWavFileOutput(IAudioSource& source, int rate, std::string path, bool goOn)
    : source_(source), rate_(rate), path_(std::move(path)), goOn_(goOn), wav_(rate, Channels)
{
}

bool TWavFileOutput::Open()
{
    Close();
    // On failure open_ stays false, so a later Close does nothing.
    if (!(goOn_ ? wav_.Append(path_) : wav_.Open(path_))) {
        error_ = "the WAV file " + path_ + " cannot be written";
        return false;
    }
    error_.clear();
    failed_.store(false, std::memory_order_release);
    open_ = true;
    stopping_ = false;
    frames_ = 0;
    start_ = std::chrono::steady_clock::now();
    // The file's frame 0 is heard now: told before the first frames, so
    // that a time line given right after the open holds.
    float none[Channels] = {};
    // Zero frames write no sample; the last argument makes the source take this time afresh
    // instead of smoothing it.
    source_.Fill(none, 0, std::chrono::duration_cast<std::chrono::nanoseconds>(start_.time_since_epoch()).count(),
                 true);
    thread_ = std::thread([this] { Run(); });
    return true;
}

void TWavFileOutput::Close()
{
    if (!open_)
        return;
    // Taken before the join, so that the wait for the thread does not lengthen the recording.
    const auto end = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    RenderUntil(end);
    // The recording ends without a click.
    RenderFrames(source_.FadeOut());
    wav_.Finish();
    open_ = false;
}

TAudioOutputInfo TWavFileOutput::Info()
{
    TAudioOutputInfo info;
    info.Device = path_;
    info.Rate = rate_;
    info.Running = open_;
    return info;
}

void TWavFileOutput::Run()
{
    auto next = start_;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        next += RenderPeriod;
        wake_.wait_until(lock, next, [this] { return stopping_; });
        // Rendering runs unlocked, so that Close can set stopping_ meanwhile.
        lock.unlock();
        RenderUntil(std::chrono::steady_clock::now());
        failed_.store(!wav_.Good(), std::memory_order_release);
        lock.lock();
        const auto now = std::chrono::steady_clock::now();
        if (next < now - RenderPeriod)
            next = now; // fell behind (machine busy): no burst of catch-up wakes
    }
}

void TWavFileOutput::RenderUntil(std::chrono::steady_clock::time_point until)
{
    const auto due = std::chrono::duration_cast<std::chrono::nanoseconds>(until - start_).count();
    // A total since the start, so rounding does not add up and a late wake is made good: 10 ms at
    // 44100 Hz gives 441, and with 400 written 41 follow.
    const std::uint64_t target = static_cast<std::uint64_t>(std::max<std::int64_t>(due, 0)) * rate_ / 1000000000ull;
    if (target > frames_)
        RenderFrames(target - frames_);
}

void TWavFileOutput::RenderFrames(std::uint64_t frames)
{
    std::array<float, BlockFrames * Channels> buffer;
    const std::int64_t startNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start_.time_since_epoch()).count();
    while (frames > 0) {
        // 441 frames go as six blocks of 64 and one of 57.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, BlockFrames));
        const std::int64_t heard = startNs + static_cast<std::int64_t>(frames_) * 1000000000 / rate_;
        // A file never rests: what the source says of resting is not asked.
        source_.Fill(buffer.data(), n, heard, false);
        wav_.WriteFloat(buffer.data(), n);
        frames_ += n;
        frames -= n;
    }
}

std::unique_ptr<IAudioOutput> MakeWavFileOutput(const TAudioOutputSetup& setup)
{
    return std::make_unique<TWavFileOutput>(setup.Source, setup.Rate, setup.File, setup.GoOn);
}

} // namespace tirilo

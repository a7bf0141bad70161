#include "backends/SynthTime.h"

#include <algorithm>
#include <cmath>

namespace tirilo::synthtime {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return a % b != 0 && (a < 0) != (b < 0) ? q - 1 : q;
}

std::int64_t FramesToNs(std::int64_t frames)
{
    const std::int64_t seconds = FloorDiv(frames, SampleRate);
    return seconds * NsPerSecond + (frames - seconds * SampleRate) * NsPerSecond / SampleRate;
}

std::int64_t NsToFrames(std::int64_t ns)
{
    const std::int64_t seconds = FloorDiv(ns, NsPerSecond);
    return seconds * SampleRate + (ns - seconds * NsPerSecond) * SampleRate / NsPerSecond;
}

double WrappedDiffMs(double laterMs, double earlierMs)
{
    double diff = std::fmod(laterMs - earlierMs, 4294967296.0);
    if (diff >= 2147483648.0)
        diff -= 4294967296.0;
    else if (diff < -2147483648.0)
        diff += 4294967296.0;
    return diff;
}

std::int64_t FilePlayerBlock(std::int64_t tick, double msPerTick)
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

std::int64_t THeardOrigin::Take(std::int64_t measured, bool restart)
{
    const std::int64_t difference = measured - origin_;
    const bool farOff = difference > FarOffNs || difference < -FarOffNs;
    if (restart || !known_ || (farOff && ++farOff_ >= FarOffToFollow)) {
        known_ = true;
        origin_ = measured;
        farOff_ = 0;
        taken_ = 1;
    } else if (!farOff) {
        // The mean of the first ones, then a share of each.
        taken_ = std::min(taken_ + 1, Smoothing);
        origin_ += difference / taken_;
        farOff_ = 0;
    }
    return origin_;
}

std::int64_t TServerCycle::Take(std::int64_t frames)
{
    if (hasLast_ && frames > last_) {
        steps_[next_] = frames - last_;
        next_ = (next_ + 1) % Steps;
        count_ = std::min(count_ + 1, Steps);
    }
    hasLast_ = true;
    last_ = frames;
    return Frames();
}

std::int64_t TServerCycle::Frames() const
{
    return count_ == 0 ? 0 : *std::min_element(steps_, steps_ + count_);
}

void TServerCycle::Reset()
{
    count_ = 0;
    next_ = 0;
    hasLast_ = false;
}

} // namespace tirilo::synthtime

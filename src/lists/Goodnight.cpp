#include "Goodnight.h"

#include <algorithm>
#include <cmath>

namespace tirilo {

namespace {

// The wrapping millisecond count: how far `later` lies after `earlier`.
std::int32_t After(std::uint32_t later, std::uint32_t earlier)
{
    return static_cast<std::int32_t>(later - earlier);
}

} // namespace

TGoodnight::TGoodnight(TGoodnightChoice choice, std::uint32_t startMs, std::uint32_t startVolume)
    : choice_(choice), startMs_(startMs), startVolume_(startVolume)
{
}

double TGoodnight::SongGainDb(int index) const
{
    return std::max(QuietestSongDb, SongStepDb * std::max(index, 0));
}

int TGoodnight::SongTempoPercent(int index, int ownPercent) const
{
    if (!choice_.Slower)
        return ownPercent;
    const int percent = 100 - SongSlowerPercent * std::max(index, 0);
    return ownPercent * std::max(percent, SlowestPercent) / 100;
}

std::uint32_t TGoodnight::Scaled(std::uint32_t volume, double db) const
{
    const double factor = std::pow(10.0, std::min(db, 0.0) / 20);
    const auto side = [&](std::uint32_t v) { return static_cast<std::uint32_t>(std::lround(v * factor)); };
    return side(volume & 0xFFFFu) | side(volume >> 16) << 16;
}

std::uint32_t TGoodnight::SongVolume(int index) const
{
    return Scaled(startVolume_, SongGainDb(index));
}

bool TGoodnight::TimerRanOut(std::uint32_t nowMs) const
{
    return choice_.TimerMinutes > 0 && After(nowMs, startMs_) >= choice_.TimerMinutes * 60000;
}

void TGoodnight::LastSongEndsAt(std::uint32_t endMs)
{
    lastSongFadeAt_ = endMs - static_cast<std::uint32_t>(FadeMs);
}

TGoodnightPhase TGoodnight::Phase(std::uint32_t nowMs) const
{
    if (asleep_)
        return TGoodnightPhase::Asleep;
    if (fadeStartMs_)
        return TGoodnightPhase::Fading;
    if (TimerRanOut(nowMs) || (lastSongFadeAt_ && After(nowMs, *lastSongFadeAt_) >= 0))
        return TGoodnightPhase::FadeDue;
    return TGoodnightPhase::Playing;
}

void TGoodnight::PhraseEnded(std::uint32_t nowMs, std::uint32_t volumeNow)
{
    if (Phase(nowMs) != TGoodnightPhase::FadeDue)
        return;
    fadeStartMs_ = nowMs;
    // Never above where the row started.
    fadeFrom_ = std::min(volumeNow & 0xFFFFu, startVolume_ & 0xFFFFu)
              | std::min(volumeNow >> 16, startVolume_ >> 16) << 16;
}

double TGoodnight::FadeDb(double msIntoFade)
{
    return std::clamp(msIntoFade / FadeMs, 0.0, 1.0) * FadeFloorDb;
}

std::optional<std::uint32_t> TGoodnight::FadeVolume(std::uint32_t nowMs)
{
    if (!fadeStartMs_ || asleep_)
        return std::nullopt;
    const std::int32_t into = After(nowMs, *fadeStartMs_);
    if (into >= FadeMs) {
        asleep_ = true;
        return std::nullopt;
    }
    return Scaled(fadeFrom_, FadeDb(std::max(into, 0)));
}

} // namespace tirilo

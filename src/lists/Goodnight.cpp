/*
 * Works out how a row of songs gets quieter and slower and finally fades out, from the times its
 * caller passes in; it reads no clock and sets no volume. A fade falls due by the timer or by the
 * point LastSong sets, starts only when PhraseEnded is called, and advances through repeated
 * FadeVolume calls. The call that reaches the end marks the row asleep.
 */
#include "Goodnight.h"

#include <algorithm>
#include <cmath>

namespace tirilo {

namespace {

// The wrapping millisecond count: how far `later` lies after `earlier`.
std::int32_t After(std::uint32_t later, std::uint32_t earlier)
{
    // The unsigned difference survives the wrap: 5 after 0xFFFFFFFB gives 10. The sign is right
    // while the two times lie less than 2^31 ms, about 24 days, apart.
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
    // Integer division rounds down: 95 percent of its own at 90 percent gives 85.
    return ownPercent * std::max(percent, SlowestPercent) / 100;
}

std::uint32_t TGoodnight::Scaled(std::uint32_t volume, double db) const
{
    // Capped at 0 dB, so the factor is at most 1 and neither 16-bit half can spill into the other.
    // At -20 dB a half of 1000 becomes 100.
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
    return choice_.TimerMs > 0 && After(nowMs, startMs_) >= choice_.TimerMs;
}

void TGoodnight::LastSong(std::uint32_t startMs, const std::vector<double>& phraseEndsMs, double songMs)
{
    // Picks the last phrase end that leaves room for a full fade, which needs the ends in rising
    // order. If none does, the first one stays; without phrase ends it is FadeMs before the song's
    // end.
    double at = phraseEndsMs.empty() ? std::max(songMs - FadeMs, 0.0) : phraseEndsMs.front();
    for (double end : phraseEndsMs)
        if (end <= songMs - FadeMs)
            at = end;
    // Due a little before that phrase end, so that the phrase end told for
    // it finds the fade due whatever the clocks' rounding.
    lastSongFadeAt_ = startMs + static_cast<std::uint32_t>(std::max(at - DueAheadMs, 0.0));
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

void TGoodnight::PhraseEnded(std::uint32_t nowMs, std::uint32_t volumeNow, double msLeft)
{
    // A fade already running is not started again by later phrase ends.
    if (Phase(nowMs) != TGoodnightPhase::FadeDue)
        return;
    fadeStartMs_ = nowMs;
    fadeMs_ = std::clamp(msLeft, ShortestFadeMs, FadeMs);
    // Never above where the row started.
    fadeFrom_ = std::min(volumeNow & 0xFFFFu, startVolume_ & 0xFFFFu)
              | std::min(volumeNow >> 16, startVolume_ >> 16) << 16;
}

double TGoodnight::FadeDb(double msIntoFade) const
{
    // Even in decibels: halfway through the fade, half of FadeFloorDb applies.
    return std::clamp(msIntoFade / fadeMs_, 0.0, 1.0) * FadeFloorDb;
}

std::optional<std::uint32_t> TGoodnight::FadeVolume(std::uint32_t nowMs)
{
    if (!fadeStartMs_ || asleep_)
        return std::nullopt;
    const std::int32_t into = After(nowMs, *fadeStartMs_);
    if (into >= fadeMs_) {
        // The only place where the row falls asleep, so FadeVolume must be called until it returns
        // nullopt. Before a fade it returns nullopt as well; Phase tells the two apart.
        asleep_ = true;
        return std::nullopt;
    }
    return Scaled(fadeFrom_, FadeDb(std::max(into, 0)));
}

} // namespace tirilo

#pragma once
// Gute Nacht: lullabies in a row, each a little quieter (and, if wanted, a
// little slower) than the one before; after the last one, or when the sleep
// timer runs out, the sound fades out at the next end of a phrase or verse
// and then stays silent until a grown-up touches the songbook.
//
// The fade falls evenly in decibels, so it sounds even to the ear, to
// FadeFloorDb below where it began; there the sounding notes are let go
// (they die away as at any note end, without a click) and nothing sounds
// any more. The volume never rises above where the row started.
#include <cstdint>
#include <optional>
#include <vector>

namespace tirilo {

struct TGoodnightChoice {
    std::int64_t TimerMs = 0; // 0: no timer; the songbook offers 15, 30 and 45 minutes
    bool Slower = false;   // each song a little slower than the one before
};

enum class TGoodnightPhase {
    Playing,  // the row plays, each song a little quieter
    FadeDue,  // the timer has run out (or the last song is ending): fade at the next phrase end
    Fading,
    Asleep,   // silent; the night picture shows
};

class TGoodnight {
public:
    // Each song this much quieter than the one before, and never more than
    // QuietestSongDb below the first (dB).
    static constexpr double SongStepDb = -1.5;
    static constexpr double QuietestSongDb = -9;
    // Each song this many percent slower than the one before, to at most
    // SlowestPercent of its own tempo.
    static constexpr int SongSlowerPercent = 4;
    static constexpr int SlowestPercent = 80;
    // The fade: this long (ms) down to this far below where it began (dB);
    // shorter where the song ends sooner, but never shorter than
    // ShortestFadeMs (then the song's own end closes it).
    static constexpr double FadeMs = 30000;
    static constexpr double ShortestFadeMs = 12000;
    static constexpr double FadeFloorDb = -60;
    // How often the volume is set during the fade (ms): at 2 dB a second
    // each step is 0.2 dB, far below what an ear hears as a step.
    static constexpr int FadeStepMs = 100;
    // A phrase end is told up to this much later than it lies (ms).
    static constexpr double DueAheadMs = 150;

    // `startMs` on the songbook's millisecond count, `startVolume` the
    // device's volume as it is now (left in the low 16 bits, right in the
    // high 16 bits).
    TGoodnight(TGoodnightChoice choice, std::uint32_t startMs, std::uint32_t startVolume);

    // The `index`th song of the row (from 0): its level against the first (dB)
    // and its tempo in percent of `ownPercent` (the tempo chosen for the song).
    double SongGainDb(int index) const;
    int SongTempoPercent(int index, int ownPercent) const;
    // The device volume for the `index`th song before any fade.
    std::uint32_t SongVolume(int index) const;

    // The timer is checked against `nowMs`; true once it has run out.
    bool TimerRanOut(std::uint32_t nowMs) const;
    // The last song of the row begins at `startMs`; its phrases end at
    // `phraseEndsMs` (ms into the song, ascending) and the song at `songMs`.
    // The fade is due at the last phrase end that leaves it its whole length
    // (the first one, in a song shorter than the fade).
    void LastSong(std::uint32_t startMs, const std::vector<double>& phraseEndsMs, double songMs);
    // A phrase or verse has ended at `nowMs` (a lyric line was sung, a
    // verse pause began, a song ended) with the device at `volumeNow` and
    // `msLeft` of the song to come. Starts the fade from there when it is
    // due, to end with the song where that comes sooner than FadeMs.
    void PhraseEnded(std::uint32_t nowMs, std::uint32_t volumeNow, double msLeft);
    // Every FadeStepMs while fading: the device volume to set now, or none
    // once the fade is over (then let the notes go: Asleep).
    std::optional<std::uint32_t> FadeVolume(std::uint32_t nowMs);

    TGoodnightPhase Phase(std::uint32_t nowMs) const;
    // The fade's level below where it began at `msIntoFade` (dB, 0 to FadeFloorDb).
    double FadeDb(double msIntoFade) const;
    // How long the fade takes (ms), once it has begun.
    double FadeLengthMs() const { return fadeMs_; }

private:
    std::uint32_t Scaled(std::uint32_t volume, double db) const;

    TGoodnightChoice choice_;
    std::uint32_t startMs_;
    std::uint32_t startVolume_;
    std::uint32_t fadeFrom_ = 0; // the device volume when the fade began
    std::optional<std::uint32_t> lastSongFadeAt_;
    std::optional<std::uint32_t> fadeStartMs_;
    double fadeMs_ = FadeMs;
    bool asleep_ = false;
};

} // namespace tirilo

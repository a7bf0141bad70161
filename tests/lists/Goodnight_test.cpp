/*
 * Checks how a row of songs grows quieter and slower and how its closing fade starts, falls and
 * ends. Each test hands a TGoodnight its settings, start time and start volume, then acts as the
 * player: it reports phrase ends through PhraseEnded and reads Phase and FadeVolume at times it
 * chooses. No real clock runs. The reports must come in playing order, because a fade waits for
 * one of them.
 */
#include "lists/Goodnight.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tirilo {
namespace {

constexpr std::uint32_t Start = 0xC000C000u;
// 2^32 is 4294967296, so the count passes zero 7296 ms after T0, and times after that are smaller
// numbers than T0.
constexpr std::uint32_t T0 = 4294960000u; // the millisecond count wraps during the row

double LeftDb(std::uint32_t volume, std::uint32_t reference)
{
    return 20 * std::log10(double(volume & 0xFFFFu) / double(reference & 0xFFFFu));
}

TEST(Goodnight, EachSongIsAlittleQuieterAndSlowerToALimit)
{
    TGoodnight row({0, true}, T0, Start);
    // A song takes off 1.5 dB and 4 percent. Index 6 comes to exactly -9 dB, the limit, while its
    // tempo of 100 - 24 = 76 is held at 80.
    const struct {
        int index;
        double db;
        int percent;
    } cases[] = {{0, 0, 100}, {1, -1.5, 96}, {2, -3, 92}, {6, -9, 80}, {9, -9, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_DOUBLE_EQ(row.SongGainDb(c.index), c.db);
        EXPECT_NEAR(LeftDb(row.SongVolume(c.index), Start), c.db, 0.01);
        EXPECT_EQ(row.SongTempoPercent(c.index, 100), c.percent);
    }
    EXPECT_EQ(TGoodnight({0, false}, T0, Start).SongTempoPercent(5, 90), 90);
}

TEST(Goodnight, TheTimerLetsTheFadeBeginOnlyAtAPhraseEnd)
{
    TGoodnight row({15 * 60000, false}, T0, Start);
    const std::uint32_t out = T0 + 15 * 60000;
    row.PhraseEnded(out - 1, Start, 60000);
    EXPECT_EQ(row.Phase(out - 1), TGoodnightPhase::Playing);
    EXPECT_EQ(row.Phase(out), TGoodnightPhase::FadeDue);
    EXPECT_FALSE(row.FadeVolume(out + 500));
    row.PhraseEnded(out + 1200, Start, 60000);
    EXPECT_EQ(row.Phase(out + 1200), TGoodnightPhase::Fading);
}

TEST(Goodnight, TheFadeFallsEvenlyToSilenceAndNeverRises)
{
    TGoodnight row({0, false}, T0, Start);
    // The last song: its fade begins at the last phrase end that leaves it 30 s.
    row.LastSong(T0, {20000, 62000, 69800, 71000, 99000}, 100000);
    const std::uint32_t songVolume = row.SongVolume(3);
    // 62000 leaves more than 30 s too, but 69800 is the later end that still does (30200 ms);
    // 71000 would leave only 29000. The reports come 10 ms after the listed ends.
    row.PhraseEnded(T0 + 62010, songVolume, 37990);
    EXPECT_EQ(row.Phase(T0 + 62010), TGoodnightPhase::Playing);
    const std::uint32_t begin = T0 + 69810;
    row.PhraseEnded(begin, songVolume, 30190);
    ASSERT_EQ(row.Phase(begin), TGoodnightPhase::Fading);
    double before = 0;
    int steps = 0;
    for (std::uint32_t t = begin; ; t += TGoodnight::FadeStepMs, ++steps) {
        auto volume = row.FadeVolume(t);
        if (!volume)
            break;
        const double db = LeftDb(*volume, songVolume);
        EXPECT_LE(db, before + 1e-9);
        // An even fall: 0.2 dB a step, a little more where the volume's
        // whole steps are coarse near the end.
        EXPECT_LT(before - db, 0.5);
        EXPECT_EQ(*volume >> 16, *volume & 0xFFFFu);
        before = db;
    }
    EXPECT_EQ(steps, 300);
    // The last step that still gives a volume lies about 0.2 dB above the floor, hence the
    // tolerance.
    EXPECT_NEAR(before, TGoodnight::FadeFloorDb, 0.3);
    EXPECT_EQ(row.Phase(begin + 40000), TGoodnightPhase::Asleep);
    EXPECT_FALSE(row.FadeVolume(begin + 40000));
}

TEST(Goodnight, AFadeFromALouderDeviceStartsWhereTheRowStarted)
{
    TGoodnight row({60000, false}, T0, 0x40004000u);
    row.PhraseEnded(T0 + 60000, 0xFFFFFFFFu, 60000);
    EXPECT_EQ(*row.FadeVolume(T0 + 60000), 0x40004000u);
}

TEST(Goodnight, ATimerRunningOutNearASongsEndFadesWithTheSong)
{
    // The fade takes the time left in the song, but 45000 ms is cut to 30000 and 5000 ms is
    // stretched to 12000, past the song's end.
    const struct {
        double msLeft;
        double fadeMs;
    } cases[] = {{45000, 30000}, {20000, 20000}, {5000, 12000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msLeft);
        TGoodnight row({60000, false}, T0, Start);
        row.PhraseEnded(T0 + 61000, Start, c.msLeft);
        EXPECT_DOUBLE_EQ(row.FadeLengthMs(), c.fadeMs);
        EXPECT_NEAR(row.FadeDb(c.fadeMs / 2), TGoodnight::FadeFloorDb / 2, 1e-9);
        EXPECT_TRUE(row.FadeVolume(T0 + 61000 + static_cast<std::uint32_t>(c.fadeMs) - 1));
        EXPECT_FALSE(row.FadeVolume(T0 + 61000 + static_cast<std::uint32_t>(c.fadeMs)));
    }
}

} // namespace
} // namespace tirilo

// The melodies' ranges and the key for children's voices, for every song
// of the book and every key.
#include "midi/ManualClock.h"
#include "midi/MidiFile.h"
#include "singalong/PlaybackFilter.h"
#include "singalong/VoiceRange.h"

#include <gtest/gtest.h>

#include <string>

namespace tirilo {

namespace {

TNoteRange RangeOf(int song)
{
    ManualClockServices services;
    TMidiFile midi{services.Get()};
    midi.Filename = std::string(TIRILO_SOURCE_DIR) + "/resources/compiled/" + std::to_string(song) + "SOUND";
    midi.Load();
    const std::optional<TNoteRange> range = MelodyRangeOf(midi);
    EXPECT_TRUE(range) << song;
    return range.value_or(TNoteRange{});
}

} // namespace

// Each song's melody from its lowest to its highest note (song 3 lies a tone
// lower in the book than in most songbooks), and the key "Kinderstimme"
// gives it: inside d¹–e² (62–76) for every song, as near its own as can be.
TEST(VoiceRange, EverySongsRangeAndItsChildrensKey)
{
    const struct {
        int song;
        TNoteRange range;
        int childrenKey;
    } songs[] = {
        {1, {60, 69}, 2},  {2, {62, 74}, 0},  {3, {60, 72}, 2},  {4, {62, 74}, 0},  {5, {65, 72}, 0},
        {6, {64, 72}, 0},  {8, {60, 72}, 2},  {9, {60, 72}, 2},  {10, {62, 72}, 0}, {11, {65, 72}, 0},
        {12, {62, 69}, 0}, {13, {62, 74}, 0}, {14, {62, 74}, 0}, {15, {65, 72}, 0}, {16, {65, 74}, 0},
        {17, {60, 72}, 2}, {18, {67, 74}, 0}, {19, {65, 74}, 0},
    };
    for (const auto& s : songs) {
        SCOPED_TRACE(s.song);
        const TNoteRange range = RangeOf(s.song);
        EXPECT_EQ(range, s.range);
        const int key = ChildrenKey(range);
        EXPECT_EQ(key, s.childrenKey);
        EXPECT_GE(range.Lowest + key, ChildrenRange.Lowest);
        EXPECT_LE(range.Highest + key, ChildrenRange.Highest);
        EXPECT_TRUE(ChildrenFit(range, key).Comfortable());
    }
}

// Where no key within −7 … +7 puts a melody inside d¹–e², the nearest key
// of those that leave it least; ties go to the song's own.
TEST(VoiceRange, TheBestFitWhereNoKeyFits)
{
    const struct {
        TNoteRange melody;
        int key;
    } cases[] = {
        {{55, 79}, 0},  // two octaves: a semitone too low and three too high whatever the key
        {{45, 50}, 7},  // far too low: as high as the keys go
        {{84, 90}, -7}, // far too high: as low as they go
        {{62, 76}, 0},  // exactly the range
        {{61, 75}, 1},
        {{63, 77}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChildrenKey(c.melody), c.key) << c.melody.Lowest << "-" << c.melody.Highest;
}

} // namespace tirilo

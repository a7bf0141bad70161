#include "lists/PhraseEnds.h"

#include "support/SmfWriter.h"

#include <gtest/gtest.h>

namespace tirilo {
namespace {

// 480 ticks a quarter at 500000 us: a tick is 1.0417 ms, a quarter 500 ms.
Bytes Song()
{
    TrackData tempo;
    tempo.Tempo(0, 500000).End();
    // Channel 0: two quarters legato, a rest of 260 ticks (271 ms), a
    // quarter, a sixteenth's rest, a quarter, a half note held, two quarters.
    TrackData melody;
    melody.Raw(0, {0x90, 60, 80}).Meta(0, 0x05, "Al").Raw(480, {0x80, 60, 0})
        .Raw(0, {0x90, 62, 80}).Meta(0, 0x05, "le ").Raw(480, {0x90, 62, 0})
        .Raw(260, {0x90, 64, 80}).Meta(0, 0x05, "mei").Raw(480, {0x80, 64, 0}).Meta(0, 0x05, "\r")
        .Raw(120, {0x90, 65, 80}).Raw(480, {0x80, 65, 0})
        .Raw(0, {0x90, 67, 80}).Raw(960, {0x80, 67, 0})
        .Raw(0, {0x90, 65, 80}).Raw(480, {0x80, 65, 0}).Raw(0, {0x90, 64, 80}).Raw(480, {0x80, 64, 0}).End();
    TrackData bass; // channel 1 sounds on to 5000 ms
    bass.Raw(0, {0x91, 40, 60}).Raw(4800, {0x81, 40, 0}).End();
    return Concat({Header(1, 3, 480), tempo.Chunked(), melody.Chunked(), bass.Chunked()});
}

TEST(PhraseEnds, AtTheMelodysRestsAndHeldNotesItsVerseMarkersAndTheLastNote)
{
    const Bytes song = Song();
    const struct {
        int channel;
        std::vector<double> ends;
    } cases[] = {
        // The rest after 1000 ms ends a phrase, the sixteenth's rest after
        // the marker at 1770.8 ms does not, the half note ends one at
        // 3395.8 ms; the bass ends last.
        {0, {1000, 1770.8, 3395.8, 5000}},
        {-1, {1770.8, 5000}},
        // The bass never rests and is held no longer than its median.
        {1, {1770.8, 5000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        const std::vector<double> ends = PhraseEnds(song, c.channel);
        ASSERT_EQ(ends.size(), c.ends.size());
        for (std::size_t i = 0; i < ends.size(); ++i)
            EXPECT_NEAR(ends[i], c.ends[i], 0.1);
    }
    EXPECT_TRUE(PhraseEnds(Bytes{'M', 'T', 'h', 'd'}, 0).empty());
}

} // namespace
} // namespace tirilo

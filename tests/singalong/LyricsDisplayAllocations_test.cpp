// A syllable step of the lyrics display allocates nothing while the rows
// stay. Counted at malloc (operator new and Qt's containers both end there)
// for this test program, only while a step runs.
#include "singalong/LyricsDisplay.h"

#include "media/Fonts.h"
#include "midi/MidiFile.h"

#include "support/CollectLyricLines.h"
#include "support/CountingAllocator.h"
#include "support/GuiApplication.h"
#include "midi/ManualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace tirilo {

namespace {

// Song 1 sung through, verse pauses ended as the song control ends them.
TEST(LyricsDisplayAllocations, StepsWhileTheRowsStayAllocateNothing)
{
    EnsureGuiApplication();
    RegisterSongbookFonts();
    const std::string path = std::string(TIRILO_SOURCE_DIR) + "/resources/compiled/1SOUND";
    ManualClockServices clock;
    TMidiFile melody(clock.Get());
    melody.Filename = path;
    melody.Load();
    TLyricsDisplay box;
    box.LyricLines = CollectLyricLines(path, 1);
    box.MoveHighlight();
    std::string firstRow;
    firstRow.reserve(64);
    int steadySteps = 0;
    for (const auto& track : melody.Tracks) {
        for (const TMidiEvent& e : track->Events) {
            if (e.Status != 255 || e.Data1 != 5 || e.Text.empty())
                continue;
            if (e.Text == "\r") {
                box.NextVerse();
                continue;
            }
            firstRow = box.ShownFirstLine;
            StartCountingAllocations();
            box.TakeSyllable(e.Text);
            const long allocations = StopCountingAllocations();
            if (box.ShownFirstLine != firstRow)
                continue; // the rows were drawn anew: that may allocate
            ++steadySteps;
            EXPECT_EQ(allocations, 0) << "step " << steadySteps << ", \"" << e.Text << '"';
        }
    }
    EXPECT_GE(steadySteps, 100);
}

} // namespace

} // namespace tirilo

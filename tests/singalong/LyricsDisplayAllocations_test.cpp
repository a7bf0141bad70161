// A syllable step of the lyrics display allocates nothing while the rows
// stay. Counted at malloc (operator new and Qt's containers both end there)
// for this test program, only while a step runs.
#include "singalong/LyricsDisplay.h"

#include "midi/MidiFile.h"
#include "platform/Fonts.h"

#include "support/CollectLyricLines.h"
#include "support/GuiApplication.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

namespace {
bool counting = false;
long allocations = 0;

void Count()
{
    if (counting)
        ++allocations;
}
} // namespace

// glibc's own allocator under the counting one.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size)
{
    Count();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size)
{
    Count();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size)
{
    Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** p, std::size_t alignment, std::size_t size)
{
    Count();
    *p = __libc_memalign(alignment, size);
    return *p ? 0 : ENOMEM;
}
void free(void* p) { __libc_free(p); }
}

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
                for (int i = 0; i < 2 && !box.LyricLines.empty(); ++i)
                    box.LyricLines.erase(box.LyricLines.begin());
                box.LineBuffer.clear();
                box.CurrentSyllable.clear();
                box.HighlightOnFirstLine = true;
                box.FirstLineAdvance = 0;
                box.SecondLineAdvance = 0;
                box.MoveHighlight();
                continue;
            }
            firstRow = box.ShownFirstLine;
            allocations = 0;
            counting = true;
            box.TakeSyllable(e.Text);
            counting = false;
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

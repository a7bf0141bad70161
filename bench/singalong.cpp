// The sing-along's two costs a child can notice: the time from the click on
// a title to Ready (picture, file written, load, silent pass, second load)
// for the longest melody, and one syllable step of the lyrics display.
#include "midi/MidiFile.h"
#include "midi/MidiOutput.h"
#include "platform/Fonts.h"
#include "platform/PrivateTempDir.h"
#include "platform/Resources.h"
#include "singalong/LyricsDisplay.h"
#include "singalong/SongControl.h"

#include "support/CollectLyricLines.h"
#include "support/GuiApplication.h"
#include "support/ManualClock.h"
#include "support/ManualIntervalTimer.h"
#include "support/MidiOutTestDouble.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <regex>

namespace {
// Heap allocations made while counting is on: the syllable step reports
// them per step. Counted at malloc, which operator new and Qt's containers
// both end in.
std::atomic<long> allocations{0};
std::atomic<bool> counting{false};

void Count()
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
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

struct NoPage : ISongPage {
    bool play = true;
    void ProcessMessages() override {}
    void ShowSongPage() override {}
    void ShowContentsPage() override {}
    void SetSongPicture(const QImage&) override {}
    void ShowPlayButton(bool p) override { play = p; }
    bool PlayButtonVisible() const override { return play; }
    bool DeviceOpen() const override { return true; }
};

// The compiled melody with the most bytes, and its song number.
std::pair<int, QByteArray> LongestMelody()
{
    const std::regex melodyName("([0-9]+)SOUND");
    std::pair<int, QByteArray> longest{0, {}};
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TIRILO_SOURCE_DIR) + "/resources/compiled")) {
        std::smatch match;
        const std::string name = entry.path().filename().string();
        if (!std::regex_match(name, match, melodyName))
            continue;
        QFile file(QString::fromStdString(entry.path().string()));
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        if (bytes.size() > longest.second.size())
            longest = {std::stoi(match[1]), bytes};
    }
    return longest;
}

void BM_LiedstartToReady(benchmark::State& state)
{
    EnsureGuiApplication();
    RegisterSongbookFonts();
    const auto [number, melody] = LongestMelody();
    ManualClockServices clock;
    TMidiOutTestDouble system;
    TMidiOutput device(system);
    device.Open();
    TMidiFile midiFile(clock.Get());
    TManualIntervalTimer pause;
    TPrivateTempDir temp;
    TLyricsDisplay box;
    NoPage page;
    TSongControl song({midiFile, device, pause, temp, box, page, [&, number = number, melody = melody](const std::string& name) {
                           return name == std::to_string(number) + "Sound" ? melody : LoadResource(name);
                       }});
    for (auto _ : state) {
        song.Liedstart(number);
        while (!song.AudiblePass) {
            clock.clock.value += 10;
            midiFile.Tick();
        }
        song.zurueckinhalt();
    }
    state.SetLabel("song " + std::to_string(number) + ", " + std::to_string(melody.size()) + " bytes");
}
BENCHMARK(BM_LiedstartToReady)->Unit(benchmark::kMillisecond);

// One syllable after another through song 1's lyrics, the rows moving up
// where the lines end and the verse pauses ending, as in the audible pass.
// The counters are heap allocations (malloc, operator new included): per
// step where the rows stay (the steady state) and per step that draws the
// rows anew. shown:1 puts the box on the (offscreen) screen and lets Qt
// repaint it between the steps (not timed, not counted): a step then also
// pays for Qt's scheduling of that repaint (QWidget::update).
void BM_SyllableStep(benchmark::State& state)
{
    EnsureGuiApplication();
    RegisterSongbookFonts();
    const std::string path = std::string(TIRILO_SOURCE_DIR) + "/resources/compiled/1SOUND";
    const TStringList lines = CollectLyricLines(path, 1);
    ManualClockServices clock;
    TMidiFile midiFile(clock.Get());
    midiFile.Filename = path;
    midiFile.Load();
    // The syllables and the verse markers ("\r").
    std::vector<std::string> syllables;
    for (const auto& track : midiFile.Tracks)
        for (const TMidiEvent& e : track->Events)
            if (e.Status == 255 && e.Data1 == 5 && !e.Text.empty())
                syllables.push_back(e.Text);
    TLyricsDisplay box;
    const bool shown = state.range(0) != 0;
    if (shown)
        box.show();
    size_t next = syllables.size();
    std::string firstRow; // before the step
    long steadySteps = 0, steadyAllocations = 0, rowSteps = 0, rowAllocations = 0;
    for (auto _ : state) {
        if (next == syllables.size() || box.LyricLines.size() < 2) {
            state.PauseTiming();
            box.Reset();
            box.LyricLines = lines;
            box.MoveHighlight();
            next = 0;
            state.ResumeTiming();
        }
        if (syllables[next] == "\r") {
            // The verse pause's end, as the song control does it; not a step.
            state.PauseTiming();
            ++next;
            for (int i = 0; i < 2 && !box.LyricLines.empty(); ++i)
                box.LyricLines.erase(box.LyricLines.begin());
            box.LineBuffer.clear();
            box.CurrentSyllable.clear();
            box.HighlightOnFirstLine = true;
            box.FirstLineAdvance = 0;
            box.SecondLineAdvance = 0;
            box.MoveHighlight();
            state.ResumeTiming();
            continue;
        }
        firstRow = box.ShownFirstLine;
        allocations = 0;
        counting = true;
        box.TakeSyllable(syllables[next++]);
        counting = false;
        if (box.ShownFirstLine == firstRow) {
            ++steadySteps;
            steadyAllocations += allocations;
        } else {
            ++rowSteps;
            rowAllocations += allocations;
        }
        if (shown) {
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    state.counters["allocs_per_step"] = steadySteps ? double(steadyAllocations) / double(steadySteps) : 0.0;
    state.counters["allocs_per_row_step"] = rowSteps ? double(rowAllocations) / double(rowSteps) : 0.0;
}
BENCHMARK(BM_SyllableStep)->ArgName("shown")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace tirilo

BENCHMARK_MAIN();

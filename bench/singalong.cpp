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

#include <QFile>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <regex>

namespace {
// Heap allocations made while counting is on: the syllable step reports
// them per step.
std::atomic<long> allocations{0};
std::atomic<bool> counting{false};
} // namespace

void* operator new(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
// where the lines end, as in the audible pass; allocs_per_step counts the
// heap allocations of the steps (operator new).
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
    std::vector<std::string> syllables;
    for (const auto& track : midiFile.Tracks)
        for (const TMidiEvent& e : track->Events)
            if (e.Status == 255 && e.Data1 == 5 && e.Text != "\r")
                syllables.push_back(e.Text);
    TLyricsDisplay box;
    size_t next = syllables.size();
    long steps = 0;
    allocations = 0;
    for (auto _ : state) {
        if (next == syllables.size() || box.LyricLines.size() < 2) {
            state.PauseTiming();
            box.Reset();
            box.LyricLines = lines;
            box.MoveHighlight();
            next = 0;
            state.ResumeTiming();
        }
        counting = true;
        box.TakeSyllable(syllables[next++]);
        counting = false;
        ++steps;
    }
    state.counters["allocs_per_step"] = steps ? double(allocations) / double(steps) : 0.0;
}
BENCHMARK(BM_SyllableStep)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace tirilo

BENCHMARK_MAIN();

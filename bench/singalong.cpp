// The sing-along's two costs a child can notice: the time from the click on
// a title to Ready (picture, file written, load, silent pass, second load)
// for the longest melody, and one syllable step of the lyrics display.
#include "base/Resources.h"
#include "library/Library.h"
#include "media/Fonts.h"
#include "midi/MidiFile.h"
#include "midiout/MidiOutput.h"
#include "singalong/LyricsDisplay.h"
#include "singalong/SongControl.h"

#include "support/CollectLyricLines.h"
#include "support/CountingAllocator.h"
#include "support/GuiApplication.h"
#include "midi/ManualClock.h"
#include "singalong/HeadlessSong.h"
#include "support/SongDoubles.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <regex>


namespace tirilo {

namespace {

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
    TSongDoubles d;
    d.out.Open();
    TSilentSongPage page;
    TSongControl song({d.midi, d.out, d.pause, d.temp, d.box, page});
    const TSong longest = BuiltInSong(number, [&, number = number, melody = melody](const std::string& name) {
        return name == SongMelodyName(number) ? melody : LoadResource(name);
    });
    for (auto _ : state) {
        song.Liedstart(longest);
        while (!song.AudiblePass)
            d.Step();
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
            box.NextVerse();
            state.ResumeTiming();
            continue;
        }
        firstRow = box.ShownFirstLine;
        StartCountingAllocations();
        box.TakeSyllable(syllables[next++]);
        const long allocations = StopCountingAllocations();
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

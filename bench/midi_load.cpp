// Load of a large Standard MIDI File (events per second) and the silent
// pass that collects a long song's lyric lines.
#include "midi/MidiFile.h"
#include "singalong/LyricLineBuilder.h"
#include "singalong/SilentPass.h"

#include "midi/ManualClock.h"
#include "support/SmfWriter.h"

#include <benchmark/benchmark.h>

namespace tirilo {

namespace {

// tracks × notes note pairs with running status, plus a lyric every fourth note
// and a verse marker every 100 notes in the first voice.
Bytes MakeSong(int tracks, int notes, int& eventCount)
{
    TrackData conductor;
    conductor.Raw(0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}).Tempo(0, 461538).End();
    Bytes file = Concat({Header(1, tracks + 1, 192), conductor.Chunked()});
    eventCount = 3;
    for (int t = 0; t < tracks; ++t) {
        TrackData voice;
        const uint8_t ch = static_cast<uint8_t>(t % 16);
        voice.Raw(0, {static_cast<uint8_t>(0xC0 | ch), 73}).Raw(0, {static_cast<uint8_t>(0xB0 | ch), 7, 100});
        eventCount += 2;
        for (int n = 0; n < notes; ++n) {
            const uint8_t key = static_cast<uint8_t>(48 + (n * 7 + t) % 36);
            voice.Raw(0, {static_cast<uint8_t>(0x90 | ch), key, 90});
            if (t == 0 && n % 4 == 0) {
                voice.Meta(0, 5, n % 8 == 0 ? "Stern" : "lein ");
                ++eventCount;
            }
            voice.Raw(96, {static_cast<uint8_t>(0x90 | ch), key, 0}); // status again after a meta event
            eventCount += 2;
            if (t == 0 && n % 100 == 99) {
                voice.Meta(0, 5, "\r");
                ++eventCount;
            }
        }
        voice.End();
        ++eventCount;
        file = Concat({file, voice.Chunked()});
    }
    return file;
}

void BM_Load(benchmark::State& state)
{
    int events = 0;
    TempMidiFile file(MakeSong(16, static_cast<int>(state.range(0)), events));
    ManualClockServices s;
    TMidiFile midi(s.Get());
    midi.Filename = file.path();
    for (auto _ : state)
        benchmark::DoNotOptimize(midi.Load());
    state.counters["events"] = events;
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(events) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Load)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The longest melody of the book has some 2,800 events and ends near tick
// 65,000; this song is four times as long.
void BM_SilentPass(benchmark::State& state)
{
    int events = 0;
    TempMidiFile file(MakeSong(4, 700, events));
    ManualClockServices s;
    TMidiFile midi(s.Get());
    midi.Filename = file.path();
    midi.Load();
    TStringList lines;
    std::string lineBuffer;
    TLyricLineBuilder builder(lines, lineBuffer);
    for (auto _ : state) {
        RunSilentPass(midi, builder);
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["events"] = events;
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_SilentPass)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace tirilo

BENCHMARK_MAIN();

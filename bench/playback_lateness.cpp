// Dispatch lateness of a song played in real time: for every channel event,
// the moment it reached the MIDI output device minus its ideal time from
// the start of playback, in milliseconds. Runs once with the machine idle
// and once with every other core kept busy by spinning threads.
//
//   bench_playback_lateness [--song FILE] [--seconds N] [benchmark flags]
//
// Without --song it writes a four-track melody of N seconds (default 20)
// with a note-on or note-off on each track every eighth note at 150 bpm.
#include "midi/MidiFile.h"
#include "midiout/MidiOutput.h"
#include "system/PeriodicTimer.h"
#include "system/Priority.h"
#include "system/TickClock.h"

#include "support/MidiOutTestDouble.h"
#include "system/RecordedDialogs.h"
#include "support/SmfWriter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace tirilo {

namespace {

std::string SongFile;
int SongSeconds = 20;

// A format 1 melody at 150 bpm, 192 ticks per quarter: a tempo track and
// four tracks of alternating note-on and note-off every 96 ticks.
std::string WriteSong(const QTemporaryDir& dir, int seconds)
{
    const int eighths = seconds * 5; // 150 quarters per minute = 5 eighths per second
    TrackData conductor;
    conductor.Tempo(0, 400000).End();
    Bytes file = Concat({Header(1, 5, 192), conductor.Chunked()});
    for (int track = 0; track < 4; ++track) {
        TrackData voice;
        voice.Raw(0, {uint8_t(0xC0 + track), uint8_t(track * 8)});
        for (int i = 0; i < eighths; ++i) {
            const uint8_t key = uint8_t(48 + track * 7 + (i % 8));
            voice.Raw(i == 0 ? 0 : 48, {uint8_t(0x90 + track), key, 90});
            voice.Raw(48, {uint8_t(0x80 + track), key, 0});
        }
        const Bytes chunk = voice.End().Chunked();
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    std::string path = dir.filePath("lateness.mid").toStdString();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    return path;
}

double Percentile(std::vector<double> sorted, double p)
{
    if (sorted.empty())
        return 0;
    std::size_t i = static_cast<std::size_t>(p * (sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

// Plays the song once in real time; returns each channel event's lateness in ms.
std::vector<double> PlayOnce(const std::string& song)
{
    TThreadPeriodicTimer timer;
    TMonotonicTickClock clock;
    TNicePriority priority;
    TRecordedDialogs dialogs;
    TMidiFile midi({timer, clock, priority, dialogs});
    TMidiOutTestDouble device;
    TMidiOutput out(device);
    out.SetDeviceID(0);
    out.Open();
    midi.Filename = song;
    midi.Load();

    std::vector<double> lateness;
    std::chrono::steady_clock::time_point start;
    midi.SetOnMidiEvent([&](PMidiEvent e) {
        if (e->Status < 0x80 || e->Status >= 0xF0)
            return;
        out.PutEvent(TMyMidiEvent(e->Status, e->Data1, e->Data2));
        double actual = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        lateness.push_back(actual - e->Time * midi.MicrosecondsPerTick() / 1000.0);
    });
    midi.OnUpdateEvent = [&](void*) {
        if (midi.IsFinished()) {
            midi.Halt();
            QCoreApplication::exit(0);
        }
    };
    start = std::chrono::steady_clock::now();
    midi.PlayFromStart();
    QCoreApplication::exec();
    out.Close();
    if (!dialogs.boxes.empty())
        std::fprintf(stderr, "playback error: %s\n", dialogs.boxes.front().text.c_str());
    return lateness;
}

void Lateness(benchmark::State& state, bool busy)
{
    QTemporaryDir dir;
    std::string song = SongFile.empty() ? WriteSong(dir, SongSeconds) : SongFile;
    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    if (busy) {
        unsigned others = std::max(1u, std::thread::hardware_concurrency() - 1);
        for (unsigned i = 0; i < others; ++i)
            spinners.emplace_back([&stop] {
                volatile std::uint64_t n = 0;
                while (!stop.load(std::memory_order_relaxed))
                    n = n + 1;
            });
    }
    std::vector<double> all;
    for (auto _ : state) {
        std::vector<double> once = PlayOnce(song);
        all.insert(all.end(), once.begin(), once.end());
    }
    stop = true;
    for (auto& t : spinners)
        t.join();
    std::sort(all.begin(), all.end());
    state.counters["events"] = static_cast<double>(all.size());
    state.counters["p50_ms"] = Percentile(all, 0.50);
    state.counters["p99_ms"] = Percentile(all, 0.99);
    state.counters["max_ms"] = all.empty() ? 0 : all.back();
    state.counters["min_ms"] = all.empty() ? 0 : all.front();
}

} // namespace

} // namespace tirilo

int main(int argc, char** argv)
{
    using namespace tirilo;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--song") == 0 && i + 1 < argc) {
            SongFile = argv[++i];
        } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            SongSeconds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--song FILE] [--seconds N] [benchmark flags]\n", argv[0]);
            return 2;
        }
    }
    benchmark::RegisterBenchmark("PlaybackLateness/idle", Lateness, false)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("PlaybackLateness/busy", Lateness, true)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

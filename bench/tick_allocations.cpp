// Heap allocations of the playback clock in the steady state: song 1 played
// by hand-driven 10 ms ticks, every channel event sent with its due time to
// a MIDI output device (the test double, its log cleared each tick so that
// it keeps its memory), and an update handler as the song control has one.
// Counts every operator new from the second second on; the figure to look
// at is allocs_per_tick (0 is the target).
//   build/bench/bench_tick_allocations [--song FILE]
#include "midi/MidiFile.h"
#include "midi/MidiOutput.h"
#include "support/MidiOutTestDouble.h"

#include "support/CoreApplication.h"
#include "support/ManualClock.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {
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

std::string SongFile = TIRILO_SOURCE_DIR "/resources/compiled/1SOUND";

void ClockTick(benchmark::State& state)
{
    EnsureCoreApplication();
    ManualClockServices services;
    TMidiFile midi(services.Get());
    midi.Filename = SongFile;
    midi.Load();
    TMidiOutTestDouble system;
    TMidiOutput out(system);
    out.Open();
    long sent = 0;
    midi.SetOnMidiEvent([&](PMidiEvent e) {
        if (e->Status >= 0x80 && e->Status < 0xF0) {
            out.PutEvent(TMyMidiEvent(e->Status, e->Data1, e->Data2), midi.DueTime(*e));
            ++sent;
        }
    });
    // The clock copies its update handler at every tick (a handler may
    // replace itself); a handler holding one pointer, as a song control's
    // `this`, is copied within std::function's own small buffer, while one
    // that captures more than two pointers would cost an allocation a tick.
    struct Control {
        TMidiFile& clock;
        TMidiOutput& device;
        int updates = 0;
    } control{midi, out};
    midi.OnUpdateEvent = [c = &control](void*) {
        ++c->updates;
        if (c->clock.IsFinished() && c->device.Opened())
            c->clock.Halt();
    };
    long ticks = 0, countedTicks = 0;
    for (auto _ : state) {
        allocations = 0;
        sent = 0;
        ticks = countedTicks = 0;
        services.clock.value = 0;
        midi.PlayFromStart();
        while (midi.Playing()) {
            services.clock.value += 10;
            counting = ticks >= 100; // the first second warms the device's log
            midi.Tick();
            counting = false;
            system.ClearLog();
            countedTicks += ticks >= 100;
            ++ticks;
        }
    }
    state.counters["ticks"] = double(ticks);
    state.counters["events_sent"] = double(sent);
    state.counters["allocations"] = double(allocations);
    state.counters["allocs_per_tick"] = countedTicks ? double(allocations) / double(countedTicks) : 0.0;
}
BENCHMARK(ClockTick)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace tirilo

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--song")
            tirilo::SongFile = argv[i + 1];
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

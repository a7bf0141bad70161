// Heap allocations of the playback clock in the steady state, counted at
// malloc on every thread (the test-support counting allocator). Song 1 is
// played with every channel event sent with its due time to a MIDI output
// device (the test double, its log cleared each tick so that it keeps its
// memory) and an update handler as the song control has one.
//
// ClockTick: the UI thread's work alone, 10 ms ticks driven by hand, counted
// from the second second on.
// TimerToEventLoop: the whole way of a tick, the periodic timer's thread
// posting it and a real Qt event loop (offscreen) delivering it, on the real
// millisecond clock; counted over --ticks ticks (default 3000) after 100
// warm-up ticks, at the program's 10 ms period or --period-ms.
// The figure to look at is allocs_per_tick (0 is the target). On a busy
// machine the UI thread may fall behind by more ticks than ever before; Qt's
// posted-event list then grows once to hold them (it keeps its capacity),
// which shows as a rare allocation here.
//   build/bench/bench_tick_allocations [--song FILE] [--ticks N] [--period-ms P]
#include "midi/MidiFile.h"
#include "midiout/MidiOutput.h"
#include "support/MidiOutTestDouble.h"
#include "system/PeriodicTimer.h"
#include "system/TickClock.h"

#include "support/CountingAllocator.h"
#include "midi/ManualClock.h"
#include "system/RecordedDialogs.h"
#include "system/RecordedPriority.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>

namespace tirilo {

namespace {

std::string SongFile = TIRILO_SOURCE_DIR "/resources/compiled/1SOUND";
long CountedTicks = 3000;
uint32_t PeriodMs = 10;
constexpr long WarmUpTicks = 100; // the first second warms the device's log

// Song 1 on a clock with the given services, every channel event sent with
// its due time to an opened device double and counted in `sent`.
struct TSongOnDouble {
    explicit TSongOnDouble(TClockServices services) : midi(services)
    {
        midi.Filename = SongFile;
        midi.Load();
        out.Open();
        midi.SetOnMidiEvent([this](PMidiEvent e) {
            if (e->Status >= 0x80 && e->Status < 0xF0) {
                out.PutEvent(TMyMidiEvent(e->Status, e->Data1, e->Data2), midi.DueTime(*e));
                ++sent;
            }
        });
    }

    TMidiFile midi;
    TMidiOutTestDouble system;
    TMidiOutput out{system};
    long sent = 0;
};

void ClockTick(benchmark::State& state)
{
    ManualClockServices services;
    TSongOnDouble song(services.Get());
    auto& [midi, system, out, sent] = song;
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
    long ticks = 0, countedTicks = 0, allocations = 0;
    for (auto _ : state) {
        allocations = 0;
        sent = 0;
        ticks = countedTicks = 0;
        services.clock.value = 0;
        midi.PlayFromStart();
        while (midi.Playing()) {
            services.clock.value += 10;
            const bool counting = ticks >= WarmUpTicks;
            if (counting)
                StartCountingAllocations();
            midi.Tick();
            if (counting)
                allocations += StopCountingAllocations();
            system.ClearLog();
            countedTicks += counting;
            ++ticks;
        }
    }
    state.counters["ticks"] = double(ticks);
    state.counters["events_sent"] = double(sent);
    state.counters["allocations"] = double(allocations);
    state.counters["allocs_per_tick"] = countedTicks ? double(allocations) / double(countedTicks) : 0.0;
}
BENCHMARK(ClockTick)->Iterations(1)->Unit(benchmark::kMillisecond);

// The real timer at a chosen period: only the period it offers differs.
class TPeriodTimer : public IPeriodicTimer {
public:
    TTimerCaps Caps() override { return {PeriodMs, PeriodMs}; }
    void BeginPeriod(uint32_t periodMs) override { timer_.BeginPeriod(periodMs); }
    void EndPeriod(uint32_t periodMs) override { timer_.EndPeriod(periodMs); }
    uint32_t Start(uint32_t periodMs, std::function<void()> callback) override
    {
        return timer_.Start(periodMs, std::move(callback));
    }
    void Kill(uint32_t id) override { timer_.Kill(id); }

private:
    TThreadPeriodicTimer timer_;
};

void TimerToEventLoop(benchmark::State& state)
{
    TPeriodTimer timer;
    TMonotonicTickClock clock;
    TRecordedPriority priority;
    TRecordedDialogs dialogs;
    TSongOnDouble song({timer, clock, priority, dialogs});
    auto& [midi, system, out, sent] = song;
    struct Control {
        TMidiFile& clock;
        TMidiOutTestDouble& device;
        long ticks = 0;
        long allocations = 0;
    } control{midi, system};
    // Counting runs from the end of one tick's handling to the end of a
    // later one, so it takes in the timer thread's posts and the event
    // loop's deliveries in between.
    midi.OnUpdateEvent = [c = &control](void*) {
        c->device.ClearLog();
        ++c->ticks;
        if (c->ticks == WarmUpTicks) {
            StartCountingAllocations();
        } else if (c->ticks == WarmUpTicks + CountedTicks || c->clock.IsFinished()) {
            c->allocations = StopCountingAllocations();
            c->clock.Halt();
            QCoreApplication::exit(0);
        }
    };
    for (auto _ : state) {
        control.ticks = 0;
        sent = 0;
        midi.PlayFromStart();
        QCoreApplication::exec();
    }
    const long counted = control.ticks - WarmUpTicks;
    state.counters["period_ms"] = double(PeriodMs);
    state.counters["ticks"] = double(counted);
    state.counters["events_sent"] = double(sent);
    state.counters["allocations"] = double(control.allocations);
    state.counters["allocs_per_tick"] = counted > 0 ? double(control.allocations) / double(counted) : 0.0;
    if (!dialogs.boxes.empty())
        state.SkipWithError(dialogs.boxes.front().text.c_str());
}
BENCHMARK(TimerToEventLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace tirilo

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--song")
            tirilo::SongFile = argv[i + 1];
        else if (arg == "--ticks")
            tirilo::CountedTicks = std::max(1L, std::stol(argv[i + 1]));
        else if (arg == "--period-ms")
            tirilo::PeriodMs = static_cast<uint32_t>(std::max(1L, std::stol(argv[i + 1])));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

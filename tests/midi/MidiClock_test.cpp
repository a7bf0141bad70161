// The playback clock: tempo arithmetic, position, dispatch and the timer.
#include "base/Errors.h"
#include "midi/MidiFile.h"

#include "support/CoreApplication.h"
#include "midi/ManualClock.h"
#include "support/SmfWriter.h"

#include <QCoreApplication>
#include <cmath>
#include <gtest/gtest.h>

namespace tirilo {

namespace {

struct Clock : ::testing::Test, ManualClockServices {
    TMidiFile midi{Get()};
    std::vector<std::pair<int, int32_t>> seen; // track's first-event status marker, event time
    int updates = 0;

    void Load(const Bytes& bytes)
    {
        TempMidiFile file(bytes);
        midi.Filename = file.path();
        midi.Load();
    }
    // Conductor at time 0 and a voice with events at 0, 0, 4, 7, 8, 100.
    void LoadSong(uint32_t tempo, int division = 192)
    {
        TrackData conductor;
        conductor.Raw(0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}).Raw(0, {0xFF, 0x59, 0x02, 0x00, 0x00}).Tempo(0, tempo).End();
        TrackData voice;
        voice.Raw(0, {0xC0, 1}).Raw(0, {0xB0, 7, 100}).Raw(4, {0x90, 60, 90}).Raw(3, {60, 0}).Raw(1, {62, 90}).Raw(92, {62, 0}).End();
        Load(Concat({Header(1, 2, division), conductor.Chunked(), voice.Chunked()}));
        midi.SetOnMidiEvent([this](PMidiEvent e) { seen.emplace_back(e->Status, e->Time); });
        midi.OnUpdateEvent = [this](void*) { ++updates; };
    }
    void TickAt(uint32_t ms)
    {
        clock.value = ms;
        midi.Tick();
    }
    std::vector<int32_t> SeenTimes() const
    {
        std::vector<int32_t> t;
        for (auto& s : seen)
            t.push_back(s.second);
        return t;
    }
};

TEST_F(Clock, BpmWriterUsesWholeMicrosecondsPerQuarter)
{
    LoadSong(500000);
    struct Case { int value; int bpm; double microsecondsPerTick; };
    for (const Case& c : {Case{150, 150, 400000.0 / 192}, Case{130, 130, 2403.84375},
                          Case{20000000, 20000000, 0.015625}, Case{25000000, 30000000, 2.0 / 192}}) {
        midi.SetBpm(c.value);
        EXPECT_EQ(midi.Bpm(), c.bpm) << c.value;
        EXPECT_DOUBLE_EQ(midi.MicrosecondsPerTick(), c.microsecondsPerTick) << c.value;
    }
    for (int bad : {0, 60000001, -1}) {
        try {
            midi.SetBpm(bad);
            FAIL() << bad;
        } catch (const EDivByZero& e) {
            EXPECT_STREQ(e.what(), "Division durch Null");
        }
    }
    TMidiFile fresh{{timer, clock, priority, dialogs}};
    EXPECT_NO_THROW(fresh.SetBpm(0));             // equals the initial value: nothing happens
    EXPECT_THROW(fresh.SetBpm(120), EZeroDivide); // no header read yet
}

TEST_F(Clock, WritingTheCurrentBpmKeepsTheTickLengthOfTheTempoEvent)
{
    LoadSong(461539); // Bpm 129, while 60000000 / 129 would give another tick length
    const double fromFile = midi.MicrosecondsPerTick();
    midi.SetBpm(midi.Bpm());
    EXPECT_EQ(midi.MicrosecondsPerTick(), fromFile);
}

TEST_F(Clock, AMelodyWithoutTempoEventPlaysAt120BeatsPerMinute)
{
    TrackData voice;
    voice.Raw(0, {0x90, 60, 90}).Raw(4, {60, 0}).Raw(188, {62, 90}).End(192);
    Load(Concat({Header(0, 1, 192), voice.Chunked()}));
    EXPECT_EQ(midi.Bpm(), 120);
    EXPECT_DOUBLE_EQ(midi.MicrosecondsPerTick(), 500000.0 / 192);
    midi.SetOnMidiEvent([this](PMidiEvent e) { seen.emplace_back(e->Status, e->Time); });
    clock.value = 50;
    midi.PlayFromStart();
    TickAt(50); // elapsed 0: position 0, not NaN for good
    EXPECT_EQ(midi.TickPosition(), 0);
    TickAt(60); // 10 ms at 2604.17 microseconds a tick: 3.84, position 4
    EXPECT_DOUBLE_EQ(midi.TickPosition(), 10000.0 / (500000.0 / 192));
    EXPECT_EQ(SeenTimes(), (std::vector<int32_t>{0}));
    TickAt(560); // half a second is one quarter note: 510 ms reach 195.84
    EXPECT_EQ(SeenTimes(), (std::vector<int32_t>{0, 4, 192}));
    EXPECT_FALSE(midi.IsFinished());

    // A tempo event overrides the default; a header whose ticks have no
    // length is refused as a tempo event would be.
    LoadSong(400000);
    EXPECT_EQ(midi.Bpm(), 150);
    EXPECT_THROW(Load(Concat({Header(0, 1, 0), voice.Chunked()})), EZeroDivide);
}

TEST_F(Clock, ATickWithoutAnyTickLengthKeepsThePosition)
{
    TrackData voice;
    voice.Raw(0, {0x90, 60, 90}).End(10);
    Load(voice.Chunked()); // no header: no division, so no tempo at all
    EXPECT_EQ(midi.MicrosecondsPerTick(), 0);
    midi.PlayFromStart();
    TickAt(0);
    TickAt(20);
    EXPECT_EQ(midi.TickPosition(), 0);
}

TEST_F(Clock, DispatchesEventsStrictlyBeforeTheRoundedPosition)
{
    LoadSong(400000);
    clock.value = 1000;
    midi.PlayFromStart();
    TickAt(1000); // elapsed 0: position 0, nothing, not even the events at time 0
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(updates, 1);
    TickAt(1016); // 16 ms at 2083.33 microseconds a tick: 7.68, position 8
    EXPECT_EQ(SeenTimes(), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 4, 7}));
    EXPECT_FALSE(midi.IsFinished());
}

TEST_F(Clock, RoundsHalfTicksToTheEvenNeighbour)
{
    LoadSong(384000); // 2000 microseconds a tick: half a tick per millisecond
    midi.PlayFromStart();
    TickAt(5); // 2.5 gives 2: the events at time 0 only
    EXPECT_EQ(seen.size(), 6u);
    TickAt(7); // 3.5 gives 4: still not the event at 4
    EXPECT_EQ(seen.size(), 6u);
    TickAt(9); // 4.5 gives 4
    EXPECT_EQ(seen.size(), 6u);
    TickAt(11); // 5.5 gives 6
    EXPECT_EQ(seen.size(), 7u);
}

TEST_F(Clock, SilentTempoDispatchesTheWholeSongInOneTickTrackAfterTrack)
{
    LoadSong(400000);
    bool finishedAtUpdate = false;
    midi.OnUpdateEvent = [&](void*) { finishedAtUpdate = midi.IsFinished(); };
    midi.SetBpm(20000000);
    midi.PlayFromStart();
    TickAt(2);
    EXPECT_TRUE(finishedAtUpdate);
    ASSERT_EQ(seen.size(), 11u);
    EXPECT_EQ(seen[3].first, 255);  // the conductor's four events come first
    EXPECT_EQ(seen[4].first, 0xC0); // then the voice
}

// Due times: the start time plus the event's time at the tempo, whatever
// tick dispatched it, shifted by a pause and wrapping with the clock.
TEST_F(Clock, DueTimeIsTheStartTimePlusTheEventTime)
{
    std::vector<std::pair<int32_t, double>> due;
    const struct {
        uint32_t start, pause;
    } cases[] = {{1000, 0}, {1000, 777}, {0xFFFFFFFFu - 5, 0}, {0xFFFFFFFFu - 5, 3}};
    for (const auto& c : cases) {
        LoadSong(384000); // 2 ms a tick
        midi.SetOnMidiEvent([&](PMidiEvent e) { due.emplace_back(e->Time, midi.DueTime(*e)); });
        due.clear();
        clock.value = c.start;
        midi.PlayFromStart();
        TickAt(c.start + 9);  // position 4.5 gives 4: the events at 0
        TickAt(c.start + 13); // 6.5 gives 6: the one at 4, 5 ms late
        midi.Halt();
        clock.value = c.start + 13 + c.pause;
        midi.Resume();
        TickAt(c.start + 13 + c.pause + 40); // 26.5 gives 26: the ones at 7 and 8
        ASSERT_EQ(due.size(), 9u);
        for (const auto& [time, ms] : due) {
            const double pause = time > 6 ? c.pause : 0;
            const double expected = std::fmod(double(c.start) + 2.0 * time + pause, 4294967296.0);
            EXPECT_NEAR(ms, expected, 1e-6) << c.start << " +" << c.pause << " event at " << time;
        }
    }
}

// At some tempos the position reached at a tick, multiplied back into
// milliseconds, comes out a hair past the clock: the events at 0 are due a
// hair before the start, at 0 when the clock starts at 0, not at the wrap.
TEST_F(Clock, ADueTimeARoundingErrorPutsBeforeZeroIsZero)
{
    for (const uint32_t tempo : {100038u, 100109u, 100328u}) {
        LoadSong(tempo);
        std::vector<double> due;
        midi.SetOnMidiEvent([&](PMidiEvent e) {
            if (e->Time == 0)
                due.push_back(midi.DueTime(*e));
        });
        clock.value = 0;
        midi.PlayFromStart();
        TickAt(10);
        midi.Halt();
        ASSERT_FALSE(due.empty()) << tempo;
        for (const double ms : due) {
            EXPECT_GE(ms, 0.0) << tempo;
            EXPECT_LT(ms, 1e-9) << tempo;
        }
        EXPECT_LT(midi.TimelineStart(), 4294967296.0) << tempo;
    }
}

TEST_F(Clock, ResumeContinuesFromWhereHaltStopped)
{
    LoadSong(384000);
    midi.PlayFromStart();
    TickAt(5000);
    const double reached = midi.TickPosition();
    midi.Halt();
    clock.value = 90000; // the pause does not count
    midi.Tick();         // a tick queued before the halt does nothing
    EXPECT_EQ(midi.TickPosition(), reached);
    midi.Resume();
    TickAt(90010);
    EXPECT_DOUBLE_EQ(midi.TickPosition(), reached + 5);
}

// Played again without a new load, every event comes again, those at the
// first tick included (each track's program change, the conductor's tempo).
TEST_F(Clock, PlayingAgainWithoutLoadDispatchesEveryEventAgain)
{
    LoadSong(400000);
    midi.SetBpm(20000000);
    midi.PlayFromStart();
    TickAt(2);
    ASSERT_TRUE(midi.IsFinished());
    const auto first = seen;
    seen.clear();
    midi.PlayFromStart();
    EXPECT_FALSE(midi.IsFinished());
    TickAt(4);
    EXPECT_EQ(seen, first);
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0].first, 255) << "the conductor's first event, at tick 0";
}

TEST_F(Clock, EmptyOrUnhandledTracks)
{
    EXPECT_TRUE(midi.IsFinished()); // no tracks at all
    LoadSong(400000);
    midi.SetOnMidiEvent(nullptr);
    midi.SetBpm(20000000);
    midi.PlayFromStart();
    TickAt(10);
    EXPECT_FALSE(midi.IsFinished()); // without a handler no track advances
    TrackData empty;
    Load(Concat({Header(1, 1, 192), empty.Chunked()}));
    midi.PlayFromStart();
    TickAt(20);
    EXPECT_TRUE(midi.IsFinished());
}

TEST_F(Clock, ElapsedTimeWrapsAt32Bits)
{
    LoadSong(384000); // 2000 microseconds a tick
    clock.value = 0x80000000u - 100;
    midi.PlayFromStart();
    TickAt(0x80000000u - 100 + 0x7FFFFFF0u); // elapsed just below the largest signed count
    const double before = midi.TickPosition();
    TickAt(0x80000000u - 100 + 0x80000010u); // 32 ms later, elapsed reads negative
    EXPECT_DOUBLE_EQ(midi.TickPosition() - before, 16);
}

// Reached only through statics: the handler's own captures may be gone.
std::weak_ptr<int> updateToken;
bool tokenAliveAfterReplace = false;

TEST_F(Clock, AnUpdateHandlerMayReplaceItselfWhileItRuns)
{
    LoadSong(400000);
    auto token = std::make_shared<int>(1);
    updateToken = token;
    midi.OnUpdateEvent = [this, token](void*) {
        // One pass ending hands the clock to the next pass's handler.
        midi.OnUpdateEvent = [](void*) {};
        tokenAliveAfterReplace = !updateToken.expired();
    };
    token.reset();
    midi.PlayFromStart();
    TickAt(10);
    EXPECT_TRUE(tokenAliveAfterReplace); // the running handler was not destroyed under itself
    EXPECT_TRUE(updateToken.expired());  // and is released once it has returned
}

TEST_F(Clock, AFailingHandlerIsReportedOnceAndTheClockKeepsRunning)
{
    LoadSong(384000);
    int failures = 0;
    midi.SetOnMidiEvent([&](PMidiEvent e) {
        seen.emplace_back(e->Status, e->Time);
        if (e->Status == 0xB0) {
            ++failures;
            throw Exception("MIDI Output device not open");
        }
    });
    midi.PlayFromStart();
    TickAt(2); // position 1: fails at the controller
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, TRecordedDialogs::Box::Exception);
    EXPECT_EQ(dialogs.boxes[0].text, "MIDI Output device not open.");
    EXPECT_EQ(updates, 0); // the failed tick ends before the update
    EXPECT_TRUE(midi.Playing());
    TickAt(20); // position 10: goes on after the failing event, which is not offered again
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(seen.back().second, 8);
    EXPECT_EQ(updates, 1);
    EXPECT_DOUBLE_EQ(midi.TickPosition(), 10); // the failed tick's time was not counted twice
}

// Shows every box by ticking again, as a modal box's own event loop would.
struct ReentrantDialogs : TRecordedDialogs {
    TMidiFile* midi = nullptr;
    void ShowException(const std::string& message) override
    {
        TRecordedDialogs::ShowException(message);
        midi->Tick();
        midi->Tick();
    }
};

TEST(ClockFaults, ARecurringFaultShowsOneBoxAtATime)
{
    TManualPeriodicTimer timer;
    TManualTickClock clock;
    TRecordedPriority priority;
    ReentrantDialogs dialogs;
    TMidiFile midi{{timer, clock, priority, dialogs}};
    dialogs.midi = &midi;
    midi.OnUpdateEvent = [](void*) { throw Exception("kaputt"); };
    midi.PlayFromStart();
    midi.Tick();
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    midi.Tick(); // once the box is closed, the next fault may show again
    EXPECT_EQ(dialogs.boxes.size(), 2u);
}

TEST_F(Clock, StartsAndStopsTheTimerAndThePriority)
{
    LoadSong(400000);
    midi.PlayFromStart();
    EXPECT_NE(timer.running, 0u);
    EXPECT_EQ(timer.lastPeriod, 10u);
    EXPECT_EQ(timer.periodRequests, 1);
    EXPECT_EQ(priority.current, TPriorityClass::Realtime);
    midi.Halt();
    EXPECT_EQ(timer.running, 0u);
    EXPECT_EQ(timer.periodRequests, 0);
    EXPECT_EQ(priority.current, TPriorityClass::Normal);
    midi.Halt(); // halting a halted clock changes nothing
    EXPECT_EQ(timer.periodRequests, 0);

    timer.caps = {16, 100};
    midi.PlayFromStart();
    EXPECT_EQ(timer.lastPeriod, 16u);
    midi.Halt();
    timer.caps = {1, 5};
    timer.refuse = true; // refused: the resolution request is withdrawn, nothing reported
    midi.PlayFromStart();
    EXPECT_EQ(timer.lastPeriod, 5u);
    EXPECT_EQ(timer.periodRequests, 0);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(Clock, TimerTicksArePostedToTheEventLoop)
{
    EnsureCoreApplication();
    LoadSong(384000);
    midi.PlayFromStart();
    clock.value = 20;
    ASSERT_TRUE(timer.Fire()); // on the timer's thread this only posts
    EXPECT_TRUE(seen.empty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(seen.size(), 9u); // position 10
}

} // namespace

} // namespace tirilo

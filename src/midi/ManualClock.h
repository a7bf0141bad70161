#pragma once
// A virtual clock: the clock's services driven by hand (a timer ticked by
// hand, a settable millisecond count, recorded priority and boxes), so that
// a song runs headless and faster than real time, in tirilo-tool and tests.
#include "midi/MidiFile.h"
#include "system/ManualPeriodicTimer.h"
#include "system/ManualTickClock.h"
#include "system/RecordedDialogs.h"
#include "system/RecordedPriority.h"

namespace tirilo {

struct ManualClockServices {
    TManualPeriodicTimer timer;
    TManualTickClock clock;
    TRecordedPriority priority;
    TRecordedDialogs dialogs;
    TClockServices Get() { return {timer, clock, priority, dialogs}; }
};

} // namespace tirilo

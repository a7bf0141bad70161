#pragma once
// The clock's services as tests and benchmarks drive them: a timer ticked by
// hand, a settable millisecond count, and recorded priority and boxes.
#include "midi/MidiFile.h"
#include "support/ManualPeriodicTimer.h"
#include "support/ManualTickClock.h"
#include "support/RecordedDialogs.h"
#include "support/RecordedPriority.h"

namespace tirilo {

struct ManualClockServices {
    TManualPeriodicTimer timer;
    TManualTickClock clock;
    TRecordedPriority priority;
    TRecordedDialogs dialogs;
    TClockServices Get() { return {timer, clock, priority, dialogs}; }
};

} // namespace tirilo

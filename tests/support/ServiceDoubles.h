#pragma once
// Every platform service the songbook's window needs, as doubles: devices,
// settings in memory, a fixed screen, recorded boxes and links, hand-driven
// timers and clock, a private temporary folder of the test's own.
#include "system/PrivateTempDir.h"

#include "support/FixedScreen.h"
#include "system/ManualIntervalTimer.h"
#include "system/ManualPeriodicTimer.h"
#include "system/ManualTickClock.h"
#include "support/MidiOutTestDouble.h"
#include "system/RecordedDialogs.h"
#include "support/RecordedLinks.h"
#include "system/RecordedPriority.h"
#include "support/SettingsMemory.h"

#include <QTemporaryDir>
#include <string>
#include <vector>

namespace tirilo {

struct TServiceDoubles {
    // Screen size in pixels.
    explicit TServiceDoubles(std::vector<std::string> devices = {"Synth"}, int screenWidth = 1280,
                             int screenHeight = 1024)
        : midi(std::move(devices)), screen(screenWidth, screenHeight, 24)
    {
    }

    TMidiOutTestDouble midi;
    TMemorySettingsStore settings;
    TFixedScreen screen;
    TRecordedDialogs dialogs;
    TManualPeriodicTimer timer;
    TManualTickClock clock;
    TRecordedPriority priority;
    TManualIntervalTimer versePause;
    QTemporaryDir tempBase;
    TPrivateTempDir tempFiles{tempBase.path().toStdString()};
    TRecordedLinks links;
};

} // namespace tirilo

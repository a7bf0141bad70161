#pragma once
// What the song playback control runs on, as doubles: hand-driven clock
// services, a MIDI device double (not yet opened), the verse-pause timer, a
// private temporary folder of its own and a lyrics display. The song page
// and the resources stay the user's, as they differ.
#include "midi/MidiFile.h"
#include "midiout/MidiOutput.h"
#include "singalong/LyricsDisplay.h"
#include "system/PrivateTempDir.h"

#include "support/ManualClock.h"
#include "support/ManualIntervalTimer.h"
#include "support/MidiOutTestDouble.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

namespace tirilo {

struct TSongDoubles {
    explicit TSongDoubles(std::vector<std::string> devices = {"Test Synth"}) : system(std::move(devices)) {}

    ManualClockServices clock;
    TMidiOutTestDouble system;
    TMidiOutput out{system};
    TMidiFile midi{clock.Get()};
    TManualIntervalTimer pause;
    QTemporaryDir tempBase;
    TPrivateTempDir temp{tempBase.path().toStdString()};
    TLyricsDisplay box;

    // One step of the hand-driven time: the event loop turns (a silent pass
    // asked for runs), then the clock and the verse pause move on by `ms`
    // and a running melody ticks.
    void Step(std::uint32_t ms = 10)
    {
        QCoreApplication::sendPostedEvents();
        clock.clock.value += ms;
        pause.Advance(ms);
        if (midi.Playing())
            midi.Tick();
    }
};

} // namespace tirilo

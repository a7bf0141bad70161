#pragma once
// What the song playback control runs on without a window and in virtual
// time (tirilo-tool, benchmarks, tests): the virtual clock, the MIDI output
// over a device it is given (not yet opened), the verse-pause timer, a
// private temporary folder of its own and a lyrics display; and a song page
// that remembers play and pause. Step moves the time on by hand, so that a
// song runs as fast as the machine allows.
#include "midi/ManualClock.h"
#include "midi/MidiFile.h"
#include "midiout/MidiOutput.h"
#include "singalong/LyricsDisplay.h"
#include "singalong/SongControl.h"
#include "system/ManualIntervalTimer.h"
#include "system/PrivateTempDir.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>

namespace tirilo {

struct THeadlessSong {
    explicit THeadlessSong(IMidiOutSystem& system) : out(system) {}

    ManualClockServices clock;
    TMidiOutput out;
    TMidiFile midi{clock.Get()};
    TManualIntervalTimer pause;
    QTemporaryDir tempBase;
    TPrivateTempDir temp{tempBase.path().toStdString()};
    TLyricsDisplay box;

    // One step of the virtual time: the event loop turns (a silent pass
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

// The song page without a window: play and pause remembered, the device
// always open.
struct TSilentSongPage : ISongPage {
    bool play = true;
    void ProcessMessages() override {}
    void ShowSongPage() override {}
    void ShowContentsPage() override {}
    void SetSongPicture(const QImage&) override {}
    void ShowPlayButton(bool p) override { play = p; }
    bool PlayButtonVisible() const override { return play; }
    bool DeviceOpen() const override { return true; }
};

} // namespace tirilo

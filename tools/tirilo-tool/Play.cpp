// devices and play: the MIDI output devices and real-time playback of a
// melody through one of them.
#include "Commands.h"

#include "backends/MidiOutLinux.h"
#include "midi/MidiFile.h"
#include "midiout/MidiFacts.h"
#include "midiout/MidiOutput.h"
#include "system/Dialogs.h"
#include "system/PeriodicTimer.h"
#include "system/Priority.h"
#include "system/TickClock.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <thread>
#include <memory>
#include <unistd.h>

namespace tirilo {

namespace {

// Errors that escape a clock tick: printed, and playback ends.
class TStderrDialogs : public IDialogs {
public:
    int errors = 0;
    void ShowException(const std::string& message) override
    {
        std::fprintf(stderr, "\ntirilo-tool: %s\n", ExceptionBoxText(message).c_str());
        ++errors;
        QCoreApplication::exit(1);
    }
    void ShowNotice(const std::string& caption, const std::string& text) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
};

std::string Clock(double seconds)
{
    int s = static_cast<int>(seconds);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
    return buf;
}

// Silences every note on every channel.
void AllNotesOff(TMidiOutput& out)
{
    for (int channel = 0; channel < Midi::Channels; ++channel)
        out.PutEvent(TMyMidiEvent(Midi::OnChannel(Midi::ControlChange, channel), Midi::AllSoundOff, 0));
}

} // namespace

int CmdDevices(const TArgs&)
{
    auto system = CreateLinuxMidiOutSystem(SynthWavPathFromEnvironment());
    try {
        TMidiOutput out(*system);
        for (int id = -1; id < static_cast<int>(out.NumDevices); ++id) {
            out.SetDeviceID(id);
            std::printf("%3d  %s\n", id, out.ProductName().c_str());
        }
        // The built-in synthesizer's output as it plays: opened, woken and
        // given a moment to measure its latency.
        out.SetDeviceID(0);
        if (out.Open()) {
            out.Wake();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::printf("     %s %s\n", out.ProductName().c_str(), out.Status().c_str());
            out.Close();
        } else {
            std::printf("     %s: %s\n", out.ProductName().c_str(), MidiOutErrorText(out.LastResult()).c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tirilo-tool: %s\n", e.what());
        return 1;
    }
    return 0;
}

int CmdPlay(const TArgs& args)
{
    TPlaybackSettings settings;
    std::string problem;
    if (!PlaybackSettingsFrom(args, settings, problem)) {
        return UsageError(problem);
    }
    TToolSong chosen;
    if (const int failed = ChooseSong(args, chosen))
        return failed;
    const std::string& file = chosen.Name;

    int argc = 1;
    char name[] = "tirilo-tool";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    auto system = CreateLinuxMidiOutSystem(SynthWavPathFromEnvironment());
    TMidiOutput out(*system);
    TThreadPeriodicTimer timer;
    TMonotonicTickClock clock;
    TNicePriority priority;
    TStderrDialogs dialogs;
    TMidiFile midi({timer, clock, priority, dialogs});
    TPlaybackFilter filter(midi, out);

    double songMs = 0;
    std::string failing; // the file, once the device is chosen
    try {
        if (args.Has("--device"))
            out.SetProductName(args.Text("--device"));
        else
            out.SetDeviceID(0);
        failing = file + ": ";
        midi.LoadFromBytes(reinterpret_cast<const uint8_t*>(chosen.Melody.constData()),
                           static_cast<size_t>(chosen.Melody.size()));
        // Key, melody and tempo as the songbook applies them.
        filter.LearnMelodyChannel(midi);
        if (chosen.Song.MelodyChannel >= 0)
            filter.SetMelodyChannel(static_cast<std::uint8_t>(chosen.Song.MelodyChannel));
        filter.Apply(settings);
        const auto ownQuarter = static_cast<std::uint32_t>(std::llround(midi.MicrosecondsPerTick() * midi.TicksPerQuarter()));
        midi.SetMicrosecondsPerQuarter(filter.QuarterMicroseconds(ownQuarter));
        std::int32_t lastTick = 0;
        for (const auto& track : midi.Tracks)
            if (!track->Events.empty())
                lastTick = std::max(lastTick, track->Events.back().Time);
        songMs = lastTick * midi.MicrosecondsPerTick() / 1000.0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tirilo-tool: %s%s\n", failing.c_str(), e.what());
        return 1;
    }

    if (!out.Open()) {
        std::string text = MidiOutErrorText(out.LastResult());
        std::fprintf(stderr, "tirilo-tool: %s geht nicht auf%s%s\n", out.ProductName().c_str(),
                     text.empty() ? "" : ": ", text.c_str());
        return 1;
    }
    std::printf("%s spielt auf %s: %d Spuren, %d Schläge in der Minute, %s\n", file.c_str(), out.ProductName().c_str(),
                static_cast<int>(midi.Tracks.size()), midi.Bpm(), Clock(songMs / 1000.0).c_str());
    std::fflush(stdout);

    midi.SetOnMidiEvent([&](PMidiEvent e) {
        if (Midi::IsChannelMessage(e->Status))
            filter.Send(*e, midi.DueTime(*e));
    });
    midi.OnUpdateEvent = [&](void*) {
        if (midi.IsFinished()) {
            midi.Halt();
            QCoreApplication::exit(0);
        }
    };

    // Progress: the position once a second, on one line at a terminal.
    const bool tty = isatty(STDOUT_FILENO);
    int shown = -1;
    QTimer progress;
    progress.setInterval(250);
    QObject::connect(&progress, &QTimer::timeout, [&] {
        double ms = midi.TickPosition() * midi.MicrosecondsPerTick() / 1000.0;
        int second = static_cast<int>(ms / 1000.0);
        if (second == shown || (!tty && second % 10 != 0))
            return;
        shown = second;
        std::printf(tty ? "\r  %s / %s" : "  %s / %s\n", Clock(ms / 1000.0).c_str(), Clock(songMs / 1000.0).c_str());
        std::fflush(stdout);
    });
    progress.start();

    // A stream just made on a server that has just started may take most of
    // a second to tell its time (PulseAudio 16); each wake waits a quarter
    // of a second at most, and returns at once once the time is known.
    for (int wake = 0; wake < 4; ++wake)
        out.Wake();
    midi.PlayFromStart();
    out.SetTimeline(midi.StartTime(), midi.MicrosecondsPerTick() / 1000.0);
    int rc = app.exec();
    progress.stop();
    midi.Halt();

    // What the output went through, underruns included.
    const std::string status = out.Status();
    try {
        AllNotesOff(out);
        out.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%stirilo-tool: %s\n", tty ? "\n" : "", e.what());
        return 1;
    }
    if (rc == 0)
        std::printf(tty ? "\r  %s / %s\nFertig.\n" : "  %s / %s\nFertig.\n", Clock(songMs / 1000.0).c_str(),
                    Clock(songMs / 1000.0).c_str());
    if (!status.empty())
        std::printf("%s\n", status.c_str());
    return rc;
}

} // namespace tirilo

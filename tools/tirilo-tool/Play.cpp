// devices and play: the MIDI output devices and real-time playback of a
// melody through one of them.
#include "Commands.h"

#include "backends/MidiOutLinux.h"
#include "lists/Goodnight.h"
#include "lists/ListRun.h"
#include "lists/PhraseEnds.h"
#include "lists/SongLists.h"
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
#include <optional>
#include <utility>
#include <unistd.h>

namespace tirilo {

namespace {

// Errors that escape a clock tick: printed, and playback ends.
class TStderrDialogs : public IDialogs {
public:
    int errors = 0;
    void ShowException(const std::string& message) override
    {
        // The leading line break leaves the progress line, which at a terminal ends without one.
        std::fprintf(stderr, "\ntirilo-tool: %s\n", ExceptionBoxText(message).c_str());
        ++errors;
        // Makes app.exec() in CmdPlay return 1, so the command still halts the melody, silences
        // the device and closes it before it returns that code.
        QCoreApplication::exit(1);
    }
    void ShowNotice(const std::string& caption, const std::string& text) override
    {
        // A notice is only printed; playback goes on.
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
};

std::string Clock(double seconds)
{
    // The fraction is cut off, not rounded: 125.9 seconds become 125 and print as 2:05.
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

namespace {

// The songs play goes through, with what the bedtime row changes of each.
struct TPlayRow {
    std::vector<TToolSong> Songs;
    std::optional<TGoodnight> Goodnight;
};

// Plays the row's songs one after the other on `out`, with the songbook's
// pause between two songs; the bedtime row quieter song by song and faded
// out at a phrase end. Returns the exit code.
int PlayRow(TPlayRow& row, TPlaybackSettings settings, QCoreApplication& app, TMidiOutput& out)
{
    TThreadPeriodicTimer timer;
    TMonotonicTickClock clock;
    TNicePriority priority;
    TStderrDialogs dialogs;
    TMidiFile midi({timer, clock, priority, dialogs});
    TPlaybackFilter filter(midi, out);
    const bool tty = isatty(STDOUT_FILENO);
    const std::uint32_t ownTempo = static_cast<std::uint32_t>(settings.TempoPercent);

    double songMs = 0;
    std::vector<double> phrases; // where the song's phrases end, ms of play
    std::size_t nextPhrase = 0;
    bool asleep = false, fading = false;
    const std::uint32_t rowStart = clock.Now();
    std::size_t current = 0;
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
    const auto playedMs = [&] { return midi.TickPosition() * midi.MicrosecondsPerTick() / 1000.0; };

    // Progress: the position once a second, on one line at a terminal.
    int shown = -1;
    QTimer progress;
    progress.setInterval(250);
    QObject::connect(&progress, &QTimer::timeout, [&] {
        const double ms = playedMs();
        const int second = static_cast<int>(ms / 1000.0);
        if (second == shown || (!tty && second % 10 != 0))
            return;
        shown = second;
        std::printf(tty ? "\r  %s / %s" : "  %s / %s\n", Clock(ms / 1000.0).c_str(), Clock(songMs / 1000.0).c_str());
        std::fflush(stdout);
    });
    // The bedtime fade: each step checks the phrase ends passed and sets the volume.
    QTimer fade;
    fade.setInterval(TGoodnight::FadeStepMs);
    QObject::connect(&fade, &QTimer::timeout, [&] {
        TGoodnight& night = *row.Goodnight;
        const std::uint32_t now = clock.Now();
        for (; nextPhrase < phrases.size() && phrases[nextPhrase] <= playedMs(); ++nextPhrase)
            night.PhraseEnded(now, out.Volume(), songMs - phrases[nextPhrase]);
        if (night.Phase(now) != TGoodnightPhase::Fading)
            return;
        if (!std::exchange(fading, true))
            std::printf("Gute Nacht: klingt ab %.1f s am Ende einer Zeile von %s in %.1f s aus\n",
                        (now - rowStart) / 1000.0, row.Songs[current].Name.c_str(), night.FadeLengthMs() / 1000.0);
        if (const std::optional<std::uint32_t> volume = night.FadeVolume(now)) {
            out.SetVolume(*volume);
            return;
        }
        // The notes end as at any note end, far below hearing now.
        asleep = true;
        midi.Halt();
        for (int channel = 0; channel < Midi::Channels; ++channel)
            out.PutEvent(TMyMidiEvent(Midi::OnChannel(Midi::ControlChange, channel), Midi::AllNotesOff, 0));
        QCoreApplication::exit(0);
    });

    int rc = 0;
    for (std::size_t i = 0; i < row.Songs.size() && rc == 0 && !asleep; ++i) {
        const TToolSong& song = row.Songs[i];
        current = i;
        if (i > 0) {
            std::printf("Pause vor %s\n", song.Name.c_str());
            std::fflush(stdout);
            QTimer::singleShot(TListRun::PauseMs, &app, [] { QCoreApplication::exit(0); });
            if (row.Goodnight)
                fade.start();
            app.exec();
        }
        if (asleep)
            break;
        try {
            midi.LoadFromBytes(reinterpret_cast<const uint8_t*>(song.Melody.constData()),
                               static_cast<size_t>(song.Melody.size()));
            // Key, melody and tempo as the songbook applies them.
            filter.LearnMelodyChannel(midi);
            if (song.Song.MelodyChannel >= 0)
                filter.SetMelodyChannel(static_cast<std::uint8_t>(song.Song.MelodyChannel));
            if (row.Goodnight) {
                settings.TempoPercent = row.Goodnight->SongTempoPercent(static_cast<int>(i), static_cast<int>(ownTempo));
                out.SetVolume(row.Goodnight->SongVolume(static_cast<int>(i)));
            }
            filter.Apply(settings);
            const auto ownQuarter = static_cast<std::uint32_t>(std::llround(midi.MicrosecondsPerTick() * midi.TicksPerQuarter()));
            midi.SetMicrosecondsPerQuarter(filter.QuarterMicroseconds(ownQuarter));
            std::int32_t lastTick = 0;
            for (const auto& track : midi.Tracks)
                if (!track->Events.empty())
                    lastTick = std::max(lastTick, track->Events.back().Time);
            songMs = lastTick * midi.MicrosecondsPerTick() / 1000.0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tirilo-tool: %s: %s\n", song.Name.c_str(), e.what());
            return 1;
        }
        if (row.Goodnight) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(song.Melody.constData());
            // Phrase ends at the tempo played.
            phrases = PhraseEnds({bytes, static_cast<std::size_t>(song.Melody.size())}, static_cast<int>(filter.MelodyChannel()));
            for (double& end : phrases)
                end = end * 100.0 / settings.TempoPercent;
            nextPhrase = 0;
            if (i + 1 == row.Songs.size())
                row.Goodnight->LastSong(clock.Now(), phrases, songMs);
            fade.start();
        }
        std::printf("%s spielt auf %s: %d Spuren, %d Schläge in der Minute, %s\n", song.Name.c_str(),
                    out.ProductName().c_str(), static_cast<int>(midi.Tracks.size()), midi.Bpm(),
                    Clock(songMs / 1000.0).c_str());
        std::fflush(stdout);
        shown = -1;
        progress.start();
        // A stream just made on a server that has just started may take most of
        // a second to tell its time (PulseAudio 16); each wake waits a quarter
        // of a second at most, and returns at once once the time is known.
        for (int wake = 0; wake < 4; ++wake)
            out.Wake();
        midi.PlayFromStart();
        out.SetTimeline(midi.StartTime(), midi.MicrosecondsPerTick() / 1000.0);
        rc = app.exec();
        progress.stop();
        midi.Halt();
        // Nothing new begins once the row is falling asleep.
        if (row.Goodnight && row.Goodnight->Phase(clock.Now()) == TGoodnightPhase::Fading) {
            fade.stop();
            asleep = true;
        }
        if (rc == 0 && !asleep)
            std::printf(tty ? "\r  %s / %s\n" : "  %s / %s\n", Clock(songMs / 1000.0).c_str(), Clock(songMs / 1000.0).c_str());
    }
    if (asleep) {
        // What still sounds dies away before the device closes.
        QTimer::singleShot(3000, &app, [] { QCoreApplication::exit(0); });
        app.exec();
        std::printf("Gute Nacht: leise ausgeklungen.\n");
    }
    fade.stop();
    return rc;
}

} // namespace

int CmdPlay(const TArgs& args)
{
    TPlaybackSettings settings;
    std::string problem;
    if (!PlaybackSettingsFrom(args, settings, problem))
        return UsageError(problem);
    if (args.Has("--list") && (args.Has("--song") || !args.file.empty()))
        return UsageError("play nimmt --list ohne DATEI und --song");
    if (args.Has("-o") && args.Has("--device"))
        return UsageError("-o schreibt, was der eingebaute Synthesizer spielt: ohne --device");
    if (args.Has("-o") && args.Text("-o").empty())
        return UsageError("-o braucht den Namen einer WAV-Datei");
    double minutes = 0;
    if (args.Has("--goodnight")) {
        if (!args.Has("--list"))
            return UsageError("--goodnight braucht --list NAME");
        bool number = false;
        minutes = QString::fromStdString(args.Text("--goodnight")).toDouble(&number);
        if (!number || minutes < 0 || minutes > 600)
            return UsageError("--goodnight nimmt die Minuten bis zum Einschlafen, 0 bis 600 (0: ohne Uhr)");
    }
    TPlayRow row;
    TSongList list;
    if (args.Has("--list")) {
        if (const int failed = ChooseList(args.Text("--list"), list, row.Songs))
            return failed;
    } else {
        TToolSong chosen;
        if (const int failed = ChooseSong(args, chosen))
            return failed;
        row.Songs.push_back(std::move(chosen));
    }

    int argc = 1;
    char name[] = "tirilo-tool";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    auto system = CreateLinuxMidiOutSystem(args.Has("-o") ? args.Text("-o") : SynthWavPathFromEnvironment());
    TMidiOutput out(*system);
    try {
        if (args.Has("--device"))
            out.SetProductName(args.Text("--device"));
        else
            out.SetDeviceID(0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tirilo-tool: %s\n", e.what());
        return 1;
    }
    if (!out.Open()) {
        std::string text = MidiOutErrorText(out.LastResult());
        std::fprintf(stderr, "tirilo-tool: %s geht nicht auf%s%s\n", out.ProductName().c_str(),
                     text.empty() ? "" : ": ", text.c_str());
        return 1;
    }
    if (args.Has("--goodnight")) {
        TMonotonicTickClock clock;
        // Minutes may have a fraction, for a short trial.
        row.Goodnight.emplace(TGoodnightChoice{std::llround(minutes * 60000), false}, clock.Now(), out.Volume());
    }
    const int rc = PlayRow(row, settings, app, out);

    // What the output went through, underruns included.
    const std::string status = out.Status();
    try {
        AllNotesOff(out);
        out.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tirilo-tool: %s\n", e.what());
        return 1;
    }
    if (rc == 0)
        std::printf("Fertig.\n");
    if (!status.empty())
        std::printf("%s\n", status.c_str());
    return rc;
}

} // namespace tirilo

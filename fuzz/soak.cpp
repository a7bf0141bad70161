// Long use under AddressSanitizer and LeakSanitizer: CYCLES (default 1000)
// cycles of open a song, play, pause, play to the end, stop, back, over all
// the songbook's songs in turn, through the song playback control on a fast
// hand-driven clock and the MIDI output double. Each cycle shows the song's
// picture, writes its melody to the private temporary file, runs the silent
// pass, sings the song with its verse pauses (the notes to the device, the
// syllables to the lyrics display), runs the silent pass again after the end,
// stops and goes back. Checks that the sequence of steps and highlighted
// syllables is the same in every cycle of a song and that memory stays flat:
// the heap's high-water mark in the last 100 cycles may not pass that of the
// first 100 by more than 64 KiB. Leaks are reported by LeakSanitizer at exit.
#include "base/Errors.h"
#include "base/Resources.h"
#include "library/Library.h"
#include "midi/MidiFile.h"
#include "midiout/MidiOutput.h"
#include "singalong/LyricsDisplay.h"
#include "singalong/SongControl.h"
#include "midi/ManualClock.h"
#include "system/ManualIntervalTimer.h"
#include "support/MidiOutTestDouble.h"
#include "singalong/HeadlessSong.h"
#include "system/PrivateTempDir.h"

#include <QApplication>
#include <QImage>

#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace tirilo;

constexpr int StepMs = 50; // a fast clock: five times the real timer's period

struct TSongbook {
    ManualClockServices clock;
    TMidiOutTestDouble devices{{"Soak Synth"}};
    TMidiOutput out{devices};
    TMidiFile midi{clock.Get()};
    TManualIntervalTimer pause;
    TPrivateTempDir temp;
    TLyricsDisplay box;
    TSilentSongPage page;
    TSongControl song{{midi, out, pause, temp, box, page}};
    std::vector<std::string> steps; // of the cycle running
    size_t peak = 0;

    TSongbook()
    {
        song.OnStep = [this](TSongStep step) {
            static const char* names[] = {"ready", "", "pause", "verse", "end"};
            steps.push_back(step == TSongStep::Syllable ? box.CurrentSyllable : names[static_cast<int>(step)]);
        };
    }

    void Sample() { peak = std::max(peak, __sanitizer_get_current_allocated_bytes()); }

    // Moves time on until `until` holds; false if it never does.
    template <typename Until>
    bool Run(Until until)
    {
        for (int step = 0; step < 200000; ++step) {
            if (until())
                return true;
            QCoreApplication::sendPostedEvents(); // a silent pass asked for runs
            clock.clock.value += StepMs;
            pause.Advance(StepMs);
            if (midi.Playing())
                midi.Tick();
        }
        return false;
    }

    std::vector<std::string> Cycle(int number)
    {
        steps.clear();
        auto count = [this](const char* what) { return std::count(steps.begin(), steps.end(), what); };
        song.Liedstart(BuiltInSong(number));
        if (!Run([&] { return count("ready") == 1; }))
            throw Exception("song " + std::to_string(number) + " never gets ready");
        Sample();
        song.midiplay();
        // Pause after the fifth syllable, for three seconds, then on to the end.
        if (!Run([&] { return steps.size() >= 6; }))
            throw Exception("song " + std::to_string(number) + " sings fewer than five syllables");
        song.midiplay();
        Run([&, until = clock.clock.value + 3000] { return clock.clock.value >= until; });
        song.midiplay();
        if (!Run([&] { return count("ready") == 2; }))
            throw Exception("song " + std::to_string(number) + " does not end");
        Sample();
        song.midistop();
        song.zurueckinhalt();
        // The double's records are the test's, not the songbook's memory.
        devices.ClearLog();
        clock.priority.calls.clear();
        Sample();
        return steps;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> songs;
    for (int number = 1; number <= 19; ++number)
        if (HasResource(std::to_string(number) + "SOUND"))
            songs.push_back(number);
    if (songs.empty() || cycles < 200) {
        std::fprintf(stderr, "soak: no melodies, or fewer than 200 cycles\n");
        return 2;
    }

    std::map<int, std::vector<std::string>> first;
    size_t firstPeak = 0, lastPeak = 0;
    int differing = 0;
    try {
        TSongbook book;
        if (!book.out.Open())
            throw Exception("the device double does not open");
        for (int cycle = 0; cycle < cycles; ++cycle) {
            const int song = songs[static_cast<size_t>(cycle) % songs.size()];
            if (cycle == 100 || cycle == cycles - 100) {
                firstPeak = cycle == 100 ? book.peak : firstPeak;
                book.peak = 0;
            }
            auto [known, isNew] = first.emplace(song, book.Cycle(song));
            if (!isNew && known->second != book.steps)
                ++differing;
        }
        lastPeak = book.peak;
        if (!book.clock.dialogs.boxes.empty())
            throw Exception("a box was shown: " + book.clock.dialogs.boxes.front().text);
        book.out.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak: %s\n", e.what());
        return 1;
    }
    std::printf("soak: %d cycles over %zu songs; heap high-water mark: first 100 cycles %zu bytes, last 100 %zu bytes;"
                " step sequences differing from the song's first cycle: %d\n",
                cycles, songs.size(), firstPeak, lastPeak, differing);
    const bool flat = lastPeak <= firstPeak + 64 * 1024;
    if (!flat)
        std::printf("soak: memory grows\n");
    return flat && differing == 0 ? 0 : 1;
}

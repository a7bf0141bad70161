// Long use under AddressSanitizer and LeakSanitizer: CYCLES (default 1000)
// cycles of open a song, play, pause, play to the end, stop, back, over all
// the songbook's melodies in turn, on a fast hand-driven clock and the MIDI
// output double. Each cycle runs the song's silent pass into the lyric line
// builder, the audible pass sending every channel event to the device and
// every syllable to the highlight, and the silent pass again after the end.
// Checks that the highlight sequence (syllable and time) is the same in
// every cycle of a song and that memory stays flat: the high-water mark of
// the heap in the last 100 cycles may not pass that of the first 100 by more
// than 64 KiB. Leaks are reported by LeakSanitizer at exit.
#include "midi/MidiFile.h"
#include "midi/MidiOutput.h"
#include "platform/Errors.h"
#include "platform/Resources.h"
#include "singalong/LyricLineBuilder.h"
#include "singalong/SilentPass.h"
#include "support/ManualClock.h"
#include "support/MidiOutTestDouble.h"

#include <QCoreApplication>

#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tirilo;

using THighlights = std::vector<std::pair<std::string, int32_t>>; // syllable, tick

constexpr uint32_t kTickMs = 100; // a fast clock: ten times the real timer's period

struct TSongbook {
    ManualClockServices services;
    TMidiFile midi{services.Get()};
    TMidiOutTestDouble devices{{"Soak Synth"}};
    TMidiOutput out{devices};
    TStringList lines;
    std::string lineBuffer;
    TLyricLineBuilder builder{lines, lineBuffer};
    size_t peak = 0;

    void Sample() { peak = std::max(peak, __sanitizer_get_current_allocated_bytes()); }

    // Ticks until the clock stops or `until` says so; false when it never ends.
    template <typename Until>
    bool Run(Until until)
    {
        for (int tick = 0; tick < 100000; ++tick) {
            if (services.timer.running == 0 || until())
                return true;
            services.clock.value += kTickMs;
            midi.Tick();
        }
        return false;
    }

    void SilentPass(int song)
    {
        builder.SongNumber = song;
        bool ready = false;
        StartSilentPass(midi, builder, [&ready] { ready = true; });
        if (!Run([&] { return ready; }) || !ready)
            throw Exception("silent pass of song " + std::to_string(song) + " does not end");
        Sample();
    }

    // One cycle; returns the syllables highlighted in the audible pass.
    THighlights Cycle(int song, const QByteArray& melody)
    {
        // Open: load and collect the lines.
        midi.LoadFromBytes(reinterpret_cast<const uint8_t*>(melody.constData()), static_cast<size_t>(melody.size()));
        const int songBpm = midi.Bpm();
        int32_t last = 0;
        for (const auto& track : midi.Tracks)
            if (!track->Events.empty())
                last = std::max(last, track->Events.back().Time);
        SilentPass(song);

        // Play: notes to the device, syllables to the highlight.
        THighlights highlights;
        midi.SetBpm(songBpm);
        midi.SetOnMidiEvent([&](PMidiEvent e) {
            if (e->Status >= 0x80 && e->Status < 0xF0)
                out.PutEvent(TMyMidiEvent(e->Status, e->Data1, e->Data2));
            else if (e->Status == 255 && e->Data1 == 5)
                highlights.emplace_back(e->Text, e->Time);
        });
        midi.OnUpdateEvent = [&](void*) {
            if (midi.IsFinished())
                midi.Halt();
        };
        midi.PlayFromStart();
        Run([&] { return midi.TickPosition() >= last * 0.4; });
        Sample();
        // Pause, and play again to the end.
        midi.Halt();
        services.clock.value += 5000;
        midi.Resume();
        if (!Run([] { return false; }))
            throw Exception("song " + std::to_string(song) + " does not end");
        Sample();
        // The end: silence, and the silent pass again so that the song is ready once more.
        for (int channel = 0; channel < 16; ++channel)
            out.PutEvent(TMyMidiEvent(static_cast<uint8_t>(0xB0 + channel), 123, 0));
        SilentPass(song);
        // Stop and back: the clock halts, the lines go.
        midi.Halt();
        lines.clear();
        lineBuffer.clear();
        // The doubles' records are the test's, not the songbook's memory.
        devices.ClearLog();
        services.priority.calls.clear();
        Sample();
        return highlights;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 1000;
    QCoreApplication app(argc, argv);
    std::vector<std::pair<int, QByteArray>> songs;
    for (int number = 1; number <= 19; ++number)
        if (HasResource(std::to_string(number) + "SOUND"))
            songs.emplace_back(number, LoadResource(std::to_string(number) + "SOUND"));
    if (songs.empty() || cycles < 200) {
        std::fprintf(stderr, "soak: no melodies, or fewer than 200 cycles\n");
        return 2;
    }

    std::map<int, THighlights> first;
    size_t firstPeak = 0, lastPeak = 0;
    int differing = 0;
    try {
        TSongbook book;
        if (!book.out.Open())
            throw Exception("the device double does not open");
        for (int cycle = 0; cycle < cycles; ++cycle) {
            const auto& [song, melody] = songs[static_cast<size_t>(cycle) % songs.size()];
            if (cycle == 100 || cycle == cycles - 100) {
                firstPeak = cycle == 100 ? book.peak : firstPeak;
                book.peak = 0;
            }
            THighlights highlights = book.Cycle(song, melody);
            auto [known, isNew] = first.emplace(song, highlights);
            if (!isNew && known->second != highlights)
                ++differing;
            if (highlights.empty())
                throw Exception("song " + std::to_string(song) + " highlights nothing");
        }
        lastPeak = book.peak;
        book.out.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak: %s\n", e.what());
        return 1;
    }
    std::printf("soak: %d cycles over %zu songs; heap high-water mark: first 100 cycles %zu bytes, last 100 %zu bytes;"
                " highlight sequences differing from the song's first cycle: %d\n",
                cycles, songs.size(), firstPeak, lastPeak, differing);
    const bool flat = lastPeak <= firstPeak + 64 * 1024;
    if (!flat)
        std::printf("soak: memory grows\n");
    return flat && differing == 0 ? 0 : 1;
}

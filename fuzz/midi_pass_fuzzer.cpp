// The reader followed by what the songbook does with a melody: the whole
// silent pass into the lyric line builder, then the start of the audible
// pass at the song's own tempo, on a clock driven by hand. Nothing but the
// reader's errors escapes, no tick shows an error box, the song position
// stays a finite number that never goes back, and every event's due time is
// a millisecond count of the clock.
#include "base/Errors.h"
#include "midi/MidiFile.h"
#include "singalong/LyricLineBuilder.h"
#include "singalong/SilentPass.h"
#include "midi/ManualClock.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tirilo;
    ManualClockServices services;
    TMidiFile midi(services.Get());
    TStringList lines;
    std::string lineBuffer;
    TLyricLineBuilder builder(lines, lineBuffer);
    builder.VerseBreaks = size == 0 || data[0] % 2 == 0;
    int songBpm = 0;
    try {
        midi.LoadFromBytes(data, size);
        songBpm = midi.Bpm();
    } catch (const Exception&) {
        return 0;
    }
    // It may not end (an event at the largest position never falls due);
    // either way the melody gets back the handler it had: none.
    RunSilentPass(midi, builder);
    if (midi.OnMidiEvent())
        std::abort();

    try {
        midi.SetBpm(songBpm);
    } catch (const Exception&) {
        return 0;
    }
    midi.SetOnMidiEvent([&](PMidiEvent event) {
        builder.TakeEvent(*event);
        // The time a device is asked to play the event at, in milliseconds.
        const double due = midi.DueTime(*event);
        if (!std::isfinite(due) || due < 0 || due >= 4294967296.0)
            std::abort();
    });
    midi.PlayFromStart();
    double last = 0;
    for (int tick = 0; tick < 200 && !midi.IsFinished(); ++tick) {
        services.clock.value += tick < 100 ? 10 : 2000;
        midi.Tick();
        const double position = midi.TickPosition();
        if (!std::isfinite(position) || position < last)
            std::abort();
        last = position;
    }
    midi.Halt();
    if (!services.dialogs.boxes.empty())
        std::abort();
    return 0;
}

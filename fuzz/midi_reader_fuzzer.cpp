// The Standard MIDI File reader: any bytes load into tracks or fail with one
// of the reader's errors, and what loads is consistent: every event's time is
// the wrapping sum of the deltas before it (a delta of five or more bytes may
// wrap it backwards), and only note events carry a note length.
#include "base/Errors.h"
#include "midi/MidiFile.h"
#include "midi/ManualClock.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tirilo;
    ManualClockServices services;
    TMidiFile midi(services.Get());
    try {
        if (midi.LoadFromBytes(data, size) != static_cast<int>(midi.Tracks.size()))
            std::abort();
    } catch (const Exception&) {
    }
    for (const auto& track : midi.Tracks) {
        uint32_t time = 0;
        for (const TMidiEvent& event : track->Events) {
            time += static_cast<uint32_t>(event.DeltaTicks);
            // (A length that wrapped to -1 looks like a paired note-off's mark.)
            const bool note = event.Status >= 0x80 && event.Status <= 0x9F;
            if (event.Time != static_cast<int32_t>(time) || (event.NoteLength != 0 && !note))
                std::abort();
        }
    }
    return 0;
}

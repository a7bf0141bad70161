#include "SilentPass.h"

#include "midi/MidiFile.h"

#include <cstdint>
#include <limits>

namespace tirilo {

bool RunSilentPass(TMidiFile& midiFile, TLyricLineBuilder& builder)
{
    builder.Reset();
    struct RestoreHandler {
        TMidiFile& midi;
        TOnMidiEvent handler;
        ~RestoreHandler() { midi.SetOnMidiEvent(std::move(handler)); }
    } restore{midiFile, midiFile.OnMidiEvent()};
    midiFile.SetOnMidiEvent([&builder](PMidiEvent event) { builder.TakeEvent(*event); });
    for (auto& track : midiFile.Tracks)
        track->Rewind(0);
    // A track dispatches the events strictly before the position it is
    // given, so the largest position is as far as the clock ever gets.
    for (auto& track : midiFile.Tracks)
        track->PlayUntil(std::numeric_limits<std::int32_t>::max());
    if (!midiFile.IsFinished())
        return false;
    builder.FinishPass();
    return true;
}

} // namespace tirilo

#include "SilentPass.h"

#include "midi/MidiFile.h"

namespace tirilo {

void StartSilentPass(TMidiFile& midiFile, TLyricLineBuilder& builder, std::function<void()> done)
{
    builder.Reset();
    midiFile.SetOnMidiEvent([&builder](PMidiEvent event) { builder.TakeEvent(*event); });
    midiFile.OnUpdateEvent = [&midiFile, &builder, done = std::move(done)](void*) {
        if (!midiFile.IsFinished())
            return;
        midiFile.Halt();
        builder.FinishPass();
        if (done)
            done();
    };
    midiFile.SetBpm(SilentBpm);
    midiFile.PlayFromStart();
}

} // namespace tirilo

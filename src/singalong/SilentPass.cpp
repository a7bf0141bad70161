#include "SilentPass.h"

#include "midi/MidiFile.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/PeriodicTimer.h"
#include "platform/Priority.h"
#include "platform/TickClock.h"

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

TStringList CollectLyricLines(const std::string& midiPath, int songNumber)
{
    TManualPeriodicTimer timer;
    TManualTickClock clock;
    TRecordedPriority priority;
    TRecordedDialogs dialogs;
    TMidiFile midiFile({timer, clock, priority, dialogs});
    midiFile.Filename = midiPath;
    midiFile.Load();

    TStringList lines;
    std::string lineBuffer;
    TLyricLineBuilder builder(lines, lineBuffer);
    builder.SongNumber = songNumber;
    bool finished = false;
    StartSilentPass(midiFile, builder, [&finished] { finished = true; });
    // Ten milliseconds a tick, as the real timer runs; the position stops
    // growing at the largest tick count after about half a minute, so an
    // event placed beyond it would never fall due: give up then.
    // The tick is handled straight away rather than posted, as there is no
    // event loop here.
    for (int tick = 0; tick < 5000 && !finished && timer.running != 0; ++tick) {
        clock.value += 10;
        midiFile.Tick();
    }
    if (!dialogs.boxes.empty())
        throw Exception(dialogs.boxes.front().text);
    if (!finished)
        throw Exception("Die Melodie endet nicht");
    return lines;
}

} // namespace tirilo

#include "support/CollectLyricLines.h"

#include "base/Errors.h"
#include "midi/MidiFile.h"
#include "singalong/SilentPass.h"
#include "support/ManualClock.h"

namespace tirilo {

TStringList CollectLyricLines(const std::string& midiPath, int songNumber)
{
    ManualClockServices services;
    TMidiFile midiFile(services.Get());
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
    for (int tick = 0; tick < 5000 && !finished && services.timer.running != 0; ++tick) {
        services.clock.value += 10;
        midiFile.Tick();
    }
    if (!services.dialogs.boxes.empty())
        throw Exception(services.dialogs.boxes.front().text);
    if (!finished)
        throw Exception("Die Melodie endet nicht");
    return lines;
}

} // namespace tirilo

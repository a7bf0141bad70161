/*
 * Loads a melody file, runs the silent pass over it and returns the lyric lines the builder
 * gathered on the way.
 */
#include "support/CollectLyricLines.h"

#include "base/Errors.h"
#include "library/Catalogue.h"
#include "midi/MidiFile.h"
#include "singalong/SilentPass.h"
#include "midi/ManualClock.h"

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
    // Set before the pass starts; just one song number, BuiltInSongWithoutVersePause, goes without
    // verse breaks.
    builder.VerseBreaks = songNumber != BuiltInSongWithoutVersePause;
    if (!RunSilentPass(midiFile, builder))
        throw Exception("Die Melodie endet nicht");
    return lines;
}

} // namespace tirilo

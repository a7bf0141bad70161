#pragma once
// The silent pass: a loaded melody's events handed to the lyric line
// builder from its start to its end, nothing sent to a device. The program
// runs it before a song can be sung; the developer tool, the tests and the
// fuzzer run the very same pass.
#include "singalong/LyricLineBuilder.h"

namespace tirilo {

class TMidiFile;

// Runs the pass at once, without the clock: every track rewound as
// PlayFromStart rewinds it, then dispatched to its end, one track after
// the other (as one tick of the clock that finds the whole song due
// dispatches them). The builder is emptied first and gets every event;
// the melody's own event handler is restored afterwards. When every track
// has ended, the two closing empty lines are appended and true comes back;
// false when a track holds an event at the largest position, which never
// falls due (the lines then stay as collected, unclosed).
bool RunSilentPass(TMidiFile& midiFile, TLyricLineBuilder& builder);

} // namespace tirilo

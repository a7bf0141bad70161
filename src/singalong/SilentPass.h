#pragma once
// The silent pass: the melody dispatched at a tempo so high that the whole
// song falls due within the clock's first tick or two, its text events
// collected into display lines and nothing sent to a device.
#include "singalong/LyricLineBuilder.h"

#include <functional>
#include <string>

namespace tirilo {

class TMidiFile;

constexpr int SilentBpm = 20000000;

// Starts the pass on a loaded melody: the builder gets every event, and
// when every track has finished the clock halts, the two closing empty
// lines are appended and done is called.
void StartSilentPass(TMidiFile& midiFile, TLyricLineBuilder& builder, std::function<void()> done);

} // namespace tirilo

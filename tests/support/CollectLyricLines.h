#pragma once
// The whole silent pass over a melody file with a clock ticked by hand (no
// timer thread, no event loop), for tools and tests.
#include "singalong/LyricLineBuilder.h"

#include <string>

namespace tirilo {

// Load errors propagate; a box the clock would have shown and a melody that
// never ends are raised as exceptions.
TStringList CollectLyricLines(const std::string& midiPath, int songNumber);

} // namespace tirilo

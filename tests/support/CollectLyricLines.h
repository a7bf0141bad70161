#pragma once
// The songbook's silent pass over a melody file, for tools and tests.
#include "singalong/LyricLineBuilder.h"

#include <string>

namespace tirilo {

// Load errors propagate; a melody that never ends is raised as an exception.
TStringList CollectLyricLines(const std::string& midiPath, int songNumber);

} // namespace tirilo

#pragma once
// The sub-commands of tirilo-tool; each gets the arguments after its name
// and returns the process exit code.
#include "singalong/PlaybackFilter.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tirilo {

using Args = std::vector<std::string>;

int CmdEvents(const Args& args);
int CmdLyrics(const Args& args);
int CmdDevices(const Args& args);
int CmdPlay(const Args& args);
int CmdSingalong(const Args& args);
int CmdSheet(const Args& args);
int CmdExport(const Args& args);

// Options that change how a song sounds: --key N, --tempo PERCENT,
// --no-melody. Takes args[i] (and its value, moving i on) into `settings`
// and returns true when it is one of them; `problem` tells a bad value.
bool PlaybackOption(const Args& args, std::size_t& i, TPlaybackSettings& settings, std::string& problem);
// The options above that take no value.
inline const std::vector<std::string> PlaybackFlags = {"--no-melody"};

} // namespace tirilo

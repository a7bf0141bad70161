#pragma once
// The sub-commands of tirilo-tool; each gets the arguments after its name
// and returns the process exit code.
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

} // namespace tirilo

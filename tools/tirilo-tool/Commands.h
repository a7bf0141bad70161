#pragma once
// The sub-commands of tirilo-tool; each gets its arguments already checked
// against its entry in the command table and returns the process exit code.
#include "singalong/PlaybackFilter.h"

#include <map>
#include <string>

namespace tirilo {

// A command's arguments, parsed once by the command table.
struct TArgs {
    std::string file;                           // empty for a command that takes none
    std::map<std::string, std::string> options; // option name -> its value (the last one given; empty for a flag)

    bool Has(const std::string& option) const { return options.count(option) != 0; }
    std::string Text(const std::string& option, const std::string& fallback = {}) const
    {
        auto it = options.find(option);
        return it == options.end() ? fallback : it->second;
    }
    // The option's value as a whole number (atoi: text that is no number gives 0).
    int Number(const std::string& option, int fallback) const;
};

// Prints `message` after "tirilo-tool: " on stderr and returns exit code 1.
int Fail(const std::string& message);
// A command line that does not fit: prints `problem` after "tirilo-tool: "
// and the usage on stderr, and returns exit code 2.
int UsageError(const std::string& problem);

int CmdEvents(const TArgs& args);
int CmdLyrics(const TArgs& args);
int CmdDevices(const TArgs& args);
int CmdPlay(const TArgs& args);
int CmdSingalong(const TArgs& args);
int CmdSheet(const TArgs& args);
int CmdExport(const TArgs& args);

// The options that change how a song sounds (--key N, --tempo PERCENT,
// --no-melody) into `settings`; false, with `problem` told, for a bad value.
bool PlaybackSettingsFrom(const TArgs& args, TPlaybackSettings& settings, std::string& problem);

} // namespace tirilo

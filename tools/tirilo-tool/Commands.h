#pragma once
// The sub-commands of tirilo-tool; each gets its arguments already checked
// against its entry in the command table and returns the process exit code.
#include "import/Importers.h"
#include "library/Song.h"
#include "singalong/PlaybackFilter.h"

#include <QByteArray>

#include <map>
#include <optional>
#include <vector>
#include <string>

namespace tirilo {

// A command's arguments, parsed once by the command table.
struct TArgs {
    std::string file;                           // empty for a command that takes none
    std::vector<std::string> files;             // every word that is no option, in order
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

// Prints `message` on stderr and returns exit code 1.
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
int CmdImport(const TArgs& args);
int CmdLibrary(const TArgs& args);
int CmdRemove(const TArgs& args);
int CmdList(const TArgs& args);

// The songbook's importers of outside song files, made once.
const std::vector<TImporter>& ToolImporters();

// The song a command works on and its melody: with --song ID the library's
// song (FILE, if given too, is its melody instead, in the songbook's
// dialect); without, FILE: an outside song file, imported in memory and not
// stored, or a melody in the songbook's dialect (a name without an
// importer's ending). Returns 0, or the exit code after the problem was told.
struct TToolSong {
    TSong Song;
    QByteArray Melody;
    std::string Name; // for messages
};
int ChooseSong(const TArgs& args, TToolSong& chosen);
// The songs of the song list `name` that the library still has, in the
// list's order (a song it no longer has is named on stderr). Returns 0, or
// the exit code after the problem was told.
int ChooseList(const std::string& name, struct TSongList& list, std::vector<TToolSong>& songs);

// The value of --key that asks for the key for children's voices.
inline constexpr const char* ChildrenKeyWord = "kinder";
// That key for a melody (Standard MIDI File bytes): inside d¹–e² where one
// within -7 … 7 can; none when the melody has no notes or cannot be read.
std::optional<int> ChildrenKeyOf(const QByteArray& melody);

// The options that change how a song sounds (--key N, --tempo PERCENT,
// --no-melody) into `settings`; false, with `problem` told, for a bad value.
// "--key kinder" takes the key for children's voices of the melody in FILE;
// without FILE the caller sets it from the song's melody.
bool PlaybackSettingsFrom(const TArgs& args, TPlaybackSettings& settings, std::string& problem);

} // namespace tirilo

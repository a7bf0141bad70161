// tirilo-tool: a developer's companion to the songbook, for whoever writes
// melodies and for tests.
#include "Commands.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tirilo {
namespace {

// One entry per subcommand: the table is the dispatch, the usage and the
// help. Arguments are checked against `files` and `options` before `run`
// sees them, so every subcommand rejects a stray argument the same way.
struct TSubcommand {
    // Compared with the first argument exactly, upper and lower case included.
    const char* name;
    // Its return value becomes the exit code of the process.
    int (*run)(const Args&);
    int files;                        // file arguments, exactly this many
    // Every option listed here takes a value; ArgumentProblem always consumes the argument that
    // follows.
    std::vector<std::string> options; // options, each followed by a value
    const char* synopsis;             // the usage line after "tirilo-tool "
    const char* summary;              // one line for the command list
    const char* help;                 // what it does, its options
    const char* example;
};

// The table is built on the first call and shared by all later ones, so references to its entries
// stay valid until the program ends. The order of the entries is the order in the usage text and
// the command list.
const std::vector<TSubcommand>& Subcommands()
{
    static const std::vector<TSubcommand> table = {
        {"events", CmdEvents, 1, {}, "events FILE",
         "print a melody's events as JSON",
         "Reads a Standard MIDI File as the songbook does and prints its header\n"
         "and every track's events as JSON (status, data, text, ticks, time).",
         "tirilo-tool events resources/compiled/1SOUND"},
        {"lyrics", CmdLyrics, 1, {"--song"}, "lyrics FILE [--song N]",
         "print the lyric lines the songbook shows for a melody",
         "Plays a melody silently in real time and prints the lyric lines the\n"
         "songbook would show, as a JSON list.\n"
         "  --song N  the song's number, for songs with special verse handling",
         "tirilo-tool lyrics resources/compiled/6SOUND --song 6"},
        {"devices", CmdDevices, 0, {}, "devices",
         "list the MIDI output devices",
         "Lists the MIDI output devices by number: -1 the mapper, 0 the built-in\n"
         "synthesizer, then the ALSA sequencer ports.",
         "tirilo-tool devices"},
        {"play", CmdPlay, 1, {"--device"}, "play FILE [--device NAME]",
         "play a melody on a MIDI output device",
         "Plays a melody in real time and shows the position once a second.\n"
         "  --device NAME  the output device's product name (default: the\n"
         "                 built-in synthesizer)",
         "TIRILO_SYNTH_WAV=song.wav tirilo-tool play resources/compiled/1SOUND"},
        {"singalong", CmdSingalong, 1, {"--song"}, "singalong FILE [--song N]",
         "follow a whole sing-along step by step as JSON lines",
         "Runs the songbook's song playback control on a melody (in place of the\n"
         "song's resource) over a clock driven by hand, a test device and an\n"
         "off-screen lyrics display: the silent pass, play as soon as it is\n"
         "ready, the audible pass with its verse pauses, to the end. Prints one\n"
         "JSON object per step: ready, syllable (with the row and left edge of\n"
         "the highlight and both rows' texts), versepause, verseend, end; \"t\"\n"
         "is milliseconds of song time since play.\n"
         "  --song N  the song's number (default 1; song 6 has no verse pauses)",
         "tirilo-tool singalong resources/compiled/1SOUND --song 1"},
    };
    return table;
}

// Goes to stderr after a mistake and to stdout when help was asked for, so that help can be piped.
void PrintUsage(std::FILE* to)
{
    const char* lead = "usage: ";
    for (const TSubcommand& c : Subcommands()) {
        std::fprintf(to, "%stirilo-tool %s\n", lead, c.synopsis);
        // Seven spaces, as wide as "usage: ", so that the following commands line up under the
        // first.
        lead = "       ";
    }
    std::fprintf(to, "%stirilo-tool COMMAND --help\n", lead);
    std::fprintf(to, "%stirilo-tool --help | --version\n", lead);
}

// Returns 2, which lets a script tell a wrong call from a command that ran and failed with 1.
int UsageError(const std::string& problem)
{
    std::fprintf(stderr, "tirilo-tool: %s\n", problem.c_str());
    PrintUsage(stderr);
    return 2;
}

void PrintHelp()
{
    std::puts("tirilo-tool: inspects and plays the songbook's melodies.\n");
    PrintUsage(stdout);
    std::puts("\nCommands:");
    // Names and summaries come from the table, so a new entry shows up here without a change.
    for (const TSubcommand& c : Subcommands())
        std::printf("  %-8s %s\n", c.name, c.summary);
    std::puts("\nEnvironment:\n"
              "  TIRILO_SYNTH_WAV  the built-in synthesizer writes into this WAV file\n"
              "                    instead of the sound card\n"
              "  TIRILO_SOUNDFONT  the built-in synthesizer's sound font (default:\n"
              "                    FluidR3_GM where installed, else TimGM6mb)\n"
              "\n"
              "Example: tirilo-tool lyrics resources/compiled/1SOUND --song 1\n"
              "Each command's --help tells more.");
}

void PrintCommandHelp(const TSubcommand& c)
{
    // The help text has no line break at its end; the format adds it and the blank line before the
    // example.
    std::printf("usage: tirilo-tool %s\n%s\n\nExample: %s\n", c.synopsis, c.help, c.example);
}

// Returns an empty text when `args` fit the command.
std::string ArgumentProblem(const TSubcommand& c, const Args& args)
{
    // Counts what is neither an option nor an option's value. For "FILE --song 6" the first
    // argument makes it 1, --song is known and takes the 6 along, and the result is 1.
    int files = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is too short to be an option and counts as a file.
        if (a.size() > 1 && a[0] == '-') {
            bool known = false;
            for (const std::string& o : c.options)
                known = known || o == a;
            if (!known)
                return "unknown option " + a + " for " + c.name;
            // Steps onto the value, which the loop's own increment then passes, so it is never
            // taken for a file or an option, even if it starts with a dash.
            if (++i == args.size())
                return a + " needs a value";
        } else {
            ++files;
        }
    }
    // The wording knows only "no file" and "one file"; an entry that takes more files would need
    // another text.
    if (files != c.files)
        return std::string(c.name) + " takes " + (c.files == 0 ? "no file" : "one file");
    return {};
}

} // namespace
} // namespace tirilo

int main(int argc, char** argv)
{
    using namespace tirilo;
    if (argc < 2)
        return UsageError("a command is needed");
    const std::string command = argv[1];
    // These words are handled before the table is searched, so an entry named "help" could never
    // be reached.
    if (command == "--help" || command == "-h" || command == "help") {
        PrintHelp();
        return 0;
    }
    if (command == "--version") {
        std::printf("tirilo-tool %s\n", TIRILO_VERSION);
        return 0;
    }
    // The test of argc above keeps this range valid; with a command alone it is empty.
    Args args(argv + 2, argv + argc);
    for (const TSubcommand& c : Subcommands()) {
        if (command != c.name)
            continue;
        // Looked for before the arguments are checked, so "play --help" works although the file is
        // missing. It wins in any position, even right after an option that expects a value.
        for (const std::string& a : args) {
            if (a == "--help" || a == "-h") {
                PrintCommandHelp(c);
                return 0;
            }
        }
        // Only arguments that pass this check reach the command, so the number of files and the
        // option names are settled by then. The values themselves are not looked at here.
        std::string problem = ArgumentProblem(c, args);
        if (!problem.empty())
            return UsageError(problem);
        return c.run(args);
    }
    // Reached only when no name matched, since a matching entry returns from within the loop.
    return UsageError("unknown command " + command);
}

// tirilo-tool: a developer's companion to the songbook, for whoever writes
// melodies and for tests.
#include "Commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace tirilo {

int TArgs::Number(const std::string& option, int fallback) const
{
    return Has(option) ? std::atoi(Text(option).c_str()) : fallback;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

namespace {

using Words = std::vector<std::string>;

// One entry per subcommand: the table is the dispatch, the usage and the
// help. Arguments are checked against `files` and `options` before `run`
// sees them, so every subcommand rejects a stray argument the same way.
struct TSubcommand {
    const char* name;
    int (*run)(const TArgs&);
    int files;                        // file arguments, exactly this many (-1: none or one)
    std::vector<std::string> options; // options, each followed by a value
    const char* synopsis;             // the usage line after "tirilo-tool "
    const char* summary;              // one line for the command list
    const char* help;                 // what it does, its options
    const char* example;
    std::vector<std::string> flags = {}; // options without a value
};

const std::vector<TSubcommand>& Subcommands()
{
    static const std::vector<TSubcommand> table = {
        {"events", CmdEvents, 1, {}, "events FILE",
         "print a melody's events as JSON",
         "Reads a Standard MIDI File as the songbook does and prints its header\n"
         "and every track's events as JSON (status, data, text, ticks, time).",
         "tirilo-tool events resources/compiled/1SOUND"},
        {"lyrics", CmdLyrics, -1, {"--song"}, "lyrics (FILE | --song ID | FILE --song ID)",
         "print the lyric lines the songbook shows for a song",
         "Runs the songbook's silent pass over a song (as fast as it goes, not\n"
         "in real time) and prints the lyric lines the songbook would show, as\n"
         "a JSON list.\n"
         "  FILE       a song file (.mid, .kar, ...: imported in memory, not\n"
         "             stored) or a melody in the songbook's own form\n"
         "  --song ID  a song of the library (see library): a built-in song's\n"
         "             number or an own song's id; with FILE, FILE is its melody\n"
         "             and the song gives the verse handling",
         "tirilo-tool lyrics resources/compiled/6SOUND --song 6"},
        {"devices", CmdDevices, 0, {}, "devices",
         "list the MIDI output devices",
         "Lists the MIDI output devices by number: -1 the mapper, 0 the built-in\n"
         "synthesizer, then the ALSA sequencer ports.",
         "tirilo-tool devices"},
        {"play", CmdPlay, -1, {"--song", "--device", "--key", "--tempo"},
         "play (FILE | --song ID) [--device NAME] [--key N] [--tempo PERCENT] [--no-melody]",
         "play a song on a MIDI output device",
         "Plays a song in real time and shows the position once a second.\n"
         "  FILE, --song ID  the song, as for lyrics\n"
         "  --device NAME    the output device's product name (default: the\n"
         "                   built-in synthesizer)\n"
         "  --key N          every note but the drums' N semitones up (-7 to 7);\n"
         "                   kinder: the key that puts the melody inside d¹-e²\n"
         "  --tempo PERCENT  the song's own tempo times PERCENT/100 (50 to 150)\n"
         "  --no-melody      the melody's channel silent, all else playing",
         "TIRILO_SYNTH_WAV=song.wav tirilo-tool play resources/compiled/1SOUND", {"--no-melody"}},
        {"singalong", CmdSingalong, -1, {"--song", "--key", "--tempo"},
         "singalong (FILE | --song ID | FILE --song ID) [--key N] [--tempo PERCENT] [--no-melody]",
         "follow a whole sing-along step by step as JSON lines",
         "Runs the songbook's song playback control on a song over a clock\n"
         "driven by hand, a test device and an off-screen lyrics display: the\n"
         "silent pass, play as soon as it is\n"
         "ready, the audible pass with its verse pauses, to the end. Prints one\n"
         "JSON object per step: ready, syllable (with the row and left edge of\n"
         "the highlight and both rows' texts), versepause, verseend, end; \"t\"\n"
         "is milliseconds of song time since play.\n"
         "  FILE, --song ID  the song, as for lyrics (song 6 has no verse pauses)\n"
         "  --key N, --tempo PERCENT, --no-melody  as for play",
         "tirilo-tool singalong resources/compiled/1SOUND --song 1", {"--no-melody"}},
        {"sheet", CmdSheet, 0, {"--song", "--key", "-o"}, "sheet (--song N | --all) [--key K] -o FILE.pdf",
         "print a song sheet or the whole songbook as PDF",
         "Writes an A4 song sheet as PDF: title, key, picture, the first verse's\n"
         "melody engraved with its chords, the other verses. With --all the whole\n"
         "songbook: cover, contents with page numbers and every song's sheet.\n"
         "A missing picture or engraving is named on stderr (exit 1) and the rest\n"
         "is printed all the same.\n"
         "  --song N  the song's number\n"
         "  --all     every song\n"
         "  --key K   semitones up (negative: down), -7 to 7; default 0, the song's own key;\n"
         "            kinder: each song in the key for children's voices (inside d¹-e²)",
         "tirilo-tool sheet --song 19 --key 2 -o weisst-du.pdf", {"--all"}},
        {"export", CmdExport, 0, {"--song", "--key", "-o"}, "export --song N --musicxml [--key K] -o FILE",
         "write a song's first verse as MusicXML",
         "Writes the melody of a song's first verse with its syllables and chord\n"
         "symbols as MusicXML 4.0 (partwise), for notation programs.\n"
         "  --song N    the song's number\n"
         "  --musicxml  the format (the only one)\n"
         "  --key K     semitones up (negative: down), -7 to 7, or kinder (inside d¹-e²)",
         "tirilo-tool export --song 1 --musicxml -o entchen.musicxml", {"--musicxml"}},
        {"import", CmdImport, 1, {"--title", "--picture", "--source"},
         "import FILE [--title T] [--picture P] [--source S]",
         "add a song file to the own book (\"Meine Lieder\")",
         "Reads a song file (MIDI, karaoke) as the songbook's add-song dialog\n"
         "does, converts it into the songbook's melody and stores it in the own\n"
         "book with the file unchanged, a picture and its preview. Prints the\n"
         "new song's id and title; a file that cannot be taken is told on stderr\n"
         "(exit 1) and nothing is stored.\n"
         "  --title T    the song's title (default: the file's, else its name)\n"
         "  --picture P  a JPEG or PNG picture (default: one drawn with the title)\n"
         "  --source S   where the song is from, e.g. a songbook's name",
         "tirilo-tool import laterne.kar --title \"Laterne, Laterne\" --picture laterne.jpg"},
        {"library", CmdLibrary, 0, {}, "library [--json]",
         "list the songs of the library",
         "Lists the songs of the built-in book and of the own book (\"Meine\n"
         "Lieder\"), one a line: id, book, title. With --json a list of objects\n"
         "with id, title and book, and for an own song where it came from\n"
         "(format, file, source, date) and its melody channel. A song folder that\n"
         "cannot be read is named on stderr.\n"
         "  --json  as JSON",
         "tirilo-tool library --json", {"--json"}},
        {"remove", CmdRemove, 1, {}, "remove ID",
         "move an own song to the desktop's trash",
         "Moves the folder of the own song ID to the desktop's trash and says\n"
         "so; exit 1, the song kept, where there is no trash or no such song.",
         "tirilo-tool remove laterne-laterne"},
    };
    return table;
}

void PrintUsage(std::FILE* to)
{
    const char* lead = "usage: ";
    for (const TSubcommand& c : Subcommands()) {
        std::fprintf(to, "%stirilo-tool %s\n", lead, c.synopsis);
        lead = "       ";
    }
    std::fprintf(to, "%stirilo-tool COMMAND --help\n", lead);
    std::fprintf(to, "%stirilo-tool --help | --version\n", lead);
}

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
    // The descriptions start in one column, two spaces after the longest name.
    int width = 0;
    for (const TSubcommand& c : Subcommands())
        width = std::max(width, static_cast<int>(std::strlen(c.name)));
    for (const TSubcommand& c : Subcommands())
        std::printf("  %-*s  %s\n", width, c.name, c.summary);
    std::puts("\nEnvironment:\n"
              "  TIRILO_SYNTH_WAV  the built-in synthesizer writes into this WAV file\n"
              "                    instead of the sound card\n"
              "  TIRILO_SOUNDFONT  the built-in synthesizer's sound font (default:\n"
              "                    FluidR3_GM where installed, else TimGM6mb)\n"
              "  TIRILO_LIBRARY_DIR  the own songs' folder (default:\n"
              "                    $XDG_DATA_HOME/tirilo/lieder, ~/.local/share/tirilo/lieder)\n"
              "\n"
              "Example: tirilo-tool lyrics resources/compiled/1SOUND --song 1\n"
              "Each command's --help tells more.");
}

void PrintCommandHelp(const TSubcommand& c)
{
    std::printf("usage: tirilo-tool %s\n%s\n\nExample: %s\n", c.synopsis, c.help, c.example);
}

// Parses `words` into `args`; returns an empty text when they fit the command.
std::string ParseArguments(const TSubcommand& c, const Words& words, TArgs& args)
{
    int files = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& a = words[i];
        if (a.size() > 1 && a[0] == '-') {
            bool known = false;
            for (const std::string& o : c.options)
                known = known || o == a;
            bool flag = false;
            for (const std::string& f : c.flags)
                flag = flag || f == a;
            if (flag) {
                args.options[a] = "";
                continue;
            }
            if (!known)
                return "unknown option " + a + " for " + c.name;
            if (++i == words.size())
                return a + " needs a value";
            args.options[a] = words[i];
        } else {
            ++files;
            args.file = a;
        }
    }
    if (c.files < 0 ? files > 1 : files != c.files)
        return std::string(c.name) + " takes " + (c.files == 0 ? "no file" : c.files < 0 ? "at most one file" : "one file");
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
    if (command == "--help" || command == "-h" || command == "help") {
        PrintHelp();
        return 0;
    }
    if (command == "--version") {
        std::printf("tirilo-tool %s\n", TIRILO_VERSION);
        return 0;
    }
    const Words words(argv + 2, argv + argc);
    for (const TSubcommand& c : Subcommands()) {
        if (command != c.name)
            continue;
        for (const std::string& a : words) {
            if (a == "--help" || a == "-h") {
                PrintCommandHelp(c);
                return 0;
            }
        }
        TArgs args;
        std::string problem = ParseArguments(c, words, args);
        if (!problem.empty())
            return UsageError(problem);
        return c.run(args);
    }
    return UsageError("unknown command " + command);
}

// tirilo-tool: the songbook's songs without its window, for parents who
// record or print a song, for whoever writes melodies, and for tests.
#include "Commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace tirilo {

// The fallback counts only when the option is absent. A given text goes through atoi, so "3x"
// yields 3 and a text without a leading number yields 0.
int TArgs::Number(const std::string& option, int fallback) const
{
    return Has(option) ? std::atoi(Text(option).c_str()) : fallback;
}

// Returns the status so that a command can write `return Fail(...)`. The message is printed as it
// is; a caller that wants "tirilo-tool: " in front puts it there itself.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

namespace {

using Words = std::vector<std::string>;

// A command that takes any number of words besides its options.
constexpr int AnyFiles = -2;

// One entry per subcommand: the table is the dispatch, the usage, the help
// and the manual page (--man). Arguments are checked against `files` and
// `options` before `run` sees them, so every subcommand rejects a stray
// argument the same way. In `help`, a line that starts with two spaces
// names an option ("  --song N  was es ist"; lines indented further go on
// with its text); the lines before the first option describe the command.
struct TSubcommand {
    // main compares this with the first argument exactly, so there are no abbreviations. PrintHelp
    // measures it in bytes to align the summaries, which fits only plain ASCII names.
    const char* name;
    int (*run)(const TArgs&);
    int files;                        // file arguments, exactly this many (-1: none or one; AnyFiles: any number)
    // An option belongs either here or in `flags`. ParseArguments looks at the flags first, so a
    // name in both would never take a value.
    std::vector<std::string> options; // options, each followed by a value
    const char* synopsis;             // the usage line after "tirilo-tool "
    const char* summary;              // one line for the command list
    // PrintManPage takes an option's name to end at the first double space. A name such as "--song
    // ID" may therefore hold single spaces, and at least two have to stand before its text.
    const char* help;                 // what it does, its options
    // No line break after the last example: Lines would return an empty line for it, which --help
    // would print as an empty "Beispiel:" and the manual page would count as a second example.
    const char* example;              // one a line; they run in the table's order (import before remove)
    // Stands last and has a default, so an entry without flags can simply leave it out.
    std::vector<std::string> flags = {}; // options without a value
};

// Built once on the first call; main and the printing functions then all walk the same table. A
// new command needs only an entry here and its function. The order of the entries is the order in
// the usage, the help and the manual page.
const std::vector<TSubcommand>& Subcommands()
{
    static const std::vector<TSubcommand> table = {
        {"events", CmdEvents, -1, {"--song"}, "events (DATEI | --song ID)",
         "die Ereignisse einer Melodie als JSON ausgeben",
         "Liest eine Standard-MIDI-Datei, wie das Liederbuch sie liest, oder die\n"
         "Melodie eines Lieds der Bibliothek, und gibt ihren Kopf und die\n"
         "Ereignisse jeder Spur als JSON aus (Status, Daten, Text, Ticks, Zeit).\n"
         "  DATEI      eine Melodie, so gelesen, wie sie ist\n"
         "  --song ID  ein Lied der Bibliothek, wie bei lyrics",
         "tirilo-tool events --song 1"},
        {"lyrics", CmdLyrics, -1, {"--song"}, "lyrics (DATEI | --song ID | DATEI --song ID)",
         "die Liedzeilen ausgeben, die das Liederbuch zu einem Lied zeigt",
         "Lässt den stummen Durchgang des Liederbuchs über ein Lied laufen (so\n"
         "schnell es geht, nicht in Echtzeit) und gibt die Liedzeilen, die das\n"
         "Liederbuch zeigen würde, als JSON-Liste aus.\n"
         "  DATEI      eine Lieddatei (.mid, .kar, ...: im Speicher aufgenommen,\n"
         "             nicht gespeichert) oder eine Melodie in der eigenen Form des\n"
         "             Liederbuchs\n"
         "  --song ID  ein Lied der Bibliothek (siehe library): die Nummer eines\n"
         "             eingebauten Lieds oder die ID eines eigenen; mit DATEI ist\n"
         "             DATEI seine Melodie, und das Lied gibt die Strophenfolge",
         "tirilo-tool lyrics --song 6"},
        {"devices", CmdDevices, 0, {}, "devices",
         "die MIDI-Ausgabegeräte auflisten",
         "Listet die MIDI-Ausgabegeräte mit ihren Nummern auf: -1 der Mapper, 0 der\n"
         "eingebaute Synthesizer, dann die Anschlüsse des ALSA-Sequencers.",
         "tirilo-tool devices"},
        {"play", CmdPlay, -1, {"--song", "--list", "--goodnight", "--device", "-o", "--key", "--tempo"},
         "play (DATEI | --song ID | --list NAME [--goodnight MINUTEN]) [--device NAME | -o DATEI.wav] [--key N] [--tempo PROZENT] [--no-melody]",
         "ein Lied auf einem MIDI-Ausgabegerät spielen",
         "Spielt ein Lied in Echtzeit und zeigt jede Sekunde, wo es steht.\n"
         "  DATEI, --song ID  das Lied, wie bei lyrics\n"
         "  --list NAME       jedes Lied des Singkreises NAME der Reihe nach, mit der\n"
         "                    Pause des Liederbuchs dazwischen (siehe list)\n"
         "  --goodnight MINUTEN  Gute Nacht: jedes Lied etwas leiser als das vorige;\n"
         "                    nach dem letzten oder nach MINUTEN (0: ohne Uhr) klingt\n"
         "                    es am Ende einer Zeile in 30 Sekunden leise aus\n"
         "  --device NAME     der Produktname des Ausgabegeräts (sonst der\n"
         "                    eingebaute Synthesizer)\n"
         "  -o DATEI.wav      der eingebaute Synthesizer schreibt das Lied in diese\n"
         "                    WAV-Datei statt auf die Soundkarte (wie TIRILO_SYNTH_WAV)\n"
         "  --key N           jeder Ton außer dem Schlagzeug N Halbtöne höher (-7 bis 7);\n"
         "                    kinder: die Tonart, in der die Melodie in d¹-e² liegt\n"
         "  --tempo PROZENT   das eigene Tempo des Lieds mal PROZENT/100 (50 bis 150)\n"
         "  --no-melody       die Melodiestimme stumm, alles andere spielt",
         "tirilo-tool play --song 1 -o lied.wav", {"--no-melody"}},
        {"singalong", CmdSingalong, -1, {"--song", "--list", "--key", "--tempo"},
         "singalong (DATEI | --song ID | DATEI --song ID | --list NAME) [--key N] [--tempo PROZENT] [--no-melody]",
         "ein ganzes Mitsingen Schritt für Schritt als JSON-Zeilen verfolgen",
         "Lässt die Liedsteuerung des Liederbuchs ein Lied abspielen, mit einer\n"
         "von Hand weitergestellten Uhr, einem Testgerät und einer unsichtbaren\n"
         "Liedtextanzeige: der stumme Durchgang, Abspielen sobald er fertig ist,\n"
         "der hörbare Durchgang mit seinen Strophenpausen, bis zum Ende. Gibt je\n"
         "Schritt ein JSON-Objekt aus: ready, syllable (mit Zeile und linkem Rand\n"
         "der Hervorhebung und den Texten beider Zeilen), versepause, verseend,\n"
         "end; \"t\" sind die Millisekunden Liedzeit seit dem Abspielen.\n"
         "  DATEI, --song ID  das Lied, wie bei lyrics (Lied 6 hat keine Strophenpausen)\n"
         "  --list NAME       jedes Lied des Singkreises NAME (siehe list) der Reihe\n"
         "                    nach: ein Ereignis song, wenn ein Lied beginnt, und\n"
         "                    pause mit dem nächsten Lied; \"t\" zählt dann vom\n"
         "                    ersten Lied an, mit den Pausen\n"
         "  --key N, --tempo PROZENT, --no-melody  wie bei play",
         "tirilo-tool singalong --song 1", {"--no-melody"}},
        {"sheet", CmdSheet, 0, {"--song", "--key", "-o", "--list"}, "sheet (--song N | --all | --list NAME) [--key K] -o DATEI.pdf",
         "ein Liedblatt oder das ganze Liederbuch als PDF drucken",
         "Schreibt ein Liedblatt in A4 als PDF: Titel, Tonart, Bild, die Melodie der\n"
         "ersten Strophe in Noten mit ihren Akkorden, die anderen Strophen. Mit\n"
         "--all das ganze Liederbuch: Titelseite, Inhalt mit Seitenzahlen und das\n"
         "Liedblatt jedes Lieds, danach der Teil „Meine Lieder“. Ein fehlendes\n"
         "Bild oder Notenbild wird auf stderr genannt (Rückgabewert 1), und das\n"
         "Übrige wird trotzdem gedruckt. Ein eigenes Lied aus MusicXML bekommt seine\n"
         "Noten von LilyPond (einmal je Tonart gesetzt, im Ordner des Lieds\n"
         "aufbewahrt); ohne LilyPond oder aus einer MIDI-Datei ein Blatt ohne\n"
         "Noten, mit den Strophen und ihren Akkorden.\n"
         "  --song N  die Nummer eines eingebauten Lieds, oder ID eines eigenen\n"
         "  --all     jedes eingebaute Lied, dann jedes eigene\n"
         "  --list NAME  das Liederheft eines Singkreises, mit seinem Namen als Titel:\n"
         "            seine eingebauten Lieder in seiner Reihenfolge, dann seine eigenen\n"
         "  --key K   Halbtöne höher (negativ: tiefer), -7 bis 7; sonst 0, die\n"
         "            eigene Tonart des Lieds; kinder: jedes Lied in der Tonart für\n"
         "            Kinderstimmen (in d¹-e²)\n"
         "  -o DATEI  die PDF-Datei, die geschrieben wird",
         "tirilo-tool sheet --song 19 --key 2 -o weisst-du.pdf", {"--all"}},
        {"export", CmdExport, 0, {"--song", "--key", "-o"}, "export --song N --musicxml [--key K] -o DATEI",
         "ein Lied als MusicXML schreiben",
         "Schreibt die Melodie der ersten Strophe eines eingebauten Lieds mit ihren\n"
         "Silben und Akkordsymbolen als MusicXML 4.0 (partwise), für\n"
         "Notensatzprogramme; von einem eigenen Lied aus MusicXML oder ABC seine\n"
         "Noten mit allen Strophen und Akkordsymbolen (ein Lied aus einer MIDI-\n"
         "oder Karaoke-Datei hat keine Noten: Rückgabewert 1).\n"
         "  --song N    die Nummer eines eingebauten Lieds, oder ID eines eigenen\n"
         "  --musicxml  das Format (das einzige)\n"
         "  --key K     Halbtöne höher (negativ: tiefer), -7 bis 7, oder kinder (in d¹-e²)\n"
         "  -o DATEI    die Datei, die geschrieben wird",
         "tirilo-tool export --song 1 --musicxml -o entchen.musicxml", {"--musicxml"}},
        {"import", CmdImport, 1, {"--title", "--picture", "--source", "--tune"},
         "import DATEI [--title T] [--picture P] [--source Q] [--tune N]",
         "eine Lieddatei in das eigene Buch (\"Meine Lieder\") aufnehmen",
         "Liest eine Lieddatei (MIDI, Karaoke, MusicXML, ABC), wie es der Dialog \"Lied\n"
         "hinzufügen\" des Liederbuchs tut, macht daraus eine Melodie des\n"
         "Liederbuchs und legt sie mit der unveränderten Datei, einem Bild und\n"
         "seiner Vorschau im eigenen Buch ab. Gibt die ID und den Titel des neuen\n"
         "Lieds aus; eine Datei, die nicht genommen werden kann, wird auf stderr\n"
         "genannt (Rückgabewert 1), und nichts wird gespeichert.\n"
         "  --title T    der Titel des Lieds (sonst der aus der Datei, sonst ihr Name)\n"
         "  --picture P  ein Bild, JPEG oder PNG (sonst eines mit dem Titel)\n"
         "  --source Q   woher das Lied kommt, etwa der Name eines Liederbuchs\n"
         "  --tune N     aus einer ABC-Datei mit mehreren Liedern das mit X:N (sonst das erste)",
         "tirilo-tool import /usr/share/doc/tirilo/examples/entchen.mid --title \"Meine Entchen\""},
        {"library", CmdLibrary, 0, {}, "library [--json]",
         "die Lieder der Bibliothek auflisten",
         "Listet die Lieder des eingebauten Buchs und des eigenen Buchs (\"Meine\n"
         "Lieder\") auf, eines je Zeile: ID, Buch, Titel. Mit --json eine Liste\n"
         "von Objekten mit ID, Titel und Buch, und bei einem eigenen Lied, woher\n"
         "es kam (Format, Datei, Quelle, Datum), und seine Melodiestimme. Ein\n"
         "Liedordner, der nicht gelesen werden kann, wird auf stderr genannt.\n"
         "  --json  als JSON",
         "tirilo-tool library --json\n"
         "tirilo-tool lyrics --song meine-entchen", {"--json"}},
        {"remove", CmdRemove, 1, {}, "remove ID",
         "ein eigenes Lied in den Papierkorb legen",
         "Legt den Ordner des eigenen Lieds ID in den Papierkorb des Desktops und\n"
         "sagt es; Rückgabewert 1, und das Lied bleibt, wo es keinen Papierkorb\n"
         "oder kein solches Lied gibt.",
         "tirilo-tool remove meine-entchen"},
        {"list", CmdList, AnyFiles, {}, "list [NAME ID...] [--wait]",
         "die Singkreise zeigen, einen anlegen oder ersetzen",
         "Ohne NAME zeigt list jeden Singkreis mit seinen Liedern (ID und Titel).\n"
         "Mit NAME und IDs legt es den Singkreis NAME mit diesen Liedern der\n"
         "Bibliothek in dieser Reihenfolge an oder ersetzt einen gleichen Namens.\n"
         "Ein beschädigter Singkreis wird auf stderr genannt und übersprungen.\n"
         "  NAME ID...  der Name des Singkreises und seine Lieder (siehe library)\n"
         "  --wait      nach der Pause wartet das nächste Lied auf einen Klick",
         "tirilo-tool list Morgenkreis 1 18 16\n"
         "tirilo-tool list\n"
         "tirilo-tool singalong --list Morgenkreis\n"
         "tirilo-tool sheet --list Morgenkreis -o morgenkreis.pdf\n"
         "tirilo-tool play --list Morgenkreis --goodnight 0.5 -o gute-nacht.wav", {"--wait"}},
    };
    return table;
}

// What tirilo-tool reads from its environment: --help and the manual page.
struct TEnvironmentEntry {
    // Used both for the width of the column in --help and as the tag in the manual page, where it
    // is printed without Roff. A name with a hyphen or backslash would need escaping there.
    const char* name;
    // Broken into lines by hand. PrintHelp indents the later lines to the text's column, while
    // roff fills them anew in the manual page.
    const char* text;
};
constexpr TEnvironmentEntry EnvironmentEntries[] = {
    {"TIRILO_SYNTH_WAV", "der eingebaute Synthesizer schreibt in diese WAV-Datei statt\n"
                         "auf die Soundkarte"},
    {"TIRILO_SOUNDFONT", "der Soundfont des eingebauten Synthesizers (sonst FluidR3_GM,\n"
                         "wo er installiert ist, sonst TimGM6mb)"},
    {"TIRILO_VERBOSE", "bei 1 sagt der eingebaute Synthesizer auf stderr, über welche\n"
                       "Ausgabe er spielt"},
    {"TIRILO_LIBRARY_DIR", "der Ordner der eigenen Lieder (sonst $XDG_DATA_HOME/tirilo/lieder,\n"
                           "meist ~/.local/share/tirilo/lieder)"},
    {"TIRILO_REGISTRY_DIR", "der Ordner der Einstellungen mit den Singkreisen (sonst\n"
                            "$XDG_CONFIG_HOME/tirilo, meist ~/.config/tirilo)"},
};

// What tirilo-tool reads and writes besides the files named on its command
// line: --help and the manual page.
struct TFileEntry {
    // In --help the path gets a line of its own with the text below, as paths are too uneven in
    // length for a shared column.
    const char* path;
    const char* text;
};
constexpr TFileEntry FileEntries[] = {
    {"~/.local/share/tirilo/lieder/", "die eigenen Lieder (\"Meine Lieder\"), jedes in einem Ordner:\n"
                                      "import legt sie an, remove legt sie in den Papierkorb"},
    {"~/.config/tirilo/HKEY_LOCAL_MACHINE.reg", "die Einstellungen des Liederbuchs: list liest und schreibt\n"
                                                 "darin die Singkreise"},
    {"/usr/share/doc/tirilo/examples/entchen.mid", "eine Melodie zum Ausprobieren von import"},
};

// Shared by --help, which prints it after its label, and the manual page, which passes it through
// Roff under a heading of its own.
constexpr const char* ExitStatusText =
    "0 wenn der Befehl gelang, 1 bei einem Fehler (eine Datei, die fehlt oder\n"
    "beschädigt ist, ein Gerät, das nicht aufgeht), 2 bei einem falschen Aufruf.";

// Writes to the stream it is given: stdout when the user asked for help, stderr when UsageError
// reports a wrong call.
void PrintUsage(std::FILE* to)
{
    const char* lead = "Aufruf: ";
    for (const TSubcommand& c : Subcommands()) {
        std::fprintf(to, "%stirilo-tool %s\n", lead, c.synopsis);
        // Eight blanks, as wide as "Aufruf: ", so that the later calls line up under the first.
        lead = "        ";
    }
    std::fprintf(to, "%stirilo-tool BEFEHL --help\n", lead);
    std::fprintf(to, "%stirilo-tool --help | --version | --man\n", lead);
}

// `text` with every line after the first indented by `indent` spaces.
std::string Indented(const char* text, int indent)
{
    // The blanks follow each line break, so "a\nb" with an indent of 4 becomes "a", then "b" after
    // four blanks. A line break at the very end would leave blanks hanging behind it.
    std::string out;
    for (const char* p = text; *p; ++p) {
        out += *p;
        if (*p == '\n')
            out.append(static_cast<std::size_t>(indent), ' ');
    }
    return out;
}

void PrintHelp()
{
    std::puts("tirilo-tool: prüft die Melodien des Liederbuchs, spielt und druckt seine Lieder.\n");
    PrintUsage(stdout);
    std::puts("\nBefehle:");
    // The descriptions start in one column, two spaces after the longest name.
    int width = 0;
    // The longest name is "singalong" with 9 characters, so each summary starts after 2 + 9 + 2 =
    // 13 characters.
    for (const TSubcommand& c : Subcommands())
        width = std::max(width, static_cast<int>(std::strlen(c.name)));
    for (const TSubcommand& c : Subcommands())
        std::printf("  %-*s  %s\n", width, c.name, c.summary);
    std::puts("\nUmgebung:");
    // Starts again at 0, because the variables form a column of their own whose width has nothing
    // to do with the command names.
    width = 0;
    for (const TEnvironmentEntry& e : EnvironmentEntries)
        width = std::max(width, static_cast<int>(std::strlen(e.name)));
    // The 4 stands for the two blanks before the name and the two after it. With
    // TIRILO_REGISTRY_DIR as the longest, at 19 characters, continued lines are indented by 23 and
    // meet the text above them.
    for (const TEnvironmentEntry& e : EnvironmentEntries)
        std::printf("  %-*s  %s\n", width, e.name, Indented(e.text, width + 4).c_str());
    std::puts("\nDateien:");
    // The 6 matches the six blanks in the format string; the two have to change together.
    for (const TFileEntry& f : FileEntries)
        std::printf("  %s\n      %s\n", f.path, Indented(f.text, 6).c_str());
    std::printf("\nRückgabewert: %s\n\n", ExitStatusText);
    std::puts("Beispiel: tirilo-tool lyrics --song 1\n"
              "Jeder Befehl sagt mit --help mehr.");
}

// Declared ahead because PrintCommandHelp splits the examples with it before its definition
// further down.
std::vector<std::string> Lines(const std::string& text);

// Prints the synopsis and the help text just as the table has them, so the line breaks and columns
// in `help` are what the user sees. Each example line gets its own "Beispiel:".
void PrintCommandHelp(const TSubcommand& c)
{
    std::printf("Aufruf: tirilo-tool %s\n%s\n\n", c.synopsis, c.help);
    for (const std::string& example : Lines(c.example))
        std::printf("Beispiel: %s\n", example.c_str());
}

// `text` for roff: backslashes kept, hyphens as minus signs (options stay
// typeable), a leading dot or quote not taken for a request.
std::string Roff(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        // roff reads a dot or an apostrophe as the start of a request only at the beginning of a
        // line. The zero-width \& goes in front, and the character itself is still added below, so
        // ".mid" becomes "\&.mid". Start of text counts as start of line, hence the test for i ==
        // 0.
        if ((ch == '.' || ch == '\'') && (i == 0 || text[i - 1] == '\n'))
            out += "\\&";
        // Going character by character keeps the backslashes added here from being escaped a
        // second time. "--key" comes out as "\-\-key".
        if (ch == '\\')
            out += "\\e";
        else if (ch == '-')
            out += "\\-";
        else
            out += ch;
    }
    return out;
}

// The lines of `text`.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    // The comparison includes text.size(), so an empty text gives one empty line and a text ending
    // in a line break gives an empty last one. For "ab\nc" the pieces are 0 to 2 and 3 to 4; then
    // `from` is 5, past the size of 4, and the loop ends.
    while (from <= text.size()) {
        // For the last line find returns npos, which min turns into the end of the text.
        const std::size_t end = std::min(text.find('\n', from), text.size());
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

// The manual page tirilo-tool(1), in roff, from the tables above.
void PrintManPage()
{
    // The manual page goes to stdout as roff source. Fixed texts in this function are already
    // escaped by hand; what comes from the tables mostly runs through Roff, so table entries are
    // written as plain text.
    std::printf(".TH TIRILO\\-TOOL 1 \"%s\" \"Tirilo %s\" \"Tirilo\"\n", TIRILO_RELEASE_DATE, TIRILO_VERSION);
    std::puts(".SH NAME\n"
              "tirilo\\-tool \\- Lieder des Liederbuchs Tirilo spielen, drucken und prüfen\n"
              ".SH ÜBERSICHT");
    // The synopsis stands on a line after .B, so only the program's name is bold. Without .br roff
    // would run all the calls together into one paragraph.
    for (const TSubcommand& c : Subcommands())
        std::printf(".B tirilo\\-tool\n%s\n.br\n", Roff(c.synopsis).c_str());
    std::puts(".B tirilo\\-tool\n.RB \\-\\-help \" | \" \\-\\-version \" | \" \\-\\-man\n"
              ".SH BESCHREIBUNG\n"
              ".B tirilo\\-tool\n"
              "spielt die Melodien des Liederbuchs\n"
              ".BR tirilo (1)\n"
              "ohne sein Fenster, über den eingebauten Synthesizer oder ein MIDI\\-Gerät,\n"
              "druckt seine Liedblätter, schreibt MusicXML und zeigt, was das Liederbuch\n"
              "aus einer Melodie liest: für Eltern, die ein Lied aufnehmen oder drucken,\n"
              "und für alle, die neue Melodien schreiben.\n"
              ".PP\n"
              "Jeder Befehl sagt mit\n"
              ".B \\-\\-help\n"
              "mehr.\n"
              ".SH BEFEHLE");
    for (const TSubcommand& c : Subcommands()) {
        std::printf(".SS %s\n.B tirilo\\-tool %s\n.PP\n", c.name, Roff(c.synopsis).c_str());
        // Remembers whether the text last written belongs to a .TP entry, whose indentation lasts
        // until something ends it.
        bool inOptions = false;
        for (const std::string& line : Lines(c.help)) {
            // Has to be tested before the two-space case, since a line with three or more leading
            // spaces also starts with two and would otherwise be taken for a new option.
            if (line.rfind("   ", 0) == 0) {
                // An option's text going on.
                std::printf("%s\n", Roff(line.substr(line.find_first_not_of(' '))).c_str());
            } else if (line.rfind("  ", 0) == 0) {
                // The search starts at 2 to pass over the line's own indentation. In "  --song ID
                // ein Lied" the gap is found at 11, so the name is the 9 characters "--song ID"
                // from position 2.
                const std::size_t gap = line.find("  ", 2);
                const std::string name = line.substr(2, gap == std::string::npos ? std::string::npos : gap - 2);
                std::printf(".TP\n.B %s\n", Roff(name).c_str());
                // The blanks between name and text may be more than two, for alignment in --help;
                // find_first_not_of skips them all. An option line without a gap is all name, and
                // its text may follow on deeper indented lines.
                if (gap != std::string::npos)
                    std::printf("%s\n", Roff(line.substr(line.find_first_not_of(' ', gap))).c_str());
                inOptions = true;
            } else {
                // Ordinary text after an option returns to the left margin with .PP; without it
                // the line would be set as part of that option's description.
                if (inOptions)
                    std::puts(".PP");
                inOptions = false;
                std::printf("%s\n", Roff(line).c_str());
            }
        }
        // .EX and .EE keep the line breaks of the examples, which roff would otherwise fill into
        // running text. The heading is plural as soon as there is more than one line.
        std::printf(".PP\n%s:\n.RS\n.EX\n", Lines(c.example).size() > 1 ? "Beispiele" : "Beispiel");
        std::printf("%s\n.EE\n.RE\n", Roff(c.example).c_str());
    }
    std::puts(".SH UMGEBUNG");
    // After .TP the next line becomes the tag and what follows its description, so the name and
    // the text have to stay on separate lines.
    for (const TEnvironmentEntry& e : EnvironmentEntries)
        std::printf(".TP\n.B %s\n%s\n", e.name, Roff(e.text).c_str());
    std::puts(".SH DATEIEN");
    for (const TFileEntry& f : FileEntries)
        std::printf(".TP\n.I %s\n%s\n", Roff(f.path).c_str(), Roff(f.text).c_str());
    std::printf(".SH RÜCKGABEWERT\n%s\n", Roff(ExitStatusText).c_str());
    std::puts(".SH BEISPIELE");
    // The examples appear a second time here, gathered in one section, with each command's summary
    // as the heading.
    for (const TSubcommand& c : Subcommands())
        std::printf(".PP\n%s:\n.RS\n.EX\n%s\n.EE\n.RE\n", Roff(c.summary).c_str(), Roff(c.example).c_str());
    std::puts(".SH SIEHE AUCH\n.BR tirilo (1),\n.BR fluidsynth (1)");
}

// Parses `words` into `args`; returns an empty text when they fit the command.
std::string ParseArguments(const TSubcommand& c, const Words& words, TArgs& args)
{
    // Counts the words that are not options, to be compared with c.files at the end. While
    // parsing, `args` is filled directly, so after an error it holds whatever came before the bad
    // word and should not be used.
    int files = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& a = words[i];
        // A lone "-" is too short for an option and counts as a file word.
        if (a.size() > 1 && a[0] == '-') {
            bool known = false;
            for (const std::string& o : c.options)
                known = known || o == a;
            bool flag = false;
            for (const std::string& f : c.flags)
                flag = flag || f == a;
            // Flags are settled before the check for unknown options, since they are not listed in
            // c.options. The empty text only marks the flag as present.
            if (flag) {
                args.options[a] = "";
                continue;
            }
            if (!known)
                return "unbekannte Option " + a + " für " + c.name;
            // The next word is the value whatever it looks like, so "--key -3" works although -3
            // starts with a dash. `a` still refers to the option's own word after the step, which
            // the message and the assignment below rely on. A repeated option keeps its last
            // value.
            if (++i == words.size())
                return a + " braucht einen Wert";
            args.options[a] = words[i];
        } else {
            ++files;
            // `file` ends up as the last such word, which is enough for commands taking at most
            // one; `files` keeps them all in order.
            args.file = a;
            args.files.push_back(a);
        }
    }
    // Has to come before the next test: AnyFiles is negative too and would be treated there as
    // "none or one".
    if (c.files == AnyFiles)
        return {};
    // With c.files at -1, two words are an error; at 0, a single one is; at 1, both none and two
    // are.
    if (c.files < 0 ? files > 1 : files != c.files)
        return std::string(c.name) + (c.files == 0 ? " nimmt keine Datei" : c.files < 0 ? " nimmt höchstens eine Datei" : " nimmt eine Datei");
    return {};
}

} // namespace

// Prints the problem first and then every call, all on stderr, so stdout stays empty for a script.
// The status 2 marks a wrong call, as opposed to the 1 from Fail.
int UsageError(const std::string& problem)
{
    std::fprintf(stderr, "tirilo-tool: %s\n", problem.c_str());
    PrintUsage(stderr);
    return 2;
}

} // namespace tirilo

// Answers the words about the tool itself first, then looks the command up in the table and
// returns what its function returns as the exit status.
int main(int argc, char** argv)
{
    using namespace tirilo;
    if (argc < 2)
        return UsageError("ein Befehl fehlt");
    const std::string command = argv[1];
    // These words are handled before the table is searched, so a subcommand of the same name could
    // never be reached.
    if (command == "--help" || command == "-h" || command == "help") {
        PrintHelp();
        return 0;
    }
    if (command == "--version") {
        std::printf("tirilo-tool %s\n", TIRILO_VERSION);
        return 0;
    }
    if (command == "--man") {
        PrintManPage();
        return 0;
    }
    // argc is at least 2 here, so the range is valid; with a command alone it is empty.
    const Words words(argv + 2, argv + argc);
    for (const TSubcommand& c : Subcommands()) {
        if (command != c.name)
            continue;
        // Looked for before the arguments are parsed, so help comes even when a required file is
        // missing or another option is wrong. It applies anywhere after the command, even where
        // the word would be an option's value.
        for (const std::string& a : words) {
            if (a == "--help" || a == "-h") {
                PrintCommandHelp(c);
                return 0;
            }
        }
        TArgs args;
        // An empty text means that the words fit the entry's files and options. The command's
        // function runs only then, though it still has to check for itself which options it needs
        // and what their values are.
        std::string problem = ParseArguments(c, words, args);
        if (!problem.empty())
            return UsageError(problem);
        return c.run(args);
    }
    // Reached only when no entry has this name, since a match returns from inside the loop.
    return UsageError("unbekannter Befehl " + command);
}

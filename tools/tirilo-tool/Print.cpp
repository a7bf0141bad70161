// sheet and export: the songbook on paper and for notation programs.
#include "Commands.h"
#include "lists/SongLists.h"

#include "base/Errors.h"
#include "base/Resources.h"
#include "library/Catalogue.h"
#include "library/Library.h"
#include "media/Fonts.h"
#include "print/LilyPond.h"
#include "import/MusicXmlWriter.h"
#include "print/OwnSheet.h"
#include "print/OwnSheets.h"
#include "print/PrintSource.h"
#include "print/SheetIndex.h"
#include "print/SongSheets.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace tirilo {

namespace {

// The value after `option`, if given.
std::optional<std::string> Option(const TArgs& args, const std::string& option)
{
    // Keeps a missing option apart from one given with empty text, which comes back as an empty
    // string.
    if (!args.Has(option))
        return std::nullopt;
    return args.Text(option);
}

// A whole number in [low, high], or nullopt.
std::optional<int> Number(const std::optional<std::string>& text, int low, int high)
{
    // Empty text needs its own test: strtol would return 0 with `end` at the terminator, which
    // looks like a proper zero.
    if (!text || text->empty())
        return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(text->c_str(), &end, 10);
    // "12a" leaves `end` at the a and is refused. A number too big for long comes back as the
    // largest long and fails the range test.
    if (*end != '\0' || value < low || value > high)
        return std::nullopt;
    return static_cast<int>(value);
}

struct TChoiceArgs {
    TSheetChoice choice;
    bool childrensKey = false; // --key kinder: each song in the key for children's voices
    std::string output;
    std::string problem;
    bool unknownSong = false; // the problem is a song the songbook does not have: exit 1
};

// The key "Kinderstimme" gives a built-in song, from its melody.
int ChildrensKey(int song)
{
    return ChildrenKeyOf(LoadResource(SongMelodyName(song))).value_or(0);
}

TChoiceArgs ReadChoice(const TArgs& args, const TSheetIndex& index, bool songNeeded)
{
    TChoiceArgs r;
    r.output = Option(args, "-o").value_or("");
    if (r.output.empty())
        r.problem = "-o DATEI fehlt";
    if (songNeeded) {
        const std::optional<std::string> given = Option(args, "--song");
        const std::optional<int> song = Number(given, 1, 99);
        if (!given || given->empty()) {
            r.problem = "--song N fehlt, N die Nummer eines eingebauten Lieds";
        } else if (!song || !index.Find(*song)) {
            r.problem = "es gibt kein Lied " + *given + " (tirilo-tool library listet sie auf)";
            r.unknownSong = true;
        } else {
            r.choice.Number = *song;
        }
    }
    if (Option(args, "--key") == ChildrenKeyWord) {
        r.childrensKey = true;
        if (r.choice.Number)
            r.choice.Shift = ChildrensKey(r.choice.Number);
    } else if (Option(args, "--key")) {
        const std::optional<int> key = Number(Option(args, "--key"), index.MinShift, index.MaxShift);
        if (!key)
            r.problem = "--key K: Halbtöne von " + std::to_string(index.MinShift) + " bis "
                        + std::to_string(index.MaxShift) + ", oder kinder";
        else
            r.choice.Shift = *key;
    }
    return r;
}

// A wrong or missing option: exit 2.
int Usage(const std::string& problem)
{
    std::fprintf(stderr, "tirilo-tool: %s\n", problem.c_str());
    return 2;
}

// A choice that cannot be printed: a song the songbook does not have exits 1, a wrong option 2.
int Refuse(const TChoiceArgs& c)
{
    return c.unknownSong ? Fail("tirilo-tool: " + c.problem) : Usage(c.problem);
}

// The key an own song is printed in: --key K semitones (-7..7), kinder
// from its melody, else its own.
std::optional<int> OwnShift(const TArgs& args, const TSong& song)
{
    if (Option(args, "--key") == ChildrenKeyWord) {
        try {
            return ChildrenKeyOf(song.Melody()).value_or(0);
        } catch (const Exception&) {
            return 0;
        }
    }
    if (Option(args, "--key"))
        return Number(Option(args, "--key"), -7, 7);
    return 0;
}

// The own song of the library named by --song, with the file to write and
// the key (semitones) to write it in; `problem` holds a usage error.
// nullopt for a built-in song or one the library does not have.
struct TOwnChoice {
    TSong song;
    int shift = 0;
    std::string output;
    std::string problem;
};

std::optional<TOwnChoice> ReadOwnChoice(const TArgs& args)
{
    const TSongId id(args.Text("--song"));
    if (!args.Has("--song") || id.Empty() || id.BuiltInNumber())
        return std::nullopt;
    const TLibrary library(TLibrary::DefaultFolder());
    const TSong* song = library.Find(id);
    if (!song)
        return std::nullopt;
    TOwnChoice c{*song, 0, {}, {}};
    c.output = Option(args, "-o").value_or("");
    const std::optional<int> shift = OwnShift(args, c.song);
    if (c.output.empty())
        c.problem = "-o DATEI fehlt";
    else if (!shift)
        c.problem = "--key K: Halbtöne von -7 bis 7, oder kinder";
    else
        c.shift = *shift;
    return c;
}

// Prints one problem per line and turns the list into the exit code: 0 when it is empty, else 1.
int ReportProblems(const QStringList& problems)
{
    for (const QString& p : problems)
        std::fprintf(stderr, "%s\n", p.toUtf8().constData());
    return problems.isEmpty() ? 0 : 1;
}

} // namespace

int CmdSheet(const TArgs& args)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "tirilo-tool";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    try {
        RegisterSongbookFonts();
        const TResourcePrintSource source;
        const TSongSheets sheets(source);
        const bool all = args.Has("--all");
        const bool listed = args.Has("--list");
        if (static_cast<int>(all) + static_cast<int>(listed) + static_cast<int>(Option(args, "--song").has_value()) != 1)
            return Usage("sheet braucht entweder --song N, --all oder --list NAME");
        if (listed) {
            // A Singkreis's own songbook: its songs in its order, as the window prints it.
            const TChoiceArgs c = ReadChoice(args, sheets.Index(), false);
            if (!c.problem.empty())
                return Usage(c.problem);
            TSongList list;
            std::vector<TToolSong> songs;
            if (const int failed = ChooseList(args.Text("--list"), list, songs))
                return failed;
            std::vector<TBookSheet> book;
            const QString lilypond = LilyPondProgram();
            for (const TToolSong& song : songs) {
                if (!song.Song.BuiltIn()) {
                    const std::optional<int> shift = c.childrensKey ? OwnShift(args, song.Song) : std::optional<int>(0);
                    book.emplace_back(MakeOwnSheet(song.Song, {0, shift.value_or(0), 100}, lilypond));
                    continue;
                }
                const int number = song.Song.Number();
                book.emplace_back(TSheetChoice{number, c.childrensKey ? ChildrensKey(number) : c.choice.Shift, 100});
            }
            if (book.empty())
                return Fail("tirilo-tool: Im Singkreis „" + list.Name + "“ ist kein Lied mit Liedblatt");
            return ReportProblems(WriteListSongbookPdf(sheets, QString::fromStdString(c.output), book,
                                                       QString::fromStdString(list.Name)));
        }
        if (const std::optional<TOwnChoice> own = ReadOwnChoice(args)) {
            // an own song's sheet, engraved from its notation file where LilyPond is there
            if (!own->problem.empty())
                return Usage(own->problem);
            const TOwnSheet sheet = MakeOwnSheet(own->song, {0, own->shift, 100}, LilyPondProgram());
            return ReportProblems(WriteOwnSheetPdf(sheets, QString::fromStdString(own->output), sheet));
        }
        const TChoiceArgs c = ReadChoice(args, sheets.Index(), !all);
        if (!c.problem.empty())
            return Refuse(c);
        const QString out = QString::fromStdString(c.output);
        if (all) {
            std::vector<TSheetChoice> songs = sheets.AllSongs();
            for (TSheetChoice& s : songs)
                s.Shift = c.childrensKey ? ChildrensKey(s.Number) : c.choice.Shift;
            // then the section of own songs, in the book's order
            const TLibrary library(TLibrary::DefaultFolder());
            std::vector<TOwnSheet> own;
            const QString lilypond = LilyPondProgram();
            for (const TSong& song : library.OwnBook().Songs) {
                const std::optional<int> shift = c.childrensKey ? OwnShift(args, song) : std::optional<int>(0);
                own.push_back(MakeOwnSheet(song, {0, shift.value_or(0), 100}, lilypond));
            }
            return ReportProblems(WriteSongbookPdf(sheets, out, songs, own));
        }
        return ReportProblems(WriteSheetPdf(sheets, out, c.choice));
    } catch (const Exception& e) {
        return Fail(e.Message());
    }
}

int CmdExport(const TArgs& args)
{
    try {
        const TResourcePrintSource source;
        const TSheetIndex index = TSheetIndex::FromJson(source.Load(SheetIndexName));
        if (!args.Has("--musicxml"))
            return Usage("export schreibt MusicXML: --musicxml fehlt");
        if (const std::optional<TOwnChoice> own = ReadOwnChoice(args)) {
            // an own song's notes as written in the file it came from, in the chosen key
            if (!own->problem.empty())
                return Usage(own->problem);
            const std::string& output = own->output;
            const std::optional<TNotatedSong> notation = OwnSongNotation(own->song);
            if (!notation)
                return Fail("tirilo-tool: „" + own->song.Title + "“ kommt aus einer MIDI- oder Karaoke-Datei; darin "
                            "sind keine Noten, die sich als MusicXML schreiben ließen");
            const QByteArray xml = WriteMusicXml(Transposed(*notation, own->shift));
            QFile file(QString::fromStdString(output));
            if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size() || !file.flush())
                return Fail("Datei " + output + " kann nicht erstellt werden");
            return 0;
        }
        const TChoiceArgs c = ReadChoice(args, index, true);
        if (!c.problem.empty())
            return Refuse(c);
        const QByteArray xml = source.Load(MusicXmlName(c.choice.Number, c.choice.Shift));
        QFile file(QString::fromStdString(c.output));
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size() || !file.flush())
            return Fail("Datei " + c.output + " kann nicht erstellt werden");
        return 0;
    } catch (const Exception& e) {
        return Fail(e.Message());
    }
}

} // namespace tirilo

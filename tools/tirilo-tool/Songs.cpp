// The library from the command line: import, library, remove; and the song
// that lyrics, singalong and play work on.
#include "Commands.h"
#include "Json.h"

#include "base/Errors.h"
#include "import/AbcImporter.h"
#include "library/Library.h"
#include "library/LibraryErrors.h"
#include "library/SongFiles.h"
#include "media/Fonts.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace tirilo {

namespace {

// Gives the exit status for a wrong call, 2, where Fail gives 1. Unlike UsageError in main.cpp it
// does not print the list of commands after the message.
int UsageProblem(const std::string& problem)
{
    std::fprintf(stderr, "tirilo-tool: %s\n", problem.c_str());
    return 2;
}

// A GUI application on the offscreen platform: drawing a default picture
// needs the songbook's face.
struct TPictureApp {
    // The platform has to be in the environment before QGuiApplication is built, because Qt picks
    // its platform plugin there. A platform the user has already set is kept. The fonts come last,
    // as Qt's font database needs the application.
    TPictureApp()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
        RegisterSongbookFonts(SongbookFace, nullptr);
    }
    // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // members and not locals of the constructor. argv[0] points into this same object, which
    // therefore has to stay where it was built.
    int argc = 1;
    char name[12] = "tirilo-tool";
    char* argv[2] = {name, nullptr};
    // Declared last, so it is destroyed first, while argc, name and argv still exist.
    std::unique_ptr<QGuiApplication> app;
};

// Notices go to stderr, so that a script reading the list or JSON from stdout never finds them in
// between.
void PrintNotices(const TLibrary& library)
{
    for (const std::string& notice : library.Notices())
        std::fprintf(stderr, "tirilo-tool: %s\n", notice.c_str());
}

} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<TImporter>& ToolImporters()
{
    static const std::vector<TImporter> importers = SongImporters();
    return importers;
}

int ChooseSong(const TArgs& args, TToolSong& chosen)
{
    const bool byId = args.Has("--song");
    if (!byId && args.file.empty())
        return UsageProblem("DATEI oder --song ID fehlt");
    if (byId) {
        const TSongId id(args.Text("--song"));
        TLibrary library(TLibrary::DefaultFolder());
        // The pointer leads into `library`, which is gone at the end of this block, so the song is
        // copied into `chosen` and the pointer is not used afterwards.
        const TSong* song = id.Empty() ? nullptr : library.Find(id);
        if (!song)
            return Fail("tirilo-tool: es gibt kein Lied " + id.Text() + " (tirilo-tool library listet sie auf)");
        chosen.Song = *song;
        chosen.Name = args.file.empty() ? song->Title : args.file;
        // Without a file the library song is complete: its own Read already delivers its melody,
        // so the function returns before the replacement of Read at the end.
        if (args.file.empty()) {
            try {
                chosen.Melody = song->Melody();
            } catch (const std::exception& e) {
                return Fail("tirilo-tool: " + song->Title + ": " + e.what());
            }
            return 0;
        }
    } else {
        // No song of the library: verse pauses, the default picture.
        chosen.Song = BuiltInSong(0);
        // Drops the id that came with BuiltInSong(0), so that the file does not pass for a song of
        // the library. The path serves as title until an import below finds a better one; a melody
        // in the songbook's dialect keeps it.
        chosen.Song.Id = TSongId();
        chosen.Song.Title = args.file;
        chosen.Name = args.file;
    }
    // A file with --song, or one no importer is meant for, is a melody in the
    // songbook's dialect, read as it is; any other is imported in memory.
    if (!byId && IsOutsideSongFile(ToolImporters(), args.file)) {
        try {
            TNewSong song = ImportSongFile(ToolImporters(), args.file);
            for (const std::string& notice : song.Imported.Notices)
                std::fprintf(stderr, "tirilo-tool: %s\n", notice.c_str());
            chosen.Melody = QByteArray::fromStdString(song.Imported.Melody);
            chosen.Song.Title = song.Imported.Title;
            // The channel belongs to the imported melody; without this line the one from
            // BuiltInSong(0) would be applied to foreign notes.
            chosen.Song.MelodyChannel = song.Imported.MelodyChannel;
        } catch (const std::exception& e) {
            return Fail(args.file + ": " + e.what());
        }
    } else {
        try {
            chosen.Melody = ReadOutsideFile(args.file, MaxOutsideSongBytes);
        } catch (const std::exception& e) {
            return Fail(args.file + ": " + e.what());
        }
    }
    // The new reader answers for the melody and hands every other part to the old reader. Both are
    // captured by value, because the lambda outlives this function, and because a reference to
    // chosen.Song.Read would make the lambda call itself.
    const QByteArray melody = chosen.Melody;
    const TSongReader picture = chosen.Song.Read;
    chosen.Song.Read = [melody, picture](TSongPart part) { return part == TSongPart::Melody ? melody : picture(part); };
    return 0;
}

int CmdImport(const TArgs& args)
{
    // Has to exist before library.Add, which may need to draw a picture for a song that brings
    // none.
    TPictureApp app;
    TLibrary library(TLibrary::DefaultFolder());
    try {
        TNewSong song;
        if (args.Has("--tune")) {
            // One tune of an ABC file that holds several, by its X: number.
            const std::string name(BaseName(args.file));
            if (!HasEnding(name, TAbcImporter::Format().Endings))
                return Fail("tirilo-tool: --tune gilt nur für ABC-Dateien (.abc)");
            // The bytes are stored in the song first, since ImportTune gets only a pointer and a
            // length into KeptFile. This branch fills KeptFile, Imported and FileName by hand, as
            // it goes past ImportSongFile.
            song.KeptFile = ReadOutsideFile(args.file, MaxOutsideSongBytes);
            song.Imported = TAbcImporter().ImportTune(
                {reinterpret_cast<const std::uint8_t*>(song.KeptFile.constData()),
                 static_cast<std::size_t>(song.KeptFile.size())},
                name, args.Number("--tune", 0));
            song.FileName = name;
        } else {
            song = ImportSongFile(ToolImporters(), args.file);
        }
        song.Title = args.Text("--title");
        song.SourceNote = args.Text("--source");
        if (args.Has("--picture")) {
            song.PictureName = args.Text("--picture");
            song.Picture = ReadOutsideFile(song.PictureName, MaxOutsidePictureBytes);
        }
        // Printed before the song is added, so the notices reach the user even if Add throws.
        for (const std::string& notice : song.Imported.Notices)
            std::fprintf(stderr, "tirilo-tool: %s\n", notice.c_str());
        const TSongId id = library.Add(song);
        // The title is read back from the library, so the line shows the one the song was stored
        // under.
        std::printf("%s\t%s\n", id.Text().c_str(), library.Find(id)->Title.c_str());
    } catch (const std::exception& e) {
        return Fail("tirilo-tool: " + ExceptionBoxText(e.what()));
    }
    return 0;
}

// Gathers the whole list in one string and writes it in one go, built-in songs first. Folders that
// cannot be read are only named in the notices; the exit status stays 0.
int CmdLibrary(const TArgs& args)
{
    TLibrary library(TLibrary::DefaultFolder());
    const bool json = args.Has("--json");
    std::string out = json ? "[" : "";
    bool first = true;
    for (const TBook* book : {&library.BuiltInBook(), &library.OwnBook()}) {
        for (const TSong& song : book->Songs) {
            if (!json) {
                out += song.Id.Text() + "\t" + song.Book + "\t" + song.Title + "\n";
                continue;
            }
            // The separator goes in front of each object, so none is left over after the last.
            // With no song at all the result is "[]", because the closing text also depends on
            // `first`.
            out += first ? "\n " : ",\n ";
            first = false;
            out += "{\"id\": " + JsonString(song.Id.Text()) + ", \"title\": " + JsonString(song.Title)
                + ", \"book\": " + JsonString(song.Book);
            if (!song.BuiltIn())
                out += ", \"format\": " + JsonString(song.Origin.Format) + ", \"file\": "
                    + JsonString(song.Origin.FileName) + ", \"source\": " + JsonString(song.Origin.SourceNote)
                    + ", \"date\": " + JsonString(song.Origin.Date)
                    + ", \"melodyChannel\": " + std::to_string(song.MelodyChannel);
            out += "}";
        }
    }
    if (json)
        out += first ? "]\n" : "\n]\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    PrintNotices(library);
    return 0;
}

// The ID arrives as args.file, being the command's one word without a dash. The library's message
// goes to stdout whether or not the song was removed; only the exit status tells the two apart.
int CmdRemove(const TArgs& args)
{
    TLibrary library(TLibrary::DefaultFolder());
    try {
        const TRemoval removal = library.Remove(TSongId(args.file));
        std::printf("%s\n", removal.Message.c_str());
        return removal.Removed ? 0 : 1;
    } catch (const std::exception& e) {
        return Fail("tirilo-tool: " + ExceptionBoxText(e.what()));
    }
}

} // namespace tirilo

// The library: the built-in book as the contents page has it, own songs
// written whole or not at all, damaged folders skipped and kept, the trash.
#include "library/Library.h"
#include "library/LibraryErrors.h"
#include "library/SongFiles.h"
#include "library/SongIndex.h"
#include "library/SongPictures.h"
#include "media/Fonts.h"
#include "media/JpegDecoder.h"

#include "support/GuiApplication.h"
#include "support/LibraryFilesDouble.h"
#include "support/OwnSongs.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tirilo {
namespace {

// Every file under `folder` with its bytes, by path relative to it.
std::map<QString, QByteArray> Snapshot(const QString& folder)
{
    // Hidden files are included, so a leftover in a dot folder shows up as a difference. A folder
    // without files leaves no trace in the map; Entries is the helper that sees those.
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files[QDir(folder).relativeFilePath(path)] = file.readAll();
    }
    return files;
}

QStringList Entries(const QString& folder)
{
    // Hidden names are listed too, and sorting by name lets the tests compare the result with a
    // literal list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray PngOf(QSize size)
{
    // A real encoded picture in one colour; the tests cut its bytes short to get a damaged one.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT_TRUE returns from this helper only, so after a failed open the calling test runs on,
    // though marked as failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class LibraryTest : public ::testing::Test {
protected:
    // Runs once, before the suite's first test. The application comes first because Qt needs it
    // before fonts can be registered, and the default pictures are drawn with a song's title.
    static void SetUpTestSuite()
    {
        EnsureGuiApplication();
        RegisterSongbookFonts(SongbookFace, nullptr);
    }

    QTemporaryDir base;
    // Built from `base`, which must therefore stay declared above it: members are initialised in
    // the order of declaration. Only the path is set here; the folder itself is not created.
    QString folder = base.path() + "/lieder";
    std::string Folder() const { return folder.toStdString(); }
};

TEST_F(LibraryTest, BuiltInBookHasTheCataloguesSongsInItsOrder)
{
    // Opened without a folder, the library has the built-in book and an empty own book.
    TLibrary library;
    const TBook& book = library.BuiltInBook();
    EXPECT_EQ(book.Title, "Tirilo");
    ASSERT_EQ(book.Songs.size(), Catalogue.size());
    for (std::size_t i = 0; i < Catalogue.size(); ++i) {
        const TSong& song = book.Songs[i];
        EXPECT_EQ(song.Id, TSongId(Catalogue[i].Number));
        EXPECT_EQ(song.Title, Catalogue[i].Caption);
        EXPECT_TRUE(song.BuiltIn());
        // Number 6 must have its verse pauses off, every other song on.
        EXPECT_EQ(song.VersePauses, Catalogue[i].Number != 6) << song.Title;
        // Compares addresses: Find must hand out the book's own entry, not a copy of it.
        EXPECT_EQ(library.Find(song.Id), &song);
    }
    EXPECT_FALSE(DecodeJpeg(book.Songs[0].Picture()).isNull());
    EXPECT_EQ(DecodeJpeg(book.Songs[0].Preview()).size(), QSize(250, 250));
    // A number without a song gives null, not an exception.
    EXPECT_EQ(library.Find(TSongId(7)), nullptr);
    EXPECT_TRUE(library.OwnBook().Songs.empty());
}

TEST_F(LibraryTest, AMissingPictureIsTheDefaultPictureNeverAnError)
{
    // A built-in song whose picture and preview resources are gone.
    const TSong builtIn = BuiltInSong(3, [](const std::string& name) -> QByteArray {
        throw EResNotFound("Ressource " + name + " nicht gefunden");
    });
    EXPECT_EQ(DecodeJpeg(builtIn.Picture()).size(), SongPictureSize);
    EXPECT_EQ(DecodeJpeg(builtIn.Preview()).size(), SongPreviewSize);
    // The loader throws for every name, so the melody is missing as well. It has no default to
    // fall back on and throws, but only when asked for: building the song above went through.
    EXPECT_THROW(builtIn.Melody(), EResNotFound);

    // An own song whose picture files were deleted.
    TLibrary library(Folder());
    const TSongId id = library.Add(NewTestSong("Kuckuck"));
    // All three sizes are deleted, so none of them can be made from another that is left.
    ASSERT_TRUE(QFile::remove(folder + "/kuckuck/bild.jpg"));
    ASSERT_TRUE(QFile::remove(folder + "/kuckuck/bild-gross.jpg"));
    ASSERT_TRUE(QFile::remove(folder + "/kuckuck/vorschau.jpg"));
    // A second library reads the folder anew, so nothing the first one holds in memory can hide
    // the missing files.
    TLibrary again(Folder());
    const TSong* song = again.Find(id);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(DecodeJpeg(song->Picture()).size(), SongPictureSize);
    EXPECT_EQ(DecodeJpeg(song->Preview()).size(), SongPreviewSize);
    EXPECT_TRUE(again.Notices().empty());
}

TEST_F(LibraryTest, AnAddedSongIsWholeOnTheDiskAndInTheBookAfterARestart)
{
    TSongId id;
    {
        TLibrary library(Folder());
        int changes = 0;
        // Counts the notifications: one import gives exactly one, however many files it writes.
        library.Changed = [&] { ++changes; };
        TNewSong added = NewTestSong("Laterne");
        // A full path with a capital extension: only the bare name is kept as the origin, while
        // the stored copy is called import.kar in lower case.
        added.FileName = "/home/kita/Lieder/Laterne.KAR";
        added.SourceNote = "aus dem Liederbuch der Kita";
        added.Picture = PngOf({400, 300});
        added.PictureName = "zeichnung.png";
        id = library.Add(added);
        EXPECT_EQ(changes, 1);
    }
    EXPECT_EQ(id, TSongId("laterne"));
    // The song's folder is the only entry, so no working folder of the import is left beside it.
    EXPECT_EQ(Entries(folder), QStringList{"laterne"});
    EXPECT_EQ(Entries(folder + "/laterne"),
              (QStringList{"bild-gross.jpg", "bild.jpg", "import.kar", "lied.txt", "melodie.mid", "vorschau.jpg"}));
    TLibrary library(Folder());
    ASSERT_EQ(library.OwnBook().Songs.size(), 1u);
    const TSong& song = library.OwnBook().Songs[0];
    EXPECT_EQ(song.Id, id);
    EXPECT_EQ(song.Title, "Laterne");
    EXPECT_EQ(song.Book, "Meine Lieder");
    EXPECT_EQ(song.Origin.FileName, "Laterne.KAR");
    EXPECT_EQ(song.Origin.SourceNote, "aus dem Liederbuch der Kita");
    EXPECT_EQ(song.Origin.Format, "MIDI-Datei");
    EXPECT_EQ(song.MelodyChannel, 0);
    EXPECT_TRUE(song.VersePauses);
    EXPECT_EQ(song.Melody().toStdString(), ImportedTestSong().Melody);
    // The drawing fitted whole onto the page's picture.
    EXPECT_EQ(DecodeJpeg(song.Picture()).size(), SongPictureSize);
    EXPECT_EQ(DecodeJpeg(song.Preview()).size(), SongPreviewSize);
    // The outside file is kept as it came; for the test song its bytes are the same as the
    // melody's.
    QFile kept(folder + "/laterne/import.kar");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll().toStdString(), ImportedTestSong().Melody);
}

TEST_F(LibraryTest, SameAndHostileTitlesNeverBecomePartOfAPath)
{
    TLibrary library(Folder());
    // All cases go into one library, so their order counts: the second "Kuckuck" and the title "."
    // meet a taken id and get "-2". A title with nothing usable in it falls back to "lied", and
    // one of digits alone gets "lied-" in front, since IsOwnSongId refuses plain numbers. The 300
    // letters are cut to 40 for the id and to 200 for the title.
    const struct {
        std::string title;
        std::string id;
        std::string shown;
    } cases[] = {
        {"Kuckuck", "kuckuck", "Kuckuck"},
        {"Kuckuck", "kuckuck-2", "Kuckuck"},
        {"../../etc/passwd", "etc-passwd", "../../etc/passwd"},
        {"a/b\\c", "a-b-c", "a/b\\c"},
        {"..", "lied", ".."},
        {".", "lied-2", "."},
        {"Zeile\neins\x01\x1f", "zeile-eins", "Zeile eins"},
        {"1234", "lied-1234", "1234"},
        {"Brüderchen, Öl & Spaß", "bruederchen-oel-spass", "Brüderchen, Öl & Spaß"},
        {std::string(300, 'x'), std::string(40, 'x'), std::string(200, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const TSongId id = library.Add(NewTestSong(c.title));
        EXPECT_EQ(id.Text(), c.id);
        EXPECT_TRUE(IsOwnSongId(id.Text()));
        ASSERT_NE(library.Find(id), nullptr);
        EXPECT_EQ(library.Find(id)->Title, c.shown);
        EXPECT_TRUE(QFileInfo(folder + "/" + QString::fromStdString(c.id) + "/lied.txt").isFile());
    }
    // Nothing outside the library's folder.
    EXPECT_EQ(Entries(base.path()), QStringList{"lieder"});
    EXPECT_EQ(Entries(folder).size(), static_cast<qsizetype>(std::size(cases)));
    // A fresh scan must accept every folder name that Add chose; otherwise the song would be
    // skipped with a notice at the next start.
    TLibrary again(Folder());
    EXPECT_EQ(again.OwnBook().Songs.size(), std::size(cases));
    EXPECT_TRUE(again.Notices().empty());
}

// Another program takes the chosen name between the choice and the rename:
// its song stays as it is, the new one gets the next name.
TEST_F(LibraryTest, ANameTakenMeanwhileIsNeverWrittenOver)
{
    TLibraryFilesDouble files;
    files.BeforeRename = [](const std::string& to) {
        QDir().mkpath(QString::fromStdString(to));
        WriteFile(QString::fromStdString(to + "/lied.txt"), "titel=Von nebenan\n");
    };
    TLibrary library(Folder(), &files);
    const TSongId id = library.Add(NewTestSong("Neu"));
    EXPECT_EQ(id, TSongId("neu-2"));
    // Just the other program's file lies there, so no part of the new song was moved into the
    // taken folder.
    EXPECT_EQ(Entries(folder + "/neu"), QStringList{"lied.txt"});
    EXPECT_EQ(library.Find(id)->Title, "Neu");
}

TEST_F(LibraryTest, OwnBookSortsByTitleAsGermanDoes)
{
    TLibrary library(Folder());
    // Added out of order, so the book cannot be sorted by chance. Umlauts stand with their base
    // letters, case does not count and digits compare as numbers. Plain byte order would put "Lied
    // 10" before "Lied 9", "apfel" after "Zebra" and the umlauts last.
    for (const char* title : {"Zebra", "Öl im Lampion", "apfel", "Ärger", "Bär", "Lied 10", "Lied 9"})
        library.Add(NewTestSong(title));
    std::vector<std::string> titles;
    for (const TSong& song : library.OwnBook().Songs)
        titles.push_back(song.Title);
    EXPECT_EQ(titles, (std::vector<std::string>{"apfel", "Ärger", "Bär", "Lied 9", "Lied 10", "Öl im Lampion", "Zebra"}));
}

// A full disk at any step of an import: the library is as before, on the
// disk and in memory, and the message says so in German.
TEST_F(LibraryTest, DiskFullAtAnyStepOfAnImportLeavesTheLibraryUnchanged)
{
    {
        // One song is there beforehand, so that an unchanged library is not merely an empty one.
        TLibrary library(Folder());
        library.Add(NewTestSong("Schon da"));
    }
    const std::map<QString, QByteArray> before = Snapshot(folder);
    // The steps of one import, counted on a run that does not fail.
    std::size_t steps = 0;
    {
        // The counting run has a folder of its own, so that its import does not change the state
        // the snapshot describes.
        QTemporaryDir other;
        TLibraryFilesDouble files;
        TLibrary library(other.path().toStdString(), &files);
        library.Add(NewTestSong("Neu"));
        steps = files.Steps.size();
    }
    // With fewer steps than the loop below goes through, a late round would have no step to fail
    // at.
    ASSERT_GE(steps, 10u);
    // Up to the rename into place; after it the song is whole.
    const std::size_t renameStep = 10;
    for (std::size_t failAt = 1; failAt <= renameStep; ++failAt) {
        SCOPED_TRACE(failAt);
        // A new double for each round starts the count of steps afresh.
        TLibraryFilesDouble files;
        files.FailAt = static_cast<int>(failAt);
        TLibrary library(Folder(), &files);
        int changes = 0;
        library.Changed = [&] { ++changes; };
        try {
            library.Add(NewTestSong("Neu"));
            ADD_FAILURE() << "added";
        } catch (const ELibraryError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("„Neu“ kann nicht in Meine Lieder aufgenommen werden: ", 0), 0u)
                << e.what();
            EXPECT_NE(std::string(e.what()).find("Meine Lieder ist unverändert"), std::string::npos) << e.what();
        }
        // Ties the step numbers to what they do: two folders, one write for each of the song's six
        // files, a sync, and the rename as the tenth. Steps count from 1, hence the index failAt -
        // 1. When an import gains, loses or reorders a step, this list and renameStep have to
        // change with it, and so does the step number in the crash test below.
        EXPECT_EQ(files.Steps[failAt - 1], (std::vector<std::string>{"folders", "folders", "write", "write", "write", "write",
                                                                     "write", "write", "sync", "rename"})[failAt - 1]);
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(library.OwnBook().Songs.size(), 1u);
        EXPECT_EQ(Snapshot(folder), before);
        EXPECT_EQ(Entries(folder), QStringList{"schon-da"});
    }
}

// A crash part-way leaves a hidden folder; the next start neither shows nor
// keeps it, unless it is not plainly a crashed import's.
TEST_F(LibraryTest, ACrashedImportsLeftoverIsIgnoredAndRemovedWhenPlainlyOurs)
{
    // The id of a process that has ended.
    const pid_t child = fork();
    // _exit leaves without running the exit handlers or flushing the buffers that the child has
    // inherited from the test program.
    if (child == 0)
        _exit(0);
    // Until it is waited for, an ended child still holds its process id and would look alive; from
    // here on the id belongs to no process.
    waitpid(child, nullptr, 0);
    const std::string gone = std::to_string(child);
    const std::string alive = std::to_string(getpid());
    // The number before the last one in a name is its writer's process id. A folder goes only when
    // the name has this form, the writer has ended and everything in it is named like a song's
    // file; an empty folder passes that last test.
    const struct {
        std::string name;
        std::vector<std::string> files;
        bool removed;
    } cases[] = {
        {".tirilo-neu-lied-" + gone + "-1", {"melodie.mid", "import.kar"}, true},
        {".tirilo-neu-lied-" + gone + "-2", {}, true},
        {".tirilo-neu-lied-" + gone + "-3", {"melodie.mid", "notizen.txt"}, false}, // not only a song's files
        {".tirilo-neu-lied-" + alive + "-4", {"melodie.mid"}, false},               // its writer still runs
        {".tirilo-neu-kaputt", {"melodie.mid"}, false},                             // no writer named
        {".versteckt", {"melodie.mid"}, false},                                     // not ours at all
    };
    // A real crash first: the program stops right before the rename.
    {
        TLibraryFilesDouble files;
        // Step 9 is the sync, the last one before the rename. With Crash set the half-written
        // folder is expected to stay behind, whereas a plain failure at the same step must leave
        // nothing.
        files.FailAt = 9;
        files.Crash = true;
        TLibrary library(Folder(), &files);
        EXPECT_THROW(library.Add(NewTestSong("Halb")), ELibraryError);
    }
    QStringList leftover = Entries(folder);
    ASSERT_EQ(leftover.size(), 1);
    EXPECT_TRUE(leftover[0].startsWith(".tirilo-neu-halb-" + QString::fromStdString(alive) + "-"));
    // This leftover names the running test as its writer, so the library opened below would keep
    // it. Removing it by hand leaves just the table's folders.
    QDir(folder + "/" + leftover[0]).removeRecursively();
    for (const auto& c : cases) {
        QDir().mkpath(folder + "/" + QString::fromStdString(c.name));
        for (const std::string& file : c.files)
            WriteFile(folder + "/" + QString::fromStdString(c.name + "/" + file), "halb");
    }
    // Opening the library is what clears the leftovers; no other call is needed.
    TLibrary library(Folder());
    EXPECT_TRUE(library.OwnBook().Songs.empty());
    // Leftovers that are kept are passed over in silence and not reported like damaged song
    // folders.
    EXPECT_TRUE(library.Notices().empty());
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(folder + "/" + QString::fromStdString(c.name)), !c.removed) << c.name;
}

// Each damaged folder: one notice naming it; the folder left byte for byte;
// the other songs there.
TEST_F(LibraryTest, ADamagedSongFolderIsSkippedWithOneNoticeAndLeftAsItIs)
{
    // This healthy song is the pattern: its files are copied into every case's folder and then
    // damaged, so nothing but the damage can be the reason for the notice.
    TLibrary writer(Folder());
    writer.Add(NewTestSong("Heil"));
    // In "kein-utf8" the byte F6 is the Latin-1 ö, which cannot stand before an n in UTF-8.
    // Channel 16 is the first invalid one, as MIDI channels count from 0 to 15. The last case
    // damages nothing: its files are sound, and the folder is refused for its name alone, which
    // has capitals and a space.
    const struct {
        const char* name;
        std::function<void(const QString& dir)> damage;
        const char* problem;
    } cases[] = {
        {"ohne-liste", [](const QString& d) { QFile::remove(d + "/lied.txt"); }, "die Liste des Liedes (lied.txt) fehlt"},
        {"ohne-melodie", [](const QString& d) { QFile::remove(d + "/melodie.mid"); }, "die Melodie (melodie.mid) fehlt"},
        {"leere-melodie", [](const QString& d) { WriteFile(d + "/melodie.mid.tmp", ""); QFile::remove(d + "/melodie.mid"); QFile::rename(d + "/melodie.mid.tmp", d + "/melodie.mid"); },
         "die Melodie (melodie.mid) fehlt"},
        {"kein-utf8", [](const QString& d) { QFile::remove(d + "/lied.txt"); WriteFile(d + "/lied.txt", "titel=K\xF6nig\n"); },
         "die Liste des Liedes ist beschädigt"},
        {"ohne-gleich", [](const QString& d) { QFile::remove(d + "/lied.txt"); WriteFile(d + "/lied.txt", "titel=A\nnur text\n"); },
         "die Liste des Liedes ist beschädigt"},
        {"ohne-titel", [](const QString& d) { QFile::remove(d + "/lied.txt"); WriteFile(d + "/lied.txt", "quelle=x\n"); },
         "die Liste des Liedes nennt keinen Titel"},
        {"falscher-kanal", [](const QString& d) { QFile::remove(d + "/lied.txt"); WriteFile(d + "/lied.txt", "titel=A\nmelodiekanal=16\n"); },
         "die Liste des Liedes nennt einen ungültigen Melodiekanal"},
        {"Fremder Ordner", [](const QString&) {}, "der Ordner ist keiner, den Tirilo für ein Lied angelegt hat"},
    };
    for (const auto& c : cases) {
        const QString dir = folder + "/" + c.name;
        QDir().mkpath(dir);
        for (const QString& file : QDir(folder + "/heil").entryList(QDir::Files))
            QFile::copy(folder + "/heil/" + file, dir + "/" + file);
        c.damage(dir);
    }
    // Taken after the damage is done, so the comparison at the end shows that opening the library
    // neither repairs nor deletes anything.
    const std::map<QString, QByteArray> before = Snapshot(folder);
    TLibrary library(Folder());
    ASSERT_EQ(library.OwnBook().Songs.size(), 1u);
    EXPECT_EQ(library.OwnBook().Songs[0].Title, "Heil");
    std::vector<std::string> expected;
    for (const auto& c : cases)
        expected.push_back(std::string("Das Lied im Ordner „") + c.name + "“ wird übersprungen: " + c.problem
                           + ". Der Ordner bleibt, wie er ist.");
    std::vector<std::string> notices = library.Notices();
    // The order in which folders are found is not fixed, so both lists are sorted. Comparing them
    // whole also catches a second notice for the same folder.
    std::sort(notices.begin(), notices.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(notices, expected);
    EXPECT_EQ(Snapshot(folder), before);
}

TEST_F(LibraryTest, RenameReplacesTheIndexAndKeepsTheId)
{
    TLibrary library(Folder());
    const TSongId a = library.Add(NewTestSong("Alle Vögel"));
    library.Add(NewTestSong("Martin"));
    library.Rename(a, "Zum Schluss");
    // "Zum Schluss" sorts behind "Martin", so the renamed song must move from the front to the
    // back: the book is sorted again at once.
    EXPECT_EQ(library.OwnBook().Songs.back().Id, a);
    EXPECT_EQ(library.Find(a)->Title, "Zum Schluss");
    // The id is the folder's name, so the folder keeps the one made from the first title. The
    // exact list also shows that no temporary file of the new index stays behind.
    EXPECT_EQ(Entries(folder + "/alle-voegel"),
              (QStringList{"bild-gross.jpg", "bild.jpg", "import.mid", "lied.txt", "melodie.mid", "vorschau.jpg"}));
    TLibrary again(Folder());
    EXPECT_EQ(again.Find(a)->Title, "Zum Schluss");
    // The index is written anew as a whole, so the fields a rename does not touch have to be
    // carried over.
    EXPECT_EQ(again.Find(a)->Origin.FileName, "testlied.mid");

    // A full disk while the new index is written: the old one stays.
    const std::map<QString, QByteArray> before = Snapshot(folder);
    TLibraryFilesDouble files;
    files.FailAt = 1;
    TLibrary failing(Folder(), &files);
    EXPECT_THROW(failing.Rename(a, "Anders"), ELibraryError);
    // The title in memory must not run ahead of the disk: when the write fails, both keep the old
    // one.
    EXPECT_EQ(failing.Find(a)->Title, "Zum Schluss");
    EXPECT_EQ(Snapshot(folder), before);

    // White space alone is no title, a built-in song cannot be renamed, and an unknown id is an
    // error here, whereas Find answers it with null.
    EXPECT_THROW(library.Rename(a, " \n "), ELibraryError);
    EXPECT_THROW(library.Rename(TSongId(1), "Neu"), ELibraryError);
    EXPECT_THROW(library.Rename(TSongId("gibt-es-nicht"), "Neu"), ELibraryError);
}

TEST_F(LibraryTest, RenamingDrawsTheDefaultPictureWithTheNewTitleAndKeepsAChosenOne)
{
    TLibrary library(Folder());
    const TSongId id = library.Add(NewTestSong("Alle Vögel"));
    library.Rename(id, "Kuckuck");
    // The default picture shows the title, so it is compared byte for byte with one made for the
    // new title. This relies on the same title giving the same bytes each time.
    EXPECT_EQ(library.Find(id)->Preview(), MakeSongPictures({}, {}, "Kuckuck").Preview);
    // A library opened afresh shows that the new picture has reached the disk. The temporary lives
    // to the end of the expression, so the pointer from Find stays valid long enough.
    EXPECT_EQ(TLibrary(Folder()).Find(id)->Picture(), MakeSongPictures({}, {}, "Kuckuck").Picture);

    library.SetPicture(id, PngOf({80, 60}), "bild.png");
    const QByteArray chosen = library.Find(id)->Preview();
    library.Rename(id, "Der Kuckuck");
    EXPECT_EQ(library.Find(id)->Preview(), chosen);

    // Empty bytes give up the chosen picture, so the next rename draws the default one again.
    library.SetPicture(id, {}, {});
    library.Rename(id, "Kuckuck, Kuckuck");
    EXPECT_EQ(library.Find(id)->Preview(), MakeSongPictures({}, {}, "Kuckuck, Kuckuck").Preview);
}

TEST_F(LibraryTest, ACorruptPictureChangesNothingAndAGoodOneReplacesTheOld)
{
    TLibrary library(Folder());
    TNewSong corrupt = NewTestSong("Bild");
    // The PNG signature and header chunk take 33 bytes, so the first 60 still tell the format and
    // size while the image data breaks off.
    corrupt.Picture = PngOf({80, 60}).left(60);
    corrupt.PictureName = "/home/kita/kaputt.png";
    try {
        library.Add(corrupt);
        ADD_FAILURE() << "added";
    } catch (const ELibraryError& e) {
        EXPECT_STREQ(e.what(), "Das Bild „kaputt.png“ kann nicht gelesen werden: es ist beschädigt");
    }
    // Either the folder was never made or it is empty: a picture that cannot be read leaves
    // nothing of its song behind.
    EXPECT_FALSE(QFileInfo::exists(folder) && !Entries(folder).isEmpty());
    const TSongId id = library.Add(NewTestSong("Bild"));
    const std::map<QString, QByteArray> before = Snapshot(folder);
    // The first is no picture at all, the second begins as one; neither may change any file of the
    // song.
    for (const QByteArray& bad : {QByteArray("kein Bild"), PngOf({80, 60}).left(60)})
        EXPECT_THROW(library.SetPicture(id, bad, "x.png"), ELibraryError);
    EXPECT_EQ(Snapshot(folder), before);
    const std::string oldName = library.Find(id)->PictureName;
    library.SetPicture(id, PngOf({3000, 3000}), "gross.png");
    // Square, fitted onto the page's shape, no larger than full screen needs.
    EXPECT_EQ(DecodeJpeg(library.Find(id)->Picture()).size(), SongPictureSize);
    QFile large(folder + "/bild/bild-gross.jpg");
    ASSERT_TRUE(large.open(QIODevice::ReadOnly));
    EXPECT_EQ(DecodeJpeg(large.readAll()).size(), MaxSongPictureSize);
    EXPECT_NE(library.Find(id)->Picture(), before.at("bild/bild.jpg"));
    // Drawn anew, not taken from the picture caches.
    EXPECT_NE(library.Find(id)->PictureName, oldName);
    EXPECT_EQ(Entries(folder + "/bild"), (QStringList{"bild-gross.jpg", "bild.jpg", "import.mid", "lied.txt", "melodie.mid", "vorschau.jpg"}));
}

TEST_F(LibraryTest, RemoveMovesTheFolderToTheTrashOrKeepsTheSongAndSaysWhy)
{
    // The desktop's trash lies under XDG_DATA_HOME. Pointing it into the temporary folder before
    // anything is removed keeps the test out of the user's own trash.
    qputenv("XDG_DATA_HOME", (base.path() + "/daten").toUtf8());
    TLibraryFilesDouble files;
    TLibrary library(Folder(), &files);
    const TSongId id = library.Add(NewTestSong("Weg damit"));
    files.NoTrash = true;
    // An unreachable trash is an answer and not an exception: Removed is false, the message gives
    // the reason, and the song stays both in the book and on the disk.
    TRemoval kept = library.Remove(id);
    EXPECT_FALSE(kept.Removed);
    EXPECT_EQ(kept.Message, "„Weg damit“ bleibt in Meine Lieder: der Papierkorb des Desktops ist nicht erreichbar.");
    EXPECT_NE(library.Find(id), nullptr);
    EXPECT_TRUE(QFileInfo::exists(folder + "/weg-damit/melodie.mid"));

    files.NoTrash = false;
    const TRemoval removed = library.Remove(id);
    EXPECT_TRUE(removed.Removed) << removed.Message;
    EXPECT_EQ(removed.Message, "„Weg damit“ liegt jetzt im Papierkorb.");
    EXPECT_EQ(library.Find(id), nullptr);
    EXPECT_FALSE(QFileInfo::exists(folder + "/weg-damit"));
    // Finding the melody under Trash/files shows that the folder was moved there and not deleted.
    EXPECT_TRUE(QFileInfo::exists(base.path() + "/daten/Trash/files/weg-damit/melodie.mid"));
    EXPECT_THROW(library.Remove(TSongId(1)), ELibraryError);
    // The variable holds for the whole process and would otherwise reach the tests that run after
    // this one.
    qunsetenv("XDG_DATA_HOME");
}

// An outside file on its way in: read by the importer that takes it, or
// refused in one sentence naming it, never read whole when it is too large,
// never waited on when it is a pipe.
TEST_F(LibraryTest, OutsideSongFilesAreImportedOrRefusedByName)
{
    const std::vector<TImporter> importers = SongImporters();
    const QString song = base.path() + "/Kuckuck.KAR";
    WriteFile(song, QByteArray::fromStdString(ImportedTestSong().Melody));
    WriteFile(base.path() + "/notiz.txt", "kein Lied");
    WriteFile(base.path() + "/gross.mid", "MThd");
    // Stretches the four bytes to one past the limit. The file still begins like a MIDI file and
    // has the right extension, so its size is the one thing against it.
    QFile(base.path() + "/gross.mid").resize(MaxOutsideSongBytes + 1);
    // A plain open for reading waits on a pipe until someone writes to it. Nobody does here, so an
    // import that opened it that way would hang the test.
    ASSERT_EQ(mkfifo((base.path() + "/rohr.mid").toUtf8().constData(), 0600), 0);
    QDir().mkpath(base.path() + "/ordner.mid");

    const TNewSong read = ImportSongFile(importers, song.toStdString());
    EXPECT_EQ(read.FileName, "Kuckuck.KAR");
    EXPECT_EQ(read.KeptFile.toStdString(), ImportedTestSong().Melody);
    EXPECT_FALSE(read.Imported.Melody.empty());
    EXPECT_TRUE(IsOutsideSongFile(importers, song.toStdString()));
    // This name has no extension, and no such file was made.
    EXPECT_FALSE(IsOutsideSongFile(importers, (base.path() + "/1SOUND").toStdString()));
    TLibrary library(Folder());
    EXPECT_EQ(library.Add(read), TSongId("kuckuck"));

    const struct {
        const char* file;
        const char* message;
    } refused[] = {
        {"notiz.txt", "„notiz.txt“ lässt sich nicht als Lied übernehmen: Tirilo kennt diese Art Datei nicht."},
        {"gross.mid", "Die Datei „gross.mid“ ist zu groß"},
        {"rohr.mid", "Die Datei „rohr.mid“ ist keine gewöhnliche Datei"},
        {"ordner.mid", "Die Datei „ordner.mid“ ist keine gewöhnliche Datei"},
        {"fehlt.mid", "Die Datei „fehlt.mid“ kann nicht geöffnet werden (Datei oder Verzeichnis nicht gefunden)"},
    };
    for (const auto& r : refused) {
        try {
            ImportSongFile(importers, (base.path() + "/" + r.file).toStdString());
            ADD_FAILURE() << r.file << " read";
        } catch (const std::exception& e) {
            // The messages are compared whole, and each names the file without its folder.
            EXPECT_STREQ(e.what(), r.message);
        }
    }
}

TEST(SongIndex, ReadsWhatItWritesAndRefusesWhatIsDamaged)
{
    // The title holds an equals sign itself, so a line has to be split at its first one:
    // "titel=Tit=el" gives "Tit=el".
    TSongIndex index{"Tit=el", "Quelle", "Karaoke-Datei", "a.kar", "2027-01-04", 9, "import.kar"};
    std::string problem;
    const std::optional<TSongIndex> read = ParseSongIndex(WriteSongIndex(index), problem);
    ASSERT_TRUE(read) << problem;
    EXPECT_EQ(read->Title, "Tit=el");
    EXPECT_EQ(read->MelodyChannel, 9);
    EXPECT_EQ(read->KeptFile, "import.kar");
    // The tune of a file of several; a damaged number takes the first.
    index.Tune = 12;
    EXPECT_EQ(ParseSongIndex(WriteSongIndex(index), problem)->Tune, 12);
    EXPECT_EQ(ParseSongIndex("titel=A\nliednummer=zwei\n", problem)->Tune, 0);
    EXPECT_EQ(ParseSongIndex("titel=A\nliednummer=-3\n", problem)->Tune, 0);
    // A file name in the folder that would lead out of it is dropped.
    for (const char* name : {"../../x", "import./..", "import.kar/x", "bild.jpg"}) {
        // The last name would not lead out of the folder, but it belongs to the picture and not to
        // a kept import, so it is dropped as well.
        index.KeptFile = name;
        EXPECT_EQ(ParseSongIndex(WriteSongIndex(index), problem)->KeptFile, "") << name;
    }
    // One byte over the limit. The text has no equals sign either, yet the problem named is the
    // size, so that is checked before the content.
    EXPECT_FALSE(ParseSongIndex(QByteArray(MaxSongIndexBytes + 1, 'a'), problem));
    EXPECT_EQ(problem, "die Liste des Liedes ist zu groß");
}

TEST(SongId, BuiltInNumbersAndOwnIds)
{
    EXPECT_EQ(TSongId(19).BuiltInNumber(), 19);
    EXPECT_EQ(TSongId("kuckuck").BuiltInNumber(), std::nullopt);
    // Digits alone are refused because they would look like a built-in number; "lied-12" below
    // passes since it begins with a letter. Slashes and dots are refused because an own id is also
    // a folder's name.
    for (const char* bad : {"", "12", "-a", "A", "a/b", "a.b", ".."})
        EXPECT_FALSE(IsOwnSongId(bad)) << bad;
    EXPECT_TRUE(IsOwnSongId("lied-12"));
}

} // namespace
} // namespace tirilo

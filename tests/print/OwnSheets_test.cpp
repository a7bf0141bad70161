// An own song's sheet made ready from the library: its engraving kept in
// the song's folder once per key (made again when damaged or when the input
// changes), LilyPond's failures and hangs told in German, the sheet without
// staff where LilyPond is missing or the song came from a MIDI file, and
// the songbook's section "Meine Lieder".
#include "import/Importers.h"
#include "library/Library.h"
#include "library/SongFiles.h"
#include "media/Fonts.h"
#include "print/LilyPond.h"
#include "print/OwnSheets.h"
#include "print/PrintSource.h"
#include "print/SongSheets.h"

#include "support/GuiApplication.h"

#include <QBuffer>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tirilo {
namespace {

// Tries the making of sheets with a shell script in LilyPond's place, so that each run can be
// counted and each failure brought about at will. The script hands out this small drawing, and the
// tests compare its bytes with what EngraveSvg, KeptEngraving and MakeOwnSheet give back. The
// later tests share a fixture with a library of two imported songs, one with notation and one from
// MIDI. The songbook tests print into a PDF in memory and read its words back with pdftotext; they
// are skipped when no text comes back.
const QByteArray Drawing = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="20mm" viewBox="0 0 100 20">
<rect x="0" y="0" width="100" height="0.2"/><g transform="translate(5, 15)"><text font-size="3">Mor</text></g></svg>
)svg";

// A stand-in for lilypond: counts its runs, then does what `body` says in
// the folder it is run in.
QString FakeLilyPond(const QTemporaryDir& dir, const QString& body)
{
    // The script, its count of runs and its drawing share one folder. A second call with the same
    // folder replaces the script but leaves the count, so runs add up over a test.
    const QString path = dir.filePath("lilypond");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The run is noted before the body, so one that fails or hangs is counted too. The body works
    // in the folder the caller runs it in, where a relative name such as lied.svg ends up.
    file.write(("#!/bin/sh\necho x >> '" + dir.filePath("runs") + "'\n" + body + "\n").toUtf8());
    file.close();
    // A newly written file is not executable; without this the program could not be started.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QString Drawer(const QTemporaryDir& dir)
{
    // The file is closed as the function returns, before a caller can run the script that copies
    // it.
    QFile svg(dir.filePath("drawing.svg"));
    EXPECT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write(Drawing);
    return FakeLilyPond(dir, "cp '" + dir.filePath("drawing.svg") + "' lied.svg");
}

// One line per run. No file yet means the script was never started, which is 0 and no failure.
int Runs(const QTemporaryDir& dir)
{
    QFile runs(dir.filePath("runs"));
    return runs.open(QIODevice::ReadOnly) ? static_cast<int>(runs.readAll().count('\n')) : 0;
}

TEST(OwnSheets, TheEngravingIsMadeOncePerKeyAndAgainWhenDamaged)
{
    QTemporaryDir tools;
    QTemporaryDir song;
    const QString lilypond = Drawer(tools);
    bool made = false;
    // The steps build on each other, as the song's folder stays the same. Of the seven, four have
    // to run LilyPond: the first, the other key, the new input "b" and the damaged file. Input "b"
    // replaces what was kept for key 0, and the file for key 2 is not touched by that.
    struct {
        const char* what;
        int shift;
        std::string input;
        bool damage;
        bool made;
    } steps[] = {
        {"first time", 0, "a", false, true},         {"kept", 0, "a", false, false},
        {"another key", 2, "a", false, true},        {"that one kept", 2, "a", false, false},
        {"input changed", 0, "b", false, true},      {"damaged", 0, "b", true, true},
        {"kept again", 0, "b", false, false},
    };
    int runs = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.damage) {
            QFile kept(song.filePath(KeptEngravingName(s.shift)));
            // Leaves only the first half of the kept file, so it is there under its right name but
            // is no whole drawing any more.
            ASSERT_TRUE(kept.open(QIODevice::ReadWrite));
            const QByteArray bytes = kept.readAll();
            kept.resize(0);
            kept.write(bytes.left(bytes.size() / 2));
        }
        EXPECT_EQ(KeptEngraving(song.path(), s.shift, s.input, lilypond, &made), Drawing);
        EXPECT_EQ(made, s.made);
        runs += s.made;
        // The script's own count has to agree with the flag, so a run that is not reported is
        // noticed as well.
        EXPECT_EQ(Runs(tools), runs);
    }
    // The name carries the shift, with a plus sign when it goes up.
    EXPECT_TRUE(QFile::exists(song.filePath("liedblatt-K0.svg")));
    EXPECT_TRUE(QFile::exists(song.filePath("liedblatt-K+2.svg")));
    // a folder that cannot keep it still gets its engraving
    EXPECT_EQ(KeptEngraving(song.filePath("fehlt"), 1, "a", lilypond, &made), Drawing);
}

TEST(OwnSheets, LilyPondsFailuresAreToldInGerman)
{
    QTemporaryDir tools;
    // An exit code other than 0 and a missing lied.svg are told with the same words; a file that
    // is no drawing has its own. The hanging one sleeps 30 seconds against a limit of 300 ms. Its
    // exec puts sleep in the shell's place, so that ending the process ends the sleep itself and
    // leaves no child behind.
    struct {
        const char* what;
        QString body;
        int limitMs;
        const char* message;
    } cases[] = {
        {"fails", "exit 1", 60000, "Das Notensatzprogramm LilyPond konnte die Noten nicht setzen"},
        {"writes nothing", "exit 0", 60000, "Das Notensatzprogramm LilyPond konnte die Noten nicht setzen"},
        {"writes no drawing", "echo kaputt > lied.svg", 60000,
         "Das Notensatzprogramm LilyPond hat einen unlesbaren Notensatz geschrieben"},
        {"hangs", "exec sleep 30", 300, "Der Notensatz dauert zu lange und wurde abgebrochen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString program = FakeLilyPond(tools, c.body);
        try {
            EngraveSvg(program, "x", c.limitMs);
            // Reached only if nothing was thrown; without it a case that engraves after all would
            // pass in silence.
            ADD_FAILURE() << "engraved";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    try {
        // An empty path means that no LilyPond was found. It gives the line about the missing
        // program, not the one about a failed run.
        EngraveSvg("", "x");
        ADD_FAILURE() << "engraved";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), NoLilyPondLine);
    }
}

TEST(OwnSheets, LilyPondRunsInAPrivateFolderOnItsOwnInput)
{
    QTemporaryDir tools;
    // the stand-in tells what it was given: its folder's mode, its arguments, its input
    const QString program = FakeLilyPond(
        tools, "stat -c %a . > '" + tools.filePath("mode") + "'; echo \"$@\" > '" + tools.filePath("args")
                   + "'; cp lied.ly '" + tools.filePath("input") + "'; cp '" + tools.filePath("drawing.svg")
                   + "' lied.svg");
    QFile svg(tools.filePath("drawing.svg"));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write(Drawing);
    // Closed by hand, as the script runs while this function is still going on; unwritten bytes
    // would be missing from its copy.
    svg.close();
    EXPECT_EQ(EngraveSvg(program, "{ c'4 }"), Drawing);
    // Trimmed because stat and echo end their output with a line end. A file the script did not
    // write reads as empty and fails the comparison.
    auto read = [&](const char* name) {
        QFile f(tools.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    };
    // Only the owner may enter the folder or read in it.
    EXPECT_EQ(read("mode"), "700");
    // The input is lied.ly and the output is named lied, which is why the drawing is expected as
    // lied.svg. No path is given: both names are relative to the folder it runs in.
    EXPECT_EQ(read("args"), "--loglevel=ERROR -dbackend=svg -dno-point-and-click -o lied lied.ly");
    EXPECT_EQ(read("input"), "{ c'4 }");
}

// Gives each test a library of its own in a temporary folder, with the same two songs: hase_ has
// notation, midi_ has none. Sheets may therefore write their engravings into a song's folder
// without disturbing another test.
class OwnSheetsLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Done once for all tests of the class; the application has to be there before fonts can
        // be registered.
        EnsureGuiApplication();
        RegisterSongbookFonts();
    }
    void SetUp() override
    {
        library_ = std::make_unique<TLibrary>(folder_.path().toStdString());
        const std::string fixtures = std::string(TIRILO_SOURCE_DIR) + "/tests/import/fixtures/";
        hase_ = library_->Add(ImportSongFile(SongImporters(), fixtures + "der-kleine-hase.mxl"));
        midi_ = library_->Add(ImportSongFile(SongImporters(), fixtures + "abc2midi-alle.mid"));
    }
    // The id must be one the library gave out: the result of Find is used without a check.
    const TSong& Song(const TSongId& id) { return *library_->Find(id); }

    // Declared before library_, so it is destroyed after it: the folder outlives the library that
    // lives in it.
    QTemporaryDir folder_;
    QTemporaryDir tools_;
    std::unique_ptr<TLibrary> library_;
    TSongId hase_;
    TSongId midi_;
};

TEST_F(OwnSheetsLibrary, ANotationSongHasItsFirstVerseEngravedAndTheOthersAsText)
{
    // The choice holds a number, a shift in semitones and a tempo in percent. Two up from G major
    // is A major, and 50 percent of 96 quarters a minute is the 48 in the info line.
    const TOwnSheet sheet = MakeOwnSheet(Song(hase_), {0, 2, 50}, Drawer(tools_));
    EXPECT_TRUE(sheet.Problems.isEmpty()) << sheet.Problems.join("; ").toStdString();
    EXPECT_EQ(sheet.Title, "Der kleine Hase");
    EXPECT_EQ(sheet.Info, "in A-Dur · 4/4-Takt · Viertel = 48");
    EXPECT_EQ(sheet.Engraving, Drawing);
    EXPECT_TRUE(sheet.NoNotes.isEmpty());
    // The first of the three verses is under the notes, so the text goes on with number 2 and has
    // two verses left.
    EXPECT_EQ(sheet.FirstVerseNumber, 2);
    ASSERT_EQ(sheet.Verses.size(), 2u);
    EXPECT_EQ(sheet.Verses[0][0].Text, "Mittags in der warmen Sonn' schläft der kleine Hase,");
    EXPECT_TRUE(sheet.Verses[0][0].Chords.empty()) << "the chords are over the notes";
    EXPECT_EQ(sheet.Footer, "Melodie: Tirilo");
    EXPECT_FALSE(sheet.Picture.isNull());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(Song(hase_).Folder) + "/liedblatt-K+2.svg"));
}

TEST_F(OwnSheetsLibrary, WithoutLilyPondOrFromAMidiFileTheSheetHasNoStaffAndSaysWhy)
{
    // An empty program path stands for a machine without LilyPond. With no staff to carry the
    // first verse, all three are printed as text from number 1 on, with their chords over them.
    const TOwnSheet plain = MakeOwnSheet(Song(hase_), {0, 0, 100}, QString());
    EXPECT_TRUE(plain.Engraving.isEmpty());
    EXPECT_EQ(plain.NoNotes, NoLilyPondLine);
    EXPECT_EQ(plain.Info, "in G-Dur · 4/4-Takt · Viertel = 96");
    ASSERT_EQ(plain.Verses.size(), 3u);
    EXPECT_EQ(plain.FirstVerseNumber, 1);
    ASSERT_FALSE(plain.Verses[2][0].Chords.empty());
    EXPECT_EQ(plain.Verses[2][0].Chords[0].Name, "G");

    // Here the program is there and would work. The reason for the missing staff is the song
    // itself, so the script must not be run even once.
    const TOwnSheet midi = MakeOwnSheet(Song(midi_), {0, 0, 100}, Drawer(tools_));
    EXPECT_EQ(Runs(tools_), 0) << "nothing to engrave";
    EXPECT_TRUE(midi.Engraving.isEmpty());
    EXPECT_EQ(midi.NoNotes, "Ohne Noten: Eine MIDI- oder Karaoke-Datei enthält keine Notenschrift.");
    ASSERT_FALSE(midi.Verses.empty());
    EXPECT_EQ(midi.Verses[0][0].Text, "Alle meine Entchen schwimmen auf dem See,");
}

QString PdfText(const QByteArray& pdf);

TEST_F(OwnSheetsLibrary, ALongTitleAndComposerAreNotCutOff)
{
    TOwnSheet sheet = MakeOwnSheet(Song(hase_), {0, 0, 100}, QString());
    // The title ends in a word that occurs nowhere else on the sheet; if the end were cut off,
    // that word would be gone from the PDF.
    sheet.Title = QString("Das Lied vom kleinen Hasen, der früh am Morgen ").repeated(3) + "Schlusswort";
    sheet.Footer = "Melodie: " + QString("Jemand mit einem sehr langen Namen ").repeated(4);
    const TResourcePrintSource source;
    const TSongSheets sheets(source);
    QByteArray pdf;
    {
        // The inner block ends the writer and then the buffer before the PDF's bytes are read.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        EXPECT_TRUE(sheets.PrintOwnSheet(writer, sheet).isEmpty());
    }
    const QString text = PdfText(pdf);
    // The printing has been checked by now; what is skipped is only the look at the words.
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text.contains("Schlusswort")) << text.toStdString();
    EXPECT_TRUE(text.contains("Morgens früh im grünen Gras")) << "the verses stand below the title";
    EXPECT_TRUE(text.contains("Tirilo")) << "the footer's right end";
}

// Pipes the PDF through pdftotext, from standard input to standard output. Gives an empty text if
// the program does not start within 5 seconds, which callers take as not installed.
QString PdfText(const QByteArray& pdf)
{
    QProcess text;
    text.start("pdftotext", {"-layout", "-", "-"});
    if (!text.waitForStarted(5000))
        return {};
    text.write(pdf);
    // The end of the input: without it pdftotext would go on waiting for more, until the time
    // limit below.
    text.closeWriteChannel();
    text.waitForFinished(20000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

TEST_F(OwnSheetsLibrary, TheSongbookEndsWithTheSectionOfOwnSongs)
{
    const TResourcePrintSource source;
    const TSongSheets sheets(source);
    std::vector<TOwnSheet> own;
    // The sheets are made in the order of the library's own book, which the section has to keep.
    for (const TSong& song : library_->OwnBook().Songs)
        own.push_back(MakeOwnSheet(song, {0, 0, 100}, Drawer(tools_)));
    ASSERT_EQ(own.size(), 2u);
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        const QStringList problems = sheets.PrintSongbook(writer, sheets.AllSongs(), own);
        EXPECT_TRUE(problems.isEmpty()) << problems.join("; ").toStdString();
    }
    const QString text = PdfText(pdf);
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // contents: the built-in songs, then "Meine Lieder" with the own ones in the book's order
    const qsizetype last = text.indexOf(sheets.Index().Songs.back().Title);
    // Later searches hang on this place. A missing heading gives -1 and fails the first check.
    const qsizetype section = text.indexOf("Meine Lieder");
    const qsizetype entchen = text.indexOf("Alle meine Entchen", section); // a built-in song has the title too
    const qsizetype hase = text.indexOf("Der kleine Hase");
    EXPECT_GT(section, 0);
    EXPECT_LT(last, section);
    EXPECT_LT(section, entchen);
    EXPECT_LT(entchen, hase);
    EXPECT_TRUE(text.contains("Liederheft mit 20 Kinderliedern"));
    // Only the start of each sentence is looked for, so a line that wraps further on is still
    // found.
    EXPECT_TRUE(text.contains(QString::fromUtf8(NoLilyPondLine).left(10)) || text.contains("Ohne Noten: Eine MIDI-"));
}

TEST_F(OwnSheetsLibrary, AListsSongbookKeepsTheListsOrder)
{
    const TResourcePrintSource source;
    const TSongSheets sheets(source);
    std::vector<TOwnSheet> own;
    for (const TSong& song : library_->OwnBook().Songs)
        own.push_back(MakeOwnSheet(song, {0, 0, 100}, Drawer(tools_)));
    ASSERT_EQ(own.size(), 2u);
    const TSheetSong& builtIn = sheets.Index().Songs.back();
    // own, built-in, own: as a Singkreis may have them
    const std::vector<TBookSheet> book{own[1], TSheetChoice{builtIn.Number, 0, 100}, own[0]};
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        const QStringList problems = sheets.PrintListSongbook(writer, book, "Morgenkreis");
        EXPECT_TRUE(problems.isEmpty()) << problems.join("; ").toStdString();
    }
    const QString text = PdfText(pdf);
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const qsizetype hase = text.indexOf("Der kleine Hase");
    // Each search starts at the hit before, so the three titles have to follow one another. One
    // that is missing gives -1 and fails its comparison.
    const qsizetype middle = text.indexOf(builtIn.Title, hase);
    const qsizetype entchen = text.indexOf("Alle meine Entchen", middle);
    EXPECT_GT(hase, 0);
    EXPECT_LT(hase, middle);
    EXPECT_LT(middle, entchen);
    EXPECT_FALSE(text.contains("Meine Lieder")) << "a list's songbook has no section of its own songs";
    // Two own songs and one built in: the count takes in both sorts.
    EXPECT_TRUE(text.contains("Liederheft mit 3 Kinderliedern"));
}

} // namespace
} // namespace tirilo

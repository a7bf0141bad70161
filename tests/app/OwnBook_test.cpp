// "Meine Lieder": the titles' order and double pages, the page on the
// offscreen platform (turning, opening, previews, the empty book), and
// adding and looking after songs against a fake importer and a book in
// memory.
#include "AppTest.h"

#include "app/AddSongDialog.h"
#include "app/ArtPictures.h"
#include "app/SongPage.h"
#include "app/OwnBookPage.h"
#include "app/OwnSongsDialog.h"
#include "app/SongAdding.h"
#include "app/TTirilo.h"
#include "controls/LumoMorphButton.h"
#include "controls/MyLabel.h"
#include "media/Fonts.h"
#include "support/ChosenFiles.h"
#include "support/OwnSongDoubles.h"
#include "singalong/LyricsDisplay.h"
#include "system/RecordedDialogs.h"

#include "support/ServiceDoubles.h"
#include "support/SmfWriter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <QPushButton>
#include <QTemporaryDir>

namespace tirilo {

namespace {

// Plain strings let a whole run of titles be compared in one EXPECT_EQ, which prints both lists
// when they differ.
std::vector<std::string> TitlesOf(std::span<const TBookTitle> titles)
{
    std::vector<std::string> texts;
    for (const TBookTitle& title : titles)
        texts.push_back(title.Title);
    return texts;
}

// Ids and titles carry the same number, so a test can work out the id from the place. For count 3
// the list begins with "lied-3"; the removal test below relies on that when it erases the first
// entry.
std::vector<TBookTitle> Numbered(int count)
{
    std::vector<TBookTitle> titles;
    for (int i = count; i >= 1; --i) // given backwards: the book sorts them
        titles.push_back({"lied-" + std::to_string(i), "Lied " + std::to_string(i)});
    return titles;
}

} // namespace

// The input is shuffled so that each rule shows: case and a leading blank do not count, "Ä" stands
// with "a" ("apfel" before "Ärger", p before r), and digits compare as numbers, so 2 comes before
// 10. "twin-b" is given before "twin-a", so merely keeping the input order for equal titles would
// fail.
TEST(BookPaging, SortsAsAReaderLooksUp)
{
    const TBookPaging paging({{"z", "Zwerg"},
                              {"ae", "Ärger im Stall"},
                              {"a", "apfel"},
                              {"b", "Birne"},
                              {"space", " Abend"},
                              {"l10", "Lied 10"},
                              {"l2", "Lied 2"},
                              {"twin-b", "Kuckuck"},
                              {"twin-a", "Kuckuck"}});
    EXPECT_EQ(TitlesOf(paging.Titles()), (std::vector<std::string>{" Abend", "apfel", "Ärger im Stall", "Birne",
                                                                    "Kuckuck", "Kuckuck", "Lied 2", "Lied 10",
                                                                    "Zwerg"}));
    // Two songs of one title keep one order, that of their ids.
    EXPECT_EQ(paging.Titles()[4].Id, "twin-a");
}

// The counts sit on the edges of a double page: 18 still fits on one, 19 starts a second with one
// song. 500 songs fill 27 double pages (486) and leave 14 on the 28th. An empty book still has one
// page, with nothing on it.
TEST(BookPaging, DoublePagesOfEighteen)
{
    struct Case {
        int songs;
        int pages;
        int onLast;
    };
    for (const Case& c : {Case{0, 1, 0}, {1, 1, 1}, {18, 1, 18}, {19, 2, 1}, {40, 3, 4}, {500, 28, 14}}) {
        const TBookPaging paging(Numbered(c.songs));
        EXPECT_EQ(paging.PageCount(), c.pages) << c.songs;
        EXPECT_EQ(paging.Page(c.pages - 1).size(), static_cast<std::size_t>(c.onLast)) << c.songs;
        // Past the ends: the first or the last double page.
        EXPECT_EQ(paging.Page(c.pages + 3).size(), paging.Page(c.pages - 1).size()) << c.songs;
        EXPECT_EQ(paging.Page(-1).size(), paging.Page(0).size()) << c.songs;
    }
    // Pages count from 0 and hold 18 places. Page 1 therefore begins at index 18, "Lied 19", and
    // "lied-37" at index 36 lies on page 36 / 18 = 2. An id not in the book gives -1, which is no
    // valid page.
    const TBookPaging paging(Numbered(40));
    EXPECT_EQ(paging.Page(1).front().Title, "Lied 19");
    EXPECT_EQ(paging.PageOf("lied-37"), 2);
    EXPECT_EQ(paging.PageOf("lied-99"), -1);
}

// Builds the page without the rest of the program. Its source and handlers are lambdas over the
// fixture's fields, so a test sets the fields, calls Make and then reads back what was asked for,
// opened or counted.
class OwnBookPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The static makes the registration run once for the whole test program; the comma
        // expression merely gives it a value to initialise. It comes before Make, so the labels
        // are created with the fonts in place.
        static const bool fonts = (RegisterSongbookFonts(), true);
        (void)fonts;
        page.resize(790, 570);
    }
    // Call this after filling titles, since Turn(0) lays out the first double page and asks for
    // its first preview. The lambdas read the fields at the time of the call, so a later change to
    // titles shows after a Reload.
    void Make()
    {
        book = std::make_unique<TOwnBookPage>(
            &page, nullptr,
            TOwnBookSource{.Titles = [this] { return titles; },
                           .Preview =
                               [this](const std::string& id) {
                                   // Noted before the throw, so a failed attempt counts as well.
                                   // The preview test needs this to tell one failed try from two.
                                   previews.push_back(id);
                                   if (id == broken)
                                       throw Exception("Das Vorschaubild fehlt.");
                                   QImage image(250, 250, QImage::Format_RGB32);
                                   image.fill(Qt::green);
                                   return image;
                               },
                           .PreviewName = {}},
            TOwnBookHandlers{.Open = [this](const std::string& id) { opened.push_back(id); },
                             .Back = [this] { ++backs; },
                             .AddSong = [this] { ++adds; },
                             .Lit = {}});
        page.show();
        book->Turn(0);
    }
    // A click as the label's press and release deliver it.
    static void Click(TMyLabel* label) { label->OnClick(label); }
    // Gives the texts as drawn, which may be shortened, and leaves out empty places. The cast is
    // unchecked and holds because the page's titles are labels.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        for (QWidget* title : book->ShownTitles())
            texts.push_back(static_cast<QLabel*>(title)->text().toStdString());
        return texts;
    }

    QWidget page;
    std::vector<TBookTitle> titles;
    std::vector<std::string> previews, opened;
    std::string broken;
    int backs = 0, adds = 0;
    // Declared last and so destroyed first, while the widget it was built on and the fields its
    // lambdas use still exist.
    std::unique_ptr<TOwnBookPage> book;
};

// Forty songs make pages of 18, 18 and 4, so the first, a middle and a part-filled last page are
// all visited.
TEST_F(OwnBookPageTest, FortySongsOnThreeDoublePagesTurnedBothWays)
{
    titles = Numbered(40);
    Make();
    EXPECT_EQ(book->PageCount(), 3);
    EXPECT_EQ(Shown().size(), 18u);
    EXPECT_EQ(Shown().front(), "Lied 1");
    // isHidden asks for the label's own state, whereas isVisible would also depend on its parents
    // being shown.
    EXPECT_TRUE(book->ZurueckBlaettern->isHidden());
    EXPECT_FALSE(book->WeiterBlaettern->isHidden());
    EXPECT_EQ(book->Seitenzahl->text(), "Meine Lieder · Seite 1 von 3");
    // Each title at the place of the built-in page's title of its row.
    EXPECT_EQ(book->Titles[0]->geometry(), QRect(45, 46, 300, 20));
    EXPECT_EQ(book->Titles[17]->geometry(), QRect(447, 397, 300, 20));

    // Two turns from page 0 reach page 2, the last one. ShownPage counts from 0, while the text at
    // the foot counts from 1.
    Click(book->WeiterBlaettern);
    Click(book->WeiterBlaettern);
    EXPECT_EQ(book->ShownPage(), 2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Lied 37", "Lied 38", "Lied 39", "Lied 40"}));
    EXPECT_TRUE(book->WeiterBlaettern->isHidden());
    for (std::size_t slot = 4; slot < book->Titles.size(); ++slot)
        EXPECT_TRUE(book->Titles[slot]->isHidden()) << slot;
    // A turned page shows its first title's preview.
    EXPECT_EQ(previews.back(), "lied-37");

    // Place 2 on page 2 is index 2 * 18 + 2 = 38, the song "lied-39". A place mistaken for an
    // index into the whole book would open "lied-3".
    Click(book->Titles[2]);
    EXPECT_EQ(opened, (std::vector<std::string>{"lied-39"}));
    Click(book->ZurueckBlaettern);
    EXPECT_EQ(book->ShownPage(), 1);
    EXPECT_EQ(Shown().front(), "Lied 19");
    book->zurueckButton->OnClick(book->zurueckButton);
    EXPECT_EQ(backs, 1);
}

// Reading a picture costs time, so the page remembers which title's preview it shows and asks the
// source again when the mouse reaches another title.
TEST_F(OwnBookPageTest, PreviewDecodedOnlyForAnotherTitle)
{
    titles = Numbered(3);
    broken = "lied-3";
    Make();
    // Turning to the first page has already asked for the first title's preview, before the mouse
    // moved.
    EXPECT_EQ(previews, (std::vector<std::string>{"lied-1"}));
    book->MouseEnter(book->Titles[1]);
    book->MouseLeave(book->Titles[1]);
    book->MouseEnter(book->Titles[1]);
    // The turning label is no title, so passing over it must neither fetch a picture nor forget
    // the one shown.
    book->MouseEnter(book->WeiterBlaettern);
    book->MouseEnter(book->Titles[1]);
    EXPECT_EQ(previews, (std::vector<std::string>{"lied-1", "lied-2"}));
    EXPECT_TRUE(book->Titles[1]->font().bold());
    // A preview that cannot be read raises once and is not tried again at once.
    EXPECT_THROW(book->MouseEnter(book->Titles[2]), Exception);
    book->MouseEnter(book->Titles[2]);
    // The three are "lied-1", "lied-2" and the one failed try at "lied-3"; the second visit to the
    // broken title added nothing.
    EXPECT_EQ(previews.size(), 3u);
}

// titles stays empty here, so Make lays out a page without songs. The hint and the link for adding
// take the place of titles and preview.
TEST_F(OwnBookPageTest, EmptyBookSaysHowToAddASong)
{
    Make();
    EXPECT_TRUE(book->ShownTitles().empty());
    EXPECT_FALSE(book->Leer->isHidden());
    EXPECT_EQ(book->Leer->text().toStdString(), OwnBookEmptyText);
    EXPECT_FALSE(book->Hinzufuegen->isHidden());
    EXPECT_TRUE(book->Vorschau->isHidden());
    EXPECT_TRUE(book->WeiterBlaettern->isHidden());
    // With no songs the foot carries the bare name of the book, without a page number.
    EXPECT_EQ(book->Seitenzahl->text(), "Meine Lieder");
    // The sentence fits its box.
    EXPECT_LE(book->Leer->heightForWidth(book->Leer->width()), book->Leer->height());
    Click(book->Hinzufuegen);
    EXPECT_EQ(adds, 1);

    // A song added: the sentence goes.
    titles = {{"neu", "Neues Lied"}};
    // The page does not notice a change in the source by itself; Reload fetches the titles again.
    book->Reload();
    EXPECT_TRUE(book->Leer->isHidden());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Neues Lied"}));
}

// The shortened text is for the eye alone. The accessible name and the tool tip keep the full
// title, so nothing is lost to a screen reader or to somebody hovering.
TEST_F(OwnBookPageTest, LongTitleCutToItsBoxButNamedWhole)
{
    const std::string whole = "Der Herbst ist da, er bringt uns Wind, hei hussa hussasa, und Regen auch";
    titles = {{"herbst", whole}};
    Make();
    TMyLabel* label = book->Titles[0];
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(label->accessibleName().toStdString(), whole);
    EXPECT_EQ(label->toolTip().toStdString(), whole);
    book->MouseEnter(label); // bold is wider: still inside the box
    // Measured with the label's present font, which is bold by now. A cut worked out for the
    // regular font and left alone could run past the 300 pixels.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), 300);
}

// Nineteen songs need two double pages, and removing one leaves 18 on a single page. The page
// shown no longer exists then, so Reload has to step back from 1 to 0 and not show an empty page.
TEST_F(OwnBookPageTest, ReloadAfterRemovalStaysOnTheLastPageLeft)
{
    titles = Numbered(19);
    Make();
    book->TurnTo("lied-19");
    EXPECT_EQ(book->ShownPage(), 1);
    // Numbered counts down, so the first entry is the highest number, although the page shows it
    // last.
    titles.erase(titles.begin()); // "Lied 19" removed
    book->Reload();
    EXPECT_EQ(book->PageCount(), 1);
    EXPECT_EQ(book->ShownPage(), 0);
    EXPECT_EQ(Shown().size(), 18u);
}

// Adding songs.
class SongAddingTest : public ::testing::Test {
protected:
    // Wires the adding to doubles. The confirming lambda stands for the add dialog: it records
    // what it was offered and returns choice as it is at that moment, so a test can alter or reset
    // choice after construction.
    SongAddingTest()
        : adding({files, dialogs, songs, importers.Table,
                  [this](const TImportedSong& song, const std::string& fileName, const TTuneChoice& offered) {
                      tunes = offered;
                      confirmed.push_back(song.Title + " / " + fileName);
                      return choice;
                  },
                  [this](const std::string& id) { changed.push_back(id); }})
    {
    }
    // EXPECT and not ASSERT, because googletest's ASSERT macros need a function returning void.
    // The file closes when QFile goes out of scope, so the bytes are on disk before the path is
    // used.
    std::string Write(const std::string& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(QString::fromStdString(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path.toStdString();
    }
    // Encodes the same small picture on each call, so tests can compare stored bytes with a fresh
    // Png() without keeping a copy.
    static QByteArray Png()
    {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    QTemporaryDir folder;
    TChosenFiles files;
    TRecordedDialogs dialogs;
    TMemoryOwnSongs songs;
    TFakeImporters importers;
    // Bound to a member of importers and therefore declared after it.
    TFakeImporter& importer = *importers.Importer;
    // The answer of the add dialog: a value means confirmed, an empty optional means left without
    // adding.
    std::optional<TAddSongChoice> choice = TAddSongChoice{"Mein Lied", "von Oma", {}, {}};
    std::vector<std::string> confirmed, changed;
    TTuneChoice tunes;
    // Declared last because its initialiser uses the doubles above; members are constructed in the
    // order of their declaration, whatever the constructor's list says.
    TSongAdding adding;
};

// Follows one file the whole way: file dialog, importer, confirmation, book, notice of the change.
// Each station is checked, so a failure shows how far the song came.
TEST_F(SongAddingTest, ChosenFileAddedAsConfirmed)
{
    files.answers = {Write("oma.kar", "MThd-bytes")};
    choice->Picture = Png();
    ASSERT_TRUE(adding.ChooseAndAdd());
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].Caption, "Lied-Datei wählen");
    EXPECT_EQ(files.asked[0].Filters,
              (std::vector<std::string>{"MIDI- und Karaoke-Dateien (*.mid *.midi *.kar)"}));
    EXPECT_EQ(importer.imports, 1);
    // The confirmation sees the importer's title "Ein Lied", while the book below receives "Mein
    // Lied" from the choice. What the grown-up confirms wins over what the file says.
    EXPECT_EQ(confirmed, (std::vector<std::string>{"Ein Lied / oma.kar"}));
    ASSERT_EQ(songs.songs.size(), 1u);
    const TNewSong& song = songs.songs.begin()->second;
    EXPECT_EQ(song.Title, "Mein Lied");
    EXPECT_EQ(song.SourceNote, "von Oma");
    EXPECT_EQ(song.FileName, "oma.kar");
    // The file's bytes reach the book by two ways: unchanged as the kept file, and through the
    // importer as the melody.
    EXPECT_EQ(song.KeptFile, QByteArray("MThd-bytes"));
    EXPECT_EQ(song.Imported.Melody, "MThd-bytes");
    EXPECT_EQ(song.Picture, Png());
    EXPECT_EQ(changed, (std::vector<std::string>{"lied-1"}));
    EXPECT_TRUE(dialogs.boxes.empty());
}

// The cases stop at different checks: a missing path, a folder, a file too large, a kind no
// importer reads, and a file its importer refuses. The outcome is the same for all: one message
// and a false result.
TEST_F(SongAddingTest, RefusedFilesTellOnceAndChangeNothing)
{
    // One byte above the limit, the smallest size that must be refused.
    const std::string big = Write("riesig.mid", QByteArray(MaxSongFileBytes + 1, 'x'));
    struct Case {
        std::string path;
        std::string refusal; // the importer's
        std::string message;
    };
    const std::vector<Case> cases{
        {folder.filePath("weg.mid").toStdString(), "", "Die Datei „weg.mid“ gibt es nicht (mehr)."},
        {folder.path().toStdString(), "", "ist ein Ordner, keine Datei."},
        {big, "", "Die Datei „riesig.mid“ ist zu groß für ein Lied."},
        {Write("brief.txt", "Hallo"), "",
         "„brief.txt“ lässt sich nicht als Lied übernehmen: Tirilo liest MIDI- und Karaoke-Dateien."},
        {Write("stumm.mid", "MThd"), "Die Datei „stumm.mid“ hat keinen Liedtext.",
         "Die Datei „stumm.mid“ hat keinen Liedtext."},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count of one below belongs to this file alone.
        dialogs.boxes.clear();
        // Empty in the first four cases, so their messages cannot come from the fake importer's
        // refusal.
        importer.refusal = c.refusal;
        EXPECT_FALSE(adding.AddFile(c.path)) << c.path;
        ASSERT_EQ(dialogs.boxes.size(), 1u) << c.path;
        // Searched for and not compared whole, as a message can hold more than the expected part;
        // the temporary folder's name, for one, differs from run to run.
        EXPECT_NE(dialogs.boxes[0].text.find(c.message), std::string::npos) << dialogs.boxes[0].text;
    }
    // The refusals came before the confirmation, so no dialog was opened for a file that could not
    // be added.
    EXPECT_TRUE(confirmed.empty());
    EXPECT_TRUE(songs.songs.empty());
    EXPECT_TRUE(changed.empty());
}

// Three ways to end without a song: the file dialog left, the add dialog left, and a book that
// cannot store. The first two are the user's own wish and stay without a message.
TEST_F(SongAddingTest, LeftDialogsAndAFailingBookChangeNothing)
{
    // An empty path is the file dialog's answer when it is left; nothing may be read then.
    files.answers = {""};
    EXPECT_FALSE(adding.ChooseAndAdd());
    EXPECT_EQ(importer.imports, 0);

    choice.reset(); // the add dialog left with "Abbrechen"
    EXPECT_FALSE(adding.AddFile(Write("a.mid", "MThd")));
    // The confirmation was reached once, so it was the missing choice that ended the adding and
    // not an earlier check.
    EXPECT_EQ(confirmed.size(), 1u);

    choice = TAddSongChoice{"Lied", "", {}, {}};
    songs.failure = "Auf dem Datenträger ist kein Platz mehr für das Lied „Lied“.";
    EXPECT_FALSE(adding.AddFile(Write("a.mid", "MThd")));
    // The boxes were not cleared since the start, so this single one also shows that leaving the
    // two dialogs raised no message.
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, songs.failure);
    EXPECT_TRUE(songs.songs.empty());
    EXPECT_TRUE(changed.empty());
}

// Looks after one song through its whole life. The boxes and the changes add up over several
// steps, so the order of the steps matters to the counts checked below.
TEST_F(SongAddingTest, RenameNewPictureAndDeleteIntoTheTrash)
{
    // The map's operator[] creates the song, so no adding is needed first.
    songs.songs["mond"].Title = "Der Mond";
    // A title of blanks is none once trimmed, and the old one stays. It raises no message either:
    // the count after the broken picture below is still one.
    EXPECT_FALSE(adding.Rename("mond", "   "));
    EXPECT_TRUE(adding.Rename("mond", "  Der Mond ist aufgegangen "));
    EXPECT_EQ(songs.songs["mond"].Title, "Der Mond ist aufgegangen");

    // The answers are used up in order: the first NewPicture gets the file that is no picture, the
    // second the real one.
    files.answers = {Write("kaputt.jpg", "kein Bild"), Write("bild.png", Png())};
    EXPECT_FALSE(adding.NewPicture("mond"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_NE(dialogs.boxes[0].text.find("„kaputt.jpg“ lässt sich nicht zeigen"), std::string::npos);
    // The bytes are checked before they are stored, so a broken file does not replace the song's
    // picture.
    EXPECT_TRUE(songs.songs["mond"].Picture.isEmpty());
    EXPECT_TRUE(adding.NewPicture("mond"));
    EXPECT_EQ(songs.songs["mond"].Picture, Png());
    EXPECT_EQ(files.asked.back().Filters, (std::vector<std::string>{PictureFilter}));

    dialogs.boxes.clear();
    // Stands for "Behalten" in the question; the song must not move then.
    dialogs.answer = false;
    EXPECT_FALSE(adding.Remove("mond"));
    EXPECT_TRUE(songs.trash.empty());
    dialogs.answer = true;
    EXPECT_TRUE(adding.Remove("mond"));
    EXPECT_EQ(songs.trash, (std::vector<std::string>{"mond"}));
    // The question answered with no, the question answered with yes, and the message that the song
    // is in the trash.
    ASSERT_EQ(dialogs.boxes.size(), 3u);
    EXPECT_EQ(dialogs.boxes[0].kind, TRecordedDialogs::Box::Question);
    EXPECT_EQ(dialogs.boxes[1].text,
              "„Der Mond ist aufgegangen“ aus „Meine Lieder“ löschen? Es wird in den Papierkorb gelegt.\n[Löschen] [Behalten]");
    EXPECT_EQ(dialogs.boxes[2].text, "„Der Mond ist aufgegangen“ wurde in den Papierkorb gelegt.");
    // Renaming and the new picture name the song; a removal passes an empty id, as there is no
    // song left to show. The refused and declined attempts left no entry.
    EXPECT_EQ(changed, (std::vector<std::string>{"mond", "mond", ""}));

    // A song the trash does not take stays, and the book says why.
    songs.songs["sonne"].Title = "Sonne";
    songs.failure = "Der Papierkorb nimmt „Sonne“ nicht an; das Lied bleibt.";
    dialogs.boxes.clear();
    EXPECT_FALSE(adding.Remove("sonne"));
    // The last box, because the question comes before the failure; the answer is still yes from
    // above.
    EXPECT_EQ(dialogs.boxes.back().text, songs.failure);
    EXPECT_EQ(songs.songs.count("sonne"), 1u);
    // Still the three from before: a removal that failed must not be reported as a change.
    EXPECT_EQ(changed.size(), 3u);
}

// The dialog works through the same adding as the page, so questions and messages land in the same
// doubles. The point here is which row is chosen after each change, since the list is filled anew.
TEST_F(SongAddingTest, TheGrownUpsListAddsRenamesAndDeletes)
{
    songs.songs["zebra"].Title = "Zebra";
    songs.songs["apfel"].Title = "Äpfel";
    std::vector<std::string> asked;
    // Stands for the box asking for a new title. It records the title it was handed, which should
    // be the present one, and gives a fixed answer.
    TOwnSongsDialog dialog(adding, songs, [&](const std::string& title) -> std::optional<std::string> {
        asked.push_back(title);
        return "Apfelbaum";
    });
    ASSERT_EQ(dialog.List->count(), 2);
    EXPECT_EQ(dialog.List->item(0)->text(), "Äpfel");
    // A song is chosen from the start, the first in reading order; Chosen returns its id and not
    // the title.
    EXPECT_EQ(dialog.Chosen(), "apfel");

    files.answers = {Write("oma.kar", "MThd")};
    dialog.Add();
    EXPECT_EQ(dialog.List->count(), 3);
    EXPECT_EQ(dialog.List->currentItem()->text(), "Mein Lied"); // the new song chosen

    dialog.Choose("apfel");
    dialog.Rename();
    EXPECT_EQ(asked, (std::vector<std::string>{"Äpfel"}));
    EXPECT_EQ(songs.songs["apfel"].Title, "Apfelbaum");
    // The choice follows the id, so it survives the new title and the new order.
    EXPECT_EQ(dialog.Chosen(), "apfel");

    dialogs.answer = true;
    dialog.Choose("zebra");
    dialog.Remove();
    EXPECT_EQ(songs.trash, (std::vector<std::string>{"zebra"}));
    EXPECT_EQ(dialog.List->count(), 2);
    // After a removal another song is chosen at once. The two removals that follow rely on this,
    // as they choose nothing themselves.
    EXPECT_FALSE(dialog.Chosen().empty());
    dialog.Remove();
    dialog.Remove();
    EXPECT_EQ(dialog.List->count(), 0);
    // With an empty list there is nothing to rename or delete, so both buttons are off.
    EXPECT_FALSE(dialog.RemoveButton->isEnabled());
    EXPECT_FALSE(dialog.RenameButton->isEnabled());
}

// A single format needs no collecting row, as it would repeat the same patterns. From two formats
// on, a row with the patterns of all of them comes first, joined in the order of the formats.
TEST(SongFileFilters, OneRowPerFormatAndOneForAllOfThem)
{
    const TImportFormat midi{"MIDI- und Karaoke-Dateien (*.mid *.midi *.kar)", {".mid", ".midi", ".kar"}};
    const TImportFormat abc{"ABC-Noten (*.abc)", {".abc"}};
    EXPECT_EQ(SongFileFilters({midi}), (std::vector<std::string>{midi.DialogFilter}));
    EXPECT_EQ(SongFileFilters({midi, abc}),
              (std::vector<std::string>{"Alle Lieddateien (*.mid *.midi *.kar *.abc)", midi.DialogFilter,
                                        abc.DialogFilter}));
}

// Drives the add dialog itself, without the adding around it, and reads its result from Choice.
TEST_F(SongAddingTest, DialogShowsTheSongAndTakesAPicture)
{
    static const bool fonts = (RegisterSongbookFonts(), true);
    (void)fonts;
    // The title is empty to bring out the fallback to the file's name, and the lines end in a
    // blank, as syllables from a karaoke file do, to show that it is trimmed.
    TImportedSong song{.Title = "",
                       .Melody = {},
                       .MelodyChannel = -1,
                       .FirstLines = {"Ich geh mit mei ner La ter ne ", "und mei ne La ter ne mit mir. ",
                                      "Da o ben leuch ten die Ster ne ", "und un ten leuch ten wir. ",
                                      "Mein Licht ist aus "},
                       .Notices = {"Das Zeichen „☃“ gibt es in Liedtexten nicht; an seiner Stelle steht „?“."},
                       .Format = "Karaoke-Datei"};
    int defaults = 0;
    // Draws the default picture for a title and counts the calls, so the test can see that it is
    // drawn again.
    TAddSongDialog dialog(song, "/irgendwo/laterne.kar", files, dialogs, [&](const std::string& title) {
        ++defaults;
        QImage image(780, 470, QImage::Format_RGB32);
        image.fill(title.empty() ? Qt::black : Qt::yellow);
        return image;
    });
    // No title in the file: the file's name.
    EXPECT_EQ(dialog.TitleEdit->text(), "laterne");
    // Lines are joined by breaks, so n lines have n - 1 of them.
    EXPECT_EQ(dialog.Lines->text().count('\n'), TAddSongDialog::ShownLines - 1);
    EXPECT_TRUE(dialog.Lines->text().startsWith("Ich geh mit mei ner La ter ne\n"));
    EXPECT_EQ(dialog.SourceEdit->text(), "Karaoke-Datei „laterne.kar“");
    EXPECT_TRUE(dialog.Notices->text().contains("„?“"));
    EXPECT_FALSE(dialog.PictureView->pixmap().isNull());
    // The default picture is already in use, so there is nothing to go back to until another is
    // chosen.
    EXPECT_FALSE(dialog.DefaultButton->isEnabled());

    // The default picture follows the title; no title, nothing to add.
    const int before = defaults;
    // Blanks alone count as no title, as they do when renaming.
    dialog.TitleEdit->setText("  ");
    EXPECT_FALSE(dialog.AddButton->isEnabled());
    dialog.TitleEdit->setText("Laterne, Laterne");
    EXPECT_TRUE(dialog.AddButton->isEnabled());
    // Asks for more calls and not for a number, which leaves open how often the dialog redraws
    // while the title changes.
    EXPECT_GT(defaults, before);

    files.answers = {Write("kaputt.png", "PNG?"), Write("bild.png", Png())};
    dialog.ChoosePicture();
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    // An empty picture in the choice means that the default one is to be used; the broken file
    // changed nothing.
    EXPECT_TRUE(dialog.Choice().Picture.isEmpty());
    dialog.ChoosePicture();
    EXPECT_EQ(dialog.Choice().Picture, Png());
    EXPECT_TRUE(dialog.DefaultButton->isEnabled());
    dialog.SourceEdit->setText(" Kindergarten Sonnenschein ");
    // Both texts come back trimmed, although the fields keep what was typed.
    const TAddSongChoice chosen = dialog.Choice();
    EXPECT_EQ(chosen.Title, "Laterne, Laterne");
    EXPECT_EQ(chosen.SourceNote, "Kindergarten Sonnenschein");
    dialog.UseDefaultPicture();
    EXPECT_TRUE(dialog.Choice().Picture.isEmpty());
}

// A file of several songs: the first offered, the others to choose from;
// the one chosen in the dialog is added with its number.
TEST_F(SongAddingTest, AFileOfSeveralSongsOffersThemAndAddsTheOneChosen)
{
    // Number and title of the songs in the file. Number 4 has no title and is also the one the
    // importer refuses.
    importer.tunes = {{1, "Kuckuck"}, {4, ""}, {7, "Alle Vögel"}};
    importer.refusedTune = 4;
    bool asked = false;
    // A second adding with its own confirmation, because the fixture's does not import another
    // tune. The last handler is left empty, so adding must also work with nobody to tell of the
    // change.
    TSongAdding several({files, dialogs, songs, importers.Table,
                          [&](const TImportedSong& song, const std::string&, const TTuneChoice& offered) {
                              asked = true;
                              EXPECT_EQ(song.Title, "Kuckuck");
                              EXPECT_EQ(song.Tune, 1);
                              EXPECT_EQ(offered.Tunes.size(), 3u);
                              // The error reaches whoever asked for the tune, so the dialog can
                              // report it and keep the song it has.
                              EXPECT_THROW(offered.Import(4), EImportError);
                              TAddSongChoice chosen{"Alle Vögel sind schon da", "", {}, {}};
                              // Holds the complete song imported anew, not just its number; it
                              // takes the place of the one offered first.
                              chosen.Tune = offered.Import(7);
                              return std::optional<TAddSongChoice>(chosen);
                          },
                          {}});
    ASSERT_TRUE(several.AddFile(Write("lieder.kar", "MThd")));
    // The expectations inside the lambda prove nothing if it was not called.
    EXPECT_TRUE(asked);
    ASSERT_EQ(songs.songs.size(), 1u);
    const TNewSong& added = songs.songs.begin()->second;
    EXPECT_EQ(added.Imported.Tune, 7);
    // The lines belong to number 7 too, so the whole import was exchanged and not the number
    // alone.
    EXPECT_EQ(added.Imported.FirstLines, (std::vector<std::string>{"Das Lied Nummer 7"}));
    EXPECT_EQ(added.Title, "Alle Vögel sind schon da");
    EXPECT_EQ(added.KeptFile, "MThd"); // the whole file, all its songs
}

// A first song that cannot be read: the next is offered; none: told once.
TEST_F(SongAddingTest, AFileWhoseFirstSongsCannotBeReadOffersTheNext)
{
    // Number 3 is refused, so the offer passes on to 4. This happens silently: the single message
    // counted further down belongs to the second file.
    importer.tunes = {{3, "Kaputt"}, {4, "Heil"}};
    importer.refusedTune = 3;
    ASSERT_TRUE(adding.AddFile(Write("lieder.kar", "MThd")));
    ASSERT_EQ(songs.songs.size(), 1u);
    EXPECT_EQ(songs.songs.begin()->second.Imported.Tune, 4);

    // The fake refuses one number, so both entries carry it to make a file without any readable
    // song.
    importer.tunes = {{3, "Kaputt"}, {3, "Auch kaputt"}};
    EXPECT_FALSE(adding.AddFile(Write("kaputt.kar", "MThd")));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_NE(dialogs.boxes[0].text.find("Nr. 3 ist beschädigt"), std::string::npos);
    // Still the song from the first file.
    EXPECT_EQ(songs.songs.size(), 1u);
}

// Uses the dialog's own list of tunes. Its rows count from 0, while the songs bear the file's
// numbers: row 2 is song number 7.
TEST_F(SongAddingTest, DialogLetsTheGrownUpChooseASongOfTheFile)
{
    static const bool fonts = (RegisterSongbookFonts(), true);
    (void)fonts;
    importer.tunes = {{1, "Kuckuck"}, {4, ""}, {7, "Alle Vögel"}};
    importer.refusedTune = 4;
    // The lambda below holds these bytes by reference, so they must outlive the dialog that calls
    // it.
    const std::vector<std::uint8_t> bytes{'X', ':'};
    TTuneChoice tunes{importer.tunes, [&](int number) { return importer.ImportTune(bytes, "lieder.abc", number); }};
    TAddSongDialog dialog(importer.ImportTune(bytes, "lieder.abc", 1), "/irgendwo/lieder.abc", files, dialogs, {},
                          nullptr, tunes);
    // Without this, isVisible would be false for any child and the next check could not tell a
    // hidden box from a dialog not shown.
    dialog.show();
    EXPECT_TRUE(dialog.TuneBox->isVisible());
    ASSERT_EQ(dialog.TuneBox->count(), 3);
    EXPECT_EQ(dialog.TuneBox->itemText(0), "Nr. 1: Kuckuck");
    EXPECT_EQ(dialog.TuneBox->itemText(1), "Nr. 4 (ohne Titel)");
    EXPECT_EQ(dialog.TitleEdit->text(), "Kuckuck");

    // A song that cannot be read is told; the one shown stays.
    dialog.ChooseTune(1);
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    // The box jumps back to the row of the song still shown, so list and content agree after the
    // failure.
    EXPECT_EQ(dialog.TuneBox->currentIndex(), 0);
    EXPECT_EQ(dialog.Choice().Tune->Tune, 1);

    dialog.ChooseTune(2);
    // The title still was the one from the file, so it follows the chosen song; once edited, as
    // below, it is left alone.
    EXPECT_EQ(dialog.TitleEdit->text(), "Alle Vögel");
    EXPECT_EQ(dialog.Lines->text(), "Das Lied Nummer 7");
    EXPECT_EQ(dialog.Choice().Tune->Tune, 7);
    // A title the grown-up wrote stays when another song is chosen.
    dialog.TitleEdit->setText("Unser Vogellied");
    dialog.ChooseTune(0);
    EXPECT_EQ(dialog.TitleEdit->text(), "Unser Vogellied");
    EXPECT_EQ(dialog.Choice().Tune->Tune, 1);

    // A file of one song shows no choice and gives back no other song.
    TAddSongDialog single(importer.Import(bytes, "lied.kar"), "lied.kar", files, dialogs, {});
    // Shown as well, so that the hidden box is the dialog's own decision.
    single.show();
    EXPECT_FALSE(single.TuneBox->isVisible());
    EXPECT_FALSE(single.Choice().Tune);
}

} // namespace tirilo

namespace tirilo {

// The own book in the window: reached from the contents page, a file added
// by the add path, its song opened, sung from the song page and back to
// its own book; a refused file changes nothing.
namespace {

// Two verses of two syllables on channel 0, 2.5 s of music after each marker.
std::string TestMelody()
{
    // Every lyric event stands at the tick of its note, and the "\r" ends the line. With 192 ticks
    // to the quarter and no tempo in the file, the standard's 120 quarters a minute apply: 96
    // ticks last 0.25 s, and the rest of 960 is five quarters, 2.5 s.
    TrackData voice;
    voice.Raw(0, {0xC0, 0}).Raw(0, {0x90, 60, 90}).Meta(0, 5, "Sin").Raw(96, {0x80, 60, 0});
    voice.Raw(0, {0x90, 62, 90}).Meta(0, 5, "gen ").Meta(0, 5, "\r").Raw(96, {0x80, 62, 0});
    voice.Raw(960, {0x90, 64, 90}).Meta(0, 5, "Tan").Raw(96, {0x80, 64, 0});
    voice.Raw(0, {0x90, 65, 90}).Meta(0, 5, "zen ").Meta(0, 5, "\r").Raw(96, {0x80, 65, 0}).End(960);
    const Bytes bytes = Concat({Header(0, 1, 192), voice.Chunked()});
    return {bytes.begin(), bytes.end()};
}

// The whole window over service doubles, but with a real library in a temporary folder, so that
// what is added is really stored and read back.
struct OwnSongbook : TServiceDoubles {
    QTemporaryDir libraryFolder;
    // Needs the folder's path and is therefore declared after it.
    TLibrary library{libraryFolder.path().toStdString()};
    TFakeImporters importers;
    TFakeImporter& importer = *importers.Importer;
    TChosenFiles files;
    std::optional<TAddSongChoice> choice = TAddSongChoice{"Sankt Martin", "Kita", {}, {}};
    // Declared last, so the window goes before the library, importers and files whose addresses it
    // was given.
    std::unique_ptr<TTirilo> form;

    OwnSongbook() : TServiceDoubles({"Synth"}, 800, 600)
    {
        static const bool fonts = (RegisterSongbookFonts(), true);
        (void)fonts;
        // A real melody, as these songs are opened and sung, not just listed.
        importer.song.Melody = TestMelody();
        importer.song.MelodyChannel = 0;
        TTiriloServices services{midi, settings, screen, dialogs, nullptr, [] {}, timer, clock, priority,
                                 versePause, tempFiles};
        services.Library = &library;
        services.Importers = &importers.Table;
        services.Files = &files;
        // Takes the place of the add dialog, which would otherwise wait for a person; it answers
        // with choice as it stands at the time.
        services.ConfirmAdd = [this](const TImportedSong&, const std::string&, const TTuneChoice&) { return choice; };
        form = std::make_unique<TTirilo>(std::move(services));
        form->show();
        // Lets the events of showing the window run before a test begins.
        QApplication::processEvents();
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        // Beside the library's folder and not in it, so the source file cannot be mistaken for
        // something the library keeps.
        const QString path = libraryFolder.filePath("../" + QString::fromStdString(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path.toStdString();
    }
};

} // namespace

// One long walk, each part starting where the last one ended: contents, own book, adding, singing,
// and back. The way back depends on where the song was opened from, which is why a built-in song
// is tried afterwards.
TEST(OwnBookWindow, AddedSongOpensSingsAndLeadsBackToItsBook)
{
    OwnSongbook book;
    TTirilo& form = *book.form;
    form.Inhaltsverzeichnis();
    TMyLabel* way = form.Pages.MyLabelMeineLieder;
    // An ASSERT, as the label is used right after and a null pointer would end the whole test
    // program.
    ASSERT_TRUE(way && way->isVisible());
    EXPECT_EQ(way->text(), "Meine Lieder ›");
    way->OnClick(way);
    EXPECT_TRUE(form.Pages.EigeneLieder->isVisible());
    EXPECT_FALSE(form.Pages.Inhaltpanel->isVisible());
    EXPECT_TRUE(form.OwnBook->Leer->isVisible());

    // The empty book's link opens the file dialog with the importers' filter.
    book.files.answers = {book.Write("martin.mid", "MThd")};
    form.OwnBook->Hinzufuegen->OnClick(form.OwnBook->Hinzufuegen);
    ASSERT_EQ(book.files.asked.size(), 1u);
    EXPECT_EQ(book.files.asked[0].Filters, (std::vector<std::string>{"MIDI- und Karaoke-Dateien (*.mid *.midi *.kar)"}));
    // Checked in the library and then on the page, so storing and showing are told apart when one
    // of them fails.
    ASSERT_EQ(book.library.OwnBook().Songs.size(), 1u);
    ASSERT_EQ(form.OwnBook->ShownTitles().size(), 1u);
    auto* title = static_cast<TMyLabel*>(form.OwnBook->ShownTitles()[0]);
    EXPECT_EQ(title->text(), "Sankt Martin");
    EXPECT_FALSE(form.OwnBook->Leer->isVisible());

    title->OnClick(title);
    EXPECT_TRUE(form.Pages.Lied1->isVisible());
    EXPECT_FALSE(form.Pages.EigeneLieder->isVisible());
    EXPECT_EQ(form.Song->Current.Title, "Sankt Martin");
    QCoreApplication::sendPostedEvents(); // the silent pass
    EXPECT_EQ(form.SongPage->PaintBox1->RowText(0), "Singen ");
    // Sung as a built-in song is: the first syllable red once its note plays.
    form.midiplay(nullptr);
    EXPECT_FALSE(form.SongPage->pauseButton->isHidden());
    // Moves the fake clock in steps of 10 until a syllable is lit. The limit of 100 steps, 1000 in
    // all, keeps the test from hanging if none ever is.
    for (int t = 0; t < 100 && form.SongPage->PaintBox1->HighlightedSyllable.empty(); ++t) {
        book.clock.value += 10;
        if (form.MidiFile1.Playing())
            form.MidiFile1.Tick();
    }
    EXPECT_EQ(form.SongPage->PaintBox1->HighlightedSyllable, "Sin");
    form.zurueckinhalt(nullptr);
    EXPECT_TRUE(form.Pages.EigeneLieder->isVisible());
    EXPECT_FALSE(form.Pages.Inhaltpanel->isVisible());
    form.OwnBook->zurueckButton->OnClick(form.OwnBook->zurueckButton);
    EXPECT_TRUE(form.Pages.Inhaltpanel->isVisible());

    // A built-in song still leads back to the built-in contents.
    form.OpenSong(TSongId(1));
    form.zurueckinhalt(nullptr);
    EXPECT_TRUE(form.Pages.Inhaltpanel->isVisible());
    EXPECT_FALSE(form.Pages.EigeneLieder->isVisible());

    // A file no importer reads: one message, the book as it was.
    form.OpenSongFiles({book.Write("brief.txt", "Hallo")});
    ASSERT_EQ(book.dialogs.boxes.size(), 1u);
    EXPECT_NE(book.dialogs.boxes[0].text.find("„brief.txt“ lässt sich nicht als Lied übernehmen"), std::string::npos);
    EXPECT_EQ(book.library.OwnBook().Songs.size(), 1u);
    EXPECT_TRUE(form.Pages.Inhaltpanel->isVisible());
}

} // namespace tirilo

namespace tirilo {

// Without a mouse: Page Down on the built-in book's last title turns to the
// own book, its songs are lit one after the other across its double pages,
// Enter opens one, and Page Up on its first song turns back.
TEST(OwnBookWindow, KeysLeadThroughTheOwnBookAndBack)
{
    // Twenty songs are one full double page and two more, so the keys have to cross a page edge
    // and still have a song after "Lied 19".
    OwnSongbook book;
    for (int i = 1; i <= 20; ++i)
        book.library.Add({.Imported = book.importer.song, .KeptFile = "MThd", .FileName = "lied.mid", .Picture = {},
                          .PictureName = {}, .Title = "Lied " + std::to_string(i), .SourceNote = {}});
    TTirilo& form = *book.form;
    const auto key = [&](int k) { form.Keys.KeyPress(k, {}); };
    // Asks the page for the id behind the widget that has the keyboard; it is empty if that is no
    // title of the own book.
    const auto lit = [&] { return form.OwnBook->IdOf(form.Keys.KeyboardControl()); };
    // The keyboard may be on something that is no label. The cast then gives null and the text is
    // empty, so a wrong place fails the comparison and does not crash.
    const auto litText = [&] {
        auto* label = qobject_cast<QLabel*>(form.Keys.KeyboardControl());
        return label ? label->text().toStdString() : std::string();
    };
    form.Inhaltsverzeichnis();
    // Eighteen steps lead from the first title to the nineteenth, the last of the built-in book.
    for (int i = 0; i < 18; ++i)
        key(Qt::Key_PageDown);
    EXPECT_EQ(form.Keys.KeyboardControl(), form.Pages.Title(19));
    key(Qt::Key_PageDown);
    ASSERT_TRUE(form.Pages.EigeneLieder->isVisible());
    EXPECT_EQ(litText(), "Lied 1");
    // From "Lied 1" eighteen steps reach "Lied 19". The last of them leaves the 18 places of page
    // 0, so the page turns by itself.
    for (int i = 0; i < 18; ++i)
        key(Qt::Key_PageDown);
    EXPECT_EQ(form.OwnBook->ShownPage(), 1);
    EXPECT_EQ(litText(), "Lied 19");
    key(Qt::Key_Return);
    ASSERT_TRUE(form.Pages.Lied1->isVisible());
    EXPECT_EQ(form.Song->Current.Title, "Lied 19");
    key(Qt::Key_PageDown); // the next own song, round at the end
    // The first press went to "Lied 20", the last one; this one goes round to "Lied 1".
    key(Qt::Key_PageDown);
    EXPECT_EQ(form.Song->Current.Title, "Lied 1");
    key(Qt::Key_Backspace);
    ASSERT_TRUE(form.Pages.EigeneLieder->isVisible());
    // The book was left on page 1 but comes back on page 0, where the song sung last stands, with
    // that title lit.
    EXPECT_EQ(form.OwnBook->ShownPage(), 0);
    EXPECT_EQ(litText(), "Lied 1");
    EXPECT_FALSE(lit().empty());
    key(Qt::Key_PageUp);
    EXPECT_TRUE(form.Pages.Inhaltpanel->isVisible());
    EXPECT_EQ(form.Keys.KeyboardControl(), form.Pages.Title(19));

    // Tab reaches the way to the own book; Enter takes it, Escape comes back.
    key(Qt::Key_Tab); // after the last title
    EXPECT_EQ(form.Keys.KeyboardControl(), form.Pages.MyLabelMeineLieder);
    key(Qt::Key_Return);
    EXPECT_TRUE(form.Pages.EigeneLieder->isVisible());
    key(Qt::Key_Escape);
    EXPECT_TRUE(form.Pages.Inhaltpanel->isVisible());
}

} // namespace tirilo

namespace tirilo {

// An own song's picture is kept larger than the page: the song page fits it
// whole into the picture's place, and full screen draws it from its file at
// the size shown.
TEST(OwnSongPicture, FittedOnThePageAndDrawnFromItsFileAtFullScreen)
{
    // Twice the 780 by 470 of the place on the page, in both directions.
    QImage large(1560, 940, QImage::Format_RGB32);
    large.fill(Qt::darkGreen);
    QTemporaryDir folder;
    const QString path = folder.filePath("bild.jpg");
    ASSERT_TRUE(large.save(path, "JPEG"));

    // One and a half times the page's size, in the same proportions, so nothing is cut or
    // distorted.
    const QImage drawn = ArtPicture(path.toStdString(), {1170, 705});
    EXPECT_EQ(drawn.size(), QSize(1170, 705));
    // JPEG does not keep colours exactly, so a lower bound is used; the dark green painted has a
    // green value of 128.
    EXPECT_EQ(drawn.pixelColor(600, 350).green() > 80, true);
    // A missing file gives an empty picture and no exception, so the caller has to ask isNull.
    EXPECT_TRUE(ArtPicture(folder.filePath("weg.jpg").toStdString(), {100, 60}).isNull());

    TServiceDoubles doubles({"Synth"}, 800, 600);
    QWidget page, contents;
    TSongPage songPage(&page, &contents, nullptr, {}, {});
    songPage.SetSongPicture(large);
    EXPECT_EQ(songPage.Bildlied1->pixmap().size(), QSize(780, 470));
    // Narrower than the place and just as high. It must not be stretched, as the scaling is meant
    // for pictures that are too large.
    QImage small(500, 470, QImage::Format_RGB32);
    songPage.SetSongPicture(small);
    EXPECT_EQ(songPage.Bildlied1->pixmap().size(), QSize(500, 470)); // a built-in song's, as it is
}

} // namespace tirilo

namespace tirilo {

// A song file dropped on the window is added as one chosen in the file
// dialog; a drag of anything else is not taken.
TEST(OwnBookWindow, DroppedFileIsAdded)
{
    OwnSongbook book;
    TTirilo& form = *book.form;
    // Plays the platform's part: the window is first asked whether it takes the drag, and the drop
    // follows only if it does. The result tells whether it was taken. Both events point to the
    // same data, which must live until the drop has been delivered.
    const auto drag = [&](const std::string& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &drop);
        QApplication::processEvents(); // the add waits until the drop is over
        return true;
    };
    // Turned away on entering, by its ending, so no drop follows and nothing is added.
    EXPECT_FALSE(drag(book.Write("brief.txt", "Hallo")));
    // Capital letters in the ending must not matter, though the importers list theirs in small
    // ones.
    EXPECT_TRUE(drag(book.Write("Martin.KAR", "MThd")));
    ASSERT_EQ(book.library.OwnBook().Songs.size(), 1u);
    EXPECT_EQ(book.library.OwnBook().Songs[0].Title, "Sankt Martin");
    // Shown in its book, from the cover where it was dropped.
    EXPECT_TRUE(form.Pages.EigeneLieder->isVisible());
    EXPECT_FALSE(form.Pages.Deckblatt->isVisible());
}

} // namespace tirilo

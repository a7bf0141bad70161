// The grown-ups' Singkreis dialog: a list made, named, filled from both
// books, reordered and trimmed with the mouse, stored at every step; a
// name taken twice, deleting only when confirmed, a song gone named.
#include "AppTest.h"

#include "app/SheetPrinting.h"
#include "app/SingkreisDialog.h"
#include "library/Library.h"
#include "lists/SongLists.h"

#include "support/SettingsMemory.h"
#include "system/RecordedDialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace tirilo {

namespace {

struct Editor {
    QTemporaryDir folder;
    TLibrary library{folder.path().toStdString()};
    TMemorySettingsStore store;
    TSongLists lists{store};
    TRecordedDialogs dialogs;
    std::string own;

    Editor()
    {
        TImportedSong song;
        song.Title = "Sankt Martin";
        song.Melody = "MThd";
        own = library.Add({.Imported = song, .KeptFile = "MThd", .FileName = "martin.mid", .Picture = {},
                           .PictureName = {}, .Title = "Sankt Martin", .SourceNote = {}})
                  .Text();
    }
    // What a restart finds in the store.
    std::vector<TSongList> Stored() const
    {
        TMemorySettingsStore copy = store;
        return TSongLists(copy).Read().Lists;
    }
};

void Click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

void ChooseIn(QListWidget& list, const std::string& id)
{
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->data(Qt::UserRole).toString().toStdString() == id)
            return list.setCurrentRow(row);
    FAIL() << id;
}

std::vector<std::string> Ids(const TSongList& list)
{
    std::vector<std::string> ids;
    for (const TListSong& song : list.Songs)
        ids.push_back(song.Id);
    return ids;
}

} // namespace

TEST(SingkreisDialog, AListIsMadeNamedFilledAndReorderedWithTheMouse)
{
    Editor editor;
    TSingkreisDialog dialog(editor.lists, editor.library, editor.dialogs);
    EXPECT_TRUE(dialog.Empty->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.AddButton->isEnabled());
    // Both books are offered, the own song marked as such.
    EXPECT_EQ(dialog.Book->count(), static_cast<int>(editor.library.BuiltInBook().Songs.size()) + 1);
    EXPECT_EQ(dialog.Book->item(dialog.Book->count() - 1)->text(), "Sankt Martin (Meine Lieder)");

    Click(dialog.NewButton);
    ASSERT_TRUE(dialog.Current());
    EXPECT_FALSE(dialog.Empty->isVisibleTo(&dialog));
    dialog.Name->setText("Morgenkreis");
    dialog.Rename("Morgenkreis");
    for (const std::string& id : {editor.own, std::string("1"), std::string("19"), std::string("5")}) {
        ChooseIn(*dialog.Book, id);
        Click(dialog.AddButton);
    }
    // "19" two up to the front, "1" out, waiting switched on.
    ChooseIn(*dialog.Songs, "19");
    Click(dialog.UpButton);
    Click(dialog.UpButton);
    Click(dialog.UpButton); // already first: stays
    ChooseIn(*dialog.Songs, "1");
    Click(dialog.RemoveButton);
    ChooseIn(*dialog.Songs, "5");
    Click(dialog.DownButton); // already last: stays
    dialog.Waits->setChecked(true);

    const std::vector<TSongList> stored = editor.Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Name, "Morgenkreis");
    EXPECT_EQ(Ids(stored[0]), (std::vector<std::string>{"19", editor.own, "5"}));
    EXPECT_EQ(stored[0].Songs[1].Title, "Sankt Martin");
    EXPECT_TRUE(stored[0].WaitsForNext);
    EXPECT_EQ(dialog.Songs->item(0)->text(), "Weißt du, wieviel Sternlein stehen");
    EXPECT_TRUE(editor.dialogs.boxes.empty());
}

TEST(SingkreisDialog, NamesStayApartDeletingAsksAndAGoneSongIsNamed)
{
    Editor editor;
    ASSERT_EQ(editor.lists.Save({"Martinsfest", {{"weg", "Laterne"}, {"3", "Lied 3"}}, false}), "");
    ASSERT_EQ(editor.lists.Save({"Morgenkreis", {{"1", "Lied 1"}}, false}), "");
    TSingkreisDialog dialog(editor.lists, editor.library, editor.dialogs);
    ASSERT_EQ(dialog.Lists->count(), 2);
    ASSERT_EQ(dialog.Current()->Name, "Martinsfest");
    EXPECT_EQ(dialog.Songs->item(0)->text(), "Laterne (nicht mehr in der Liederbibliothek)");

    // A name another list has is refused (in any case), the list keeps its own.
    dialog.Rename("morgenkreis");
    ASSERT_EQ(editor.dialogs.boxes.size(), 1u);
    EXPECT_EQ(editor.dialogs.boxes[0].text, "Einen Singkreis „morgenkreis“ gibt es schon.");
    EXPECT_EQ(dialog.Name->text(), "Martinsfest");
    // A new name replaces the old one, songs kept.
    dialog.Rename("Laternenfest");
    std::vector<TSongList> stored = editor.Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].Name, "Laternenfest");
    EXPECT_EQ(stored[0].Songs.size(), 2u);

    // Deleting asks; "Behalten" keeps the list.
    Click(dialog.DeleteButton);
    EXPECT_EQ(editor.Stored().size(), 2u);
    EXPECT_EQ(editor.dialogs.boxes.back().kind, TRecordedDialogs::Box::Question);
    editor.dialogs.answer = true;
    Click(dialog.DeleteButton);
    stored = editor.Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Name, "Morgenkreis");
    EXPECT_EQ(dialog.Current()->Name, "Morgenkreis");
}

} // namespace tirilo

namespace tirilo {

// "Liederheft dieses Singkreises …": the list's built-in songs in their
// order as a songbook named after the list; its own song named after printing.
TEST(SingkreisDialog, PrintsTheListAsItsOwnSongbook)
{
    Editor editor;
    ASSERT_EQ(editor.lists.Save({"Morgenkreis", {{"19", "Weißt du"}, {editor.own, "Sankt Martin"}, {"3", "Lied 3"}},
                                 false}),
              "");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("heft.pdf");
    QString document;
    TSheetPrinting printing(editor.dialogs, nullptr, [&](QPrinter& printer, QWidget*) {
        document = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    TSingkreisDialog dialog(editor.lists, editor.library, editor.dialogs, nullptr, [&](const TSongList& list) {
        std::vector<std::pair<TSongId, std::string>> songs;
        for (const TListSong& song : list.Songs)
            songs.emplace_back(TSongId(song.Id), song.Title);
        printing.PrintSongs(list.Name, songs);
    });
    ASSERT_TRUE(dialog.PrintButton && dialog.PrintButton->isEnabled());
    Click(dialog.PrintButton);
    EXPECT_EQ(document, "Liederheft Morgenkreis");
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    ASSERT_EQ(editor.dialogs.boxes.size(), 1u);
    EXPECT_NE(editor.dialogs.boxes[0].text.find("„Sankt Martin“ ist ein eigenes Lied und hat noch kein Liedblatt."),
              std::string::npos)
        << editor.dialogs.boxes[0].text;
    // Title page, contents and the two built-in songs' sheets.
    QProcess info;
    info.start("pdfinfo", {pdf});
    if (info.waitForFinished(10000) && info.exitCode() == 0) {
        EXPECT_TRUE(info.readAllStandardOutput().contains("Pages:           4"));
    }
    // The title page: the list's name is the book's title, the songbook's under it.
    QProcess text;
    text.start("pdftotext", {"-f", "1", "-l", "1", pdf, "-"});
    if (text.waitForFinished(10000) && text.exitCode() == 0) {
        const QString cover = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        EXPECT_EQ(cover, "Morgenkreis Tirilo Liederheft mit 2 Kinderliedern");
    }
}

} // namespace tirilo

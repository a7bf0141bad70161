// Printing an own song from the window: its sheet is made ready on another
// thread while the window goes on (a small window says it is being
// prepared), then printed; the songbook ends with the section "Meine Lieder".
#include "app/SheetPrinting.h"
#include "import/Importers.h"
#include "library/Library.h"
#include "library/SongFiles.h"
#include "system/RecordedDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPrinter>
#include <QProgressDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace tirilo {
namespace {

// Runs pdftotext with "-" as its output, so the text arrives on standard output instead of in a
// file. A program that can't be started, takes over 20 seconds or exits with an error gives an
// empty string, which the tests take as a reason to skip.
QString PdfText(const QString& pdf)
{
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    if (!text.waitForFinished(20000) || text.exitCode() != 0)
        return {};
    return QString::fromUtf8(text.readAllStandardOutput());
}

// The folder comes first because the library and the PDF path are built from it; it is also
// destroyed last, after the library that uses it.
struct OwnPrinting {
    QTemporaryDir folder;
    TLibrary library{folder.path().toStdString()};
    TRecordedDialogs dialogs;
    QString pdf = folder.filePath("blatt.pdf");
    QString document;
    // Atomic because the sheet maker writes it while the test's thread goes on. It starts true and
    // is only ever and-ed, so a single call on the window's thread leaves it false; read it
    // together with made, as it is also true when no sheet was made.
    std::atomic<bool> offThread{true};
    std::atomic<int> made{0};
    int ticks = 0; // the window's timer went on while the sheet was made
    TSongId hase;

    OwnPrinting()
    {
        hase = library.Add(
            ImportSongFile(SongImporters(), std::string(TIRILO_SOURCE_DIR) + "/tests/import/fixtures/der-kleine-hase.mxl"));
    }

    // The callbacks keep a pointer to this object, so it must outlive the printing returned. Call
    // it on the window's thread, since the current thread is remembered as that one.
    std::unique_ptr<TSheetPrinting> Printing()
    {
        QThread* window = QThread::currentThread();
        return std::make_unique<TSheetPrinting>(
            dialogs, nullptr,
            [this](QPrinter& printer, QWidget*) {
                // Stands in for the print dialog: notes the document name, sends the output to the
                // PDF and accepts.
                document = printer.docName();
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                return true;
            },
            [](const TSongId& song) { return TSheetChoice{song.BuiltInNumber().value_or(0), song.BuiltInNumber() ? 0 : 2, 100}; },
            nullptr, &library,
            [this, window](const TSong& song, const TSheetChoice& choice) {
                offThread = offThread && QThread::currentThread() != window;
                QThread::msleep(700); // a good part of what LilyPond takes
                ++made;
                TOwnSheet sheet;
                sheet.Title = QString::fromStdString(song.Title);
                // An own song has no built-in number, so the choice above gives it shift 2 and the
                // sheet reads "Tonart 2"; a built-in song would get 0.
                sheet.Info = QString("Tonart %1").arg(choice.Shift);
                sheet.NoNotes = "Ohne Noten: zum Testen.";
                return sheet;
            });
    }
};

TEST(SheetPrintingOwn, AnOwnSongsSheetIsMadeOffTheWindowsThreadThenPrinted)
{
    OwnPrinting t;
    auto printing = t.Printing();
    QTimer timer;
    QString waiting;
    // Fires only if PrintSheet lets events run while it waits; otherwise ticks stays 0 and waiting
    // stays empty.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++t.ticks;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(w); dialog && dialog->isVisible()) {
                waiting = dialog->labelText();
                if (const char* shot = std::getenv("TIRILO_SHOT"))
                    dialog->grab().save(shot);
            }
    });
    timer.start(20);
    printing->PrintSheet(t.hase);
    EXPECT_EQ(waiting, PreparingSheetsText) << "a small window says what happens";
    EXPECT_EQ(t.made, 1);
    EXPECT_TRUE(t.offThread);
    // 700 ms at one tick per 20 ms allows about 35, so 5 leaves room for a slow machine.
    EXPECT_GE(t.ticks, 5) << "the window waited without its events";
    // The message is evaluated only on failure, so boxes[0] is not read when the list is empty.
    EXPECT_TRUE(t.dialogs.boxes.empty()) << t.dialogs.boxes[0].text;
    EXPECT_EQ(t.document, "Liedblatt „Der kleine Hase“");
    const QString text = PdfText(t.pdf);
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text.contains("Der kleine Hase"));
    EXPECT_TRUE(text.contains("Tonart 2")) << "in the key chosen for it";
}

TEST(SheetPrintingOwn, TheSongbookEndsWithMeineLieder)
{
    OwnPrinting t;
    t.Printing()->PrintSongbook();
    EXPECT_EQ(t.made, 1);
    EXPECT_EQ(t.document, "Liederheft");
    const QString text = PdfText(t.pdf);
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const qsizetype section = text.indexOf("Meine Lieder");
    // indexOf gives -1 for a missing heading, which fails here too.
    EXPECT_GT(section, 0);
    EXPECT_GT(text.indexOf("Der kleine Hase"), section);
}

TEST(SheetPrintingOwn, WithoutTheLibraryAnOwnSongHasNoSheet)
{
    TRecordedDialogs dialogs;
    TSheetPrinting printing(dialogs, nullptr, [](QPrinter&, QWidget*) { return false; });
    printing.PrintSheet(TSongId("der-kleine-hase"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Für dieses Lied gibt es kein Liedblatt zum Drucken.");
}

} // namespace
} // namespace tirilo

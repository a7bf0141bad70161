// The song sheets and the songbook as PDF: every song fits one or two pages in
// every key, and a missing picture or damaged engraving is named with its
// song while the rest prints.
#include "base/Errors.h"
#include "media/Fonts.h"
#include "print/SheetIndex.h"
#include "print/SongSheets.h"

#include "support/GuiApplication.h"
#include "support/PrintSourceDouble.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tirilo {

namespace {

class SongSheetsTest : public ::testing::Test {
protected:
    // One GUI application and one font registration serve the whole suite. The application comes
    // first because Qt's font database needs it.
    static void SetUpTestSuite()
    {
        EnsureGuiApplication();
        RegisterSongbookFonts();
    }
};

struct TPrinted {
    QStringList problems;
    int pages = 0;
    QByteArray pdf;
};

// Counts page objects by their text. The character after /Page must be a line end, a slash or a
// space, so the page tree's /Type /Pages is not counted. This works on the raw bytes because PDF
// 1.4, set in PrintToMemory, has no compressed object streams that could hide the dictionaries.
int CountPages(const QByteArray& pdf)
{
    return static_cast<int>(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r")
                            + pdf.count("/Type /Page/") + pdf.count("/Type /Page "));
}

// Print takes the QPdfWriter and returns the problems it met. An exception from it passes through,
// which the test of refused choices relies on.
template <typename Print>
TPrinted PrintToMemory(Print print)
{
    TPrinted out;
    QBuffer buffer(&out.pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the writer before the pages are counted, so whatever it still
        // writes on closing is in the buffer.
        QPdfWriter writer(&buffer);
        writer.setResolution(300); // coarse enough to be quick, fine enough to lay out the same
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
        out.problems = print(writer);
    }
    out.pages = CountPages(out.pdf);
    return out;
}

TEST_F(SongSheetsTest, EverySongTakesOneOrTwoPagesInItsLowestOwnAndHighestKey)
{
    const TResourcePrintSource source;
    const TSongSheets sheets(source);
    ASSERT_EQ(sheets.Index().Songs.size(), 18u);
    for (const TSheetSong& song : sheets.Index().Songs) {
        // The two ends of the transposition range and the song's own key stand for all keys, which
        // makes three prints for each of the 18 songs.
        for (int shift : {sheets.Index().MinShift, 0, sheets.Index().MaxShift}) {
            const TPrinted p = PrintToMemory([&](QPdfWriter& w) { return sheets.PrintSheet(w, {song.Number, shift}); });
            EXPECT_TRUE(p.problems.isEmpty()) << song.Number << " " << p.problems.join("; ").toStdString();
            EXPECT_GE(p.pages, 1) << "song " << song.Number << " shift " << shift;
            EXPECT_LE(p.pages, 2) << "song " << song.Number << " shift " << shift;
        }
    }
}

TEST_F(SongSheetsTest, AMissingOrDamagedPartIsNamedWithItsSongAndTheRestPrints)
{
    struct TCase {
        const char* what;
        QString missing;
        QString damaged;
        QString problem;
    };
    // A row fills either missing or damaged, not both. The expected text is compared as a
    // beginning, since the JPEG problem goes on with an error code.
    const TCase cases[] = {
        {"missing picture", "P19.jpg", "",
         "Lied 19 „Weißt du, wieviel Sternlein stehen“: Bild fehlt (Ressource P19.jpg nicht gefunden)"},
        {"damaged picture", "", "P19.jpg",
         "Lied 19 „Weißt du, wieviel Sternlein stehen“: Bild fehlt (JPEG-Fehler"},
        {"missing engraving", EngravingName(19, 0), "",
         "Lied 19 „Weißt du, wieviel Sternlein stehen“: Notensatz fehlt (Ressource S19K0.svg nicht gefunden)"},
        {"damaged engraving", "", EngravingName(19, 0),
         "Lied 19 „Weißt du, wieviel Sternlein stehen“: Notensatz beschädigt"},
    };
    for (const TCase& c : cases) {
        TPrintSourceDouble source;
        if (!c.missing.isEmpty())
            source.Missing.insert(c.missing);
        if (!c.damaged.isEmpty())
            source.Replaced[c.damaged] = "<svg this is not";
        const TSongSheets sheets(source);
        const TPrinted sheet = PrintToMemory([&](QPdfWriter& w) { return sheets.PrintSheet(w, {19, 0}); });
        ASSERT_EQ(sheet.problems.size(), 1) << c.what;
        EXPECT_TRUE(sheet.problems[0].startsWith(c.problem)) << c.what << ": " << sheet.problems[0].toStdString();
        EXPECT_GE(sheet.pages, 1) << c.what;

        // the songbook names the one song and prints every sheet all the same
        const TPrinted book = PrintToMemory([&](QPdfWriter& w) { return sheets.PrintSongbook(w, sheets.AllSongs()); });
        ASSERT_EQ(book.problems.size(), 1) << c.what;
        EXPECT_TRUE(book.problems[0].startsWith(c.problem)) << c.what;
        // At least one page for each of the 18 songs, the faulty one included, and two more
        // besides.
        EXPECT_GE(book.pages, 2 + 18) << c.what;
    }
}

TEST_F(SongSheetsTest, WhatTheSongbookDoesNotHaveIsRefused)
{
    const TResourcePrintSource source;
    const TSongSheets sheets(source);
    // Number 7 is a gap inside the range, as 19 exists; 0 and 20 are refused as well, and the last
    // two choices go one step past either end of the key range.
    const TSheetChoice refused[] = {{7, 0}, {0, 0}, {20, 0}, {1, sheets.Index().MaxShift + 1},
                                    {1, sheets.Index().MinShift - 1}};
    for (const TSheetChoice& c : refused) {
        EXPECT_THROW(PrintToMemory([&](QPdfWriter& w) { return sheets.PrintSheet(w, c); }), Exception)
            << c.Number << " " << c.Shift;
    }
}

TEST_F(SongSheetsTest, ABrokenIndexIsReportedAsSuch)
{
    // No text at all, a cut-off object, an object without the songs, and an array at the top: each
    // must fail in the constructor with the same message, before anything is printed.
    for (const QByteArray& json : {QByteArray(), QByteArray("{"), QByteArray("{\"songbook\": \"Tirilo\"}"),
                                   QByteArray("[1, 2]")}) {
        TPrintSourceDouble source;
        source.Replaced["sheets.json"] = json;
        try {
            TSongSheets sheets(source);
            ADD_FAILURE() << "accepted " << json.toStdString();
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find("Liederheft-Verzeichnis beschädigt"), std::string::npos) << e.Message();
        }
    }
    TPrintSourceDouble source;
    source.Missing.insert("sheets.json");
    EXPECT_THROW(TSongSheets sheets(source), EResNotFound);
}

} // namespace
} // namespace tirilo

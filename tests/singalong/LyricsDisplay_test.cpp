#include "singalong/LyricsDisplay.h"

#include "base/Cp1252.h"
#include "controls/Color.h"
#include "media/Fonts.h"
#include "midi/MidiFile.h"

#include "support/CollectLyricLines.h"
#include "support/GuiApplication.h"
#include "midi/ManualClock.h"

#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace tirilo {

namespace {

const std::string L1 = "Alle meine Entchen schwimmen auf dem See, schwimmen ";
const std::string L2 = Utf8ToCp1252("auf dem See, Köpfchen in das Wasser, Schwänzchen in ");
const std::string L3 = Utf8ToCp1252("die Höh! ");

class LyricsDisplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureGuiApplication();
        RegisterSongbookFonts();
    }
};

// A pixel tinted by the highlight's red (221, 0, 0): neither the band's
// light yellow (245, 245, 180) nor the text's blue (0, 0, 164) nor their blends.
bool IsReddish(QRgb p)
{
    return qAlpha(p) > 0 && qRed(p) > qGreen(p) + 40 && qRed(p) > qBlue(p) + 20;
}

int ReddishPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += IsReddish(image.pixel(x, y));
    return n;
}

// A second display given the same state draws the picture from scratch.
QImage FreshlyPainted(const TLyricsDisplay& shown)
{
    TLyricsDisplay fresh;
    fresh.LyricLines = shown.LyricLines;
    fresh.HighlightOnFirstLine = shown.HighlightOnFirstLine;
    fresh.FirstLineAdvance = shown.FirstLineAdvance;
    fresh.SecondLineAdvance = shown.SecondLineAdvance;
    fresh.CurrentSyllable = shown.CurrentSyllable;
    fresh.HighlightedSyllable = shown.HighlightedSyllable;
    fresh.PaintBox1Paint();
    return fresh.Canvas();
}

// The first verse of song 1, syllable by syllable: the rows after each
// step, the row of the highlight and the syllables sung before it on its line.
TEST_F(LyricsDisplayTest, FirstVerseOfSongOneStepByStep)
{
    struct Step {
        const char* syllable;
        std::string first, second;
        int row;
        const char* before; // the line's text left of the highlight
    };
    const std::vector<Step> steps = {
        {"Al", L1, L2, 0, ""},
        {"le ", L1, L2, 0, "Al"},
        {"mei", L1, L2, 0, "Alle "},
        {"ne ", L1, L2, 0, "Alle mei"},
        {"Ent", L1, L2, 0, "Alle meine "},
        {"chen ", L1, L2, 0, "Alle meine Ent"},
        {"schwim", L1, L2, 0, "Alle meine Entchen "},
        {"men ", L1, L2, 0, "Alle meine Entchen schwim"},
        {"auf ", L1, L2, 0, "Alle meine Entchen schwimmen "},
        {"dem ", L1, L2, 0, "Alle meine Entchen schwimmen auf "},
        {"See, ", L1, L2, 0, "Alle meine Entchen schwimmen auf dem "},
        {"schwim", L1, L2, 0, "Alle meine Entchen schwimmen auf dem See, "},
        {"men ", L1, L2, 0, "Alle meine Entchen schwimmen auf dem See, schwim"},
        // 56 characters: the second row; 4 are not more than 4, so the rows stay.
        {"auf ", L1, L2, 1, ""},
        {"dem ", L2, L3, 0, "auf "},
        {"See, ", L2, L3, 0, "auf dem "},
        {"Köpf", L2, L3, 0, "auf dem See, "},
        {"chen ", L2, L3, 0, "auf dem See, Köpf"},
        {"in ", L2, L3, 0, "auf dem See, Köpfchen "},
        {"das ", L2, L3, 0, "auf dem See, Köpfchen in "},
        {"Was", L2, L3, 0, "auf dem See, Köpfchen in das "},
        {"ser, ", L2, L3, 0, "auf dem See, Köpfchen in das Was"},
        {"Schwänz", L2, L3, 0, "auf dem See, Köpfchen in das Wasser, "},
        {"chen ", L2, L3, 0, "auf dem See, Köpfchen in das Wasser, Schwänz"},
        {"in ", L2, L3, 0, "auf dem See, Köpfchen in das Wasser, Schwänzchen "},
        {"die ", L2, L3, 1, ""},
        {"Höh! ", L3, "", 0, "die "},
    };
    TLyricsDisplay box;
    box.LyricLines = {L1, L2, L3, "", "Zweite Strophe ", "", "", ""};
    box.MoveHighlight();
    EXPECT_EQ(box.RowText(0), L1);
    EXPECT_EQ(box.RowText(1), L2);
    EXPECT_EQ(ReddishPixels(box.Canvas(), box.Canvas().rect()), 0);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.syllable);
        const std::string syllable = Utf8ToCp1252(step.syllable);
        box.TakeSyllable(syllable);
        EXPECT_EQ(box.RowText(0), step.first);
        EXPECT_EQ(box.RowText(1), step.second);
        EXPECT_EQ(box.LineTop, step.row == 0 ? 0 : 28);
        const std::string& line = step.row == 0 ? step.first : step.second;
        EXPECT_EQ(box.TextLeft, box.CentredLeft(box.TextWidth(line)) + box.TextWidth(Utf8ToCp1252(step.before)));
        EXPECT_EQ(box.HighlightedSyllable, syllable);
        const QRect highlight(box.TextLeft, box.LineTop, box.TextWidth(syllable), 28);
        EXPECT_GT(ReddishPixels(box.Canvas(), highlight), 10);
    }
}

TEST_F(LyricsDisplayTest, CentringRoundsHalvesToEven)
{
    TLyricsDisplay box;
    const struct {
        int width, left;
    } cases[] = {{500, 66}, {498, 68}, {499, 67}, {633, 0}, {0, 316}, {700, -34}, {701, -34}, {702, -34}};
    for (const auto& c : cases)
        EXPECT_EQ(box.CentredLeft(c.width), c.left) << c.width;
    box.LyricsLeft = 10;
    EXPECT_EQ(box.CentredLeft(500), 76);
}

// A 4-character syllable at a line start leaves the first row; the next one
// drops it, and the highlight goes on in the first row where it was.
TEST_F(LyricsDisplayTest, FourCharacterSyllableAtALineStartKeepsTheFirstRow)
{
    TLyricsDisplay box;
    box.LyricLines = {"Eins zwei ", "auf dem Weg ", "Ende der Zeile ", "", "", ""};
    box.MoveHighlight();
    for (const char* s : {"Eins ", "zwei ", "auf "})
        box.TakeSyllable(s);
    EXPECT_EQ(box.RowText(0), "Eins zwei ");
    EXPECT_EQ(box.LineTop, 28);
    EXPECT_EQ(box.TextLeft, box.CentredLeft(box.TextWidth("auf dem Weg ")));
    box.TakeSyllable("dem ");
    EXPECT_EQ(box.RowText(0), "auf dem Weg ");
    EXPECT_EQ(box.RowText(1), "Ende der Zeile ");
    EXPECT_EQ(box.LineTop, 0);
    EXPECT_EQ(box.TextLeft, box.CentredLeft(box.TextWidth("auf dem Weg ")) + box.TextWidth("auf "));
}

// The next first line equal to the one shown: nothing is redrawn, the second
// row keeps its old line, and the advance is not carried over.
TEST_F(LyricsDisplayTest, EqualNextLineRedrawsNothing)
{
    TLyricsDisplay box;
    box.LyricLines = {"la la la ", "la la la ", "Ende ", "", "", ""};
    box.MoveHighlight();
    for (const char* s : {"la ", "la ", "la ", "la "})
        box.TakeSyllable(s);
    const QImage before = box.Canvas();
    box.TakeSyllable("la ");
    EXPECT_EQ(box.LyricLines.front(), "la la la ");
    EXPECT_EQ(box.RowText(0), "la la la ");
    EXPECT_EQ(box.RowText(1), "la la la ");
    EXPECT_EQ(box.LineTop, 0);
    EXPECT_EQ(box.TextLeft, box.CentredLeft(box.TextWidth("la la la ")));
    EXPECT_NE(box.Canvas(), before);
}

// A repaint draws the same picture as the steps did: in the first row, in
// the second row, and before the first syllable (rows, no highlight).
TEST_F(LyricsDisplayTest, RepaintReproducesThePicture)
{
    TLyricsDisplay box;
    box.LyricLines = {L1, L2, L3, "", "", ""};
    box.MoveHighlight();
    const QImage rowsOnly = box.Canvas();
    box.PaintBox1Paint();
    EXPECT_EQ(box.Canvas(), rowsOnly);
    EXPECT_EQ(ReddishPixels(rowsOnly, rowsOnly.rect()), 0);

    for (const char* s : {"Al", "le ", "mei", "ne ", "Ent", "chen ", "schwim", "men ", "auf ", "dem ", "See, ",
                          "schwim", "men ", "auf "})
        box.TakeSyllable(s);
    ASSERT_EQ(box.LineTop, 28);
    const QImage secondRow = box.Canvas();
    box.PaintBox1Paint();
    EXPECT_EQ(box.Canvas(), secondRow);
    EXPECT_EQ(box.LineTop, 28);
    EXPECT_EQ(ReddishPixels(box.Canvas(), QRect(0, 0, 633, 28)), 0);

    box.TakeSyllable("dem ");
    const QImage firstRow = box.Canvas();
    box.PaintBox1Paint();
    EXPECT_EQ(box.Canvas(), firstRow);
}

// Taking the highlight off leaves no red edge pixels of the smoothing: after
// every step the canvas equals a freshly drawn picture, pixel for pixel.
TEST_F(LyricsDisplayTest, NoRedFringeStaysBehindTheHighlight)
{
    TLyricsDisplay box;
    box.LyricLines = {L1, L2, L3, "", "", ""};
    box.MoveHighlight();
    const std::vector<const char*> syllables = {"Al", "le ", "mei", "ne ", "Ent", "chen ", "schwim", "men ",
                                                "auf ", "dem ", "See, ", "schwim", "men ", "auf ", "dem "};
    for (const char* s : syllables) {
        SCOPED_TRACE(s);
        box.TakeSyllable(s);
        const QRect highlight(box.TextLeft, box.LineTop, box.TextWidth(s) + 2, 57 - box.LineTop);
        EXPECT_EQ(ReddishPixels(box.Canvas(), box.Canvas().rect()), ReddishPixels(box.Canvas(), highlight));
        EXPECT_EQ(box.Canvas(), FreshlyPainted(box));
    }
}

// The picture as Qt draws it from scratch: both rows' bands and lines in the
// text colour, then the highlighted syllable drawn over them in red.
QImage DrawnByText(const TLyricsDisplay& box)
{
    const QFont font = LyricsFont();
    const QFontMetrics metrics(font);
    QImage image(TLyricsDisplay::BoxWidth, TLyricsDisplay::BoxHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    for (int row = 0; row < 2; ++row) {
        const int top = row * TLyricsDisplay::SecondRowTop;
        const QString text = QString::fromStdString(Cp1252ToUtf8(box.RowText(row)));
        const int width = metrics.horizontalAdvance(text);
        const int left = box.CentredLeft(width);
        const QRect band(0, top, TLyricsDisplay::BoxWidth, TLyricsDisplay::BoxHeight);
        painter.setClipping(false);
        painter.fillRect(band, ToQColor(TLyricsDisplay::Background));
        painter.setClipRect(QRect(QPoint(left, top), QPoint(left + width, TLyricsDisplay::BoxHeight)) & band);
        painter.setPen(ToQColor(box.TextColor));
        painter.drawText(left, top + metrics.ascent(), text);
    }
    if (!box.HighlightedSyllable.empty()) {
        painter.setClipRect(QRect(QPoint(box.TextLeft, box.LineTop),
                                  QPoint(box.TextLeft + box.LineWidth, TLyricsDisplay::BoxHeight)));
        painter.setPen(ToQColor(box.HighlightColor));
        painter.drawText(box.TextLeft, box.LineTop + metrics.ascent(),
                         QString::fromStdString(Cp1252ToUtf8(box.HighlightedSyllable)));
    }
    return image;
}

// Every melody sung through, verse pauses included: each line is as wide as
// Qt measures it, and after every step the canvas is the picture Qt draws
// from scratch, pixel for pixel (the steps copy pixels instead of drawing).
TEST_F(LyricsDisplayTest, EveryStepOfEveryMelodyShowsWhatQtDraws)
{
    const QFontMetrics metrics(LyricsFont());
    const std::regex melodyName("([0-9]+)SOUND");
    int melodies = 0, steps = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TIRILO_SOURCE_DIR) + "/resources/compiled")) {
        std::smatch match;
        const std::string name = entry.path().filename().string();
        if (!std::regex_match(name, match, melodyName))
            continue;
        SCOPED_TRACE(name);
        ++melodies;
        TLyricsDisplay box;
        box.LyricLines = CollectLyricLines(entry.path().string(), std::stoi(match[1]));
        for (const std::string& line : box.LyricLines)
            EXPECT_EQ(box.TextWidth(line), metrics.horizontalAdvance(QString::fromStdString(Cp1252ToUtf8(line))))
                << Cp1252ToUtf8(line);
        ManualClockServices clock;
        TMidiFile melody(clock.Get());
        melody.Filename = entry.path().string();
        melody.Load();
        box.MoveHighlight();
        for (const auto& track : melody.Tracks) {
            for (const TMidiEvent& e : track->Events) {
                if (e.Status != 255 || e.Data1 != 5 || e.Text.empty())
                    continue;
                if (e.Text == "\r") {
                    // The verse pause's end.
                    box.NextVerse();
                } else {
                    box.TakeSyllable(e.Text);
                }
                ++steps;
                ASSERT_TRUE(box.Canvas() == DrawnByText(box)) << "after \"" << Cp1252ToUtf8(e.Text) << "\", step " << steps;
            }
        }
    }
    EXPECT_GE(melodies, 18);
    EXPECT_GT(steps, 1000);
}

// The list shorter than the operations read: they go on with empty lines.
TEST_F(LyricsDisplayTest, ShortListsDrawEmptyRows)
{
    TLyricsDisplay box;
    box.TakeSyllable("la ");
    EXPECT_EQ(box.RowText(0), "");
    box.Reset();
    box.LyricLines = {"la la "};
    box.MoveHighlight();
    box.TakeSyllable("la ");
    EXPECT_EQ(box.RowText(0), "la la ");
    EXPECT_EQ(box.RowText(1), "");
    box.LyricLines.clear();
    box.PaintBox1Paint();
    EXPECT_EQ(box.RowText(0), "");
    EXPECT_EQ(ReddishPixels(box.Canvas(), box.Canvas().rect()), 0);
    EXPECT_EQ(qAlpha(box.Canvas().pixel(300, 10)), 0);
}

} // namespace

} // namespace tirilo

/*
 * Lays song sheets out on A4 and paints them on a paged device, one by one or bound as a book with
 * cover and contents. Plan and PlanOwn gather a sheet's texts, picture and engraving into a TPlan,
 * LayOut measures it in millimetres and shares its verses out over pages, and PaintSheet draws
 * that plan without deciding anything again. The device needs its page layout and resolution
 * before a plan is made, as the text measurements depend on them. Missing pictures or engravings
 * become entries in a list of problems and the sheet is printed without them, while an unknown
 * song, a key out of range or a device that does not begin raises an exception.
 */
#include "SongSheets.h"

#include "Engraving.h"
#include "OwnSheets.h"
#include "PrintSource.h"

#include "base/Errors.h"
#include "media/Fonts.h"
#include "media/JpegDecoder.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <memory>
#include <numeric>

namespace tirilo {

namespace {

// The sheet's geometry, millimetres on A4 portrait.
constexpr double PaperWidth = 210;
constexpr double PaperHeight = 297;
// Leaves 210 - 2 * 18 = 174 mm for the content, which makes two verse columns of (174 - 8) / 2 =
// 83 mm each.
constexpr double SideMargin = 18;        // left and right margin
constexpr double TopMargin = 14;
// With the footer's 6 mm this ends the verses at 297 - 12 - 6 = 279 mm from the top edge.
constexpr double BottomMargin = 12;
constexpr double Footer = 6;       // the footer line and the space above it
// An upper bound: a very wide picture is lower, since it may not be wider than the content.
constexpr double RoomyPicture = 70;     // the picture's height where the page has room
// The smallest height LayOut tries when it shrinks a picture to keep all verses on the first page.
// If even this does not do, the picture is not shrunk at all.
constexpr double MinPicture = 40;  // and where it has not
constexpr double Gap = 5;          // between title block, picture, notation and verses
constexpr double ColumnGap = 8;    // between the two columns of verses
constexpr double VerseGap = 3.5;   // between two verses
constexpr double ContentsLine = 8; // one title on the contents page

// Type sizes, points.
constexpr double TitlePt = 20;
constexpr double InfoPt = 11;
constexpr double VersePt = 11;
constexpr double FooterPt = 9;
constexpr double CoverTitlePt = 44;
constexpr double CoverLinePt = 16;
constexpr double CoverSongbookPt = 24;      // the songbook's name under a list's
constexpr double CoverSmallestTitlePt = 24; // a long title's smallest size
constexpr double ContentsPt = 12;
constexpr double ChordPt = 10;     // chord names over the verses of a sheet without staff
constexpr double ChordGap = 0.6;   // mm between a chord line and its verse line

// Has to be set on the writer before anything is measured, since TUnits reads it once when it is
// made.
constexpr int PdfDpi = 1200; // dots per inch of the PDF files written here

const QColor Ink(Qt::black);

QString SongName(const TSheetSong& song)
{
    // The title goes in last, so a percent sign with a digit in it is not taken for a placeholder.
    return QString("Lied %1 „%2“").arg(song.Number).arg(song.Title);
}

// Millimetres and points in the device's pixels.
class TUnits {
public:
    // The resolution is copied here, so make the object only after the device has got its final
    // one. The vertical value serves both directions.
    explicit TUnits(const QPaintDevice& device) : dpi_(device.logicalDpiY()) {}
    // At 1200 dots per inch 25.4 mm are 1200 pixels, and the side margin of 18 mm is about 850.
    double Px(double mm) const { return mm * dpi_ / 25.4; }
    double Mm(double px) const { return px * 25.4 / dpi_; }
    QRectF Rect(double x, double y, double w, double h) const { return {Px(x), Px(y), Px(w), Px(h)}; }
    // The size goes out in whole pixels of this device: 11 pt at 1200 dpi is 11 * 1200 / 72 =
    // 183.3, so 183. Metrics taken with such a font are in device pixels and need Mm before they
    // join the layout.
    QFont Font(double pt, bool bold = false) const { return PrintFont(qRound(pt * dpi_ / 72.0), bold); }

private:
    double dpi_;
};

void SetA4(QPagedPaintDevice& device)
{
    // No margins here, because the layout adds its own ones and counts from the edge of the paper.
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
    // Puts the painter's origin at the corner of the paper rather than of the printable area.
    // Without it every position would move by the printer's own margin.
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);
}

// Splits blocks of the given heights, in order, into at most two columns of
// at most `room` each, as evenly as they go; the number that fit.
int FitTwoColumns(const std::vector<double>& heights, std::size_t from, double room, std::size_t& split)
{
    // `split` is an index into the whole of `heights`, not counted from `from`: blocks before it
    // go left, those from it on go right. The order is kept, so the left column is read first.
    const std::size_t n = heights.size();
    // n + 1 stands for "no split found", as n itself is a valid split with everything on the left.
    std::size_t best = n + 1;
    double bestHeight = 0;
    // all that fit, balanced: the split with the lower of the two columns' heights
    for (std::size_t s = from; s <= n; ++s) {
        const double left = std::accumulate(heights.begin() + from, heights.begin() + s, 0.0);
        const double right = std::accumulate(heights.begin() + s, heights.end(), 0.0);
        const double tallest = std::max(left, right);
        // Heights 30, 20, 40 with room 60: the split after one block gives 30 and 60, after two 50
        // and 40, so two wins with 50. A tie keeps the earlier split.
        if (tallest <= room && (best > n || tallest < bestHeight)) {
            best = s;
            bestHeight = tallest;
        }
    }
    if (best <= n) {
        split = best;
        return static_cast<int>(n - from);
    }
    // not all: fill the left column, then the right
    std::size_t i = from;
    // Heights 50, 40, 30, 30 with room 60 do not all fit: 50 goes left, 40 right, and the result
    // is 2. A block taller than the room stops the filling, so the result may be 0 and the caller
    // has to make progress itself.
    double used = 0;
    while (i < n && used + heights[i] <= room)
        used += heights[i++];
    split = i;
    used = 0;
    while (i < n && used + heights[i] <= room)
        used += heights[i++];
    return static_cast<int>(i - from);
}

// Chord names over a verse's line, each over the letter its syllable
// starts with, moved on where the one before needs the room.
void PaintChords(QPainter& painter, const TUnits& u, const TChordedLine& line, double x, double y,
                 const QFontMetricsF& text)
{
    // `text` has to be the metrics of the verse font, as the letter's place is found by measuring
    // the line up to it. The painter is left with the chord font, so the caller sets its own
    // again.
    const QFont font = u.Font(ChordPt, true);
    const QFontMetricsF fm(font, painter.device());
    painter.setFont(font);
    // The first x, in mm, at which the next chord name may start.
    double free = x;
    for (const TChordedLine::TChordAt& chord : line.Chords) {
        // Measures the text before the chord's letter and takes the further right of that place
        // and the end of the name before. A letter at 10 mm after a name ending at 14 mm thus gets
        // its chord at 14 mm.
        const double at = std::max(free, x + u.Mm(text.horizontalAdvance(line.Text.left(chord.Position))));
        // drawText with a point wants the baseline, so the ascent is added to keep y the top of
        // the chord line, as it is for the verse lines.
        painter.drawText(QPointF(u.Px(at), u.Px(y) + fm.ascent()), chord.Name);
        // The two spaces keep neighbouring names apart when one has been pushed on.
        free = at + u.Mm(fm.horizontalAdvance(chord.Name + "  "));
    }
}

} // namespace

// Everything PaintSheet needs to know of one sheet. Plan or PlanOwn fills in the content, then
// LayOut the sizes and pages. Whoever changes a text, a font or a spacing after that has to lay
// the sheet out again.
struct TSongSheets::TPlan {
    QString Title;
    QString Info;           // the line under the title; may be empty
    QString Footer;         // left in the footer
    QString NoNotes;        // in the engraving's place on a sheet without staff
    std::vector<TChordedVerse> Verses; // printed as text
    // The default fits the songbook's songs, whose first verse Plan leaves out. PlanOwn takes the
    // number from the sheet.
    int FirstVerseNumber = 2;          // of Verses[0]
    bool Chorded = false;              // chord names over the verses' lines
    QImage Picture;
    // Null when there is none or it could not be read; the sheet is then laid out without a staff.
    std::shared_ptr<TEngraving> Engraving;
    double TitleHeight = 0;     // mm
    double NoNotesHeight = 0;   // mm
    double PictureHeight = 0;   // mm
    double EngravingHeight = 0; // mm
    double EngravingWidth = 0;  // mm
    // Same order and count as Verses, each with the gap after it. LayOut replaces them with the
    // heights at full width when it sets SingleColumn.
    std::vector<double> VerseHeights; // mm, verses 2.. at the column width
    bool SingleColumn = false;        // the verses across the page
    struct TPage {
        double VersesTop = 0; // mm
        std::vector<std::vector<int>> Columns; // indices into Verses
    };
    // Never empty after LayOut, since even a sheet without further verses needs its first page.
    std::vector<TPage> Pages;
};

// The index is read at once, so a missing or damaged one already raises here. Pictures and
// engravings are loaded from the source later, for which it has to outlive this object.
TSongSheets::TSongSheets(const IPrintSource& source)
    : source_(source), index_(TSheetIndex::FromJson(source.Load(SheetIndexName)))
{
}

std::vector<TSheetChoice> TSongSheets::AllSongs() const
{
    std::vector<TSheetChoice> all;
    for (const TSheetSong& s : index_.Songs)
        all.push_back({s.Number, 0, 100});
    return all;
}

// Turns a choice from the index into a finished plan. A missing picture or engraving is only noted
// in `problems`; wrong numbers in the choice raise before anything is loaded.
TSongSheets::TPlan TSongSheets::Plan(QPagedPaintDevice& device, const TSheetChoice& choice,
                                     QStringList& problems) const
{
    TPlan plan;
    const TSheetSong* found = index_.Find(choice.Number);
    if (!found)
        throw Exception("Kein Lied mit der Nummer " + std::to_string(choice.Number));
    // Checked before the key's name is looked up, because KeyNames.at would otherwise raise a
    // standard library exception instead of this message.
    if (choice.Shift < index_.MinShift || choice.Shift > index_.MaxShift)
        throw Exception("Tonart " + std::to_string(choice.Shift) + " nicht im Bereich "
                        + std::to_string(index_.MinShift) + " bis " + std::to_string(index_.MaxShift));
    const TSheetSong& song = *found;
    plan.Title = song.Title;
    // A tempo of 120 at 90 percent is printed as 108.
    plan.Info = QString("in %1 · %2-Takt · Viertel = %3")
                    .arg(song.KeyNames.at(choice.Shift), song.Metre)
                    .arg(qRound(song.Tempo * choice.TempoPercent / 100.0));
    plan.Footer = QStringLiteral("Melodie: traditionell");
    // Starts at the second verse, which matches FirstVerseNumber's default of 2. A song with one
    // verse or none gives an empty list.
    for (std::size_t v = 1; v < song.Verses.size(); ++v) {
        TChordedVerse verse;
        for (const QString& line : song.Verses[v])
            verse.push_back({line, {}});
        plan.Verses.push_back(std::move(verse));
    }

    // On failure the picture stays null, which LayOut takes as height 0, so the notation moves up.
    try {
        plan.Picture = DecodeJpeg(source_.Load(song.Picture));
    } catch (const Exception& e) {
        problems << SongName(song) + ": Bild fehlt (" + QString::fromStdString(e.Message()) + ")";
    }
    // Two nested tries keep the cases apart: an engraving that is not there gets the outer
    // message, one that is there but cannot be read the inner one.
    try {
        const QByteArray svg = source_.Load(EngravingName(song.Number, choice.Shift));
        try {
            plan.Engraving = std::make_shared<TEngraving>(svg);
        } catch (const Exception& e) {
            problems << SongName(song) + ": " + QString::fromStdString(e.Message());
        }
    } catch (const EResNotFound& e) {
        problems << SongName(song) + ": Notensatz fehlt (" + QString::fromStdString(e.Message()) + ")";
    }
    LayOut(device, plan);
    return plan;
}

// The counterpart of Plan for a sheet that is already made: nothing is looked up in the index or
// loaded from the source. `problems` gets only what is found here; the sheet's own problems are
// added by the callers.
TSongSheets::TPlan TSongSheets::PlanOwn(QPagedPaintDevice& device, const TOwnSheet& own, QStringList& problems) const
{
    TPlan plan;
    plan.Title = own.Title;
    plan.Info = own.Info;
    plan.Footer = own.Footer;
    plan.NoNotes = own.NoNotes;
    plan.Verses = own.Verses;
    plan.FirstVerseNumber = own.FirstVerseNumber;
    plan.Picture = own.Picture;
    // One chord in one line is enough to set the whole sheet in a single column.
    for (const TChordedVerse& verse : plan.Verses)
        for (const TChordedLine& line : verse)
            plan.Chorded = plan.Chorded || !line.Chords.empty();
    if (!own.Engraving.isEmpty()) {
        try {
            plan.Engraving = std::make_shared<TEngraving>(own.Engraving);
        } catch (const Exception& e) {
            problems << "Lied „" + own.Title + "“: " + QString::fromStdString(e.Message());
        }
    }
    // Last, because the layout depends on the title, the texts, the picture, the engraving and
    // Chorded.
    LayOut(device, plan);
    return plan;
}

// Works from the top down: the heights of the head, picture and notation give the top of the
// verses, and what is left down to 279 mm decides how these are placed. Sheets with chords and
// sheets with long lines each have their own way out; the rest go into two columns.
void TSongSheets::LayOut(QPagedPaintDevice& device, TPlan& plan) const
{
    const TUnits u(device);
    const double contentWidth = PaperWidth - 2 * SideMargin;
    // a title too long for one line (an own song's may be) wraps onto more
    const QFontMetricsF titleMetrics(u.Font(TitlePt, true), &device);
    // One line's height, replaced by the wrapped height when the title is wider than the content.
    // The 1000 mm below only have to be more than any title takes.
    double title = u.Mm(titleMetrics.height());
    if (u.Mm(titleMetrics.horizontalAdvance(plan.Title)) > contentWidth)
        title = u.Mm(titleMetrics.boundingRect(u.Rect(0, 0, contentWidth, 1000), Qt::TextWordWrap, plan.Title).height());
    plan.TitleHeight = title;
    const double info = u.Mm(QFontMetricsF(u.Font(InfoPt), &device).height());
    const double head = TopMargin + title + 1 + info + Gap;
    const double bottom = PaperHeight - BottomMargin - Footer;

    if (plan.Engraving) {
        const QRectF box = plan.Engraving->ViewBox();
        // The height follows the view box's proportions: at 170 mm width a box of 340 by 200
        // becomes 100 mm high.
        plan.EngravingWidth = std::min(index_.WidthMm, contentWidth);
        plan.EngravingHeight = plan.EngravingWidth * box.height() / box.width();
    }
    // The line about missing notes takes room only where there is no engraving, just as PaintSheet
    // draws one or the other.
    const double noNotes = plan.NoNotes.isEmpty() || plan.Engraving
        ? 0
        : u.Mm(QFontMetricsF(u.Font(InfoPt), &device)
                   .boundingRect(u.Rect(0, 0, contentWidth, 1000), Qt::TextWordWrap, plan.NoNotes)
                   .height());
    plan.NoNotesHeight = noNotes;
    // A picture of 1800 by 600 would be 174 * 600 / 1800 = 58 mm high at full width and keeps
    // that; one of 600 by 400 would be 116 mm and is held at 70.
    plan.PictureHeight = plan.Picture.isNull() ? 0 : RoomyPicture;
    if (!plan.Picture.isNull())
        plan.PictureHeight = std::min(RoomyPicture, contentWidth * plan.Picture.height() / plan.Picture.width());

    // the other verses at the column width
    const QFont verseFont = u.Font(VersePt);
    const QFontMetricsF fm(verseFont, &device);
    const double column = (contentWidth - ColumnGap) / 2;
    // Room for a two-digit verse number, the same for all verses so that their lines start at one
    // edge. PaintSheet works out the same value, and the two have to stay alike.
    const double indent = u.Mm(fm.horizontalAdvance(QStringLiteral("12. ")));
    const double chordLine = u.Mm(QFontMetricsF(u.Font(ChordPt, true), &device).height());
    // Measures each verse as PaintSheet will draw it: every line wrapped at the width less the
    // indent, a chord line above where it has chords, then the gap. A change in one place needs
    // the same in the other, or verses run into each other or off the page.
    auto verseHeights = [&](double width) {
        std::vector<double> heights;
        for (const TChordedVerse& verse : plan.Verses) {
            double h = 0;
            for (const TChordedLine& line : verse) {
                h += u.Mm(fm.boundingRect(QRectF(0, 0, u.Px(width - indent), 1e9), Qt::TextWordWrap, line.Text).height());
                if (!line.Chords.empty())
                    h += chordLine + ChordGap;
            }
            heights.push_back(h + VerseGap);
        }
        return heights;
    };
    plan.VerseHeights = verseHeights(column);

    // Worked out anew at each call, because the picture and the engraving change their heights
    // further down.
    auto versesTop = [&] {
        const double picture = plan.PictureHeight > 0 ? plan.PictureHeight + Gap : 0;
        const double notes = plan.EngravingHeight > 0 ? plan.EngravingHeight + Gap : noNotes > 0 ? noNotes + Gap : 0;
        return head + picture + notes;
    };
    // Later pages carry only one line of heading, so their verses start much higher.
    const double continuedTop = TopMargin + u.Mm(QFontMetricsF(u.Font(InfoPt, true), &device).height()) + Gap;
    // Chord names stand over the letters of a line: the verses across the
    // page, one column, page after page.
    if (plan.Chorded) {
        plan.SingleColumn = true;
        plan.VerseHeights = verseHeights(contentWidth);
        std::size_t next = 0;
        double top = versesTop();
        // At least one page is made in any case. The first may stay without verses when none fits
        // below the notation, but each later page takes at least one, however tall, which makes
        // the loop end.
        do {
            TPlan::TPage page;
            page.VersesTop = top;
            std::vector<int> column;
            double used = 0;
            while (next < plan.VerseHeights.size()
                   && (used + plan.VerseHeights[next] <= bottom - top || (column.empty() && !plan.Pages.empty()))) {
                used += plan.VerseHeights[next];
                column.push_back(static_cast<int>(next++));
            }
            page.Columns = {column};
            plan.Pages.push_back(page);
            top = continuedTop;
        } while (next < plan.VerseHeights.size());
        return;
    }
    // Long lines that would wrap in two columns stand in one across the page
    // where they all fit below the notation.
    const std::vector<double> across = verseHeights(contentWidth);
    // Both lists come from the same calculation, so they are equal exactly when no verse changes
    // its height with the width. Then two columns cost nothing and are kept.
    const bool wraps = across != plan.VerseHeights;
    if (wraps && std::accumulate(across.begin(), across.end(), 0.0) <= bottom - versesTop()) {
        plan.SingleColumn = true;
        plan.VerseHeights = across;
        TPlan::TPage page;
        page.VersesTop = versesTop();
        std::vector<int> all;
        for (std::size_t i = 0; i < across.size(); ++i)
            all.push_back(static_cast<int>(i));
        page.Columns = {all};
        plan.Pages.push_back(page);
        return;
    }
    // the picture gives way first, then the notation shrinks to the page
    std::size_t split = 0;
    // Also sets `split` as a side effect. The test for negative room is needed for sheets without
    // further verses, which would otherwise count as fitting below the end of the page.
    auto fits = [&] {
        const double room = bottom - versesTop();
        return room >= 0
               && FitTwoColumns(plan.VerseHeights, 0, room, split) == static_cast<int>(plan.VerseHeights.size());
    };
    if (!fits() && plan.PictureHeight > 0) {
        // the largest picture at which every verse fits on the first page;
        // where none does, the verses go on to a second page and the picture stays whole
        const double whole = plan.PictureHeight;
        // Halving search: the verses fit at `low` and do not at `high`. From 40 and 70 mm, 20
        // steps bring the two within 0.00003 mm.
        double low = MinPicture, high = whole;
        plan.PictureHeight = low;
        if (fits()) {
            for (int i = 0; i < 20; ++i) {
                plan.PictureHeight = (low + high) / 2;
                (fits() ? low : high) = plan.PictureHeight;
            }
            // The last height tried may have been one that did not fit, so the one known to fit is
            // put back.
            plan.PictureHeight = low;
        } else {
            plan.PictureHeight = whole;
        }
    }
    // The notation shrinks just so far that its gap ends at the bottom line. With its top at 115
    // mm and a height of 200, the factor is (279 - 115 - 5) / 200 = 0.795, the new height 159, and
    // 115 + 159 + 5 = 279. Width and height take the same factor to keep the proportions.
    if (versesTop() > bottom && plan.EngravingHeight > 0) {
        const double scale = std::max(0.1, (bottom - (versesTop() - plan.EngravingHeight - Gap) - Gap)
                                               / plan.EngravingHeight);
        plan.EngravingHeight *= scale;
        plan.EngravingWidth *= scale;
    }

    // verses onto the first page, the rest onto more
    std::size_t next = 0;
    double top = versesTop();
    do {
        TPlan::TPage page;
        page.VersesTop = top;
        // When the notation fills the page the room is 0, so no verse is placed and the first page
        // goes out without any.
        const int placed = FitTwoColumns(plan.VerseHeights, next, std::max(0.0, bottom - top), split);
        std::vector<int> left, right;
        for (std::size_t i = next; i < next + static_cast<std::size_t>(placed); ++i)
            (i < split ? left : right).push_back(static_cast<int>(i));
        // Without this a verse taller than an empty page would never be placed and the loop would
        // not end. On the first page it does not apply, as the next page offers more room.
        if (placed == 0 && next < plan.VerseHeights.size() && !plan.Pages.empty()) {
            left.push_back(static_cast<int>(next)); // taller than a page: it goes on all the same
            ++next;
        }
        next += static_cast<std::size_t>(placed);
        page.Columns = {left, right};
        plan.Pages.push_back(page);
        top = continuedTop;
    } while (next < plan.VerseHeights.size());
}

// The painter has to be active and already on the sheet's first page; new pages are started only
// between the sheet's own ones. The steps of y repeat those LayOut used for the head, while the
// verses start at the page's VersesTop.
void TSongSheets::PaintSheet(QPainter& painter, QPagedPaintDevice& device, const TPlan& plan, int firstPage,
                             bool numbered) const
{
    const TUnits u(device);
    const double contentWidth = PaperWidth - 2 * SideMargin;
    const double column = (contentWidth - ColumnGap) / 2;
    const QFont verseFont = u.Font(VersePt);
    const QFontMetricsF fm(verseFont, &device);
    const double indent = u.Mm(fm.horizontalAdvance(QStringLiteral("12. ")));
    const double chordLine = u.Mm(QFontMetricsF(u.Font(ChordPt, true), &device).height());
    painter.setPen(Ink);

    for (std::size_t p = 0; p < plan.Pages.size(); ++p) {
        if (p > 0)
            device.newPage();
        const TPlan::TPage& page = plan.Pages[p];
        double y = TopMargin;
        if (p == 0) {
            const QFont titleFont = u.Font(TitlePt, true);
            const double title = plan.TitleHeight;
            painter.setFont(titleFont);
            painter.drawText(u.Rect(SideMargin, y, contentWidth, title), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                             plan.Title);
            y += title + 1;
            const QFont infoFont = u.Font(InfoPt);
            const double info = u.Mm(QFontMetricsF(infoFont, &device).height());
            painter.setFont(infoFont);
            painter.drawText(u.Rect(SideMargin, y, contentWidth, info), Qt::AlignHCenter | Qt::AlignTop, plan.Info);
            y += info + Gap;
            if (plan.PictureHeight > 0) {
                // The width follows from the height, so a picture that LayOut made lower also gets
                // narrower and stays centred.
                const double width = plan.PictureHeight * plan.Picture.width() / plan.Picture.height();
                painter.drawImage(u.Rect(SideMargin + (contentWidth - width) / 2, y, width, plan.PictureHeight),
                                  plan.Picture);
                y += plan.PictureHeight + Gap;
            }
            if (plan.Engraving) {
                plan.Engraving->Paint(painter, u.Rect(SideMargin + (contentWidth - plan.EngravingWidth) / 2, y,
                                                        plan.EngravingWidth, plan.EngravingHeight));
            } else if (!plan.NoNotes.isEmpty()) {
                QFont noteFont = u.Font(InfoPt);
                noteFont.setItalic(true);
                painter.setFont(noteFont);
                painter.drawText(u.Rect(SideMargin, y, contentWidth, plan.NoNotesHeight),
                                 Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, plan.NoNotes);
            }
        } else {
            const QFont headFont = u.Font(InfoPt, true);
            painter.setFont(headFont);
            painter.drawText(u.Rect(SideMargin, y, contentWidth, 20), Qt::AlignLeft | Qt::AlignTop,
                             plan.Title + " (Fortsetzung)");
        }
        painter.setFont(verseFont);
        for (std::size_t c = 0; c < page.Columns.size(); ++c) {
            double vy = page.VersesTop;
            // The columns start at 18 and at 18 + 83 + 8 = 109 mm. In a single column c is only 0,
            // so this holds there too.
            const double x = SideMargin + c * (column + ColumnGap);
            const double width = plan.SingleColumn ? contentWidth : column;
            for (int v : page.Columns[c]) {
                const TChordedVerse& verse = plan.Verses[static_cast<std::size_t>(v)];
                const bool chordFirst = !verse.empty() && !verse.front().Chords.empty();
                // The number moves down by the chord line when the first line has one, so that it
                // stands beside the words and not beside the chords. The first verse in the list
                // is numbered FirstVerseNumber.
                painter.drawText(u.Rect(x, vy + (chordFirst ? chordLine + ChordGap : 0), indent, 20), Qt::AlignLeft | Qt::AlignTop,
                                 QString("%1.").arg(v + plan.FirstVerseNumber));
                for (const TChordedLine& line : verse) {
                    if (!line.Chords.empty()) {
                        PaintChords(painter, u, line, x + indent, vy, fm);
                        vy += chordLine + ChordGap;
                        // PaintChords has changed the font, and both the measuring and the drawing
                        // below use the painter's current one.
                        painter.setFont(verseFont);
                    }
                    const QRectF box = u.Rect(x + indent, vy, width - indent, 200);
                    // The next line starts below what this one really took, so a wrapped line
                    // pushes the rest down.
                    const QRectF used = painter.boundingRect(box, Qt::TextWordWrap, line.Text);
                    painter.drawText(box, Qt::TextWordWrap, line.Text);
                    vy += u.Mm(used.height());
                }
                vy += VerseGap;
            }
        }
        // footer
        const QFont footFont = u.Font(FooterPt);
        const double foot = u.Mm(QFontMetricsF(footFont, &device).height());
        // The three footer texts share one box. The left one is cut at 40 percent, 69.6 mm, which
        // keeps it clear of the middle.
        const QRectF footer = u.Rect(SideMargin, PaperHeight - BottomMargin - foot, contentWidth, foot);
        painter.setFont(footFont);
        // (a composer's long name gives way to the page number)
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignBottom,
                         QFontMetricsF(footFont, &device).elidedText(plan.Footer, Qt::ElideRight, u.Px(contentWidth * 0.4)));
        painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom, index_.Songbook);
        if (numbered)
            painter.drawText(footer, Qt::AlignHCenter | Qt::AlignBottom, QString::number(firstPage + static_cast<int>(p)));
    }
}

QStringList TSongSheets::PrintSheet(QPagedPaintDevice& device, const TSheetChoice& choice) const
{
    // Has to come before the plan, which measures on this device, and before the painter begins,
    // so that the first page already has the layout.
    SetA4(device);
    QStringList problems;
    const TPlan plan = Plan(device, choice, problems);
    QPainter painter;
    if (!painter.begin(&device))
        throw EInOutError("Drucker kann nicht beginnen");
    PaintSheet(painter, device, plan, 1, false);
    painter.end();
    return problems;
}

QStringList TSongSheets::PrintOwnSheet(QPagedPaintDevice& device, const TOwnSheet& sheet) const
{
    SetA4(device);
    // Starts with what went wrong while the sheet was made, so the caller gets one list.
    QStringList problems = sheet.Problems;
    const TPlan plan = PlanOwn(device, sheet, problems);
    QPainter painter;
    if (!painter.begin(&device))
        throw EInOutError("Drucker kann nicht beginnen");
    PaintSheet(painter, device, plan, 1, false);
    painter.end();
    return problems;
}

QStringList TSongSheets::PrintSongbook(QPagedPaintDevice& device, const std::vector<TSheetChoice>& songs,
                                       const std::vector<TOwnSheet>& own, const QString& title) const
{
    // The songbook's songs first, then the own ones. The section begins at the first own sheet:
    // with 12 songs and 3 own sheets at index 12.
    std::vector<TBookSheet> sheets(songs.begin(), songs.end());
    sheets.insert(sheets.end(), own.begin(), own.end());
    return PrintBook(device, sheets, own.empty() ? sheets.size() : songs.size(), title);
}

QStringList TSongSheets::PrintListSongbook(QPagedPaintDevice& device, const std::vector<TBookSheet>& sheets,
                                           const QString& title) const
{
    // A section index equal to the number of sheets means no section heading; the list's order
    // stays as it is.
    return PrintBook(device, sheets, sheets.size(), title);
}

// Goes over the sheets twice. All are planned first, because the contents are printed before the
// sheets and need their page numbers; only then does the painter begin. `section` is the index of
// the first sheet under the own songs' heading.
QStringList TSongSheets::PrintBook(QPagedPaintDevice& device, const std::vector<TBookSheet>& sheets,
                                   std::size_t section, const QString& title) const
{
    SetA4(device);
    QStringList problems;
    const TUnits u(device);
    const double contentWidth = PaperWidth - 2 * SideMargin;
    const QFont headFont = u.Font(TitlePt, true);
    const double head = u.Mm(QFontMetricsF(headFont, &device).height());
    const QFont sectionFont = u.Font(ContentsPt, true);

    // The contents' rows: the sheets in their order, the section's name before its first.
    struct TRow {
        QString Title;
        bool Section = false;
        int Sheet = -1; // index into the plans
    };
    std::vector<TRow> rows;
    std::vector<TPlan> plans;
    const bool ownSection = section < sheets.size();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (i == section)
            rows.push_back({QString::fromUtf8(OwnSectionTitle), true, -1});
        if (const auto* choice = std::get_if<TSheetChoice>(&sheets[i])) {
            // These problems are dropped because the song is planned once more when it is painted,
            // and would be told twice. An own sheet's plan is kept for painting, so its problems
            // are recorded here.
            QStringList ignored;
            plans.push_back(Plan(device, *choice, ignored));
        } else {
            const TOwnSheet& sheet = std::get<TOwnSheet>(sheets[i]);
            problems << sheet.Problems;
            plans.push_back(PlanOwn(device, sheet, problems));
        }
        rows.push_back({plans.back().Title, false, static_cast<int>(plans.size()) - 1});
    }
    // the contents take as many pages as their rows need
    const double firstRow = TopMargin + head + 2 * Gap;
    // (one row less where the section's name takes a little more room)
    const int perFirst = static_cast<int>((PaperHeight - BottomMargin - Footer - firstRow) / ContentsLine) - (ownSection ? 1 : 0);
    const int perNext = static_cast<int>((PaperHeight - BottomMargin - Footer - TopMargin) / ContentsLine);
    int contentsPages = 1;
    // 70 rows at 30 on the first page leave 40, then 7, then none: three pages. The loop that
    // paints the rows has to break pages at the same counts, or the printed page numbers no longer
    // match.
    for (int left = static_cast<int>(rows.size()) - perFirst; left > 0; left -= perNext)
        ++contentsPages;
    // page numbers: the cover is page 1, the contents follow
    std::vector<int> firstPages;
    // With three pages of contents the first sheet is on page 5. Each sheet then moves the next
    // one on by its own number of pages.
    int page = 2 + contentsPages;
    for (const TPlan& plan : plans) {
        firstPages.push_back(page);
        page += static_cast<int>(plan.Pages.size());
    }

    QPainter painter;
    if (!painter.begin(&device))
        throw EInOutError("Drucker kann nicht beginnen");
    painter.setPen(Ink);

    // the cover: the book's title, a list's own name above the songbook's smaller one
    double y = 40;
    const QString bookTitle = title.trimmed().isEmpty() ? index_.Songbook : title.trimmed();
    // A long name wraps onto a second line, and smaller where two lines do not hold it.
    QFont coverFont = u.Font(CoverTitlePt, true);
    QRectF titleBox;
    // Tries 44, 40, 36, 32, 28 and 24 pt and stops at the first size that holds. If none does, the
    // title stays at 24 pt and takes as many lines as it needs.
    for (double pt = CoverTitlePt; pt >= CoverSmallestTitlePt; pt -= 4) {
        coverFont = u.Font(pt, true);
        const QFontMetricsF fm(coverFont, &device);
        titleBox = fm.boundingRect(u.Rect(SideMargin, y, contentWidth, PaperHeight), Qt::AlignHCenter | Qt::TextWordWrap,
                                   bookTitle);
        // The 2.2 allows two lines with a little tolerance. The width is tested too, because a
        // single long word cannot wrap and would stick out at the sides.
        if (titleBox.height() <= 2.2 * fm.height() && titleBox.width() <= u.Px(contentWidth) + 1)
            break;
    }
    const double coverTitle = u.Mm(titleBox.height());
    painter.setFont(coverFont);
    painter.drawText(u.Rect(SideMargin, y, contentWidth, coverTitle), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     bookTitle);
    y += coverTitle + Gap;
    if (bookTitle != index_.Songbook) {
        const QFont nameFont = u.Font(CoverSongbookPt, true);
        const double name = u.Mm(QFontMetricsF(nameFont, &device).height());
        painter.setFont(nameFont);
        painter.drawText(u.Rect(SideMargin, y, contentWidth, name), Qt::AlignHCenter | Qt::AlignTop, index_.Songbook);
        y += name + Gap;
    }
    const QFont lineFont = u.Font(CoverLinePt);
    const double line = u.Mm(QFontMetricsF(lineFont, &device).height());
    painter.setFont(lineFont);
    painter.drawText(u.Rect(SideMargin, y, contentWidth, line), Qt::AlignHCenter | Qt::AlignTop,
                     sheets.size() == 1 ? QStringLiteral("Liederheft mit einem Kinderlied")
                                        : QString("Liederheft mit %1 Kinderliedern").arg(sheets.size()));
    y += line + 3 * Gap;
    // A cover without its picture is still printed; the failure only goes into the list.
    try {
        const QImage cover = DecodeJpeg(source_.Load(index_.CoverPicture));
        painter.drawImage(u.Rect(SideMargin, y, contentWidth, contentWidth * cover.height() / cover.width()), cover);
    } catch (const Exception& e) {
        problems << "Titelbild fehlt (" + QString::fromStdString(e.Message()) + ")";
    }

    // the contents
    device.newPage();
    painter.setFont(headFont);
    painter.drawText(u.Rect(SideMargin, TopMargin, contentWidth, head), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Inhalt"));
    const QFont entryFont = u.Font(ContentsPt);
    const QFontMetricsF efm(entryFont, &device);
    y = firstRow;
    int onPage = 0;
    int capacity = perFirst;
    for (const TRow& row : rows) {
        // The same two capacities as in the count of the contents pages above.
        if (onPage >= capacity) {
            device.newPage();
            y = TopMargin;
            onPage = 0;
            capacity = perNext;
        }
        if (row.Section && onPage > 0)
            y += ContentsLine / 2; // a little room above the section's name
        const QRectF box = u.Rect(SideMargin, y, contentWidth, ContentsLine);
        if (row.Section) {
            painter.setFont(sectionFont);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, row.Title);
        } else {
            painter.setFont(entryFont);
            const QString number = QString::number(firstPages[static_cast<std::size_t>(row.Sheet)]);
            // a title too long for its row gives way to the page number
            const QString title = efm.elidedText(row.Title, Qt::ElideRight,
                                                 u.Px(contentWidth - 8) - efm.horizontalAdvance(number));
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, title);
            painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, number);
            // dotted leader between title and page number, drawn, not typed
            const double from = u.Mm(efm.horizontalAdvance(title)) + 2;
            const double to = contentWidth - u.Mm(efm.horizontalAdvance(number)) - 2;
            // The dots need a brush and no pen, but text is drawn with the pen, so without
            // restoring it the next row would be invisible.
            painter.save();
            painter.setBrush(Ink);
            painter.setPen(Qt::NoPen);
            // A dot every 2 mm, the first 3 mm after the title. In the tightest case the 8 mm left
            // free still hold two dots.
            for (double x = from + 1; x < to; x += 2)
                painter.drawEllipse(QPointF(u.Px(SideMargin + x), u.Px(y + ContentsLine * 0.68)), u.Px(0.2), u.Px(0.2));
            painter.restore();
        }
        y += ContentsLine;
        ++onPage;
    }

    for (std::size_t i = 0; i < plans.size(); ++i) {
        device.newPage();
        if (const auto* choice = std::get_if<TSheetChoice>(&sheets[i])) {
            // drawn again so its problems are told once
            const TPlan plan = Plan(device, *choice, problems);
            PaintSheet(painter, device, plan, firstPages[i], true);
        } else {
            PaintSheet(painter, device, plans[i], firstPages[i], true);
        }
    }
    painter.end();
    return problems;
}

namespace {
// Checks the path, sets up the writer and hands it to `print`, whose list of problems is the
// result.
template <typename Print>
QStringList WritePdf(const QString& path, const QString& title, Print print)
{
    {
        // QPdfWriter tells of a file it cannot write only by a painter that does not begin
        QFile file(path);
        // Opening for writing creates the file or empties an existing one. The block closes it
        // again before the writer opens the same path.
        if (!file.open(QIODevice::WriteOnly))
            throw EInOutError(("Datei " + path + " kann nicht erstellt werden").toStdString());
    }
    QPdfWriter writer(path);
    // Before `print` runs, as all font sizes and positions are worked out from this resolution.
    writer.setResolution(PdfDpi);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tirilo"));
    return print(writer);
}
} // namespace

QStringList WriteSheetPdf(const TSongSheets& sheets, const QString& path, const TSheetChoice& choice)
{
    // Only for the document's title. An unknown number gives an empty one here and raises in Plan
    // afterwards.
    const TSheetSong* song = sheets.Index().Find(choice.Number);
    return WritePdf(path, song ? song->Title : QString(),
                    [&](QPdfWriter& w) { return sheets.PrintSheet(w, choice); });
}

QStringList WriteSongbookPdf(const TSongSheets& sheets, const QString& path, const std::vector<TSheetChoice>& songs,
                             const std::vector<TOwnSheet>& own, const QString& title)
{
    const QString songbook = sheets.Index().Songbook;
    // The book's own title comes first, then the songbook's name; a title of nothing but spaces
    // counts as none, as it does on the cover.
    return WritePdf(path, title.trimmed().isEmpty() ? songbook : title.trimmed() + " – " + songbook,
                    [&](QPdfWriter& w) { return sheets.PrintSongbook(w, songs, own, title); });
}

QStringList WriteListSongbookPdf(const TSongSheets& sheets, const QString& path,
                                 const std::vector<TBookSheet>& book, const QString& title)
{
    const QString songbook = sheets.Index().Songbook;
    return WritePdf(path, title.trimmed().isEmpty() ? songbook : title.trimmed() + " – " + songbook,
                    [&](QPdfWriter& w) { return sheets.PrintListSongbook(w, book, title); });
}

QStringList WriteOwnSheetPdf(const TSongSheets& sheets, const QString& path, const TOwnSheet& sheet)
{
    return WritePdf(path, sheet.Title, [&](QPdfWriter& w) { return sheets.PrintOwnSheet(w, sheet); });
}

} // namespace tirilo

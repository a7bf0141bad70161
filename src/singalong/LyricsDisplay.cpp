/*
 * Shows two lyric lines and highlights the syllable being sung, where possible by copying prepared
 * pixels. DrawRows puts the plain lines into rows_ and derives the highlighted images from them;
 * Show copies parts of these into canvas_, which paintEvent puts on the screen, and gathers the
 * changed area in dirty_ for ScheduleUpdate. TakeSyllable and NextVerse shift the lines, then
 * MoveHighlight restores the old syllable and lights the new one. LineText, LineTop, LineWidth and
 * TextLeft are shared working state: PlaceHighlight sets them for DrawSyllable, and drawing a row
 * overwrites them.
 */
#include "LyricsDisplay.h"

#include "base/Cp1252.h"
#include "controls/Accessible.h"
#include "controls/Color.h"
#include "media/Fonts.h"

#include <QAccessible>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tirilo {

namespace {

QString ToQt(const std::string& text)
{
    return QString::fromStdString(Cp1252ToUtf8(text));
}

const std::string NoLine;

} // namespace

QFont LyricsFont()
{
    QFont font = SongbookFont(-24);
    font.setKerning(false);
    // No ligatures either ("ffl" in "trefflicher" is narrower than its
    // letters): the highlight draws the syllables one by one.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    // Whole-pixel advances, so that the syllables' widths add up to the line's.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

TLyricsDisplay::TLyricsDisplay(QWidget* parent)
    : QWidget(parent),
      font_(LyricsFont()),
      metrics_(font_),
      canvas_(BoxWidth, BoxHeight, QImage::Format_ARGB32_Premultiplied),
      rows_(BoxWidth, BoxHeight, QImage::Format_ARGB32_Premultiplied),
      highlighted_{rows_.copy(), rows_.copy()},
      startingAt_{rows_.copy(), rows_.copy()},
      endingAt_{rows_.copy(), rows_.copy()}
{
    setObjectName("PaintBox1");
    // A label to a screen reader, named after the line sung.
    MarkAccessibleText(this);
    setAccessibleName(QStringLiteral("Liedtext"));
    resize(BoxWidth, BoxHeight);
    // Room for a whole line (52 bytes), so that a step does not grow them.
    for (std::string* text : {&LineBuffer, &LineText, &CurrentSyllable, &HighlightedSyllable})
        text->reserve(64);
    setFont(font_);
    // One advance per Windows-1252 byte, and how far the glyph's ink leaves it on either side:
    // with an advance of 10 and ink from pixel -1 to 11, leftInk_ is 1 and rightInk_ 2. overhang_
    // keeps the widest right side, so that restoring a syllable covers the ink of whichever glyph
    // ends it.
    for (int byte = 0; byte < 256; ++byte) {
        const QString glyph = ToQt(std::string(1, static_cast<char>(byte)));
        advances_[byte] = metrics_.horizontalAdvance(glyph);
        const QRect ink = metrics_.boundingRect(glyph);
        if (ink.isEmpty())
            continue;
        leftInk_[byte] = std::max(0, -ink.left());
        rightInk_[byte] = std::max(0, ink.right() + 1 - advances_[byte]);
        overhang_ = std::max(overhang_, rightInk_[byte]);
    }
    canvas_.fill(Qt::transparent);
    rows_.fill(Qt::transparent);
    FillHighlightImages();
}

// The highlighted images start as copies of the plain rows, so the highlight is drawn over the
// text already there. The raw copy needs them to share the size and format of rows_, which the
// constructor and SetScale see to.
void TLyricsDisplay::FillHighlightImages()
{
    for (QImage* images : {highlighted_, startingAt_, endingAt_})
        for (int row = 0; row < 2; ++row)
            std::memcpy(images[row].bits(), rows_.constBits(), static_cast<size_t>(rows_.sizeInBytes()));
}

const std::string& TLyricsDisplay::Entry(size_t i) const
{
    return i < LyricLines.size() ? LyricLines[i] : NoLine;
}

int TLyricsDisplay::TextWidth(const std::string& text) const
{
    int width = 0;
    // Without the cast a byte such as 0xE4 would index at -28 where char is signed, instead of at
    // 228.
    for (const char c : text)
        width += advances_[static_cast<unsigned char>(c)];
    return width;
}

int TLyricsDisplay::CentredLeft(int width) const
{
    // nearbyint rounds a half to the even neighbour.
    return LyricsLeft + static_cast<int>(std::nearbyint((LyricsWidth - width) / 2.0));
}

// Draws nothing: the old picture stays until the next drawing call. With ShownFirstLine cleared,
// the next non-empty first line counts as new.
void TLyricsDisplay::Reset()
{
    LyricLines.clear();
    LineBuffer.clear();
    CurrentSyllable.clear();
    HighlightedSyllable.clear();
    ShownFirstLine.clear();
    HighlightOnFirstLine = true;
    FirstLineAdvance = 0;
    SecondLineAdvance = 0;
}

void TLyricsDisplay::TakeSyllable(const std::string& text)
{
    // Progress is measured in bytes: a syllable that no longer fits into the rest of the first
    // line begins the second.
    if (Entry(0).size() < LineBuffer.size() + text.size()) {
        LineBuffer = text;
        HighlightOnFirstLine = false;
    } else {
        LineBuffer += text;
    }
    // The rows move up once more than 4 bytes of the second line are sung. After a full first line
    // of 11 bytes, "Der " (4) is lit in the second row; "Mond " makes 9, so the first line goes
    // and the highlight continues in the first row.
    if (!HighlightOnFirstLine && LineBuffer.size() > 4) {
        HighlightOnFirstLine = true;
        if (!LyricLines.empty())
            LyricLines.erase(LyricLines.begin());
    }
    CurrentSyllable = text;
    MoveHighlight();
}

void TLyricsDisplay::NextVerse()
{
    // With verse breaks these are the verse's last line and the empty line after it.
    for (int i = 0; i < 2 && !LyricLines.empty(); ++i)
        LyricLines.erase(LyricLines.begin());
    LineBuffer.clear();
    CurrentSyllable.clear();
    HighlightOnFirstLine = true;
    FirstLineAdvance = 0;
    SecondLineAdvance = 0;
    MoveHighlight();
}

void TLyricsDisplay::MoveHighlight()
{
    if (Entry(0) != ShownFirstLine) {
        ShownFirstLine = Entry(0);
        DrawRows();
        // The line that moved up brings along what was sung of it in the second row, so after "Der
        // " the next syllable starts behind that word. The rows just drawn hold no highlight,
        // hence no old syllable to restore.
        FirstLineAdvance = SecondLineAdvance;
        HighlightedSyllable.clear();
    }
    if (CurrentSyllable.empty()) {
        ScheduleUpdate();
        return;
    }
    // TextLeft and LineTop still describe the previous syllable here, so it has to be restored
    // before PlaceHighlight moves them.
    SetFontColor(TextColor);
    DrawSyllable();
    HighlightedSyllable = CurrentSyllable;
    PlaceHighlight(0);
    if (HighlightOnFirstLine) {
        FirstLineAdvance += TextWidth(CurrentSyllable);
        SecondLineAdvance = 0;
    } else {
        SecondLineAdvance += TextWidth(CurrentSyllable);
        FirstLineAdvance = 0;
    }
    SetFontColor(HighlightColor);
    DrawSyllable();
    ScheduleUpdate();
    ExposeLine();
}

void TLyricsDisplay::ExposeLine()
{
    // Only while an assistive technology listens: otherwise a step allocates nothing.
    if (!QAccessible::isActive())
        return;
    const std::string& line = HighlightOnFirstLine ? Entry(0) : Entry(1);
    if (line == exposedLine_)
        return;
    exposedLine_ = line;
    // The name, which a screen reader says when it changes on the focused
    // box: once per line, never per syllable.
    const QString said = ToQt(line).trimmed();
    setAccessibleName(said.isEmpty() ? QStringLiteral("Liedtext") : said);
}

// The first row has to come first, since its band wipes the second row as well.
void TLyricsDisplay::DrawRows()
{
    LineText = Entry(0);
    LineTop = 0;
    DrawLyricLine();
    LineText = Entry(1);
    LineTop = SecondRowTop;
    DrawLyricLine();
}

// `back` takes off an advance that is already counted. With 30 pixels sung before a syllable of
// 20, MoveHighlight places it at 30 with `back` 0; a repaint finds the advance at 50 and passes 20
// to reach the same place.
void TLyricsDisplay::PlaceHighlight(int back)
{
    const int row = HighlightOnFirstLine ? 0 : 1;
    LineTop = row == 0 ? 0 : SecondRowTop;
    LineText = Entry(row);
    LineWidth = TextWidth(LineText);
    TextLeft = CentredLeft(LineWidth) + (row == 0 ? FirstLineAdvance : SecondLineAdvance) - back;
}

void TLyricsDisplay::DrawLyricLine()
{
    SetFontColor(TextColor);
    QPainter painter(&rows_);
    // The first row's band covers the whole box, the second's is cut at its edge.
    const QRect band(LyricsLeft, LineTop, LyricsWidth, BoxHeight);
    painter.fillRect(band, ToQColor(Background));
    LineWidth = TextWidth(LineText);
    TextLeft = CentredLeft(LineWidth);
    painter.setClipRect(QRect(QPoint(TextLeft, LineTop), QPoint(TextLeft + LineWidth, BoxHeight)) & band);
    painter.setFont(font_);
    painter.setPen(ToQColor(TextColor));
    painter.drawText(TextLeft, LineTop + metrics_.ascent(), ToQt(LineText));
    painter.end();
    // Keeps what each row shows for HighlightIndex. Drawing the first row has wiped the second,
    // whose text is forgotten until it is drawn again.
    if (LineTop == 0) {
        rowTexts_[0] = LineText;
        rowLefts_[0] = TextLeft;
        rowWidths_[0] = LineWidth;
        rowTexts_[1].clear();
    } else if (LineTop == SecondRowTop) {
        rowTexts_[1] = LineText;
        rowLefts_[1] = TextLeft;
        rowWidths_[1] = LineWidth;
    }
    // If HighlightColor changes after this, HighlightIndex refuses the prepared images and the
    // syllable is drawn directly.
    highlightedIn_ = HighlightColor;
    FillHighlightImages();
    DrawHighlightedRow(0);
    DrawHighlightedRow(1);
    Show(rows_, band);
}

void TLyricsDisplay::DrawHighlightedRow(int row)
{
    const std::string& text = rowTexts_[row];
    if (text.empty())
        return;
    const int top = row == 0 ? 0 : SecondRowTop;
    const int baseline = top + metrics_.ascent();
    auto draw = [&](QImage& image, const QRect& clip, int x, const std::string& part) {
        QPainter painter(&image);
        painter.setClipRect(clip);
        painter.setFont(font_);
        painter.setPen(ToQColor(highlightedIn_));
        painter.drawText(x, baseline, ToQt(part));
    };
    // The clip of a highlighted syllable, which is not cut at the band.
    draw(highlighted_[row], QRect(QPoint(rowLefts_[row], top), QPoint(rowLefts_[row] + rowWidths_[row], BoxHeight)),
         rowLefts_[row], text);
    // Where ink crosses from one glyph into the next, a syllable shows only
    // its own glyphs' part: the line from there on, and the line up to there.
    int x = rowLefts_[row];
    // k is a boundary between glyphs, both ends of the line included. If the glyph before x = 100
    // reaches 2 pixels past it and the next begins 1 pixel early, the zone covers pixels 99 to
    // 101.
    for (size_t k = 0; k <= text.size(); ++k) {
        const int left = k < text.size() ? leftInk_[static_cast<unsigned char>(text[k])] : 0;
        const int right = k > 0 ? rightInk_[static_cast<unsigned char>(text[k - 1])] : 0;
        if (left + right > 0) {
            const QRect zone(x - left, top, left + right, BoxHeight - top);
            if (k < text.size())
                draw(startingAt_[row], zone, x, text.substr(k));
            if (k > 0)
                draw(endingAt_[row], zone, rowLefts_[row], text.substr(0, k));
        }
        if (k < text.size())
            x += advances_[static_cast<unsigned char>(text[k])];
    }
}

// Finds the byte where the highlighted syllable begins in the shown row by adding advances up to
// its pixel offset. With advances 10, 8 and 12 an offset of 18 gives 2, while 15 falls inside a
// glyph and gives -1. Another colour or other text at that place gives -1 too, so a result means
// the whole syllable lies within the row's text.
int TLyricsDisplay::HighlightIndex(int row) const
{
    if (fontColor_ != highlightedIn_)
        return -1;
    const std::string& text = rowTexts_[row];
    const int offset = TextLeft - rowLefts_[row];
    int x = 0;
    size_t i = 0;
    while (i < text.size() && x < offset)
        x += advances_[static_cast<unsigned char>(text[i++])];
    if (x != offset || text.compare(i, HighlightedSyllable.size(), HighlightedSyllable) != 0)
        return -1;
    return static_cast<int>(i);
}

void TLyricsDisplay::DrawSyllable()
{
    if (HighlightedSyllable.empty())
        return;
    const QRect clip(QPoint(TextLeft, LineTop), QPoint(TextLeft + LineWidth, BoxHeight));
    const int width = TextWidth(HighlightedSyllable);
    if (fontColor_ == TextColor) {
        // The syllable in the text colour at its place is what the row
        // showed before the highlight: copy that back, edge pixels of the
        // highlight's smoothing included, rather than draw over them.
        Show(rows_, QRect(TextLeft, LineTop, width + overhang_ + 1, BoxHeight - LineTop) & clip);
        return;
    }
    const int row = LineTop == 0 ? 0 : LineTop == SecondRowTop ? 1 : -1;
    if (const int i = row >= 0 ? HighlightIndex(row) : -1; i >= 0) {
        const std::string& text = rowTexts_[row];
        const size_t j = static_cast<size_t>(i) + HighlightedSyllable.size();
        const int height = BoxHeight - LineTop;
        // The order matters, as the later copies correct the first: the full width is lit, then
        // the left edge loses the light on the previous glyph's overhang, then the right edge
        // gains the syllable's own overhang and loses the next glyph's light.
        Show(highlighted_[row], QRect(TextLeft, LineTop, width, height) & clip);
        if (i > 0)
            Show(startingAt_[row], QRect(TextLeft, LineTop, rightInk_[static_cast<unsigned char>(text[i - 1])], height) & clip);
        const int left = j < text.size() ? leftInk_[static_cast<unsigned char>(text[j])] : 0;
        const int right = rightInk_[static_cast<unsigned char>(text[j - 1])];
        Show(endingAt_[row], QRect(TextLeft + width - left, LineTop, left + right, height) & clip);
        return;
    }
    // A syllable that is not the shown row's text there (the first line
    // repeated, so the rows were kept): drawn as it is.
    const QString text = ToQt(HighlightedSyllable);
    QPainter painter(&canvas_);
    painter.setClipRect(clip);
    painter.setFont(font_);
    painter.setPen(ToQColor(fontColor_));
    painter.drawText(TextLeft, LineTop + metrics_.ascent(), text);
    painter.end();
    dirty_ |= clip & QRect(0, 0, BoxWidth, BoxHeight);
}

// Turns box units into image pixels, rounding outwards so that partly covered pixels are included:
// at a factor of 1.5, the unit from 1 to 2 becomes the pixels from 1 to 3.
QRect TLyricsDisplay::Pixels(const QRect& area) const
{
    if (factor_ == 1.0)
        return area;
    const int left = static_cast<int>(std::floor(area.x() * factor_));
    const int top = static_cast<int>(std::floor(area.y() * factor_));
    const int right = static_cast<int>(std::ceil((area.x() + area.width()) * factor_));
    const int bottom = static_cast<int>(std::ceil((area.y() + area.height()) * factor_));
    return {left, top, right - left, bottom - top};
}

void TLyricsDisplay::SetScale(double scale, double pixelRatio)
{
    if (scale == scale_ && scale * pixelRatio == factor_)
        return;
    scale_ = scale;
    factor_ = scale * pixelRatio;
    const QSize pixels = Pixels(QRect(0, 0, BoxWidth, BoxHeight)).size();
    // The images change size together, as Show and FillHighlightImages copy raw bytes between
    // them. The device pixel ratio lets the painters go on in box units; the new images stay blank
    // until PaintBox1Paint below.
    for (QImage* image : {&canvas_, &rows_, &highlighted_[0], &highlighted_[1], &startingAt_[0], &startingAt_[1],
                          &endingAt_[0], &endingAt_[1]}) {
        *image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image->setDevicePixelRatio(factor_);
        image->fill(Qt::transparent);
    }
    PaintBox1Paint();
}

void TLyricsDisplay::Show(const QImage& from, const QRect& area)
{
    // The second row's band reaches below the box, so this cut keeps the raw copy inside both
    // buffers.
    const QRect part = Pixels(area) & canvas_.rect();
    if (part.isEmpty())
        return;
    // Both images are 32 bits a pixel, of the box's size.
    const qsizetype stride = canvas_.bytesPerLine();
    const size_t offset = static_cast<size_t>(part.left()) * 4;
    const size_t length = static_cast<size_t>(part.width()) * 4;
    uchar* to = canvas_.bits();
    const uchar* source = from.constBits();
    for (int y = part.top(); y <= part.bottom(); ++y)
        std::memcpy(to + y * stride + offset, source + y * stride + offset, length);
    dirty_ |= area & QRect(0, 0, BoxWidth, BoxHeight);
}

void TLyricsDisplay::ScheduleUpdate()
{
    if (dirty_.isEmpty())
        return;
    if (scale_ == 1.0) {
        update(dirty_);
    } else {
        // Widget coordinates follow scale_, not factor_, and are rounded outwards: at 1.5, the
        // columns 10 to 19 give the edges 15 and 30.
        const auto out = [this](int v, bool up) {
            return static_cast<int>(up ? std::ceil(v * scale_) : std::floor(v * scale_));
        };
        update(QRect(QPoint(out(dirty_.left(), false), out(dirty_.top(), false)),
                     QPoint(out(dirty_.right() + 1, true), out(dirty_.bottom() + 1, true))));
    }
    dirty_ = QRect();
}

// Rebuilds the whole picture from the current state without moving the highlight on.
// ShownFirstLine is left alone, so a first line painted here before its first syllable still
// counts as new in MoveHighlight.
void TLyricsDisplay::PaintBox1Paint()
{
    if (LyricLines.empty()) {
        canvas_.fill(Qt::transparent);
        rows_.fill(Qt::transparent);
        FillHighlightImages();
        rowTexts_[0].clear();
        rowTexts_[1].clear();
        update();
        return;
    }
    DrawRows();
    // The advance has already moved past the current syllable.
    PlaceHighlight(TextWidth(CurrentSyllable));
    SetFontColor(HighlightColor);
    DrawSyllable();
    ScheduleUpdate();
}

// In the scaled case the target size takes out the screen's pixel ratio: with scale 1.5 and ratio
// 2 the factor is 3, and a canvas 900 pixels wide fills 450 widget units, which are 900 screen
// pixels again.
void TLyricsDisplay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (factor_ == 1.0)
        painter.drawImage(0, 0, canvas_);
    else
        painter.drawImage(QRectF(0, 0, canvas_.width() / factor_ * scale_, canvas_.height() / factor_ * scale_),
                          canvas_, QRectF(canvas_.rect()));
}

// LyricLines can be filled from outside without a drawing call, so the picture is rebuilt when the
// box appears.
void TLyricsDisplay::showEvent(QShowEvent*)
{
    PaintBox1Paint();
}

} // namespace tirilo

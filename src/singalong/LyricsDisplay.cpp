#include "LyricsDisplay.h"

#include "controls/Color.h"
#include "platform/Cp1252.h"
#include "platform/Fonts.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tirilo {

namespace {

QString ToQt(const std::string& text)
{
    return QString::fromStdString(Cp1252ToUtf8(text));
}

const std::string kEmpty;

} // namespace

QFont LyricsFont()
{
    QFont font = SongbookFont(-24);
    font.setKerning(false);
    // Whole-pixel advances, so that the syllables' widths add up to the line's.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

TLyricsDisplay::TLyricsDisplay(QWidget* parent)
    : QWidget(parent),
      font_(LyricsFont()),
      metrics_(font_),
      canvas_(BoxWidth, BoxHeight, QImage::Format_ARGB32_Premultiplied),
      rows_(BoxWidth, BoxHeight, QImage::Format_ARGB32_Premultiplied)
{
    setObjectName("PaintBox1");
    resize(BoxWidth, BoxHeight);
    setFont(font_);
    canvas_.fill(Qt::transparent);
    rows_.fill(Qt::transparent);
}

const std::string& TLyricsDisplay::Entry(size_t i) const
{
    return i < LyricLines.size() ? LyricLines[i] : kEmpty;
}

int TLyricsDisplay::TextWidth(const std::string& text) const
{
    return metrics_.horizontalAdvance(ToQt(text));
}

int TLyricsDisplay::CentredLeft(int width) const
{
    // nearbyint rounds a half to the even neighbour.
    return LyricsLeft + static_cast<int>(std::nearbyint((LyricsWidth - width) / 2.0));
}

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
    if (Entry(0).size() < LineBuffer.size() + text.size()) {
        LineBuffer = text;
        HighlightOnFirstLine = false;
    } else {
        LineBuffer += text;
    }
    if (!HighlightOnFirstLine && LineBuffer.size() > 4) {
        HighlightOnFirstLine = true;
        if (!LyricLines.empty())
            LyricLines.erase(LyricLines.begin());
    }
    CurrentSyllable = text;
    MoveHighlight();
}

void TLyricsDisplay::MoveHighlight()
{
    if (Entry(0) != ShownFirstLine) {
        ShownFirstLine = Entry(0);
        LineText = Entry(0);
        LineTop = 0;
        DrawLyricLine();
        FirstLineAdvance = SecondLineAdvance;
        LineText = Entry(1);
        LineTop = SecondRowTop;
        DrawLyricLine();
        HighlightedSyllable.clear();
    }
    if (CurrentSyllable.empty())
        return;
    SetFontColor(TextColor);
    DrawSyllable();
    HighlightedSyllable = CurrentSyllable;
    if (HighlightOnFirstLine) {
        LineTop = 0;
        LineText = Entry(0);
        LineWidth = TextWidth(LineText);
        TextLeft = CentredLeft(LineWidth) + FirstLineAdvance;
        FirstLineAdvance += TextWidth(CurrentSyllable);
        SecondLineAdvance = 0;
    } else {
        LineTop = SecondRowTop;
        LineText = Entry(1);
        LineWidth = TextWidth(LineText);
        TextLeft = CentredLeft(LineWidth) + SecondLineAdvance;
        SecondLineAdvance += TextWidth(CurrentSyllable);
        FirstLineAdvance = 0;
    }
    SetFontColor(HighlightColor);
    DrawSyllable();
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
    Restore(band);
    if (LineTop == 0) {
        rowTexts_[0] = LineText;
        rowTexts_[1].clear();
    } else if (LineTop == SecondRowTop) {
        rowTexts_[1] = LineText;
    }
}

void TLyricsDisplay::DrawSyllable()
{
    if (HighlightedSyllable.empty())
        return;
    const QRect clip(QPoint(TextLeft, LineTop), QPoint(TextLeft + LineWidth, BoxHeight));
    const QString text = ToQt(HighlightedSyllable);
    if (fontColor_ == TextColor) {
        // The syllable in the text colour at its place is what the row
        // showed before the highlight: copy that back, edge pixels of the
        // highlight's smoothing included, rather than draw over them.
        const QRect ink = metrics_.boundingRect(text);
        const int right = std::max(metrics_.horizontalAdvance(text), ink.right() + 1) + 1;
        Restore(QRect(TextLeft, LineTop, right, BoxHeight - LineTop) & clip);
        return;
    }
    QPainter painter(&canvas_);
    painter.setClipRect(clip);
    painter.setFont(font_);
    painter.setPen(ToQColor(fontColor_));
    painter.drawText(TextLeft, LineTop + metrics_.ascent(), text);
    painter.end();
    update(clip);
}

void TLyricsDisplay::Restore(const QRect& area)
{
    const QRect part = area & canvas_.rect();
    if (part.isEmpty())
        return;
    QPainter painter(&canvas_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(part.topLeft(), rows_, part);
    painter.end();
    update(part);
}

void TLyricsDisplay::PaintBox1Paint()
{
    if (LyricLines.empty()) {
        canvas_.fill(Qt::transparent);
        rows_.fill(Qt::transparent);
        rowTexts_[0].clear();
        rowTexts_[1].clear();
        update();
        return;
    }
    LineText = Entry(0);
    LineTop = 0;
    DrawLyricLine();
    LineText = Entry(1);
    LineTop = SecondRowTop;
    DrawLyricLine();
    if (HighlightOnFirstLine) {
        LineTop = 0;
        LineText = Entry(0);
        LineWidth = TextWidth(LineText);
        TextLeft = CentredLeft(LineWidth) + FirstLineAdvance - TextWidth(CurrentSyllable);
    } else {
        LineTop = SecondRowTop;
        LineText = Entry(1);
        LineWidth = TextWidth(LineText);
        TextLeft = CentredLeft(LineWidth) + SecondLineAdvance - TextWidth(CurrentSyllable);
    }
    SetFontColor(HighlightColor);
    DrawSyllable();
}

void TLyricsDisplay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, canvas_);
}

void TLyricsDisplay::showEvent(QShowEvent*)
{
    PaintBox1Paint();
}

} // namespace tirilo

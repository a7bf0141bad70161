#pragma once
// The lyrics display `PaintBox1`: two rows of lyric lines under the song's
// picture, the syllable being sung drawn in the highlight colour. Each
// syllable of the audible pass moves the highlight on; once the second row's
// line has been sung into, the first line is dropped and the rows move up.
//
// The rows are drawn as the syllables come, onto a canvas the widget keeps
// (Qt paints a widget only inside its paint event, which shows the canvas).
// Text is Windows-1252 throughout; lengths count bytes, places are pixels.
//
// A syllable step allocates nothing: widths are sums from a table of the
// font's advances per byte, and when a row is drawn it is drawn once more in
// the highlight colour, so that moving the highlight copies pixels from the
// rows in the text colour and from that image. Only drawing the rows
// (when the first line changes) goes through Qt's text layout.
#include "controls/Color.h"
#include "singalong/LyricLineBuilder.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QWidget>

#include <array>
#include <string>

namespace tirilo {

// "MS Sans Serif" at a character height of 24 pixels, without kerning and
// ligatures, so that a line is exactly as wide as its syllables added up.
QFont LyricsFont();

class TLyricsDisplay : public QWidget {
public:
    static constexpr int BoxWidth = 633;  // pixels
    static constexpr int BoxHeight = 57;  // pixels; also the height of a row's band
    static constexpr int SecondRowTop = 28;
    static constexpr TColor Background = clPage;

    explicit TLyricsDisplay(QWidget* parent = nullptr);

    // Set once by the start-up; colours are 24-bit values, red in the low byte.
    TColor TextColor = clText;
    TColor HighlightColor = clHighlight;
    int LyricsWidth = BoxWidth;
    int LyricsLeft = 0;

    // The display lines: entry 0 in the first row, entry 1 in the second.
    TStringList LyricLines;
    // The text sung so far on the highlighted line (the builder's line in
    // the silent pass).
    std::string LineBuffer;
    // What MoveHighlight last drew in the first row.
    std::string ShownFirstLine;
    bool HighlightOnFirstLine = true;
    int FirstLineAdvance = 0;  // pixels sung on the first row's line
    int SecondLineAdvance = 0; // pixels sung on the second row's line
    std::string CurrentSyllable;
    std::string HighlightedSyllable;
    // Where the latest drawing took place; kept between operations.
    int LineTop = 0;
    std::string LineText;
    int LineWidth = 0;
    int TextLeft = 0;

    // Empties the lines and the display state, highlight back on the first row.
    void Reset();
    // One syllable of the audible pass.
    void TakeSyllable(const std::string& text);
    // Redraws the rows if the first line has changed, then moves the
    // highlight to CurrentSyllable.
    void MoveHighlight();
    // The end of a verse pause: the verse's last line and the empty line
    // after it go, the highlight starts afresh in the first row, and the
    // next verse's first two lines are drawn with nothing highlighted.
    void NextVerse();
    // Draws LineText as a row at LineTop. It and DrawSyllable leave the
    // repaint to MoveHighlight and PaintBox1Paint, which ask Qt for it once.
    void DrawLyricLine();
    // Shows HighlightedSyllable at TextLeft, LineTop in the current font
    // colour, as the row drawn in that colour has it.
    void DrawSyllable();
    // Draws the whole picture again from the state.
    void PaintBox1Paint();

    // Centred start of a line of the given width: the half rounded to even.
    int CentredLeft(int width) const;
    int TextWidth(const std::string& text) const;

    // Shown `scale` times as large as the box (the widget is sized by its
    // owner), on a screen of `pixelRatio` device pixels a pixel: the rows are
    // drawn anew at that size, their text at the scaled font size, while
    // every place and width stays that of the box at the factor 1, so the
    // lines and the highlight fall exactly as there.
    void SetScale(double scale, double pixelRatio);

    // What the canvas shows (transparent where nothing is drawn).
    const QImage& Canvas() const { return canvas_; }
    // The texts of the two rows as they stand on the canvas.
    const std::string& RowText(int row) const { return rowTexts_[row]; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The box comes into view: it draws itself from the state.
    void showEvent(QShowEvent* event) override;

private:
    // Entry i of LyricLines, or empty where the list is shorter.
    const std::string& Entry(size_t i) const;
    // Draws the first two lines into the two rows.
    void DrawRows();
    // Points LineTop, LineText and LineWidth at the row the highlight is on
    // and puts TextLeft at that row's advance so far, less `back` pixels.
    void PlaceHighlight(int back);
    void SetFontColor(TColor color) { fontColor_ = color; }
    // Copies a part of an image of the rows onto the canvas, row by row.
    void Show(const QImage& from, const QRect& area);
    // Asks Qt to repaint what Show has changed since the last call: one
    // rectangle, so that Qt's update region stays a rectangle.
    void ScheduleUpdate();
    // Puts the rows as drawn into every highlight image.
    void FillHighlightImages();
    // Row r's line drawn over the rows in the highlight colour.
    void DrawHighlightedRow(int row);
    // The byte index at which row r shows HighlightedSyllable at TextLeft,
    // or -1: then copying from the highlight images would not give the
    // picture that drawing the syllable gives.
    int HighlightIndex(int row) const;

    // A place in the box as pixels of the images, rounded outwards.
    QRect Pixels(const QRect& area) const;

    // Tells screen readers the line being sung, when one listens.
    void ExposeLine();

    QFont font_;
    QFontMetrics metrics_;
    std::string exposedLine_; // the line screen readers were told last
    double scale_ = 1.0;  // widget pixels a pixel of the box
    double factor_ = 1.0; // image pixels a pixel of the box
    // Advance of each Windows-1252 byte in the font (pixels); with kerning
    // off a text is as wide as its bytes' advances added up.
    std::array<int, 256> advances_{};
    // How far each byte's ink reaches left of its origin and right of its
    // advance (pixels), and the most of the latter.
    std::array<int, 256> leftInk_{};
    std::array<int, 256> rightInk_{};
    int overhang_ = 0;
    TColor fontColor_ = clText;
    QImage canvas_; // what is shown
    QImage rows_;   // the rows as drawn, without highlight
    // The rows with the first (0) or second (1) row's line in HighlightColor;
    // where one glyph's ink reaches into its neighbour's, also the line from
    // that glyph on and the line up to it, only there.
    QImage highlighted_[2];
    QImage startingAt_[2];
    QImage endingAt_[2];
    TColor highlightedIn_ = clHighlight; // the colour highlighted_ is drawn in
    std::string rowTexts_[2];
    QRect dirty_; // changed on the canvas, not yet asked to be repainted
    int rowLefts_[2] = {0, 0};  // TextLeft of each row's line
    int rowWidths_[2] = {0, 0}; // LineWidth of each row's line
};

} // namespace tirilo

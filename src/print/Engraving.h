#pragma once
// An engraved melody as LilyPond writes it in SVG, split into its shapes
// (staff, notes, beams, hyphens: drawn as vectors by Qt's SVG renderer) and
// its texts (syllables, chord names, verse number), which the sheet sets
// itself in the songbook's face, so they are text in the PDF.
#include <QByteArray>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QSvgRenderer;

namespace tirilo {

struct TEngravedText {
    QPointF Baseline; // start of the baseline, SVG user units
    double Size = 0;  // font size, SVG user units
    bool Bold = false;
    QString Text;
};

// The songbook's face at `pixels` for paper: without ligatures, so a PDF's
// text reads "fi" as two letters (for search, copy and screen readers).
QFont PrintFont(int pixels, bool bold = false);

class TEngraving {
public:
    // Throws Exception "Notensatz beschädigt" when `svg` is not a picture Qt can draw.
    explicit TEngraving(const QByteArray& svg);
    ~TEngraving();

    // The drawing's extent in SVG user units.
    QRectF ViewBox() const;
    const std::vector<TEngravedText>& Texts() const { return texts_; }

    // Draws it into `target` (device pixels), which has the view box's proportions.
    void Paint(QPainter& painter, const QRectF& target) const;

private:
    std::unique_ptr<QSvgRenderer> shapes_;
    std::vector<TEngravedText> texts_;
};

} // namespace tirilo

#pragma once
// Shows the pages at a uniform scale: every element of a page (pictures,
// buttons, labels, panels, the lyrics display) gets its place and size
// multiplied by the factor, text is laid out at the scaled size, and the
// pictures are drawn anew at the number of pixels they cover, so they stay
// sharp. Click targets and hover areas are the elements themselves, so they
// scale with them. At the factor 1 on a screen of ordinary density every
// element is exactly as laid out from its table.
//
// An element's place on the page as laid out (at the factor 1) is noted the
// first time the scaler sees it; pages built later are taken in by Apply.
// Only elements laid out from a table are scaled here; a widget made
// otherwise on a page places itself (see Rescaled).
#include "app/PictureCache.h"

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>
#include <string>
#include <vector>

class QFont;
class QLabel;
class QWidget;

namespace tirilo {

// `font` with its size set to `pixels` (its size on the page) times `scale`,
// for text drawn on `widget`; point sizes may be fractional, pixel sizes not,
// so the text is exactly the scaled size.
QFont ScaledFont(QFont font, int pixels, double scale, const QWidget& widget);

class TPageScaler {
public:
    explicit TPageScaler(std::vector<QWidget*> pages);

    // Places every page at `origin` in its parent, scaled by `scale`, with
    // `pixelRatio` device pixels to a pixel of the window (pictures are drawn
    // for scale x pixelRatio).
    void Apply(double scale, QPoint origin, double pixelRatio);
    // The same again, for elements made since.
    void Reapply() { Apply(scale_, origin_, pixelRatio_); }

    double Scale() const { return scale_; }
    double PixelRatio() const { return pixelRatio_; }
    // Pictures are shown as drawn for the page (scale and ratio 1).
    bool Plain() const { return scale_ == 1.0 && pixelRatio_ == 1.0; }

    // Shows picture `name` on a picture label of a page, at its own size
    // scaled; `decoded` is the picture as drawn for the page (its size is
    // the picture's size there), shown as it is when Plain.
    void ShowPicture(QLabel& label, const std::string& name, const QImage& decoded);

    // Begins drawing picture `name` ahead for `label` (a picture label of a
    // page at its own size), so that showing it later finds it drawn; does
    // nothing when Plain.
    void PreparePicture(QLabel& label, const std::string& name);
    const TPictureCache& Pictures() const { return pictures_; }

    // Called after Apply changed the scale or the ratio: for what lies over
    // the pages and places itself (the notice, the markers).
    std::function<void()> Rescaled;

private:
    struct TLogical {
        QRect Place;
        int FontPixels = 0; // labels with text: the font's pixel size
    };
    void ScaleWidget(QWidget* widget);
    const TLogical& LogicalOf(QWidget* widget);

    QPixmap PixmapFor(const std::string& name, QSize logical);

    TPictureCache pictures_;
    std::vector<QPointer<QWidget>> pages_;
    QHash<QWidget*, TLogical> logical_;
    double scale_ = 1.0;
    double pixelRatio_ = 1.0;
    QPoint origin_;
};

} // namespace tirilo

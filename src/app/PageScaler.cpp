#include "PageScaler.h"

#include "app/ArtPictures.h"
#include "app/PageTable.h"
#include "app/Pages.h"
#include "controls/LumoMorphButton.h"
#include "singalong/LyricsDisplay.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPixmap>

#include <cmath>

namespace tirilo {

namespace {

std::string NameOf(const QWidget* widget, const char* property)
{
    return widget->property(property).toString().toStdString();
}

QSize Times(QSize size, double factor)
{
    return {static_cast<int>(std::lround(size.width() * factor)), static_cast<int>(std::lround(size.height() * factor))};
}

TPicture ButtonPicture(const std::string& name, QSize logical, QSize pixels)
{
    TPicture picture;
    const QImage image = pixels == logical ? PagePicture(name) : ArtPicture(name, pixels);
    if (!image.isNull())
        picture.SetBitmap(image);
    return picture;
}

// Laid out from a page table (LayOutPage marks every element with its kind).
bool FromTable(const QWidget* widget)
{
    return widget->property(KindProperty).isValid();
}

} // namespace

QFont ScaledFont(QFont font, int pixels, double scale, const QWidget& widget)
{
    if (scale == 1.0)
        font.setPixelSize(pixels);
    else
        font.setPointSizeF(pixels * scale * 72.0 / widget.logicalDpiY());
    return font;
}

TPageScaler::TPageScaler(std::vector<QWidget*> pages) : pages_(pages.begin(), pages.end()) {}

const TPageScaler::TLogical& TPageScaler::LogicalOf(QWidget* widget)
{
    auto it = logical_.find(widget);
    if (it == logical_.end()) {
        // First seen: the element is as its table laid it out.
        TLogical logical{widget->geometry()};
        // A text label may be empty until it is first filled (the panels' values).
        const auto kind = static_cast<TElementKind>(widget->property(KindProperty).toInt());
        if (auto* label = qobject_cast<QLabel*>(widget);
            label && (!label->text().isEmpty() || kind == TElementKind::Text || kind == TElementKind::HoverLabel))
            logical.FontPixels = label->font().pixelSize();
        if (auto* fit = widget->findChild<QObject*>(FitToTextName, Qt::FindDirectChildrenOnly); fit && scale_ != 1.0)
            logical.Place = ScaledRect(logical.Place, 1.0 / scale_);
        it = logical_.insert(widget, logical);
    }
    return *it;
}

void TPageScaler::Apply(double scale, QPoint origin, double pixelRatio)
{
    // Elements made since the last call are at the factor 1: noted first.
    for (const QPointer<QWidget>& page : pages_)
        if (page)
            for (QWidget* widget : page->findChildren<QWidget*>())
                if (FromTable(widget) && !logical_.contains(widget)) {
                    const double old = scale_;
                    scale_ = 1.0;
                    LogicalOf(widget);
                    scale_ = old;
                    // Laid out for the factor 1 already: nothing to draw anew there.
                    if (scale == 1.0 && pixelRatio == 1.0)
                        widget->setProperty(ScaleProperty, 1.0);
                }
    const bool changed = scale != scale_ || pixelRatio != pixelRatio_;
    scale_ = scale;
    origin_ = origin;
    pixelRatio_ = pixelRatio;
    for (const QPointer<QWidget>& page : pages_) {
        if (!page)
            continue;
        page->setGeometry(QRect(origin, Times(QSize(PageWidth, PageHeight), scale)));
        for (QWidget* widget : page->findChildren<QWidget*>())
            if (FromTable(widget) && (changed || widget->property(ScaleProperty).toDouble() != scale))
                ScaleWidget(widget);
    }
    if (changed && Rescaled)
        Rescaled();
}

void TPageScaler::ScaleWidget(QWidget* widget)
{
    const TLogical logical = LogicalOf(widget);
    const QRect place = ScaledRect(logical.Place, scale_);
    widget->setProperty(ScaleProperty, scale_);
    const auto kind = static_cast<TElementKind>(widget->property(KindProperty).toInt());
    const std::string picture = NameOf(widget, PictureProperty);

    if (auto* button = qobject_cast<TLumoMorphButton*>(widget)) {
        // The button takes the size of its first picture, so the pictures
        // are drawn at the scaled size; the morph works at any size.
        // Its pixels are a whole multiple of its size where the ratio is whole,
        // so that no column of the bitmaps is left without picture.
        const QSize pixels = Times(place.size(), pixelRatio_);
        button->SetPixelRatio(pixelRatio_);
        if (!picture.empty())
            button->SetMorphPic1(ButtonPicture(picture, logical.Place.size(), pixels));
        if (const std::string second = NameOf(widget, Picture2Property); !second.empty())
            button->SetMorphPic2(ButtonPicture(second, logical.Place.size(), pixels));
        button->move(place.topLeft());
        return;
    }
    if (auto* lyrics = dynamic_cast<TLyricsDisplay*>(widget)) {
        lyrics->setGeometry(place);
        lyrics->SetScale(scale_, pixelRatio_);
        return;
    }
    auto* label = qobject_cast<QLabel*>(widget);
    if (label && logical.FontPixels > 0) {
        label->setGeometry(place);
        label->setFont(ScaledFont(label->font(), logical.FontPixels, scale_, *label));
        // A box that follows its text fits itself to the new font and scale.
        if (label->findChild<QObject*>(FitToTextName, Qt::FindDirectChildrenOnly)) {
            QEvent fontChange(QEvent::FontChange);
            QCoreApplication::sendEvent(label, &fontChange);
        }
        return;
    }
    widget->setGeometry(place);
    if (!label || label->pixmap().isNull())
        return;
    if (kind == TElementKind::StretchedPicture) {
        if (!picture.empty())
            label->setPixmap(Plain() ? QPixmap::fromImage(PagePicture(picture))
                                     : PixmapFor(picture, logical.Place.size()));
        return;
    }
    // At their own size: the picture shown now (a preview or a song's) has
    // its name on the label.
    if (!picture.empty()) {
        const QImage decoded = PagePicture(picture);
        ShowPicture(*label, picture, decoded);
    }
}

// Picture `name` for `logical` pixels of the page, drawn for the scale's
// device pixels and marked with the ratio.
QPixmap TPageScaler::PixmapFor(const std::string& name, QSize logical)
{
    return pictures_.Get(name, Times(logical, scale_ * pixelRatio_), pixelRatio_);
}

void TPageScaler::PreparePicture(QLabel& label, const std::string& name)
{
    if (!Plain())
        pictures_.Prepare(name, Times(LogicalOf(&label).Place.size(), scale_ * pixelRatio_), pixelRatio_);
}

void TPageScaler::ShowPicture(QLabel& label, const std::string& name, const QImage& decoded)
{
    label.setProperty(PictureProperty, QString::fromStdString(name));
    // A picture without a name (an own song's drawn default) is shown as decoded.
    if (Plain() || decoded.isNull() || name.empty()) {
        label.setPixmap(QPixmap::fromImage(decoded));
        if (static_cast<TElementKind>(label.property(KindProperty).toInt()) == TElementKind::Picture &&
            !decoded.isNull())
            label.resize(decoded.size());
        return;
    }
    QPixmap pixmap = PixmapFor(name, decoded.size());
    // A picture the name does not lead to (an own song's file gone since):
    // the decoded one, drawn up to the scale.
    if (pixmap.isNull()) {
        pixmap = QPixmap::fromImage(decoded.scaled(Times(decoded.size(), scale_ * pixelRatio_),
                                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(pixelRatio_);
    }
    label.setPixmap(pixmap);
    // A picture at its own size from the top left corner: the label takes its size.
    if (static_cast<TElementKind>(label.property(KindProperty).toInt()) == TElementKind::Picture)
        label.resize(Times(decoded.size(), scale_));
}

} // namespace tirilo

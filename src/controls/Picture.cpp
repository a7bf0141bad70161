/*
 * Holds one graphic and replaces it as a whole. Each loader builds a temporary picture, and Assign
 * copies its content over and then calls OnChange, so a loader that throws while building leaves
 * the old graphic in place and sends no notification. Drawing goes by the kind, and both raster
 * kinds take the same path.
 */
#include "Picture.h"

#include "base/Errors.h"
#include "base/Resources.h"
#include "media/JpegDecoder.h"

#include <QPainter>

namespace tirilo {

void TPicture::CopyContent(const TPicture& other)
{
    kind_ = other.kind_;
    size_ = other.size_;
    image_ = other.image_;
    icon_ = other.icon_;
}

void TPicture::Assign(const TPicture& other)
{
    // Assigning a picture to itself copies nothing but still notifies.
    if (&other != this)
        CopyContent(other);
    Changed();
}

void TPicture::Clear()
{
    CopyContent(TPicture());
    Changed();
}

void TPicture::SetBitmap(const QImage& image)
{
    TPicture p;
    // A null image leaves p empty, so setting one clears the picture.
    if (!image.isNull()) {
        p.kind_ = TKind::Bitmap;
        p.image_ = image;
        p.size_ = image.size();
    }
    Assign(p);
}

void TPicture::SetIcon(const QIcon& icon, QSize size)
{
    TPicture p;
    if (!icon.isNull()) {
        // QSize() is not valid and falls back to the icon's first size, or 32 x 32 when it lists
        // none; a size of 0 x 0 counts as valid and is kept.
        if (!size.isValid()) {
            const auto sizes = icon.availableSizes();
            size = sizes.isEmpty() ? QSize(32, 32) : sizes.first();
        }
        p.kind_ = TKind::Icon;
        p.icon_ = icon;
        p.size_ = size;
    }
    Assign(p);
}

void TPicture::LoadJpeg(const QByteArray& bytes)
{
    TPicture p;
    p.image_ = DecodeJpeg(bytes); // throws before anything changes
    p.kind_ = TKind::Jpeg;
    p.size_ = p.image_.size();
    Assign(p);
}

void TPicture::LoadBitmapResource(const std::string& name)
{
    QImage image;
    if (!image.loadFromData(LoadResource(name)))
        throw EInOutError("Bitmap-Ressource " + name + " ist ungültig");
    // This format has no alpha channel, so a bitmap from a resource becomes opaque.
    SetBitmap(image.convertToFormat(QImage::Format_RGB888));
}

void TPicture::Draw(QPainter& painter, int x, int y) const
{
    switch (kind_) {
    case TKind::None:
        break;
    case TKind::Bitmap:
    case TKind::Jpeg:
        painter.drawImage(x, y, image_);
        break;
    case TKind::Icon:
        icon_.paint(&painter, QRect(QPoint(x, y), size_));
        break;
    }
}

void TPicture::StretchDraw(QPainter& painter, const QRect& target) const
{
    switch (kind_) {
    case TKind::None:
        break;
    case TKind::Bitmap:
    case TKind::Jpeg:
        if (target.size() == size_) {
            // Pixel for pixel: no filtering, so the copy is exact.
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(target.topLeft(), image_);
            painter.restore();
        } else {
            painter.drawImage(target, image_);
        }
        break;
    case TKind::Icon:
        Draw(painter, target.x(), target.y());
        break;
    }
}

} // namespace tirilo

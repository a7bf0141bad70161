#include "Picture.h"

#include "platform/Errors.h"
#include "platform/JpegDecoder.h"
#include "platform/Resources.h"

#include <QPainter>

namespace tirilo {

void TPicture::CopyContent(const TPicture& other)
{
    FKind = other.FKind;
    FSize = other.FSize;
    FImage = other.FImage;
    FIcon = other.FIcon;
    FMetafile = other.FMetafile;
}

void TPicture::Assign(const TPicture& other)
{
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
    if (!image.isNull()) {
        p.FKind = TKind::Bitmap;
        p.FImage = image;
        p.FSize = image.size();
    }
    Assign(p);
}

void TPicture::SetIcon(const QIcon& icon, QSize size)
{
    TPicture p;
    if (!icon.isNull()) {
        if (!size.isValid()) {
            const auto sizes = icon.availableSizes();
            size = sizes.isEmpty() ? QSize(32, 32) : sizes.first();
        }
        p.FKind = TKind::Icon;
        p.FIcon = icon;
        p.FSize = size;
    }
    Assign(p);
}

void TPicture::SetMetafile(const QPicture& picture)
{
    TPicture p;
    if (!picture.isNull()) {
        p.FKind = TKind::Metafile;
        p.FMetafile = picture;
        const QRect r = picture.boundingRect();
        p.FSize = QSize(r.right() + 1, r.bottom() + 1);
    }
    Assign(p);
}

void TPicture::LoadJpeg(const QByteArray& bytes)
{
    TPicture p;
    p.FImage = DecodeJpeg(bytes); // throws before anything changes
    p.FKind = TKind::Jpeg;
    p.FSize = p.FImage.size();
    Assign(p);
}

void TPicture::LoadBitmapResource(const std::string& name)
{
    QImage image;
    if (!image.loadFromData(LoadResource(name)))
        throw EInOutError("Bitmap-Ressource " + name + " ist ungültig");
    SetBitmap(image.convertToFormat(QImage::Format_RGB888));
}

void TPicture::Draw(QPainter& painter, int x, int y) const
{
    switch (FKind) {
    case TKind::None:
        break;
    case TKind::Bitmap:
    case TKind::Jpeg:
        painter.drawImage(x, y, FImage);
        break;
    case TKind::Icon:
        FIcon.paint(&painter, QRect(QPoint(x, y), FSize));
        break;
    case TKind::Metafile:
        painter.drawPicture(x, y, FMetafile);
        break;
    }
}

void TPicture::StretchDraw(QPainter& painter, const QRect& target) const
{
    switch (FKind) {
    case TKind::None:
        break;
    case TKind::Bitmap:
    case TKind::Jpeg:
        if (target.size() == FSize) {
            // Pixel for pixel: no filtering, so the copy is exact.
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(target.topLeft(), FImage);
            painter.restore();
        } else {
            painter.drawImage(target, FImage);
        }
        break;
    case TKind::Icon:
        Draw(painter, target.x(), target.y());
        break;
    case TKind::Metafile:
        if (FSize.width() > 0 && FSize.height() > 0) {
            painter.save();
            painter.translate(target.topLeft());
            painter.scale(double(target.width()) / FSize.width(), double(target.height()) / FSize.height());
            painter.drawPicture(0, 0, FMetafile);
            painter.restore();
        }
        break;
    }
}

} // namespace tirilo

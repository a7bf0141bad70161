#include "Bitmap24.h"

#include "controls/MorphBlend.h"

#include <cstring>

namespace tirilo {

namespace {
// Maps top-down coordinates onto the bottom-up rows of the view.
QTransform Flip(int height)
{
    return QTransform(1, 0, 0, -1, 0, height);
}
} // namespace

void TBitmap24::SetSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == FWidth && height == FHeight)
        return;
    FWidth = width;
    FHeight = height;
    FRowSize = RowSize24(width);
    const std::size_t bytes = ByteCount();
    if (bytes > FBytes.size())
        FBytes.resize(bytes);
    if (width > 0 && height > 0)
        FView = QImage(FBytes.data(), width, height, FRowSize, QImage::Format_RGB888);
    else
        FView = QImage();
}

void TBitmap24::Fill()
{
    if (FView.isNull())
        return;
    const QColor c = ToQColor(FillColor);
    const std::uint8_t rgb[3] = {std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())};
    for (int y = 0; y < FHeight; ++y) {
        std::uint8_t* row = Bits() + std::size_t(y) * FRowSize;
        for (int x = 0; x < FWidth; ++x)
            std::memcpy(row + 3 * x, rgb, 3);
    }
}

void TBitmap24::CopyFrom(const TBitmap24& other)
{
    SetSize(other.FWidth, other.FHeight);
    if (ByteCount() > 0)
        std::memcpy(Bits(), other.Bits(), ByteCount());
}

bool TBitmap24::BeginPaint(QPainter& painter)
{
    if (FView.isNull())
        return false;
    painter.begin(&FView);
    painter.setTransform(Flip(FHeight));
    return true;
}

void TBitmap24::DrawTo(QPainter& painter, int x, int y) const
{
    if (FView.isNull())
        return;
    painter.save();
    painter.translate(x, y);
    painter.setTransform(Flip(FHeight), true);
    painter.drawImage(0, 0, FView);
    painter.restore();
}

QImage TBitmap24::ToImage() const
{
    if (FView.isNull())
        return QImage();
    return FView.mirrored(false, true);
}

} // namespace tirilo

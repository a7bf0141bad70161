/*
 * Keeps a bottom-up pixel buffer and a QImage laid over the same bytes. SetSize ties the two
 * together, and painting and drawing go through the view with a vertical flip, while Fill and
 * CopyFrom write the bytes directly.
 */
#include "Bitmap24.h"

#include "controls/MorphBlend.h"

#include <cstring>

namespace tirilo {

namespace {
// Maps top-down coordinates onto the bottom-up rows of the view.
QTransform Flip(int height)
{
    // Sends y to height - y: at height 10 the top edge 0 lands on 10, the far end of the last
    // stored row.
    return QTransform(1, 0, 0, -1, 0, height);
}
} // namespace

void TBitmap24::SetSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_)
        return;
    width_ = width;
    height_ = height;
    rowSize_ = RowSize24(width);
    const std::size_t bytes = ByteCount();
    if (bytes > bytes_.size())
        bytes_.resize(bytes);
    // Rebuilt even when the buffer did not grow, since the view holds its own width, height and
    // row length and a pointer that a resize may have invalidated.
    if (width > 0 && height > 0)
        view_ = QImage(bytes_.data(), width, height, rowSize_, QImage::Format_RGB888);
    else
        view_ = QImage();
}

void TBitmap24::Fill()
{
    if (view_.isNull())
        return;
    const QColor c = ToQColor(FillColor);
    const std::uint8_t rgb[3] = {std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())};
    // Row order does not matter for a single colour; the padding after each row is left as it was.
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* row = Bits() + std::size_t(y) * rowSize_;
        for (int x = 0; x < width_; ++x)
            std::memcpy(row + 3 * x, rgb, 3);
    }
}

void TBitmap24::CopyFrom(const TBitmap24& other)
{
    SetSize(other.width_, other.height_);
    if (ByteCount() > 0)
        std::memcpy(Bits(), other.Bits(), ByteCount());
}

bool TBitmap24::BeginPaint(QPainter& painter)
{
    if (view_.isNull())
        return false;
    painter.begin(&view_);
    painter.setTransform(Flip(height_));
    return true;
}

void TBitmap24::DrawTo(QPainter& painter, int x, int y) const
{
    if (view_.isNull())
        return;
    painter.save();
    painter.translate(x, y);
    // Combined with the painter's transform rather than replacing it, so the caller's own scaling
    // and the shift to (x, y) still apply.
    painter.setTransform(Flip(height_), true);
    painter.drawImage(0, 0, view_);
    painter.restore();
}

QImage TBitmap24::ToImage() const
{
    if (view_.isNull())
        return QImage();
    return view_.mirrored(false, true);
}

} // namespace tirilo

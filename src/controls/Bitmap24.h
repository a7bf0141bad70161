#pragma once
// A bitmap of 24 bits per pixel in the layout the morph blend works on: rows
// bottom-up (the first bytes hold the bottom row), each padded to a multiple of
// 4 bytes. The storage is only ever grown, never shrunk, so resizing back and
// forth allocates nothing after the largest size has been seen.
//
// Drawing goes through a QImage view of the same bytes, read upside down:
// Painter() and DrawTo() flip the vertical axis so that callers work in
// ordinary top-down coordinates.
#include "controls/Color.h"

#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace tirilo {

// Memory that starts on a 64-byte boundary (a cache line, and the width of
// the blend's widest registers). The morph blends whole buffers at the same
// offsets, so with all three aligned no load or store of the blend straddles
// two cache lines; in the first-level cache that nearly doubles its speed.
template <class T>
struct TLineAlignedAllocator {
    using value_type = T;
    static constexpr std::align_val_t LineAlignment{64};
    TLineAlignedAllocator() = default;
    template <class U>
    TLineAlignedAllocator(const TLineAlignedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), LineAlignment)); }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, LineAlignment); }
    template <class U>
    bool operator==(const TLineAlignedAllocator<U>&) const noexcept { return true; }
};

class TBitmap24 {
public:
    TBitmap24() = default;
    // Copies get their own storage and view.
    TBitmap24(const TBitmap24& other) : FillColor(other.FillColor) { CopyFrom(other); }
    TBitmap24& operator=(const TBitmap24& other)
    {
        if (this != &other) {
            FillColor = other.FillColor;
            CopyFrom(other);
        }
        return *this;
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    int RowSize() const { return rowSize_; }
    // Bytes of the whole picture: RowSize() x Height().
    std::size_t ByteCount() const { return std::size_t(rowSize_) * std::size_t(height_); }

    // First byte of the buffer, i.e. of the bottom row.
    std::uint8_t* Bits() { return bytes_.data(); }
    const std::uint8_t* Bits() const { return bytes_.data(); }
    // Row y counted from the top (0 = top row).
    std::uint8_t* ScanLine(int y) { return Bits() + std::size_t(height_ - 1 - y) * std::size_t(rowSize_); }
    const std::uint8_t* ScanLine(int y) const
    {
        return Bits() + std::size_t(height_ - 1 - y) * std::size_t(rowSize_);
    }

    // New content is undefined; callers render after resizing. Negative sizes count as 0.
    void SetSize(int width, int height);

    // The canvas brush: what Fill() paints.
    TColor FillColor = clWhite;
    // Fills the whole bitmap with FillColor.
    void Fill();
    // Takes the size and pixels (not the fill colour) (the padding included) of `other`; allocates
    // nothing when the size is unchanged.
    void CopyFrom(const TBitmap24& other);

    // A painter on the bitmap in top-down coordinates. Only valid while the
    // size stays as it is; false (and no painter) for a bitmap of no pixels.
    bool BeginPaint(QPainter& painter);
    // Draws the whole bitmap with its top-left corner at (x, y) of `painter`.
    void DrawTo(QPainter& painter, int x, int y) const;

    // A top-down copy in RGB888, for tests and screenshots.
    QImage ToImage() const;

private:
    int width_ = 0;
    int height_ = 0;
    int rowSize_ = 0;
    std::vector<std::uint8_t, TLineAlignedAllocator<std::uint8_t>> bytes_;
    // Format_RGB888 over bytes_, bottom row first; rebuilt when the size changes.
    QImage view_;
};

} // namespace tirilo

#pragma once
// A picture holder: one graphic or none. It holds a raster picture (a bitmap
// or a decoded JPEG image) or an icon, and tells its owner after every change
// of its content.
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <functional>
#include <string>

class QPainter;

namespace tirilo {

class TPicture {
public:
    enum class TKind { None, Bitmap, Jpeg, Icon };

    TPicture() = default;
    // Copies content only; the change notification stays with its owner.
    TPicture(const TPicture& other) { CopyContent(other); }
    TPicture& operator=(const TPicture& other)
    {
        Assign(other);
        return *this;
    }

    TKind Kind() const { return kind_; }
    bool Empty() const { return kind_ == TKind::None; }
    bool IsIcon() const { return kind_ == TKind::Icon; }
    // Size of the graphic; 0 x 0 when there is none.
    int Width() const { return size_.width(); }
    int Height() const { return size_.height(); }
    QSize Size() const { return size_; }

    // Called after every change of the content.
    std::function<void()> OnChange;

    // Copies the content of `other` (not its notification) and notifies.
    void Assign(const TPicture& other);
    void Clear();
    void SetBitmap(const QImage& image);
    // An icon is drawn at `size` (the icon's own size; its first available size when empty).
    void SetIcon(const QIcon& icon, QSize size = QSize());
    // Decodes JPEG bytes; on EJpegError the picture stays as it was.
    void LoadJpeg(const QByteArray& bytes);
    // Loads a bitmap resource of the program (BMP, PNG, ... as Qt reads
    // them); EResNotFound when missing, EInOutError when unreadable.
    void LoadBitmapResource(const std::string& name);

    // Draws the graphic with its top-left corner at (x, y), at its own size.
    void Draw(QPainter& painter, int x, int y) const;
    // Draws the graphic scaled into `target`. Icons are drawn at their own
    // size only (callers scale them with StretchIcon).
    void StretchDraw(QPainter& painter, const QRect& target) const;

    const QImage& Image() const { return image_; }
    const QIcon& Icon() const { return icon_; }

private:
    void CopyContent(const TPicture& other);
    void Changed()
    {
        if (OnChange)
            OnChange();
    }

    TKind kind_ = TKind::None;
    QSize size_;
    QImage image_;
    QIcon icon_;
};

} // namespace tirilo

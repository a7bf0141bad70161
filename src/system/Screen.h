#pragma once
// The screen the songbook runs on: its size and colour depth, and the area
// a maximised window covers (the screen less panels and docks), in the
// desktop's pixels; a desktop scaled to 200 % has two device pixels to each
// of them (PixelRatio 2).
#include <QRect>

namespace tirilo {

class IScreen {
public:
    virtual ~IScreen() = default;
    virtual int Width() = 0;        // pixels
    virtual int Height() = 0;       // pixels
    virtual int ColorDepth() = 0;   // bits per pixel
    virtual QRect AvailableGeometry() = 0;
    // Device pixels to a pixel of the desktop.
    virtual double PixelRatio() { return 1.0; }
};

// The primary screen as Qt sees it.
class TQtScreen : public IScreen {
public:
    int Width() override;
    int Height() override;
    int ColorDepth() override;
    QRect AvailableGeometry() override;
    double PixelRatio() override;
};

} // namespace tirilo

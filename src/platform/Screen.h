#pragma once
// The screen the songbook runs on: its size and colour depth, and the area
// a maximised window covers (the screen less panels and docks).
#include <QRect>

namespace tirilo {

class IScreen {
public:
    virtual ~IScreen() = default;
    virtual int Width() = 0;        // pixels
    virtual int Height() = 0;       // pixels
    virtual int ColorDepth() = 0;   // bits per pixel
    virtual QRect AvailableGeometry() = 0;
};

// The primary screen as Qt sees it.
class TQtScreen : public IScreen {
public:
    int Width() override;
    int Height() override;
    int ColorDepth() override;
    QRect AvailableGeometry() override;
};

// A screen of any size and depth, for tests; needs no display.
class TFixedScreen : public IScreen {
public:
    TFixedScreen(int width, int height, int depth) : W(width), H(height), Depth(depth) {}
    int Width() override { return W; }
    int Height() override { return H; }
    int ColorDepth() override { return Depth; }
    QRect AvailableGeometry() override { return QRect(0, 0, W, H); }
    int W, H, Depth;
};

} // namespace tirilo

#pragma once
// A screen of any size and depth; needs no display.
#include "system/Screen.h"

#include <QRect>

namespace tirilo {

class TFixedScreen : public IScreen {
public:
    TFixedScreen(int width, int height, int depth) : W(width), H(height), Depth(depth) {}
    int Width() override { return W; }
    int Height() override { return H; }
    int ColorDepth() override { return Depth; }
    QRect AvailableGeometry() override { return QRect(0, 0, W, H); }
    double PixelRatio() override { return Ratio; }
    int W, H, Depth; // pixels, pixels, bits per pixel
    double Ratio = 1.0; // device pixels to a pixel
};

} // namespace tirilo

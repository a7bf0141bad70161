#pragma once
// The colours of the controls: the songbook's palette and the special values.
#include "media/Palette.h"

namespace tirilo {

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
// "No colour": the songbook never paints with it; a fill with it paints the
// low 24 bits, i.e. white.
constexpr TColor clNone = 0x1FFFFFFF;

} // namespace tirilo

#pragma once
// Colours as the songbook stores them: 24-bit values with red in the low
// byte (0x00BBGGRR); the high byte marks special values such as clNone.
#include <QColor>
#include <cstdint>

namespace tirilo {

using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
// "No colour": the songbook never paints with it; a fill with it paints the
// low 24 bits, i.e. white.
constexpr TColor clNone = 0x1FFFFFFF;

inline QColor ToQColor(TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace tirilo

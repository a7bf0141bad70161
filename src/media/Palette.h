#pragma once
// Colours as the songbook stores them: 24-bit values with red in the low
// byte (0x00BBGGRR); the high byte marks special values such as clNone.
// The songbook's palette, for the pages and for pictures drawn for it.
#include <QColor>
#include <cstdint>

namespace tirilo {

using TColor = std::int32_t;

constexpr TColor clPage = 11859445;      // light yellow: pages and panels
constexpr TColor clText = 10747904;      // dark blue: titles, questions, the lyrics
constexpr TColor clHighlight = 221;      // red: the sung syllable, the device line
constexpr TColor clAnswer = 16711680;    // pure blue: the about panel's answers

inline QColor ToQColor(TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace tirilo

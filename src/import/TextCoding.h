#pragma once
// Text of outside files: strict UTF-8 where the bytes are UTF-8, else code
// page 1252, and the way back into the songbook's code page 1252.
#include <string>
#include <string_view>

namespace tirilo {

// True when the bytes are UTF-8 as the standard allows it: no overlong
// forms, no surrogates, nothing past U+10FFFF, nothing cut off.
bool IsStrictUtf8(std::string_view bytes);

// The byte of code page 1252 that stands for the character; -1 when the
// code page has none (also for the five bytes it leaves undefined).
int Cp1252Byte(char32_t c);

// Calls `take(c)` for each character of valid UTF-8 text.
template <typename Take>
void ForEachUtf8(std::string_view text, Take take)
{
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += static_cast<std::size_t>(length);
        take(c);
    }
}

// One character as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

} // namespace tirilo

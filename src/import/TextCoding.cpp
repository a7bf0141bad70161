/*
 * Checks whether bytes are strict UTF-8 and converts single characters to code page 1252 or UTF-8.
 * The table for 0x80..0x9F is derived from base/Cp1252, so both directions agree.
 */
#include "import/TextCoding.h"

#include "base/Cp1252.h"

#include <array>

namespace tirilo {

bool IsStrictUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int length;
        char32_t c, least;
        // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2, c = b & 0x1F, least = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3, c = b & 0x0F, least = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4, c = b & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (bytes.size() - i < static_cast<std::size_t>(length))
            return false;
        for (int k = 1; k < length; ++k) {
            const unsigned char cb = static_cast<unsigned char>(bytes[i + k]);
            if ((cb & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (cb & 0x3F);
        }
        // `least` catches overlong forms: E0 80 80 decodes to 0, below 0x800. ED A0 80 gives the
        // surrogate 0xD800 and fails as well.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

namespace {

// The characters of the bytes 0x80..0x9F, as base/Cp1252 reads them.
std::array<char32_t, 32> Characters80To9F()
{
    std::array<char32_t, 32> table{};
    for (int b = 0x80; b < 0xA0; ++b) {
        const std::string utf8 = Cp1252ToUtf8(std::string(1, static_cast<char>(b)));
        ForEachUtf8(utf8, [&](char32_t c) { table[b - 0x80] = c; });
    }
    return table;
}

} // namespace

int Cp1252Byte(char32_t c)
{
    // In these ranges the code page and Unicode share their numbers; only 0x80..0x9F needs the
    // table.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    // Built once, on the first call that gets this far.
    static const std::array<char32_t, 32> table = Characters80To9F();
    for (int k = 0; k < 32; ++k)
        // The undefined bytes read as the C1 controls of their number: no character.
        if (table[k] == c && c >= 0x100)
            return 0x80 + k;
    return -1;
}

// The lead byte tells the length and each further byte carries six bits: U+20AC becomes E2 82 AC.
// The value is not checked, so surrogates must be kept out by the caller.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace tirilo

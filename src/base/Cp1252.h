#pragma once
// The songbook keeps all text as single-byte Windows-1252, as the melodies
// store it; these convert at the edges (Qt, JSON output).
#include <string>
#include <string_view>

namespace tirilo {

// Each byte read as Windows-1252, written as UTF-8. Bytes that code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control
// of the same number, so nothing is lost.
std::string Cp1252ToUtf8(std::string_view text);

// UTF-8 to Windows-1252; a character the code page lacks becomes '?'.
std::string Utf8ToCp1252(std::string_view text);

} // namespace tirilo

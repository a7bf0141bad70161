#pragma once
// The JSON that tirilo-tool prints: strings and numbers.
#include <string>

namespace tirilo {

// `utf8` as a quoted JSON string.
std::string JsonString(const std::string& utf8);
// `value` with all the digits a double holds.
std::string JsonNumber(double value);

} // namespace tirilo

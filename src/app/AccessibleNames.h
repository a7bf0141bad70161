#pragma once
// What a screen reader calls the links of a panel whose text alone says
// nothing: a "−" or "+" beside a setting, or a value ("an", "aus") that
// switches it. Each such link is named after its setting's name, which
// lies in the same row as a label named like the link with "Name" in
// place of "Minus" or "Plus" ("ElternTonartMinus" beside "ElternTonartName"),
// or with "Name" after it ("ElternMelodie" beside "ElternMelodieName").
#include <string>

namespace tirilo {

class TPageLayout;

inline constexpr const char* LessWord = "weniger"; // said after a setting's name for "−"
inline constexpr const char* MoreWord = "mehr";    // and for "+"

// Names every hover label of `layout` that has such a setting's name.
void NameSettingLinks(const TPageLayout& layout);

} // namespace tirilo

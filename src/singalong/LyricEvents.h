#pragma once
// How a melody carries its lyrics: meta events of the text types, one per
// syllable, and a carriage return alone marking the end of a verse.
#include "midi/MidiFile.h"

#include <cstdint>
#include <string>

namespace tirilo {

inline constexpr uint8_t MetaStatus = 255;
inline const std::string VerseMarker = "\r";

// Meta types 1 to 14 carry text.
inline bool IsTextType(uint8_t type)
{
    return type >= 1 && type <= 14;
}

// A syllable to sing (not a verse marker).
inline bool IsSyllable(const TMidiEvent& event)
{
    return event.Status == MetaStatus && IsTextType(event.Data1) && event.Text != VerseMarker;
}

} // namespace tirilo

#pragma once
// Where a song's phrases end: the bedtime fade begins there, so that it
// never sets in in the middle of a sung line.
#include <cstdint>
#include <span>
#include <vector>

namespace tirilo {

// The melody rests at least this long (ms) after a phrase, or holds the
// phrase's last note at least LongNote times as long as its notes' median.
inline constexpr double PhraseRestMs = 250;
inline constexpr double LongNote = 1.9;

// The times (ms from the song's start at its own tempo, ascending) at which
// a phrase of the melody in `smf` (Standard MIDI File bytes) ends: the
// melody channel's note ends followed by a rest of PhraseRestMs or more, the
// ends of its held notes, the verse markers, and the song's last note end. `melodyChannel` -1: the
// verse markers and the last note end only. A file that cannot be read has none.
std::vector<double> PhraseEnds(std::span<const std::uint8_t> smf, int melodyChannel);

} // namespace tirilo

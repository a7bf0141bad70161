#pragma once
// Checks a melody against the songbook's melody dialect, as the songbook's
// own reader, silent pass and line builder take it: for the importer's
// tests, its fuzzer and the corpus run.
#include "singalong/LyricLineBuilder.h"

#include <string>

namespace tirilo {

struct TDialectCheck {
    std::string Fault;        // empty when the melody keeps every convention; else what it breaks
    TStringList Lines;        // the line builder's lines after the silent pass (code page 1252)
    int LearnedChannel = -1;  // the channel the playback filter takes as the melody's
    double LengthMs = 0;      // from the start to the last event, at the song's tempo
};

// One lyric event per syllable (no line break, no zero byte, nothing empty),
// no other text event, one tempo event, a verse marker right after a
// syllable that ends a word and at its tick, the last lyric event a marker,
// at least `roomMs` of music after each marker (to the next syllable or the
// song's end), the last line of every verse longer than 4 characters, and a
// silent pass that ends.
TDialectCheck CheckMelodyDialect(const std::string& bytes, double roomMs = 2000);

} // namespace tirilo

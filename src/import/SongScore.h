#pragma once
// A song as an importer reads it from an outside file, before it is written
// in the songbook's melody dialect: timed channel messages, the sung
// syllables in singing order with their word and verse ends, and one tempo.
// Every format's reader produces this; one writer turns it into a melody.
#include <cstdint>
#include <string>
#include <vector>

namespace tirilo {

// A channel message (note on/off, program change, controller, pitch bend)
// at an absolute time.
struct TScoreMessage {
    double TimeMs = 0;    // from the song's start, at the song's real tempo
    std::uint8_t Status = 0; // 0x80..0xEF, channel in the low nibble
    std::uint8_t Data1 = 0;
    std::uint8_t Data2 = 0;  // unused (0) for program change and channel pressure
};

struct TScoreSyllable {
    double TimeMs = 0;    // when it is sung: the start of its note
    std::string Text;     // UTF-8, without the trailing word space
    bool WordEnd = false; // the last syllable of a word (the writer adds the space)
    bool VerseEnd = false; // the last syllable of a verse (the writer adds the marker)
};

struct TSongScore {
    std::string Title;    // UTF-8, may be empty
    std::vector<TScoreMessage> Messages;   // any order; the writer sorts them stably by time
    std::vector<TScoreSyllable> Syllables; // in singing order, times not decreasing
    int MelodyChannel = -1;               // 0..15, the sung melody's channel; -1 when unknown
    double QuarterMs = 500;               // the tempo the melody is written at (ms per quarter)
    double EndMs = 0;                     // the song's end, a rest after its last note included; 0: its last event
    std::vector<std::string> Notices;     // German notes for the grown-up who imports it
};

} // namespace tirilo

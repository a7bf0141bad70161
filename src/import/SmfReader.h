#pragma once
// Reads any Standard MIDI File as the standard describes it and as the files
// found in the wild write it, for the importer: formats 0, 1 and 2, every
// division (ticks per quarter or time code), tempo maps, system-exclusive
// events with their lengths, every meta event. Each event comes out with its
// real time in milliseconds. Unlike the songbook's own melody reader
// (midi/MidiFile.h), which reads the songbook's own dialect only, it takes
// what players take: running status that goes on across meta and
// system-exclusive events, stray system bytes, a cut-off last chunk.
#include "base/Errors.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tirilo {

// Why a file cannot be read: one German phrase for the importer's message
// ("die Datei ist beschädigt").
class ESmfError : public Exception {
public:
    using Exception::Exception;
};

struct TSmfChannelEvent {
    double TimeMs = 0;
    std::uint8_t Status = 0; // 0x80..0xEF
    std::uint8_t Data1 = 0;
    std::uint8_t Data2 = 0;  // 0 for program change and channel pressure
};

struct TSmfMetaEvent {
    double TimeMs = 0;
    std::uint8_t Type = 0;
    std::string Data; // as stored, zero bytes included
};

struct TSmfTrack {
    std::vector<TSmfChannelEvent> Channel; // in file order, so in time order
    std::vector<TSmfMetaEvent> Meta;       // the same
    double EndMs = 0;                      // the time of its last event (its end of track, normally)
};

struct TSmfTempo {
    double TimeMs = 0;
    std::uint32_t QuarterUs = 500000; // microseconds per quarter from TimeMs on
};

struct TSmf {
    int Format = 0;
    bool TimeCode = false;          // the division counts frames, not quarters
    std::vector<TSmfTrack> Tracks;  // every track chunk, in file order
    std::vector<TSmfTempo> Tempos;  // in force from their times on; the first at 0
    std::size_t Events = 0;         // all events read, meta and system-exclusive included, and the tracks
    bool Damaged = false;           // a chunk or an event was cut off; read as far as it goes
};

// Reads the file's bytes (a RIFF "RMID" wrapper is taken off). Fails with
// ESmfError when the bytes are no MIDI file, its header is damaged or it
// holds more than `maxEvents` events and tracks.
TSmf ReadSmf(std::span<const std::uint8_t> bytes, std::size_t maxEvents);

} // namespace tirilo

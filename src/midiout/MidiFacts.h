#pragma once
// The numbers of the MIDI standard that the songbook reads, sends and writes,
// named once. tools/songgen/songgen.py uses the same names for the same
// numbers.
#include <cstdint>
#include <string_view>

namespace tirilo::Midi {

// Status bytes: a channel message's kind is the high nibble, its channel the
// low nibble.
constexpr std::uint8_t NoteOff = 0x80;
constexpr std::uint8_t NoteOn = 0x90;
constexpr std::uint8_t KeyPressure = 0xA0;
constexpr std::uint8_t ControlChange = 0xB0;
constexpr std::uint8_t ProgramChange = 0xC0;
constexpr std::uint8_t ChannelPressure = 0xD0;
constexpr std::uint8_t PitchBend = 0xE0;
constexpr std::uint8_t SysEx = 0xF0;      // system exclusive, up to EndOfSysEx
constexpr std::uint8_t EndOfSysEx = 0xF7;
constexpr std::uint8_t RealTime = 0xF8;   // this and above: one-byte real-time messages
constexpr std::uint8_t Reset = 0xFF;      // on the wire: system reset
constexpr std::uint8_t Meta = 0xFF;       // in a file: a meta event (same byte as Reset)

constexpr int Channels = 16;

// A byte with the top bit set is a status byte; data bytes are 0..127.
constexpr bool IsStatus(int byte) { return byte >= 0x80; }
// Note off to pitch bend: the messages that name a channel.
constexpr bool IsChannelMessage(int status) { return status >= NoteOff && status < SysEx; }
constexpr std::uint8_t Kind(int status) { return static_cast<std::uint8_t>(status & 0xF0); }
constexpr int Channel(int status) { return status & 0x0F; }
// A channel message's status on `channel` (0..15).
constexpr std::uint8_t OnChannel(std::uint8_t kind, int channel) { return static_cast<std::uint8_t>(kind | channel); }
// Data bytes after a channel message's status; 0 for any other status.
constexpr int DataBytes(int status)
{
    if (!IsChannelMessage(status))
        return 0;
    return Kind(status) == ProgramChange || Kind(status) == ChannelPressure ? 1 : 2;
}

// Meta event types.
constexpr std::uint8_t TextMeta = 1;
constexpr std::uint8_t LyricMeta = 5;
constexpr std::uint8_t LastTextMeta = 14;  // 1..14: the text kinds (text, copyright, track name, lyric, ...)
constexpr std::uint8_t EndOfTrackMeta = 0x2F;
constexpr std::uint8_t TempoMeta = 0x51;   // three bytes: microseconds per quarter note
constexpr std::uint8_t TimeSignatureMeta = 0x58;
constexpr std::uint8_t KeySignatureMeta = 0x59;

constexpr bool IsTextMeta(int type) { return type >= TextMeta && type <= LastTextMeta; }

// The lyric event that ends a verse.
constexpr std::string_view VerseMarker = "\r";

// Controllers.
constexpr std::uint8_t ChannelVolume = 7;
constexpr std::uint8_t AllSoundOff = 120;
// Ends every note as its key was let go: each dies away in its own release.
constexpr std::uint8_t AllNotesOff = 123;

} // namespace tirilo::Midi

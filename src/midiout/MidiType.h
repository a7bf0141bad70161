#pragma once
// Message objects for the MIDI output device: one message to send, and the
// memory of a long message while the device works on it.
#include "midiout/MidiOutSystem.h"

#include <cstdint>
#include <memory>

namespace tirilo {

// One message for TMidiOutput::PutEvent. New events are all zero with no
// long data, i.e. a short message. The caller owns the event.
class TMyMidiEvent {
public:
    std::uint8_t Status = 0;
    std::uint8_t Data1 = 0;
    std::uint8_t Data2 = 0; // ignored by devices for one-data-byte messages
    std::uint16_t LongLength = 0; // bytes at LongData
    // Bytes of a long (system-exclusive) message, owned by the event; null
    // for a short message.
    std::unique_ptr<std::uint8_t[]> LongData;

    TMyMidiEvent() = default;
    TMyMidiEvent(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
        : Status(status), Data1(data1), Data2(data2) {}
    TMyMidiEvent(const TMyMidiEvent& other);
    TMyMidiEvent& operator=(const TMyMidiEvent& other);
    TMyMidiEvent(TMyMidiEvent&&) noexcept = default;
    TMyMidiEvent& operator=(TMyMidiEvent&&) noexcept = default;

    // Makes the event a long message holding a copy of the bytes.
    void SetLongData(const std::uint8_t* data, std::uint16_t length);
};

// Handle of a block from AllocSharedBlock; 0 for none.
using TSharedBlockHandle = std::uintptr_t;

// A zero-filled block of `size` bytes; its handle goes into `handle`.
// Returns null (handle 0) when the memory cannot be had.
void* AllocSharedBlock(std::uint16_t size, TSharedBlockHandle& handle);
// Gives a block back; handle 0 is ignored.
void FreeSharedBlock(TSharedBlockHandle handle);

// The memory of one long message in flight, from PutLong until the device
// reports it done. For length 0 nothing is taken and Header is null.
class TMyMidiHdr {
public:
    explicit TMyMidiHdr(std::uint16_t length);
    ~TMyMidiHdr();
    TMyMidiHdr(const TMyMidiHdr&) = delete;
    TMyMidiHdr& operator=(const TMyMidiHdr&) = delete;

    TSharedBlockHandle HeaderMem = 0;
    MidiOutHeader* Header = nullptr; // Data = Buffer, BufferLength = length
    TSharedBlockHandle BufferMem = 0;
    std::uint8_t* Buffer = nullptr;
};

} // namespace tirilo

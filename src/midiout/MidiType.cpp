/*
 * Copies MIDI events deeply and pairs the two zero-filled blocks of a long message, header and
 * buffer, so that they are taken and given back together. A block's handle is its address as an
 * integer, so the handle alone is enough to free it.
 */
#include "midiout/MidiType.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace tirilo {

TMyMidiEvent::TMyMidiEvent(const TMyMidiEvent& other)
    : Status(other.Status), Data1(other.Data1), Data2(other.Data2)
{
    if (other.LongData)
        SetLongData(other.LongData.get(), other.LongLength);
}

TMyMidiEvent& TMyMidiEvent::operator=(const TMyMidiEvent& other)
{
    if (this != &other) {
        // The copy takes its memory first: if that throws, this event keeps its old contents, and
        // the move cannot throw.
        TMyMidiEvent copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void TMyMidiEvent::SetLongData(const std::uint8_t* data, std::uint16_t length)
{
    // One byte more so that an empty long message still has data.
    LongData.reset(new std::uint8_t[length + 1u]());
    if (length)
        std::memcpy(LongData.get(), data, length);
    LongLength = length;
}

void* AllocSharedBlock(std::uint16_t size, TSharedBlockHandle& handle)
{
    // calloc may answer null for size 0, which callers would read as a failure.
    void* block = std::calloc(size ? size : 1, 1);
    handle = reinterpret_cast<TSharedBlockHandle>(block);
    return block;
}

void FreeSharedBlock(TSharedBlockHandle handle)
{
    if (handle != 0)
        std::free(reinterpret_cast<void*>(handle));
}

TMyMidiHdr::TMyMidiHdr(std::uint16_t length)
{
    if (length == 0)
        return;
    void* header = AllocSharedBlock(sizeof(MidiOutHeader), HeaderMem);
    Buffer = static_cast<std::uint8_t*>(AllocSharedBlock(length, BufferMem));
    if (header == nullptr || Buffer == nullptr) {
        // No destructor runs after a throwing constructor, so a block that was obtained must be
        // freed here.
        FreeSharedBlock(HeaderMem);
        FreeSharedBlock(BufferMem);
        HeaderMem = BufferMem = 0;
        Buffer = nullptr;
        throw std::bad_alloc();
    }
    Header = new (header) MidiOutHeader;
    Header->Data = Buffer;
    Header->BufferLength = length;
}

TMyMidiHdr::~TMyMidiHdr()
{
    if (Header)
        Header->~MidiOutHeader();
    FreeSharedBlock(HeaderMem);
    FreeSharedBlock(BufferMem);
}

} // namespace tirilo

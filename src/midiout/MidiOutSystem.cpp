/*
 * Holds the texts for the result codes and the default behaviour that output ports and systems
 * inherit. A long message's state lives in its header's flags: PrepareHeader must come first,
 * BeginLongMsg then queues it, FinishLongMsg marks it done and reports it, and UnprepareHeader
 * ends the cycle. Calls made out of that order are answered with a result code and leave the flags
 * as they were.
 */
#include "midiout/MidiOutSystem.h"

namespace tirilo {

std::string MidiOutErrorText(MidiOutResult code)
{
    switch (code) {
    case MidiOutOk: return "The operation completed successfully";
    case MidiOutErrUnspecified: return "An unspecified error occurred in the MIDI output device";
    case MidiOutErrBadDeviceId: return "The MIDI output device number is out of range";
    case MidiOutErrNotEnabled: return "The MIDI output device could not be started";
    case MidiOutErrAllocated: return "The MIDI output device is already in use";
    case MidiOutErrInvalidHandle: return "The MIDI output device is not open";
    case MidiOutErrNoDriver: return "No audio output or MIDI sequencer is available for this device";
    case MidiOutErrNoMemory: return "Not enough memory for the MIDI message";
    case MidiOutErrInvalidParam: return "An invalid parameter was passed to the MIDI output device";
    case MidiOutErrUnprepared: return "The MIDI message was not prepared before sending";
    case MidiOutErrStillPlaying: return "A long MIDI message is still being played";
    case MidiOutErrDeviceGone: return "The MIDI output device is no longer connected";
    case MidiOutErrNoSoundFont:
        return "The sound font of the built-in synthesizer is missing or damaged (Debian package timgm6mb-soundfont)";
    case MidiOutErrWriteFailed: return "The MIDI output device could not take the data";
    // The empty string marks an unknown code; IMidiOutSystem::ErrorText turns it into false.
    default: return "";
    }
}

bool IMidiOutSystem::ErrorText(MidiOutResult code, std::string& text)
{
    text = MidiOutErrorText(code);
    return !text.empty();
}

MidiOutResult IMidiOutPort::ShortMsgAt(std::uint32_t message, double)
{
    // The due time is dropped here, so a port without scheduling need only implement ShortMsg.
    return ShortMsg(message);
}

void IMidiOutPort::SetTimeline(double, double) {}

MidiOutResult IMidiOutPort::PrepareHeader(MidiOutHeader& header)
{
    // A null pointer is accepted when the length is zero, as there is then nothing to read.
    if (header.Data == nullptr && header.BufferLength != 0)
        return MidiOutErrInvalidParam;
    header.Flags |= MidiHeaderPrepared;
    return MidiOutOk;
}

MidiOutResult IMidiOutPort::UnprepareHeader(MidiOutHeader& header)
{
    // While queued, the device may still be reading the bytes, so the header must stay prepared
    // and its owner must not free it.
    if (header.Flags & MidiHeaderInQueue)
        return MidiOutErrStillPlaying;
    header.Flags &= ~std::uint32_t(MidiHeaderPrepared);
    return MidiOutOk;
}

MidiOutResult IMidiOutPort::BeginLongMsg(MidiOutHeader& header)
{
    if (!(header.Flags & MidiHeaderPrepared))
        return MidiOutErrUnprepared;
    if (header.Flags & MidiHeaderInQueue)
        return MidiOutErrStillPlaying;
    // Clears a Done left from an earlier sending, so a prepared header can be sent again: flags go
    // from 3 (done, prepared) to 6 (prepared, queued).
    header.Flags = (header.Flags & ~std::uint32_t(MidiHeaderDone)) | MidiHeaderInQueue;
    return MidiOutOk;
}

void IMidiOutPort::FinishLongMsg(MidiOutHeader& header, const MidiOutDoneCallback& done)
{
    // The flags must be settled before the callback, because its receiver may unprepare and free
    // the header at once; it is not touched afterwards. Flags 6 become 3.
    header.Flags = (header.Flags & ~std::uint32_t(MidiHeaderInQueue)) | MidiHeaderDone;
    if (done)
        done(&header);
}

} // namespace tirilo

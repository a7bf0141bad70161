#pragma once
// The system's MIDI output devices as the songbook sees them: a count,
// a product name per device, opening with a done callback for long
// messages, short and long messages, a volume per device and English texts
// for the result codes. Device -1 is the mapper, which plays through
// device 0. Every call answers with a result code; 0 means success.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tirilo {

using MidiOutResult = std::uint16_t;

// The product name of the built-in synthesizer, which the settings keep as
// the chosen device.
inline constexpr const char* BuiltInSynthesizerName = "Built-in Synthesizer (FluidSynth)";

// Result codes of the MIDI output service. Texts: MidiOutErrorText.
enum : MidiOutResult {
    MidiOutOk = 0,
    MidiOutErrUnspecified = 1,
    MidiOutErrBadDeviceId = 2,   // no device has this number
    MidiOutErrNotEnabled = 3,    // the device's driver failed to start
    MidiOutErrAllocated = 4,     // the device is open elsewhere
    MidiOutErrInvalidHandle = 5, // the device was closed already
    MidiOutErrNoDriver = 6,      // no audio output or sequencer available
    MidiOutErrNoMemory = 7,
    MidiOutErrInvalidParam = 11,
    MidiOutErrUnprepared = 64,   // header not prepared before sending
    MidiOutErrStillPlaying = 65, // a long message is still in the device
    MidiOutErrDeviceGone = 70,   // the device disappeared while open
    MidiOutErrNoSoundFont = 71,  // the synthesizer's sound font is missing
    MidiOutErrWriteFailed = 72,  // the device or file refused the data
};

// Text for a result code, or "" when the code is none of ours.
std::string MidiOutErrorText(MidiOutResult code);

// Flags of a MidiOutHeader.
enum : std::uint32_t {
    MidiHeaderDone = 1,     // the device has finished with the message
    MidiHeaderPrepared = 2, // prepared and not yet unprepared
    MidiHeaderInQueue = 4,  // handed to the device and not yet done
};

// One long (system-exclusive) message handed to a device. The caller owns
// it and its bytes; the device reads them until it calls the done callback.
struct MidiOutHeader {
    std::uint8_t* Data = nullptr;
    std::uint32_t BufferLength = 0; // bytes at Data
    std::uint32_t BytesRecorded = 0;
    std::uintptr_t User = 0;        // the caller's own word
    std::uint32_t Flags = 0;
};

// What a device reports about itself.
struct MidiOutCaps {
    std::string ProductName; // UTF-8
};

// Called by an open device when it has finished with a long message, on
// whatever thread the device works on; it must only hand the header on.
using MidiOutDoneCallback = std::function<void(MidiOutHeader* header)>;

// An open device. Destroying it without Close closes it silently.
class IMidiOutPort {
public:
    virtual ~IMidiOutPort() = default;
    // After a successful Close only destruction is left; after a failed
    // one the port stays open.
    virtual MidiOutResult Close() = 0;
    // status + data1 * 256 + data2 * 65536; a first byte below 128 uses the
    // previous status (running status).
    virtual MidiOutResult ShortMsg(std::uint32_t message) = 0;
    // The same message with the time it was due: milliseconds of the tick
    // clock (CLOCK_MONOTONIC, compared in 32-bit wrapping arithmetic like
    // ITickClock::Now), fraction included. A device that can schedule plays
    // it at that time plus its fixed latency; this default sends at once.
    virtual MidiOutResult ShortMsgAt(std::uint32_t message, double dueMs);
    // The song's time line, given when it starts or goes on playing: due
    // times that follow are `startMs` (tick clock, as above) plus the
    // event's tick times `msPerTick`. A device that schedules to the sample
    // places each message where a file player would that starts the song
    // its latency after `startMs`; this default ignores it.
    virtual void SetTimeline(double startMs, double msPerTick);
    // Gets the output ready to sound now: a device whose output rests
    // while nothing can sound starts it, so that the first message that
    // follows is on time. This default has nothing to do.
    virtual MidiOutResult Wake();
    // Milliseconds from a message's due time until it is heard, as far as
    // the device knows (its latency and its output's buffer); 0 when it
    // cannot tell.
    virtual double OutputDelayMs() const;
    // One line on the output in use (server, name, rate, buffer, measured
    // latency, underruns) for diagnostics; "" when there is nothing to say.
    virtual std::string Status() const;
    virtual MidiOutResult PrepareHeader(MidiOutHeader& header);
    virtual MidiOutResult UnprepareHeader(MidiOutHeader& header);
    // Sends a prepared header; its done callback follows, perhaps before
    // LongMsg returns.
    virtual MidiOutResult LongMsg(MidiOutHeader& header) = 0;

protected:
    // For LongMsg: refuses an unprepared header, else marks it queued.
    static MidiOutResult BeginLongMsg(MidiOutHeader& header);
    // For LongMsg: marks the header done and calls the done callback.
    static void FinishLongMsg(MidiOutHeader& header, const MidiOutDoneCallback& done);
};

class IMidiOutSystem {
public:
    virtual ~IMidiOutSystem() = default;
    // Number of devices, not counting the mapper. Device numbers stay
    // valid until the next call.
    virtual unsigned NumDevs() = 0;
    virtual MidiOutResult GetDevCaps(int device, MidiOutCaps& caps) = 0;
    // On success `port` holds the open device.
    virtual MidiOutResult Open(int device, MidiOutDoneCallback done, std::unique_ptr<IMidiOutPort>& port) = 0;
    // Volume: left channel in the low 16 bits, right in the high 16 bits,
    // each 0 (silent) to 65535 (full). Works on closed devices too.
    virtual MidiOutResult GetVolume(int device, std::uint32_t& volume) = 0;
    virtual MidiOutResult SetVolume(int device, std::uint32_t volume) = 0;
    // Text for a result code; false when there is none.
    virtual bool ErrorText(MidiOutResult code, std::string& text);
};

// Product name of the mapper (device -1).
inline constexpr const char* MidiMapperName = "MIDI Mapper";

} // namespace tirilo

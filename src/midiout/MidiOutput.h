#pragma once
// TMidiOutput: one MIDI output device of the system, chosen by number or by
// product name; opens and closes it, sends short and long messages and
// steps its volume. Used on the UI thread only.
#include "base/Errors.h"
#include "midiout/MidiOutSystem.h"
#include "midiout/MidiType.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace tirilo {

class TPostedReceiver;

// Every failure of the MIDI output device.
class EmidioutputError : public Exception {
public:
    using Exception::Exception;
};

class TMidiOutput {
public:
    // `system` must outlive the component.
    explicit TMidiOutput(IMidiOutSystem& system);
    // Closes an open device; a failure to close is swallowed here.
    ~TMidiOutput();
    TMidiOutput(const TMidiOutput&) = delete;
    TMidiOutput& operator=(const TMidiOutput&) = delete;

    // Number of the selected device; -1 is the mapper. Selecting reads the
    // device's product name. Only while closed.
    int DeviceID() const { return deviceId_; }
    void SetDeviceID(int id);
    // Name of the selected device; setting it selects the first device of
    // that name, the mapper first. Only while closed.
    const std::string& ProductName() const { return productName_; }
    void SetProductName(const std::string& name);
    // Called on the UI thread when the device has finished a long message,
    // after its memory has been released; the argument is the component.
    std::function<void(TMidiOutput* sender)> Onmidioutput;

    // Devices in the system when the component was made.
    std::uint16_t NumDevices = 0;

    bool Opened() const { return opened_; }
    // Result code of the latest call to the system.
    MidiOutResult LastResult() const { return lastResult_; }
    // Long messages sent and not yet reported done.
    std::size_t PendingLongMessages() const { return pending_.size(); }

    // True if the device is open now; a failure shows only in the result.
    bool Open();
    // True if an open device was closed; false (and nothing done) when it
    // was not open. A failure to close raises and leaves the device open.
    bool Close();
    // Sends the event as a short or, if it carries long data, a long message.
    void PutEvent(const TMyMidiEvent& event);
    // The same with the time the event was due on the tick clock, in
    // milliseconds (TMidiFile::DueTime): a device that schedules plays a
    // short message at that time plus its fixed latency; long messages go
    // out at once.
    void PutEvent(const TMyMidiEvent& event, double dueMs);
    // The song's time line for the due times that follow (see
    // IMidiOutPort::SetTimeline): handed to the open device, and to a
    // device opened later.
    void SetTimeline(double startMs, double msPerTick);
    void PutShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    // Copies the bytes; the copy lives until the device reports it done.
    void PutLong(const std::uint8_t* data, std::uint16_t length);
    // Raises or lowers each channel's volume by its step, stopping at 0 and
    // 65535; works on the selected device whether it is open or not.
    void StepVolume(std::uint16_t leftStep, std::uint16_t rightStep, bool up);

private:
    std::string ErrorText(MidiOutResult code);
    // Stores the result and raises its text when it is not 0.
    void Check(MidiOutResult result);
    void PutShortAt(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, double dueMs);
    void LongMessageDone(MidiOutHeader* header);

    IMidiOutSystem& system_;
    int deviceId_ = 0;
    std::string productName_;
    bool opened_ = false;
    std::unique_ptr<IMidiOutPort> deviceHandle_;
    // Receives the devices' done reports on the UI thread.
    std::unique_ptr<TPostedReceiver> receiver_;
    MidiOutResult lastResult_ = MidiOutOk;
    std::set<TMyMidiHdr*> pending_;
    bool timelineSet_ = false;
    double timelineStartMs_ = 0, timelineMsPerTick_ = 0;
};

} // namespace tirilo

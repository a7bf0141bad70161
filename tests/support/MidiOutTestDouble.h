#pragma once
// MIDI output devices for tests: names, volumes and failures are set by
// the test, and every call that reaches a device is recorded in order.
#include "midiout/MidiOutSystem.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tirilo {

class TMidiOutTestDouble : public IMidiOutSystem {
public:
    // Stands for "every device" in DeviceFailure::Device.
    static constexpr int AnyDevice = -2;

    struct Record {
        enum Kind { Open, Close, Short, Long, SetVolume } Kind;
        int Device;                      // as asked for (-1 for the mapper)
        std::uint32_t Value = 0;         // short message or volume
        std::vector<std::uint8_t> Bytes; // long message
        double DueMs = -1;               // short message with a due time: that time; else -1
        Record(enum Kind kind, int device, std::uint32_t value = 0, std::vector<std::uint8_t> bytes = {})
            : Kind(kind), Device(device), Value(value), Bytes(std::move(bytes)) {}
    };

    // A call that answers with a chosen result code.
    struct Failure {
        MidiOutResult Code = MidiOutOk;
        int Device = AnyDevice; // only on this device number
    };
    struct Failures {
        Failure Caps, Open, Close, Short, Prepare, Long, Unprepare, GetVolume, SetVolume;
    };

    explicit TMidiOutTestDouble(std::vector<std::string> names = {"Test Synth"});
    ~TMidiOutTestDouble() override;

    // Product names of devices 0..n-1; the test may change them at any time.
    std::vector<std::string> Names;
    std::string MapperName = MidiMapperName;
    Failures Fail;
    // Volume per device number; a device without an entry reports 0xFFFFFFFF.
    std::map<int, std::uint32_t> Volumes;
    // When true, long messages stay in the device until FinishLongMessages.
    bool HoldLongMessages = false;

    // A song time line handed to a port (IMidiOutPort::SetTimeline).
    struct Timeline {
        int Device;
        double StartMs, MsPerTick;
    };
    // Every time line handed to a port, in order (ClearLog keeps them).
    std::vector<Timeline> Timelines() const;

    // Everything that reached a device, in order. Guarded for tests that
    // finish long messages on another thread.
    std::vector<Record> Log() const;
    std::vector<std::uint32_t> ShortMessages() const;
    void ClearLog();
    int OpenPorts() const;

    // Makes the device's open ports and later opens answer
    // MidiOutErrDeviceGone, as when a cable is pulled (the name stays until
    // the test edits Names).
    void Unplug(int device);
    // Calls the done callback of every held long message, in order; may be
    // called from any thread.
    void FinishLongMessages();
    std::size_t HeldLongMessages() const;

    unsigned NumDevs() override;
    MidiOutResult GetDevCaps(int device, MidiOutCaps& caps) override;
    MidiOutResult Open(int device, MidiOutDoneCallback done, std::unique_ptr<IMidiOutPort>& port) override;
    MidiOutResult GetVolume(int device, std::uint32_t& volume) override;
    MidiOutResult SetVolume(int device, std::uint32_t volume) override;

private:
    class Port;
    friend class Port;
    struct Held {
        MidiOutHeader* Header;
        MidiOutDoneCallback Done;
        const Port* From;
    };
    static bool Hits(const Failure& f, int device) { return f.Code != MidiOutOk && (f.Device == AnyDevice || f.Device == device); }
    void Add(Record r);
    bool IsUnplugged(int device) const;

    mutable std::mutex mutex_;
    std::vector<Record> records_;
    std::vector<Timeline> timelines_;
    std::vector<Held> heldMessages_;
    std::vector<int> unplugged_;
    int openPorts_ = 0;
};

} // namespace tirilo

#pragma once
// Every writable ALSA sequencer port of other programs and of the hardware,
// as MIDI output devices. Names are "client: port" without the numbers that
// change from boot to boot, so that a remembered name finds the same device
// again. Without a sequencer (no /dev/snd/seq) there are simply no devices.
#include "midiout/MidiOutSystem.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct _snd_seq;

namespace tirilo {

class TMidiOutAlsa : public IMidiOutSystem {
public:
    TMidiOutAlsa();
    ~TMidiOutAlsa() override;
    TMidiOutAlsa(const TMidiOutAlsa&) = delete;
    TMidiOutAlsa& operator=(const TMidiOutAlsa&) = delete;

    // Reads the sequencer's ports afresh; the numbers hold until the next call.
    unsigned NumDevs() override;
    MidiOutResult GetDevCaps(int device, MidiOutCaps& caps) override;
    MidiOutResult Open(int device, MidiOutDoneCallback done, std::unique_ptr<IMidiOutPort>& port) override;
    // The value is kept per port; setting it sends the Universal System
    // Exclusive master volume (mean of both sides) to the port.
    MidiOutResult GetVolume(int device, std::uint32_t& volume) override;
    MidiOutResult SetVolume(int device, std::uint32_t volume) override;

    // "FLUID Synth (4711)" -> "FLUID Synth": drops bracketed numbers such
    // as process ids and client:port addresses, and the spaces before them.
    static std::string StableName(const std::string& name);

private:
    class Port;
    struct Address {
        int Client;
        int Port;
        std::string Name;
    };
    using Key = std::pair<int, int>;
    bool Exists(int client, int port);
    // Sends one event directly to the port; 0 or the device's result code.
    MidiOutResult Send(int client, int port, void* event);

    _snd_seq* seq_ = nullptr;
    int ownPort_ = -1;
    std::vector<Address> ports_;
    std::map<Key, std::uint32_t> volumes_;
};

} // namespace tirilo

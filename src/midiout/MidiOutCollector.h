#pragma once
// A MIDI output device that plays nothing and collects what it is sent: the
// device of a song run headless (tirilo-tool), where only what the song
// does is looked at, or where the messages are the result.
#include "midiout/MidiOutSystem.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace tirilo {

class TMidiOutCollector : public IMidiOutSystem {
public:
    static constexpr const char* Name = "Collector";

    // A short message as sent; DueMs -1 for one without a due time.
    struct TMessage {
        std::uint32_t Message;
        double DueMs;
    };
    std::vector<TMessage> Messages() const;

    unsigned NumDevs() override { return 1; }
    MidiOutResult GetDevCaps(int device, MidiOutCaps& caps) override;
    MidiOutResult Open(int device, MidiOutDoneCallback done, std::unique_ptr<IMidiOutPort>& port) override;
    MidiOutResult GetVolume(int device, std::uint32_t& volume) override;
    MidiOutResult SetVolume(int device, std::uint32_t volume) override;

private:
    class Port;
    // The one device, or the mapper (-1) that stands for it.
    static bool Valid(int device) { return device == 0 || device == -1; }
    void Add(TMessage message);

    mutable std::mutex mutex_; // a port may be sent to from the clock's thread
    std::vector<TMessage> messages_;
    std::uint32_t volume_ = 0xFFFFFFFFu;
};

} // namespace tirilo

#pragma once
// The MIDI output devices of a Linux machine: the built-in synthesizer
// first, then the ALSA sequencer ports; device -1, the mapper, plays
// through device 0.
#include "midiout/MidiOutSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace tirilo {

// The devices of several systems numbered one after the other, plus the
// mapper.
class TMidiOutSystems : public IMidiOutSystem {
public:
    explicit TMidiOutSystems(std::vector<std::unique_ptr<IMidiOutSystem>> parts);

    unsigned NumDevs() override;
    MidiOutResult GetDevCaps(int device, MidiOutCaps& caps) override;
    MidiOutResult Open(int device, MidiOutDoneCallback done, std::unique_ptr<IMidiOutPort>& port) override;
    MidiOutResult GetVolume(int device, std::uint32_t& volume) override;
    MidiOutResult SetVolume(int device, std::uint32_t volume) override;
    bool ErrorText(MidiOutResult code, std::string& text) override;

private:
    // The part holding `device` (the mapper taken as device 0) and its
    // number there; false when there is no such device.
    bool Find(int device, IMidiOutSystem*& part, int& local);

    std::vector<std::unique_ptr<IMidiOutSystem>> parts_;
    std::vector<unsigned> counts_; // per part, from the latest NumDevs
    bool counted_ = false;
};

// Where the built-in synthesizer records instead of playing: the value of
// TIRILO_SYNTH_WAV, or "" to play through the audio output.
std::string SynthWavPathFromEnvironment();

// FluidSynth (recording into `synthWavPath` when not empty), then ALSA.
// `synthLoadsLater`: the synthesizer's Open returns before its sound font
// is loaded (TMidiOutFluidSynth).
std::unique_ptr<IMidiOutSystem> CreateLinuxMidiOutSystem(const std::string& synthWavPath, bool synthLoadsLater = false);

} // namespace tirilo

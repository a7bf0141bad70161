#pragma once
// The built-in General MIDI synthesizer as a MIDI output device: the
// synthesizer's engine (TSynthEngine, where messages are placed on the
// output's frames) and an audio output it plays into, the first of the
// output table (AudioOutputs.h) that opens, or, when a WAV path is given,
// that file, recorded in real time (the file's length is the time the
// device was open; a reopen in the same run goes on with the same
// recording). The synthesizer is made at Open, so listing devices stays
// quick. What the device plays is heard OutputDelayMs after it was due:
// TSynthEngine::LatencyMs plus the output's own buffer.
#include "midiout/MidiOutSystem.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tirilo {

class TMidiOutFluidSynth : public IMidiOutSystem {
public:
    // Product name of the built-in synthesizer.
    static constexpr const char* Name = BuiltInSynthesizerName;
    // SoundFont of Debian's timgm6mb-soundfont package.
    static constexpr const char* DefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    // Synthesizer gain at full volume. FluidSynth's own default (0.2) is
    // far too quiet; at 2.0 the songbook's densest melody peaks at about
    // 0.8 of full scale, so nothing clips.
    static constexpr float FullGain = 2.0f;
    // Volume at start: about three quarters on each side, so that a parent
    // can still make it louder.
    static constexpr std::uint32_t StartVolume = 0xC000C000u;
    // `wavPath` empty: play through the audio output. `loadLater`: Open
    // checks the sound font's header, opens the output and returns; the
    // synthesizer loads the sound font on a thread of its own (a tenth of a
    // second and more), silent until then, and messages wait for it. So a
    // program shows its window while the sound font loads. Otherwise Open
    // returns once the synthesizer is ready. `verbose`: the output in use
    // and its underruns are written to stderr at each wake and close.
    explicit TMidiOutFluidSynth(std::string soundFont = DefaultSoundFont, std::string wavPath = "",
                                bool loadLater = false, bool verbose = false);
    ~TMidiOutFluidSynth() override;

    unsigned NumDevs() override { return 1; }
    MidiOutResult GetDevCaps(int device, MidiOutCaps& caps) override;
    MidiOutResult Open(int device, MidiOutDoneCallback done, std::unique_ptr<IMidiOutPort>& port) override;
    MidiOutResult GetVolume(int device, std::uint32_t& volume) override;
    MidiOutResult SetVolume(int device, std::uint32_t volume) override;

    // Synthesizer gain for a volume value: the mean of both sides.
    static float GainFor(std::uint32_t volume);

private:
    class Port;
    friend class Port;
    std::string soundFont_;
    std::string wavPath_;
    bool loadLater_;
    bool verbose_;
    std::atomic<std::uint32_t> volume_{StartVolume};
    Port* openPort_ = nullptr; // the one open port, if any
    bool openedBefore_ = false; // a later open goes on with the recording
};

} // namespace tirilo

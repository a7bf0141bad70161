#pragma once
// The built-in General MIDI synthesizer: FluidSynth with a SoundFont, one
// device. We render it ourselves: into a stream of the desktop's sound
// server where one answers (TPulseOutput), else into ALSA's default device
// (TAlsaPcmOutput), or, when a WAV path is given, in real time into that file
// (the file's length is the time the device was open; a reopen in the same
// run goes on with the same recording). The synthesizer is made at Open,
// so listing devices stays quick. The synthesizer starts a message at one
// of its block boundaries (64 frames, 1.45 ms). A message with a due time
// on the song's time line (SetTimeline) starts in the block where
// FluidSynth's own file player would start it, had that player started the
// song at the last boundary at or before LatencyMs after the time line's
// start; so the sound is the offline render's, up to LatencyMs later.
// Another message with a due time starts at the boundary nearest to
// LatencyMs after it; one without, or one that comes later than its block,
// at the next one. What the device plays is heard OutputDelayMs after it
// was due: LatencyMs plus the output's own buffer.
#include "midiout/MidiOutSystem.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tirilo {

class TWavWriter;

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
    // Milliseconds between a message's due time and its rendering: more
    // than the clock's dispatch is late on an idle machine (its 10 ms
    // period and a little).
    static constexpr int LatencyMs = 30;
    // A cut of the sound (all sound off, a reset, the end of a recording)
    // fades out over this many frames (20 ms, whole blocks) instead of
    // clicking.
    static constexpr int FadeFrames = 14 * 64;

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
    // The recording of this run, kept open across ports so that a reopen
    // goes on with it instead of emptying the file.
    std::unique_ptr<TWavWriter> wav_;
};

} // namespace tirilo

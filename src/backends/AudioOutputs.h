#pragma once
// The audio outputs the built-in synthesizer can play into, in one table:
// each row names an output, says how to open it and what it reports.
// Playing live, the first row that opens is used (the desktop's sound
// server first: it mixes us with everything else and tells the real
// delay); recording, the file output. A new output is a source file of its
// own (its class and its Make function) and a row here.
#include "backends/AudioOutput.h"
#include "midiout/MidiOutSystem.h"

#include <memory>
#include <span>
#include <string>

namespace tirilo {

struct TAudioOutputSetup {
    IAudioSource& Source;
    int Rate = 0;
    std::string ClientName; // what a sound server shows the stream as
    // A file to record into instead of playing live: then only the file
    // outputs are tried.
    std::string File;
    // An output of the same device opened before in this run: a file
    // output goes on with that recording.
    bool GoOn = false;
};

struct TAudioOutputKind {
    const char* Name; // as the status line begins: "sound server", "ALSA device"
    bool ToFile;      // records into TAudioOutputSetup::File
    // Made, not yet opened.
    std::unique_ptr<IAudioOutput> (*Make)(const TAudioOutputSetup& setup);
    // The status line after the name, from what the output reports, the
    // delay from a message's due time to the ear (ms) and its state.
    std::string (*Report)(const TAudioOutputInfo& info, double delayMs, const char* state);
    const char* ClosedState; // the state after a long rest
    MidiOutResult Refused;   // the device's answer when it does not open
    MidiOutResult Gone;      // and when it fails while open
};

std::span<const TAudioOutputKind> AudioOutputKinds();

// The output chosen for a device: the first of the table that opened.
struct TChosenOutput {
    std::unique_ptr<IAudioOutput> Output; // null when none opened
    const TAudioOutputKind* Kind = nullptr;
    // Why the ones tried before did not open: "no sound server: ...".
    std::string Passed;
    MidiOutResult Result = MidiOutOk;
};

TChosenOutput OpenAudioOutput(const TAudioOutputSetup& setup);
// "output: " and what the output reports.
std::string AudioOutputStatus(TChosenOutput& chosen, double delayMs);

} // namespace tirilo

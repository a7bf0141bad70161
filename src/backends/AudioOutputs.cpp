/*
 * Picks the output the synthesizer plays into by walking a constant table, and words its status
 * line. OpenAudioOutput tries the rows fit for live play or for recording, in table order, and
 * returns the first that opens along with the errors of those passed over. AudioOutputStatus later
 * formats the output's own report through the row kept in Kind, so Output and Kind are set
 * together.
 */
#include "backends/AudioOutputs.h"

#include <cstdio>

namespace tirilo {

// Each output's source file defines its Make function.
std::unique_ptr<IAudioOutput> MakePulseOutput(const TAudioOutputSetup& setup);
std::unique_ptr<IAudioOutput> MakeAlsaPcmOutput(const TAudioOutputSetup& setup);
std::unique_ptr<IAudioOutput> MakeWavFileOutput(const TAudioOutputSetup& setup);

namespace {

std::string Line(const char* format, auto... values)
{
    char line[512];
    // The values must match the format's conversions in type and order. Text beyond 511 characters
    // is cut off, still null-terminated.
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

std::string ServerReport(const TAudioOutputInfo& i, double delayMs, const char* state)
{
    return Line("%s, sink %s, %d Hz, buffer %.1f ms, measured latency %.1f ms, delay %.1f ms, underruns %u, %s",
                i.Server.c_str(), i.Device.empty() ? "-" : i.Device.c_str(), i.Rate, i.BufferMs, i.LatencyMs,
                delayMs, i.Underruns, state);
}

std::string DeviceReport(const TAudioOutputInfo& i, double delayMs, const char* state)
{
    return Line("%s, %d Hz, buffer %.1f ms, measured latency %.1f ms, delay %.1f ms, underruns %u, %s",
                i.Device.c_str(), i.Rate, i.BufferMs, i.LatencyMs, delayMs, i.Underruns, state);
}

std::string FileReport(const TAudioOutputInfo& i, double delayMs, const char*)
{
    return Line("%s, %d Hz, delay %.1f ms", i.Device.c_str(), i.Rate, delayMs);
}

// Never FluidSynth's own drivers: its pulseaudio driver asks for a 1.45 ms
// buffer and crackles.
constexpr TAudioOutputKind Kinds[] = {
    {"sound server", false, MakePulseOutput, ServerReport, "stream closed", MidiOutErrNoDriver, MidiOutErrDeviceGone},
    {"ALSA device", false, MakeAlsaPcmOutput, DeviceReport, "device let go", MidiOutErrNoDriver,
     MidiOutErrDeviceGone},
    {"WAV file", true, MakeWavFileOutput, FileReport, "closed", MidiOutErrWriteFailed, MidiOutErrWriteFailed},
};

} // namespace

std::span<const TAudioOutputKind> AudioOutputKinds()
{
    return Kinds;
}

TChosenOutput OpenAudioOutput(const TAudioOutputSetup& setup)
{
    TChosenOutput chosen;
    const bool toFile = !setup.File.empty();
    for (const TAudioOutputKind& kind : Kinds) {
        if (kind.ToFile != toFile)
            continue;
        std::unique_ptr<IAudioOutput> output = kind.Make(setup);
        // Set before Open, so that when no row opens the caller gets the refusal of the last one
        // tried.
        chosen.Result = kind.Refused;
        if (output->Open()) {
            chosen.Output = std::move(output);
            chosen.Kind = &kind;
            chosen.Result = MidiOutOk;
            return chosen;
        }
        // The error is copied before the failed output is destroyed at the end of this pass. Two
        // refusals join as "no sound server: ..., no ALSA device: ...".
        chosen.Passed += (chosen.Passed.empty() ? "no " : ", no ") + std::string(kind.Name) + ": " + output->Error();
    }
    return chosen;
}

std::string AudioOutputStatus(TChosenOutput& chosen, double delayMs)
{
    if (!chosen.Output)
        return "output: none";
    IAudioOutput& out = *chosen.Output;
    const TAudioOutputInfo info = out.Info();
    // Kept in a named string because state may point into it until Report has used it.
    const std::string closed = std::string("resting (") + chosen.Kind->ClosedState + ")";
    // Failure is tested first, since a failed output may be resting too: the ALSA one sets both
    // marks when its device does not open.
    const char* state = out.Failed() ? "gone" : info.Running ? "running" : !info.Closed ? "resting" : closed.c_str();
    std::string line = "output: " + std::string(chosen.Kind->Name) + " " + chosen.Kind->Report(info, delayMs, state);
    if (!chosen.Passed.empty())
        line += " (" + chosen.Passed + ")";
    return line;
}

} // namespace tirilo

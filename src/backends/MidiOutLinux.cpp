/*
 * Presents several MIDI output systems as one run of device numbers and builds the set used on
 * Linux. Device calls go through Find, which turns the overall number into a part and that part's
 * own number. Find works from the counts of the latest NumDevs, so the numbering holds until
 * NumDevs runs again.
 */
#include "backends/MidiOutLinux.h"

#include "backends/MidiOutAlsa.h"
#include "backends/MidiOutFluidSynth.h"
#include "backends/SoundFontChoice.h"

#include <cstdlib>

namespace tirilo {

TMidiOutSystems::TMidiOutSystems(std::vector<std::unique_ptr<IMidiOutSystem>> parts) : parts_(std::move(parts)) {}

unsigned TMidiOutSystems::NumDevs()
{
    counts_.clear();
    unsigned total = 0;
    for (auto& part : parts_) {
        counts_.push_back(part->NumDevs());
        total += counts_.back();
    }
    counted_ = true;
    return total;
}

bool TMidiOutSystems::Find(int device, IMidiOutSystem*& part, int& local)
{
    // Lets a device be used before any listing; counts_ would otherwise be empty and indexed out
    // of range below.
    if (!counted_)
        NumDevs();
    if (device == -1)
        device = 0;
    if (device < 0)
        return false;
    // With counts 1 and 3, device 2 passes the first part, becomes 1 and is the second part's
    // device 1. A part with no devices is passed over.
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (device < static_cast<int>(counts_[i])) {
            part = parts_[i].get();
            local = device;
            return true;
        }
        device -= static_cast<int>(counts_[i]);
    }
    return false;
}

MidiOutResult TMidiOutSystems::GetDevCaps(int device, MidiOutCaps& caps)
{
    IMidiOutSystem* part;
    int local;
    if (!Find(device, part, local))
        return MidiOutErrBadDeviceId;
    // Find changed only its own copy, so -1 is still visible here. With no devices at all, the
    // mapper has already failed above.
    if (device == -1) {
        caps.ProductName = MidiMapperName;
        return MidiOutOk;
    }
    return part->GetDevCaps(local, caps);
}

MidiOutResult TMidiOutSystems::Open(int device, MidiOutDoneCallback done, std::unique_ptr<IMidiOutPort>& port)
{
    IMidiOutSystem* part;
    int local;
    if (!Find(device, part, local))
        return MidiOutErrBadDeviceId;
    return part->Open(local, std::move(done), port);
}

MidiOutResult TMidiOutSystems::GetVolume(int device, std::uint32_t& volume)
{
    IMidiOutSystem* part;
    int local;
    if (!Find(device, part, local))
        return MidiOutErrBadDeviceId;
    return part->GetVolume(local, volume);
}

MidiOutResult TMidiOutSystems::SetVolume(int device, std::uint32_t volume)
{
    IMidiOutSystem* part;
    int local;
    if (!Find(device, part, local))
        return MidiOutErrBadDeviceId;
    return part->SetVolume(local, volume);
}

bool TMidiOutSystems::ErrorText(MidiOutResult code, std::string& text)
{
    // A code doesn't tell which part it came from, so the first part answers for all.
    return parts_.empty() ? IMidiOutSystem::ErrorText(code, text) : parts_.front()->ErrorText(code, text);
}

std::string SynthWavPathFromEnvironment()
{
    const char* path = std::getenv("TIRILO_SYNTH_WAV");
    // A std::string must not be built from null, which getenv returns for an unset variable.
    return path ? path : "";
}

std::unique_ptr<IMidiOutSystem> CreateLinuxMidiOutSystem(const std::string& synthWavPath, bool synthLoadsLater)
{
    std::vector<std::unique_ptr<IMidiOutSystem>> parts;
    // The order sets the numbers: the synthesizer reports one device, so it is device 0 and ALSA's
    // start at 1.
    parts.push_back(
        std::make_unique<TMidiOutFluidSynth>(ChooseSoundFont(), synthWavPath, synthLoadsLater));
    parts.push_back(std::make_unique<TMidiOutAlsa>());
    return std::make_unique<TMidiOutSystems>(std::move(parts));
}

} // namespace tirilo

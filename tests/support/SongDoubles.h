#pragma once
// The song playback control's headless services over the MIDI device
// double, so that a test can fail, unplug or read the device. The song page
// and the resources stay the test's, as they differ.
#include "singalong/HeadlessSong.h"

#include "support/MidiOutTestDouble.h"

#include <string>
#include <vector>

namespace tirilo {

struct TTestDevices {
    explicit TTestDevices(std::vector<std::string> devices) : system(std::move(devices)) {}
    TMidiOutTestDouble system;
};

// The device double comes first, so that the output is made over it.
struct TSongDoubles : TTestDevices, THeadlessSong {
    explicit TSongDoubles(std::vector<std::string> devices = {"Test Synth"})
        : TTestDevices(std::move(devices)), THeadlessSong(system)
    {
    }
};

} // namespace tirilo

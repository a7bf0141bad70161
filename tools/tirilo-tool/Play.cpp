#include "Commands.h"

#include "midi/MidiOutput.h"
#include "platform/MidiOutLinux.h"

#include <cstdio>
#include <memory>

int CmdDevices(const Args& args)
{
    if (!args.empty()) {
        std::fputs("usage: tirilo-tool devices\n", stderr);
        return 2;
    }
    auto system = CreateLinuxMidiOutSystem(SynthWavPathFromEnvironment());
    try {
        TMidiOutput out(*system);
        for (int id = -1; id < static_cast<int>(out.NumDevices); ++id) {
            out.SetDeviceID(id);
            std::printf("%3d  %s\n", id, out.ProductName().c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tirilo-tool: %s\n", e.what());
        return 1;
    }
    return 0;
}

int CmdPlay(const Args&)
{
    std::fputs("tirilo-tool: play is not built yet\n", stderr);
    return 1;
}

#include "Commands.h"

#include <cstdio>

int CmdDevices(const Args&)
{
    std::fputs("tirilo-tool: devices is not built yet\n", stderr);
    return 1;
}

int CmdPlay(const Args&)
{
    std::fputs("tirilo-tool: play is not built yet\n", stderr);
    return 1;
}

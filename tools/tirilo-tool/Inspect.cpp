#include "Commands.h"

#include <cstdio>

int CmdEvents(const Args&)
{
    std::fputs("tirilo-tool: events is not built yet\n", stderr);
    return 1;
}

int CmdLyrics(const Args&)
{
    std::fputs("tirilo-tool: lyrics is not built yet\n", stderr);
    return 1;
}

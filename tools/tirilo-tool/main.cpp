// tirilo-tool: a developer's companion to the songbook, for whoever writes
// melodies and for tests.
#include "Commands.h"

#include <cstdio>
#include <cstring>

namespace tirilo {
namespace {
int Usage()
{
    std::fputs("usage: tirilo-tool events FILE\n"
               "       tirilo-tool lyrics FILE [--song N]\n"
               "       tirilo-tool devices\n"
               "       tirilo-tool play FILE [--device NAME]\n",
               stderr);
    return 2;
}
} // namespace
} // namespace tirilo

int main(int argc, char** argv)
{
    using namespace tirilo;
    if (argc < 2)
        return Usage();
    Args args(argv + 2, argv + argc);
    const char* command = argv[1];
    if (std::strcmp(command, "events") == 0) return CmdEvents(args);
    if (std::strcmp(command, "lyrics") == 0) return CmdLyrics(args);
    if (std::strcmp(command, "devices") == 0) return CmdDevices(args);
    if (std::strcmp(command, "play") == 0) return CmdPlay(args);
    return Usage();
}

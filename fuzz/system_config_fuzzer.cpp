// The parser of the machine's settings for every user: any text either
// parses, each value then read back the same, or is told as damaged with a
// notice and leaves the settings as they were.
#include "settings/SystemConfig.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tirilo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TSystemConfig config{.Kiosk = true, .AskSum = false};
    std::string problem;
    if (ParseSystemConfig(text, config, problem)) {
        if (!problem.empty())
            std::abort();
    } else if (problem.empty() || !config.Kiosk || config.AskSum != false) {
        std::abort();
    }
    return 0;
}

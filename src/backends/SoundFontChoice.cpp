/*
 * Settles the SoundFont path by a rule that reaches the disk only through the test passed in.
 */
#include "backends/SoundFontChoice.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tirilo {

std::string ChooseSoundFont(const char* chosen, const std::function<bool(const std::string&)>& exists)
{
    if (chosen && *chosen)
        return chosen;
    return exists(FullSoundFont) ? FullSoundFont : SmallSoundFont;
}

std::string ChooseSoundFont()
{
    return ChooseSoundFont(std::getenv(SoundFontVariable), [](const std::string& path) {
        // With an error code the check returns false instead of throwing, so an unreadable path
        // means the small set.
        std::error_code error;
        return std::filesystem::is_regular_file(path, error);
    });
}

} // namespace tirilo

// --key, --tempo and --no-melody: the grown-ups' settings for play and
// singalong, so that a script hears or follows what the songbook would.
#include "Commands.h"

#include <charconv>

namespace tirilo {

namespace {

bool WholeNumber(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

} // namespace

bool PlaybackOption(const Args& args, std::size_t& i, TPlaybackSettings& settings, std::string& problem)
{
    const std::string& a = args[i];
    if (a == "--no-melody") {
        settings.Melody = false;
        return true;
    }
    if (a != "--key" && a != "--tempo")
        return false;
    int value = 0;
    if (i + 1 >= args.size() || !WholeNumber(args[i + 1], value)) {
        problem = a + " needs a whole number";
        return true;
    }
    ++i;
    if (a == "--key") {
        if (value < TPlaybackSettings::MinKey || value > TPlaybackSettings::MaxKey)
            problem = "--key lies between -7 and 7";
        settings.Key = value;
    } else {
        if (value < TPlaybackSettings::MinTempo || value > TPlaybackSettings::MaxTempo)
            problem = "--tempo lies between 50 and 150";
        settings.TempoPercent = value;
    }
    return true;
}

} // namespace tirilo

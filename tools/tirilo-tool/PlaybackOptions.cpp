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

bool PlaybackSettingsFrom(const TArgs& args, TPlaybackSettings& settings, std::string& problem)
{
    if (args.Has("--no-melody"))
        settings.Melody = false;
    for (const char* option : {"--key", "--tempo"}) {
        if (!args.Has(option))
            continue;
        int value = 0;
        if (!WholeNumber(args.Text(option), value)) {
            problem = std::string(option) + " braucht eine ganze Zahl";
            return false;
        }
        if (std::string(option) == "--key") {
            if (value < TPlaybackSettings::MinKey || value > TPlaybackSettings::MaxKey) {
                problem = "--key liegt zwischen -7 und 7";
                return false;
            }
            settings.Key = value;
        } else {
            if (value < TPlaybackSettings::MinTempo || value > TPlaybackSettings::MaxTempo) {
                problem = "--tempo liegt zwischen 50 und 150";
                return false;
            }
            settings.TempoPercent = value;
        }
    }
    return true;
}

} // namespace tirilo

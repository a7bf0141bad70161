// --key, --tempo and --no-melody: the grown-ups' settings for play and
// singalong, so that a script hears or follows what the songbook would.
// "--key kinder" is the key "Kinderstimme" gives the melody.
#include "Commands.h"

#include "midi/ManualClock.h"
#include "midi/MidiFile.h"
#include "singalong/VoiceRange.h"

#include <QFile>

#include <charconv>

namespace tirilo {

namespace {

// Succeeds only if the number takes up the whole text, so "" and "3x" fail, as do " 3" and "+3",
// because std::from_chars skips no blanks and takes no plus sign. A number too large for int fails
// through ec.
bool WholeNumber(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

} // namespace

// Loads the melody as a MIDI file under a hand-driven clock and derives the key from the range of
// its notes. A melody that cannot be loaded and one without a range both give nullopt, so a caller
// cannot tell them apart.
std::optional<int> ChildrenKeyOf(const QByteArray& melody)
{
    try {
        ManualClockServices services;
        TMidiFile midi{services.Get()};
        midi.LoadFromBytes(reinterpret_cast<const std::uint8_t*>(melody.constData()),
                           static_cast<std::size_t>(melody.size()));
        if (const std::optional<TNoteRange> range = MelodyRangeOf(midi))
            return ChildrenKey(*range);
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// An option that is absent leaves the caller's value in `settings`. On false, `problem` holds the
// message, and `settings` may already carry what was read before the bad option.
bool PlaybackSettingsFrom(const TArgs& args, TPlaybackSettings& settings, std::string& problem)
{
    if (args.Has("--no-melody"))
        settings.Melody = false;
    for (const char* option : {"--key", "--tempo"}) {
        if (!args.Has(option))
            continue;
        int value = 0;
        // This has to come before WholeNumber, which would refuse the word as not being a number.
        if (std::string(option) == "--key" && args.Text(option) == ChildrenKeyWord) {
            // A song of the library: its caller finds the key (ChildrenKeyOf).
            if (args.file.empty())
                continue;
            QFile file(QString::fromStdString(args.file));
            const std::optional<int> key = file.open(QIODevice::ReadOnly) ? ChildrenKeyOf(file.readAll()) : std::nullopt;
            if (!key) {
                problem = "--key kinder braucht eine Melodie mit Tönen in " + args.file;
                return false;
            }
            settings.Key = *key;
            continue;
        }
        if (!WholeNumber(args.Text(option), value)) {
            problem = std::string(option) + " braucht eine ganze Zahl";
            return false;
        }
        if (std::string(option) == "--key") {
            // Both bounds are allowed values. The message spells them out as text, so a change to
            // MinKey or MaxKey has to be made there as well.
            if (value < TPlaybackSettings::MinKey || value > TPlaybackSettings::MaxKey) {
                problem = "--key liegt zwischen -7 und 7 (oder ist kinder)";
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

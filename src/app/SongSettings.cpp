/*
 * Reads and writes the songbook's choices as values under one key of the settings store. A query
 * loads the whole root afresh, looks its value up and falls back to a default when there is none.
 * A setter loads the root too, lets a small function alter the key's values and saves the whole
 * root again, so what else the root holds is kept. Loading must therefore come before changing.
 * One failed load, in a query or a setter, blocks later reads and writes of the same object.
 */
#include "SongSettings.h"

#include "app/DeviceChoice.h"
#include "settings/Settings.h"

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

namespace tirilo {

namespace {

constexpr TRegRoot Root = TRegRoot::LocalMachine;
constexpr const char* KeyName = "tonart";
constexpr const char* TempoName = "tempo";
constexpr const char* MelodyName = "melodie";
constexpr const char* RepeatName = "nocheinmal";
constexpr const char* VolumeName = "lautstaerke";
// One text for every device: a line "<milliseconds>\t<device name>" each.
// A device's name may hold any bytes, so it is no value name of its own; the
// store escapes the text, and a tab or line break in a name reads as a space.
constexpr const char* OffsetName = "versatz";
// 0: the parents' place opens without a sum first.
constexpr const char* AskSumName = "elternfrage";

// The values of the songbook's key, or null when there are none.
const TRegKeyValues* Values(const TRegRootContent& content)
{
    // Looked up with find, so that reading adds no empty key. Change() normalises the path the
    // same way, otherwise it would write a key not found here.
    auto found = content.find(NormaliseKeyPath(SettingKeyRead));
    return found == content.end() ? nullptr : &found->second;
}

// A whole number stored as a 32-bit value, read as signed.
std::optional<std::int32_t> Number(const TRegKeyValues& values, const std::string& name)
{
    auto found = values.find(name);
    // A value of another type counts as not stored, so the caller's default holds.
    if (found == values.end() || found->second.Type != TRegDataType::Integer)
        return std::nullopt;
    return static_cast<std::int32_t>(found->second.Number);
}

// Counterpart of Number(): a negative n wraps on the way in and comes back on the way out, so -3
// is stored as 4294967293 and read as -3.
TRegValue Integer(std::int32_t n)
{
    return TRegValue{TRegDataType::Integer, "", static_cast<std::uint32_t>(n)};
}

// Lets `change` work on the songbook's key of `content` and saves it.
std::string Change(ISettingsStore& store, TRegRootContent& content, const std::function<void(TRegKeyValues&)>& change)
{
    std::string error;
    // Checked before `change` runs, so a refused write leaves `content` as it was loaded.
    if (!store.Writable(Root))
        return std::string("Kein Schreibrecht für ") + RegRootName(Root);
    // The index creates the key when the root has none yet, as at the first choice stored.
    change(content[NormaliseKeyPath(SettingKeyRead)]);
    if (!store.Save(Root, content, error))
        return error.empty() ? "Die Einstellungen können nicht gespeichert werden" : error;
    return {};
}

using TOffsets = std::map<std::string, int>;

// Both storing and looking up must pass the name through here. Two names that differ only in a tab
// or line break against a space share one offset.
std::string OffsetKey(std::string device)
{
    std::replace_if(device.begin(), device.end(), [](char c) { return c == '\t' || c == '\n'; }, ' ');
    return device;
}

TOffsets ParseOffsets(const TRegKeyValues& values)
{
    TOffsets offsets;
    auto found = values.find(OffsetName);
    if (found == values.end() || found->second.Type != TRegDataType::String)
        return offsets;
    std::istringstream lines(found->second.Text);
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        // The first character that is no digit must be the tab, after one to four digits: "120\tX"
        // has both at 3 and is taken, "-20\tX" has them at 0 and 3 and is skipped. The limit of
        // four digits also keeps std::stoi from overflowing.
        if (tab == std::string::npos || tab == 0 || tab > 4
            || line.find_first_not_of("0123456789") != tab)
            continue;
        // A stored 9999 becomes 500. When a device has several lines, the last one counts.
        offsets[line.substr(tab + 1)] = std::clamp(std::stoi(line.substr(0, tab)), 0, TSongSettings::MaxOffsetMs);
    }
    return offsets;
}

std::string FormatOffsets(const TOffsets& offsets)
{
    std::string text;
    for (const auto& [device, ms] : offsets)
        text += std::to_string(ms) + "\t" + device + "\n";
    return text;
}

} // namespace

// Both halves stay within 16 bits, so neither spills into the other: 0x0000FFFF (left full, right
// silent) becomes 0x199AFFFF, as 6554 is 0x199A.
std::uint32_t AudibleVolume(std::uint32_t volume)
{
    const std::uint32_t left = std::max(volume & 0xFFFFu, TSongSettings::MinVolume);
    const std::uint32_t right = std::max(volume >> 16, TSongSettings::MinVolume);
    return left | (right << 16);
}

// Only a reference is kept: the store must outlive this object.
TSongSettings::TSongSettings(ISettingsStore& store) : store_(store) {}

bool TSongSettings::Load(TRegRootContent& content, std::string* error) const
{
    std::string why;
    // Once unreadable_ is set the store is not asked again, so `why` stays empty and later callers
    // get the general text; the store's own reason comes only with the first failure.
    if (!unreadable_ && store_.Load(Root, content, why))
        return true;
    unreadable_ = true;
    if (error)
        *error = why.empty() ? "Die Einstellungen können nicht gelesen werden" : why;
    return false;
}

// Song 12 gives "lied12_tempo", an own song with the id "12" gives "lied_12_tempo": the underscore
// keeps them apart. ResetAll() relies on both forms beginning with "lied".
std::string TSongSettings::ValueName(const TSongId& song, const char* setting)
{
    if (const std::optional<int> number = song.BuiltInNumber())
        return "lied" + std::to_string(*number) + "_" + setting;
    return "lied_" + song.Text() + "_" + setting;
}

TPlaybackSettings TSongSettings::For(const TSongId& song) const
{
    TPlaybackSettings s;
    TRegRootContent content;
    if (!Load(content))
        return s;
    const TRegKeyValues* values = Values(content);
    if (!values)
        return s;
    // Each value is optional by itself; a missing one leaves the default in `s`. The range is
    // checked once, at the end.
    if (auto n = Number(*values, ValueName(song, KeyName)))
        s.Key = *n;
    if (auto n = Number(*values, ValueName(song, TempoName)))
        s.TempoPercent = *n;
    if (auto n = Number(*values, ValueName(song, MelodyName)))
        s.Melody = *n != 0;
    if (auto n = Number(*values, ValueName(song, RepeatName)))
        s.Repeat = *n != 0;
    return s.Clamped();
}

std::string TSongSettings::Set(const TSongId& song, const TPlaybackSettings& settings)
{
    // Clamped first, so that the test for the song's own settings below sees the values that would
    // be stored.
    const TPlaybackSettings s = settings.Clamped();
    TRegRootContent content;
    std::string error;
    if (!Load(content, &error))
        return error;
    return Change(store_, content, [&](TRegKeyValues& values) {
        for (const char* name : {KeyName, TempoName, MelodyName, RepeatName})
            values.erase(ValueName(song, name));
        // Leaves only the lambda: Change() still saves, which makes the removal above last.
        if (s.SongsOwn())
            return;
        values[ValueName(song, KeyName)] = Integer(s.Key);
        values[ValueName(song, TempoName)] = Integer(s.TempoPercent);
        values[ValueName(song, MelodyName)] = Integer(s.Melody ? 1 : 0);
        values[ValueName(song, RepeatName)] = Integer(s.Repeat ? 1 : 0);
    });
}

std::string TSongSettings::ResetAll()
{
    TRegRootContent content;
    std::string error;
    if (!Load(content, &error))
        return error;
    return Change(store_, content, [](TRegKeyValues& values) {
        // Matches at the start of the name only, so volume, offsets and the sum's switch survive.
        std::erase_if(values, [](const auto& entry) { return entry.first.rfind("lied", 0) == 0; });
    });
}

std::optional<std::uint32_t> TSongSettings::Volume() const
{
    TRegRootContent content;
    if (!Load(content))
        return std::nullopt;
    const TRegKeyValues* values = Values(content);
    if (!values)
        return std::nullopt;
    auto found = values->find(VolumeName);
    if (found == values->end() || found->second.Type != TRegDataType::Integer)
        return std::nullopt;
    // Taken unsigned, not through Number(), since a loud right channel sets the top bit. Raised
    // again here because the stored value may lie below the minimum.
    return AudibleVolume(found->second.Number);
}

std::string TSongSettings::SetVolume(std::uint32_t volume)
{
    TRegRootContent content;
    std::string error;
    if (!Load(content, &error))
        return error;
    return Change(store_, content, [&](TRegKeyValues& values) {
        values[VolumeName] = TRegValue{TRegDataType::Integer, "", AudibleVolume(volume)};
    });
}

bool TSongSettings::AskSum() const
{
    TRegRootContent content;
    if (!Load(content))
        return true;
    const TRegKeyValues* values = Values(content);
    // An unreadable store, a missing key and a value of the wrong type all end in asking; only a
    // stored 0 switches the sum off.
    const std::optional<std::int32_t> ask = values ? Number(*values, AskSumName) : std::nullopt;
    return ask.value_or(1) != 0;
}

std::string TSongSettings::SetAskSum(bool ask)
{
    TRegRootContent content;
    std::string error;
    if (!Load(content, &error))
        return error;
    return Change(store_, content, [&](TRegKeyValues& values) {
        // Asking is the default, so it is stored as no value at all.
        if (ask)
            values.erase(AskSumName);
        else
            values[AskSumName] = Integer(0);
    });
}

int TSongSettings::OffsetMs(const std::string& device) const
{
    TRegRootContent content;
    if (!Load(content))
        return 0;
    const TRegKeyValues* values = Values(content);
    if (!values)
        return 0;
    const TOffsets offsets = ParseOffsets(*values);
    auto found = offsets.find(OffsetKey(device));
    return found == offsets.end() ? 0 : found->second;
}

std::string TSongSettings::SetOffsetMs(const std::string& device, int ms)
{
    TRegRootContent content;
    std::string error;
    if (!Load(content, &error))
        return error;
    return Change(store_, content, [&](TRegKeyValues& values) {
        // The text holds every device's offset, so the others are read first and written back with
        // the changed one. Lines that ParseOffsets() skips are not written again.
        TOffsets offsets = ParseOffsets(values);
        const int kept = std::clamp(ms, 0, MaxOffsetMs);
        // Tested after clamping, so a negative ms removes the device's entry as 0 does, while 700
        // is kept as 500.
        if (kept == 0)
            offsets.erase(OffsetKey(device));
        else
            offsets[OffsetKey(device)] = kept;
        // With the last device gone the value itself goes, rather than staying as an empty text.
        if (offsets.empty())
            values.erase(OffsetName);
        else
            values[OffsetName] = TRegValue{TRegDataType::String, FormatOffsets(offsets), 0};
    });
}

} // namespace tirilo

#pragma once
// What a grown-up has chosen, remembered in the settings store beside the
// chosen device (HKEY_LOCAL_MACHINE "Software\Fennek"): per song its key,
// tempo, melody and once-more ("lied<N>_tonart", "_tempo", "_melodie",
// "_nocheinmal" for built-in song N, "lied_<id>_tonart" … for an own song), for the whole songbook the volume ("lautstaerke"), and per
// device how much longer the red syllable waits for its sound ("versatz"),
// and whether a small sum guards the parents' place ("elternfrage", asked
// unless 0).
// A song without values plays as it is written. Values out of range are
// brought into range when read. Settings that cannot be read give the
// defaults for the rest of the run and are never written over.
#include "library/SongId.h"
#include "settings/Settings.h"
#include "singalong/PlaybackFilter.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tirilo {

class TSongSettings {
public:
    // The quietest volume kept: below it a child would hear nothing and
    // think the songbook broken (each channel, of 65535; about 10 %).
    static constexpr std::uint32_t MinVolume = 6554;

    explicit TSongSettings(ISettingsStore& store);

    // A song's settings; the song's own when none are stored or the
    // settings cannot be read.
    TPlaybackSettings For(const TSongId& song) const;
    // Remembers a song's settings; the song's own remove its values. Each
    // returns "" or why the settings could not be stored.
    std::string Set(const TSongId& song, const TPlaybackSettings& settings);
    // Every song back to its own settings.
    std::string ResetAll();

    // The remembered volume (left in the low 16 bits, right in the high 16
    // bits, each at least MinVolume), if any.
    std::optional<std::uint32_t> Volume() const;
    std::string SetVolume(std::uint32_t volume);

    // Milliseconds the red syllable waits for the sound of the device named
    // `device` on top of the delay the device tells: for devices whose delay
    // cannot be measured (an external synthesizer, speakers that add their
    // own). 0 … MaxOffsetMs; 0 when none is stored.
    static constexpr int MaxOffsetMs = 500;
    static constexpr int OffsetStepMs = 10;
    int OffsetMs(const std::string& device) const;
    // 0 removes the device's value.
    std::string SetOffsetMs(const std::string& device, int ms);

    // A sum before the parents' place opens: asked unless switched off.
    bool AskSum() const;
    std::string SetAskSum(bool ask);

    // Value names, for tests and the file's readers.
    static std::string ValueName(const TSongId& song, const char* setting);

private:
    // Loads the root; false once it could not be read: for the rest of the
    // run the defaults hold and nothing is read or written again, so the
    // damage is told once.
    bool Load(TRegRootContent& content, std::string* error = nullptr) const;

    ISettingsStore& store_;
    mutable bool unreadable_ = false;
};

// Each channel of a volume brought up to TSongSettings::MinVolume.
std::uint32_t AudibleVolume(std::uint32_t volume);

} // namespace tirilo

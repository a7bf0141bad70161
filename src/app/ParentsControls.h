#pragma once
// The grown-ups' controls: the keys Alt+→/← (key), Alt+↑/↓ (tempo), Alt+M
// (melody), Alt+W (once more), Alt+0 (all back to the song's own),
// Alt+plus/minus (volume) and Alt+. and Alt+, (how long the red syllable waits
// for the device's sound, remembered per device). Each change goes to the song playing, is
// remembered (TSongSettings) and shown in a short notice; markers on the
// song page show while a song sounds other than written.
#include "app/KeyCommands.h"
#include "app/SongSettings.h"
#include "singalong/PlaybackFilter.h"
#include "singalong/VoiceRange.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tirilo {

class TMidiOutput;
class TSongControl;

// The notice for a key of `key` semitones from the song's own.
std::string KeyNotice(int key);
std::string TempoNotice(int percent);
std::string MelodyNotice(bool on);
std::string RepeatNotice(bool on);
std::string SongsOwnNotice();
// The volume in percent of full, the mean of both channels, rounded.
int VolumePercent(std::uint32_t volume);
std::string VolumeNotice(std::uint32_t volume);
// The red syllable's wait on top of the device's own delay, in
// milliseconds: "genau mit dem Ton", "+40 ms später".
std::string OffsetValue(int ms);
std::string OffsetNotice(int ms);
// A key as the parents' place shows it: "wie im Lied", "2 Halbtöne höher".
std::string KeyValue(int key);
// A note's German name with its octave: 60 "c¹", 76 "e²", 57 "a", 47 "H".
// `spelling` above 0 names the black keys as sharps (dis, ais), below 0 as
// flats (des, ges, as), 0 as most songs write them (cis, es, fis, gis, b);
// a range moved up is spelt with sharps, one moved down with flats.
std::string GermanNoteName(int note, int spelling = 0);
// "d¹ bis e²" for the melody in a key (spelt as the key moves it), and where that lies for children:
// "" or "für Kinderstimmen hoch" (tief, hoch und tief).
std::string RangeValue(TNoteRange melody, int key);
std::string FitWords(TVoiceFit fit);
// "Tonumfang d¹ bis e²", with " · für Kinderstimmen hoch" where it leaves them.
std::string RangeNotice(TNoteRange melody, int key);
// A device's name as grown-ups read it: the built-in synthesizer in German.
std::string DeviceShown(const std::string& device);
// A wait one step (TSongSettings::OffsetStepMs) longer or shorter, within
// 0 … TSongSettings::MaxOffsetMs.
int SteppedOffset(int ms, bool later);
// The song page's quiet markers: "" while the song sounds as written.
std::string MarkersText(const TPlaybackSettings& settings);

// What a key command makes of a song's settings, and its notice; nullopt
// for commands that do not touch them.
std::optional<TPlaybackSettings> CommandedPlayback(TKeyCommand command, const TPlaybackSettings& settings);
std::string PlaybackNotice(TKeyCommand command, const TPlaybackSettings& after);

// A volume one step (VolumeStep on each channel) louder or quieter, never
// below the audible minimum.
std::uint32_t SteppedVolume(std::uint32_t volume, bool up);

// What the controls show, handed in by the window.
struct TParentsView {
    std::function<void(const std::string&)> ShowNotice;
    std::function<void(const std::string&)> ShowMarkers;
    // Something the "Für Eltern" panel shows has changed.
    std::function<void()> Changed;
    // A setting could not be stored: told once per run.
    std::function<void(const std::string&)> StoreFailed;
    // The melody's range of a song, where it can be read: the key's notice names it.
    std::function<std::optional<TNoteRange>(const TSongId& song)> MelodyRange;
};

class TParentsControls {
public:
    // `deviceInUse` names the device playing, whose offset applies.
    TParentsControls(TSongSettings& settings, TMidiOutput& device, TParentsView view,
                     std::function<std::string()> deviceInUse);

    // The song control, once it exists.
    void SetSong(TSongControl* song) { song_ = song; }

    // A song is being opened: its remembered settings go to the control.
    void SongOpening(const TSongId& song);
    // A key command; the song keys act only while a song page is shown.
    // False when the command is none of these.
    bool Command(TKeyCommand command, bool songPageShown);

    // The settings of `song`: those of the control for its song, else the
    // remembered ones.
    TPlaybackSettings SettingsOf(const TSongId& song) const;
    // Gives `song` new settings (remembered, and played from the next note
    // when it is the song in the control), with a notice when `notice` is
    // not empty.
    void Change(const TSongId& song, const TPlaybackSettings& settings, const std::string& notice = {});
    // Every song as written; `notice` tells it over the picture.
    void ResetAllSongs(bool notice = true);
    // Whether a small sum is asked before the parents' place opens.
    bool AskSum();
    void SetAskSum(bool ask);

    // The remembered volume goes to the device in use before the volume is
    // first used (a song opened, a volume key, the panel), so that the
    // start-up reads the settings once. A device that refuses it plays at
    // its own volume.
    void RestoreVolume();
    // Another device is in use: it gets its offset at once and the
    // remembered volume in turn.
    void DeviceChanged();
    // One step louder or quieter; `notice` tells the volume over the picture.
    void StepVolume(bool up, bool notice = true);
    // The device in use gets its remembered offset once (a song singing
    // holds its next syllables back by it).
    void RestoreOffset();
    void StepOffset(bool later, bool notice = true);
    // The offset of the device in use, in milliseconds.
    int OffsetShown();
    // The device's volume in percent, or -1 when it cannot be read.
    int VolumeShown();

private:
    void Store(const std::string& error);
    void ShowMarkers();

    TSongSettings& settings_;
    TMidiOutput& device_;
    TParentsView view_;
    std::function<std::string()> deviceInUse_;
    TSongControl* song_ = nullptr;
    bool toldStoreFailure_ = false;
    bool volumeRestored_ = false;
    bool offsetRestored_ = false;
};

} // namespace tirilo

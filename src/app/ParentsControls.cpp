/*
 * Turns a grown-up's key press or panel click into new playback settings, volume or syllable wait,
 * and words the change in German. The free functions work from their arguments alone, so the keys
 * and the parents' place can share them. TParentsControls holds the state: Command works out the
 * next settings with CommandedPlayback, words them with PlaybackNotice and hands both to Change,
 * which clamps, remembers, plays and announces them. Volume and wait belong to the device and are
 * restored once before use, guarded by two flags that DeviceChanged clears. Errors from the
 * settings end in Store, which tells the first one only.
 */
#include "ParentsControls.h"

#include "midiout/MidiOutput.h"
#include "midiout/MidiOutSystem.h"
#include "singalong/SongControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tirilo {

std::string KeyNotice(int key)
{
    if (key == 0)
        return "Tonart wie im Lied";
    // The sign only picks the last word, the amount picks the plural: -1 gives "1 Halbton tiefer",
    // 3 gives "3 Halbtöne höher".
    const int n = std::abs(key);
    return std::to_string(n) + (n == 1 ? " Halbton " : " Halbtöne ") + (key > 0 ? "höher" : "tiefer");
}

std::string TempoNotice(int percent)
{
    return "Tempo " + std::to_string(percent) + " %";
}

std::string MelodyNotice(bool on)
{
    return on ? "Melodie an" : "Melodie aus — jetzt singt ihr allein!";
}

std::string RepeatNotice(bool on)
{
    return std::string("Noch einmal: ") + (on ? "an" : "aus");
}

std::string SongsOwnNotice()
{
    return "Alles wie im Lied";
}

int VolumePercent(std::uint32_t volume)
{
    // One channel lies in the low 16 bits, the other in the high 16. 0xFFFF8000 holds 32768 and
    // 65535, the mean is 49151.5, shown as 75.
    const double mean = ((volume & 0xFFFFu) + (volume >> 16)) / 2.0;
    return static_cast<int>(std::lround(mean * 100.0 / 65535.0));
}

std::string VolumeNotice(std::uint32_t volume)
{
    return "Lautstärke " + std::to_string(VolumePercent(volume)) + " %";
}

std::string OffsetValue(int ms)
{
    return ms == 0 ? "genau mit dem Ton" : "+" + std::to_string(ms) + " ms später";
}

std::string OffsetNotice(int ms)
{
    return "Rote Silbe: " + OffsetValue(ms);
}

std::string KeyValue(int key)
{
    return key == 0 ? "wie im Lied" : KeyNotice(key);
}

std::string GermanNoteName(int note, int spelling)
{
    static const char* const usual[12] = {"c", "cis", "d", "es", "e", "f", "fis", "g", "gis", "a", "b", "h"};
    static const char* const sharps[12] = {"c", "cis", "d", "dis", "e", "f", "fis", "g", "gis", "a", "ais", "h"};
    static const char* const flats[12] = {"c", "des", "d", "es", "e", "f", "ges", "g", "as", "a", "b", "h"};
    const char* const* names = spelling > 0 ? sharps : spelling < 0 ? flats : usual;
    static const char* const marks[] = {"¹", "²", "³", "⁴", "⁵", "⁶"};
    // Note 60 gives 60 / 12 - 1 = 4 and the first mark, note 76 gives 5 and the second. The note
    // must be 0 or more, or the remainder would index before the name table.
    const int octave = note / 12 - 1; // 4: from the middle c up
    std::string name = names[note % 12];
    // Octave 9, from note 120 on, takes the last of the six marks; the limit keeps still higher
    // notes inside the table.
    if (octave >= 4)
        return name + marks[std::min(octave - 4, 5)];
    if (octave == 3)
        return name;
    // The great octave and below: capitals, the contra octave with a ₁.
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    // Every octave below the great one gets the same sign: 47 reads "H", while 35 and 23 both read
    // "H₁".
    return octave == 2 ? name : name + "₁";
}

std::string RangeValue(TNoteRange melody, int key)
{
    // The key serves twice: it moves the range, and its sign picks the spelling. Note 61 reads
    // "cis¹" in a key moved up and "des¹" in one moved down.
    const TNoteRange moved = melody.Moved(key);
    return GermanNoteName(moved.Lowest, key) + " bis " + GermanNoteName(moved.Highest, key);
}

std::string FitWords(TVoiceFit fit)
{
    if (fit.Comfortable())
        return {};
    return std::string("für Kinderstimmen ") + (fit.High && fit.Low ? "hoch und tief" : fit.High ? "hoch" : "tief");
}

std::string RangeNotice(TNoteRange melody, int key)
{
    const std::string fit = FitWords(ChildrenFit(melody, key));
    return "Tonumfang " + RangeValue(melody, key) + (fit.empty() ? "" : " · " + fit);
}

std::string DeviceShown(const std::string& device)
{
    return device == BuiltInSynthesizerName ? "Eingebauter Synthesizer" : device;
}

int SteppedOffset(int ms, bool later)
{
    // At either end the clamp gives back the wait it was given, by which StepOffset sees that
    // there is nothing to change.
    return std::clamp(ms + (later ? TSongSettings::OffsetStepMs : -TSongSettings::OffsetStepMs), 0,
                      TSongSettings::MaxOffsetMs);
}

std::string MarkersText(const TPlaybackSettings& s)
{
    std::string text;
    // The separator goes before each part but the first, so key 2 with repeat on reads "Tonart +2
    // ·  noch einmal".
    auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "  ·  ") + part; };
    if (s.Key != 0)
        add(std::string("Tonart ") + (s.Key > 0 ? "+" : "−") + std::to_string(std::abs(s.Key)));
    if (s.TempoPercent != TPlaybackSettings::OwnTempo)
        add(TempoNotice(s.TempoPercent));
    if (!s.Melody)
        add("ohne Melodie");
    if (s.Repeat)
        add("noch einmal");
    return text;
}

std::optional<TPlaybackSettings> CommandedPlayback(TKeyCommand command, const TPlaybackSettings& settings)
{
    // The cases step a copy without looking at the limits; the single Clamped at the end holds
    // them for all.
    TPlaybackSettings s = settings;
    switch (command) {
    case TKeyCommand::KeyUp: ++s.Key; break;
    case TKeyCommand::KeyDown: --s.Key; break;
    case TKeyCommand::Faster: s.TempoPercent += TPlaybackSettings::TempoStep; break;
    case TKeyCommand::Slower: s.TempoPercent -= TPlaybackSettings::TempoStep; break;
    case TKeyCommand::MelodyOnOff: s.Melody = !s.Melody; break;
    case TKeyCommand::RepeatOnOff: s.Repeat = !s.Repeat; break;
    case TKeyCommand::SongsOwn: s = {}; break;
    default: return std::nullopt;
    }
    return s.Clamped();
}

std::string PlaybackNotice(TKeyCommand command, const TPlaybackSettings& after)
{
    switch (command) {
    case TKeyCommand::KeyUp:
    case TKeyCommand::KeyDown: return KeyNotice(after.Key);
    case TKeyCommand::Faster:
    case TKeyCommand::Slower: return TempoNotice(after.TempoPercent);
    case TKeyCommand::MelodyOnOff: return MelodyNotice(after.Melody);
    case TKeyCommand::RepeatOnOff: return RepeatNotice(after.Repeat);
    case TKeyCommand::SongsOwn: return SongsOwnNotice();
    default: return {};
    }
}

std::uint32_t SteppedVolume(std::uint32_t volume, bool up)
{
    auto step = [up](std::uint32_t v) {
        // Widened to signed 64 bits so that a step down from a small volume goes below zero and is
        // clamped, instead of wrapping round to a huge one. Each channel is held at the ends on
        // its own.
        const std::int64_t next = static_cast<std::int64_t>(v) + (up ? VolumeStep : -VolumeStep);
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(next, TSongSettings::MinVolume, 0xFFFF));
    };
    return step(volume & 0xFFFFu) | (step(volume >> 16) << 16);
}

// Settings and device are kept as references, so both must outlive this object. Commands for a
// song do nothing until SetSong has been called.
TParentsControls::TParentsControls(TSongSettings& settings, TMidiOutput& device, TParentsView view,
                                   std::function<std::string()> deviceInUse)
    : settings_(settings), device_(device), view_(std::move(view)), deviceInUse_(std::move(deviceInUse))
{
}

void TParentsControls::Store(const std::string& error)
{
    // The flag is set only when there is an error, because the empty case ends the test first.
    // Successful stores therefore do not use up the one message.
    if (error.empty() || std::exchange(toldStoreFailure_, true))
        return;
    if (view_.StoreFailed)
        view_.StoreFailed("Die Einstellung kann nicht gespeichert werden (" + error + ")");
}

void TParentsControls::ShowMarkers()
{
    if (view_.ShowMarkers)
        view_.ShowMarkers(song_ ? MarkersText(song_->Playback()) : std::string());
}

void TParentsControls::SongOpening(const TSongId& song)
{
    RestoreVolume();
    RestoreOffset();
    if (song_)
        song_->SetPlayback(settings_.For(song));
    ShowMarkers();
    if (view_.Changed)
        view_.Changed();
}

TPlaybackSettings TParentsControls::SettingsOf(const TSongId& song) const
{
    // The control answers for its own song once that has started; Change makes the same test, so
    // reading and writing agree on where a song's settings live.
    if (song_ && song_->SongStarted() && song_->Current.Id == song)
        return song_->Playback();
    return settings_.For(song);
}

void TParentsControls::Change(const TSongId& song, const TPlaybackSettings& settings, const std::string& notice)
{
    // Clamped first, so that the remembered and the played settings are the same. A store error is
    // kept until the end: the song already plays the change when the failure is told.
    const TPlaybackSettings s = settings.Clamped();
    if (!notice.empty() && view_.ShowNotice)
        view_.ShowNotice(notice);
    const std::string error = settings_.Set(song, s);
    if (song_ && song_->SongStarted() && song_->Current.Id == song) {
        song_->SetPlayback(s);
        ShowMarkers();
    }
    if (view_.Changed)
        view_.Changed();
    Store(error);
}

void TParentsControls::ResetAllSongs(bool notice)
{
    const std::string error = settings_.ResetAll();
    if (song_) {
        // Goes to the control even when no song has started, unlike in Change.
        song_->SetPlayback({});
        ShowMarkers();
    }
    if (notice && view_.ShowNotice)
        view_.ShowNotice("Alle Lieder wie geschrieben");
    if (view_.Changed)
        view_.Changed();
    Store(error);
}

bool TParentsControls::Command(TKeyCommand command, bool songPageShown)
{
    // Volume and wait come before the song test because they belong to the device and work without
    // a song.
    if (command == TKeyCommand::Louder || command == TKeyCommand::Quieter) {
        StepVolume(command == TKeyCommand::Louder);
        return true;
    }
    if (command == TKeyCommand::SyllableLater || command == TKeyCommand::SyllableEarlier) {
        StepOffset(command == TKeyCommand::SyllableLater);
        return true;
    }
    if (!song_ || !song_->SongStarted())
        return false;
    const std::optional<TPlaybackSettings> next = CommandedPlayback(command, song_->Playback());
    if (!next)
        return false;
    // The key counts as handled although nothing changes, so the caller does not take it for an
    // unknown one.
    if (!songPageShown)
        return true;
    std::string notice = PlaybackNotice(command, *next);
    // A new key moves the melody, so its notice gets a second line with the range in the clamped
    // key. Without a readable melody the first line stands alone.
    if (command == TKeyCommand::KeyUp || command == TKeyCommand::KeyDown)
        if (const auto range = view_.MelodyRange ? view_.MelodyRange(song_->Current.Id) : std::nullopt)
            notice += "\n" + RangeNotice(*range, next->Key);
    Change(song_->Current.Id, *next, notice);
    return true;
}

void TParentsControls::RestoreVolume()
{
    // The flag is set before the attempt: a device that throws is not asked again until
    // DeviceChanged.
    if (std::exchange(volumeRestored_, true))
        return;
    try {
        if (const std::optional<std::uint32_t> volume = settings_.Volume())
            device_.SetVolume(*volume);
    } catch (const std::exception&) {
    }
}

bool TParentsControls::AskSum()
{
    return settings_.AskSum();
}

void TParentsControls::SetAskSum(bool ask)
{
    Store(settings_.SetAskSum(ask));
}

void TParentsControls::StepVolume(bool up, bool notice)
{
    // Without this the step would start from the device's own volume and then overwrite the
    // remembered one.
    RestoreVolume();
    const std::uint32_t before = device_.Volume();
    const std::uint32_t volume = SteppedVolume(before, up);
    // At an end nothing is written; the notice tells where the volume stands.
    if (volume != before)
        device_.SetVolume(volume);
    if (notice && view_.ShowNotice)
        view_.ShowNotice(VolumeNotice(volume));
    if (volume == before)
        return;
    if (view_.Changed)
        view_.Changed();
    Store(settings_.SetVolume(volume));
}

int TParentsControls::VolumeShown()
{
    RestoreVolume();
    try {
        return VolumePercent(device_.Volume());
    } catch (const std::exception&) {
        return -1;
    }
}

void TParentsControls::DeviceChanged()
{
    // Both flags must fall, or RestoreOffset would return at once and leave the wait of the
    // previous device in force.
    volumeRestored_ = offsetRestored_ = false;
    RestoreOffset();
}

void TParentsControls::RestoreOffset()
{
    if (std::exchange(offsetRestored_, true))
        return;
    device_.OffsetMs = deviceInUse_ ? settings_.OffsetMs(deviceInUse_()) : 0;
    if (song_)
        song_->OutputDelayChanged();
}

int TParentsControls::OffsetShown()
{
    RestoreOffset();
    return static_cast<int>(std::lround(device_.OffsetMs));
}

void TParentsControls::StepOffset(bool later, bool notice)
{
    const int before = OffsetShown();
    const int ms = SteppedOffset(before, later);
    if (notice && view_.ShowNotice)
        view_.ShowNotice(OffsetNotice(ms));
    if (ms == before)
        return;
    // Kept for this run even where it cannot be stored.
    device_.OffsetMs = ms;
    if (song_)
        song_->OutputDelayChanged();
    if (view_.Changed)
        view_.Changed();
    // The wait is stored under the device's name, so without a way to name the device it lasts for
    // this run only.
    if (deviceInUse_)
        Store(settings_.SetOffsetMs(deviceInUse_(), ms));
}

} // namespace tirilo

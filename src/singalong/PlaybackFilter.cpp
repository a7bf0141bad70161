/*
 * Shapes a song's channel events on their way to the output device and remembers, per channel and
 * key of the song, the pitch that was really sent. Send fills that table when a note starts and
 * consults it for the note's pressure and end, so these follow the note even if the settings have
 * changed. Apply uses the same table to end notes that the new settings would strand.
 */
#include "PlaybackFilter.h"

#include "midi/MidiFile.h"
#include "midiout/MidiOutput.h"
#include "singalong/VoiceRange.h"

#include <algorithm>
#include <cmath>

namespace tirilo {

namespace {

constexpr std::uint8_t NoteOff = 0x80;
constexpr std::uint8_t NoteOn = 0x90;
constexpr std::uint8_t KeyPressure = 0xA0;

} // namespace

TPlaybackSettings TPlaybackSettings::Clamped() const
{
    TPlaybackSettings s = *this;
    s.Key = std::clamp(s.Key, MinKey, MaxKey);
    s.TempoPercent = std::clamp(s.TempoPercent, MinTempo, MaxTempo);
    return s;
}

TPlaybackFilter::TPlaybackFilter(const TMidiFile& clock, TMidiOutput& out) : clock_(clock), out_(out)
{
    // The table has no initialiser of its own, so this call gives it its first valid contents.
    Restart();
}

void TPlaybackFilter::Restart()
{
    for (auto& channel : sounding_)
        channel.fill(-1);
}

void TPlaybackFilter::Apply(const TPlaybackSettings& settings)
{
    const TPlaybackSettings next = settings.Clamped();
    const bool keyMoves = next.Key != settings_.Key;
    const bool melodyGoes = settings_.Melody && !next.Melody;
    // Stored before the note-offs go out: if the device raises an error there, the new settings
    // still stand.
    settings_ = next;
    if (keyMoves)
        EndHeld([](std::uint8_t channel) { return channel != DrumChannel; });
    if (melodyGoes)
        EndHeld([this](std::uint8_t channel) { return channel == melodyChannel_; });
}

template <typename Which>
void TPlaybackFilter::EndHeld(Which which)
{
    // Due at the song's next whole tick, after every note sent so far, so a
    // device that schedules ahead does not end a note before it starts.
    TMidiEvent now;
    now.Time = static_cast<std::int32_t>(std::ceil(clock_.TickPosition()));
    const double dueMs = clock_.DueTime(now);
    for (std::uint8_t channel = 0; channel < 16; ++channel) {
        if (!which(channel))
            continue;
        for (std::int8_t& note : sounding_[channel]) {
            if (note < 0)
                continue;
            const std::uint8_t key = static_cast<std::uint8_t>(note);
            // Cleared whether or not the device is open, and before sending, so the song's own
            // later note-off for this key is dropped.
            note = -1;
            if (out_.Opened())
                out_.PutEvent(TMyMidiEvent(static_cast<std::uint8_t>(NoteOff | channel), key, 0), dueMs);
        }
    }
}

void TPlaybackFilter::LearnMelodyChannel(const TMidiFile& song)
{
    melodyChannel_ = static_cast<std::uint8_t>(MelodyChannelOf(song));
}

std::uint32_t TPlaybackFilter::QuarterMicroseconds(std::uint32_t ownMicroseconds) const
{
    // A higher percentage shortens the quarter: 500000 microseconds become 333333 at 150 percent
    // and 1000000 at 50.
    return static_cast<std::uint32_t>(
        std::llround(static_cast<double>(ownMicroseconds) * TPlaybackSettings::OwnTempo / settings_.TempoPercent));
}

int TPlaybackFilter::Shaped(std::uint8_t channel, int key) const
{
    if (channel == melodyChannel_ && !settings_.Melody)
        return -1;
    if (channel == DrumChannel)
        return key;
    const int moved = key + settings_.Key;
    // A note moved out of the MIDI range is dropped, not folded back: key 125 moved by 5 would be
    // 130 and gives -1.
    return moved >= 0 && moved <= 127 ? moved : -1;
}

void TPlaybackFilter::Send(const TMidiEvent& event, double dueMs)
{
    const std::uint8_t kind = event.Status & 0xF0;
    const std::uint8_t channel = event.Status & 0x0F;
    const bool isNote = kind == NoteOn || kind == NoteOff || kind == KeyPressure;
    if (!isNote || event.Status >= 0xF0) {
        out_.PutEvent(TMyMidiEvent(event.Status, event.Data1, event.Data2), dueMs);
        return;
    }
    const std::uint8_t key = event.Data1 & 0x7F;
    std::int8_t& sounding = sounding_[channel][key];
    // A note-on with velocity 0 counts as a note's end.
    const bool starts = kind == NoteOn && event.Data2 > 0;
    if (starts) {
        const int note = Shaped(channel, key);
        if (note < 0)
            return;
        // Sent before it is noted, so a device that refuses it holds nothing.
        out_.PutEvent(TMyMidiEvent(event.Status, static_cast<std::uint8_t>(note), event.Data2), dueMs);
        sounding = static_cast<std::int8_t>(note);
        return;
    }
    // A note ends, or its pressure changes, at the pitch it started with;
    // one that was never sent or already ended is not sent at all.
    if (sounding < 0)
        return;
    const std::uint8_t note = static_cast<std::uint8_t>(sounding);
    if (kind != KeyPressure)
        sounding = -1;
    // With the key at 2, song key 60 started as 62, so its note-off also goes out as 62.
    out_.PutEvent(TMyMidiEvent(event.Status, note, event.Data2), dueMs);
}

} // namespace tirilo

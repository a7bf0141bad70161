#pragma once
// Key, tempo, melody and "once more" for the audible pass: a grown-up's
// settings that change how a song sounds without changing the song. The
// filter sits between the clock's events and the output device: it moves
// every note but the drums' by the key, keeps the melody's notes back while
// the melody is off, and ends what it holds when a change would leave a
// note sounding at the old pitch or on a silenced channel. The tempo is
// a length of the quarter note for the clock.
#include <array>
#include <cstdint>

namespace tirilo {

class TMidiFile;
class TMidiOutput;
struct TMidiEvent;

struct TPlaybackSettings {
    static constexpr int MinKey = -7, MaxKey = 7;             // semitones
    static constexpr int MinTempo = 50, MaxTempo = 150;       // percent of the song's own tempo
    static constexpr int TempoStep = 10;                      // percent
    static constexpr int OwnTempo = 100;

    int Key = 0;
    int TempoPercent = OwnTempo;
    bool Melody = true;
    bool Repeat = false; // "noch einmal": the song starts again after its end

    bool operator==(const TPlaybackSettings&) const = default;
    // The settings with key and tempo brought into their ranges.
    TPlaybackSettings Clamped() const;
    // How the song sounds by itself.
    bool SongsOwn() const { return *this == TPlaybackSettings{}; }
};

class TPlaybackFilter {
public:
    // Channel 10 (the drums by General MIDI), counted from 0.
    static constexpr std::uint8_t DrumChannel = 9;

    // `clock` gives the due times of the messages the filter adds itself;
    // `out` receives everything.
    TPlaybackFilter(const TMidiFile& clock, TMidiOutput& out);

    const TPlaybackSettings& Settings() const { return settings_; }
    // Takes new settings (clamped). A note held now ends at once when the
    // key moves, or, on the melody's channel, when the melody goes off; the
    // notes that follow sound as the settings say. Sends through the device
    // (and may raise its error).
    void Apply(const TPlaybackSettings& settings);

    // Finds the melody's channel in the loaded song: that of the first note
    // in the track that carries the lyrics (channel 0 when there is none).
    void LearnMelodyChannel(const TMidiFile& song);
    // The melody's channel as the song's library entry names it (0..15).
    void SetMelodyChannel(std::uint8_t channel) { melodyChannel_ = channel & 0x0F; }
    std::uint8_t MelodyChannel() const { return melodyChannel_; }

    // The length of a quarter note at the current tempo, for the song's
    // own length in microseconds.
    std::uint32_t QuarterMicroseconds(std::uint32_t ownMicroseconds) const;

    // Sends one channel event of the song as the settings shape it, due at
    // `dueMs` (TMidiFile::DueTime), or nothing when it is kept back.
    void Send(const TMidiEvent& event, double dueMs);
    // The song starts from its beginning: no note of before is held. (A
    // pause keeps what is held, so that the song's own note-offs still
    // reach the notes they belong to.)
    void Restart();

private:
    // The note a key of the song sounds as on `channel`; -1 when kept back.
    int Shaped(std::uint8_t channel, int key) const;
    // Ends the sounding notes of the channels `which` selects.
    template <typename Which>
    void EndHeld(Which which);

    const TMidiFile& clock_;
    TMidiOutput& out_;
    TPlaybackSettings settings_;
    std::uint8_t melodyChannel_ = 0;
    // The note sent for each channel and key of the song while it sounds;
    // -1 when none.
    std::array<std::array<std::int8_t, 128>, 16> sounding_;
};

} // namespace tirilo

#pragma once
// How high and low a song's melody goes, and the key that suits children's
// voices. Notes are MIDI note numbers (60: the middle c, c¹).
#include <optional>

namespace tirilo {

class TMidiFile;

struct TNoteRange {
    int Lowest = 0;
    int Highest = 0;

    bool operator==(const TNoteRange&) const = default;
    TNoteRange Moved(int semitones) const { return {Lowest + semitones, Highest + semitones}; }
};

// Children sing comfortably from d¹ to e²; a melody that leaves c¹ to e²
// is marked as high or low for them.
inline constexpr TNoteRange ChildrenRange{62, 76};
inline constexpr TNoteRange ChildrenLimits{60, 76};

// The channel that sings: that of the first note in the track carrying the
// lyrics; 0 where no such track has notes.
int MelodyChannelOf(const TMidiFile& song);
// The lowest and highest note the melody's channel sounds, over all
// tracks; none for a song without melody notes. `channel` -1: the channel
// MelodyChannelOf finds.
std::optional<TNoteRange> MelodyRangeOf(const TMidiFile& song, int channel = -1);

// Where a melody moved by a key lies for children's voices.
struct TVoiceFit {
    bool High = false; // above ChildrenLimits
    bool Low = false;  // below ChildrenLimits
    bool Comfortable() const { return !High && !Low; }
};
TVoiceFit ChildrenFit(TNoteRange melody, int key);

// The key (semitones, TPlaybackSettings::MinKey … MaxKey) nearest to the
// song's own that puts the melody inside ChildrenRange; where none does,
// the one that leaves it least (the nearest of those).
int ChildrenKey(TNoteRange melody);

} // namespace tirilo

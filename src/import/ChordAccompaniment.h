#pragma once
// A quiet accompaniment from chord symbols, for a song that brings only its
// melody: the bass plays the root on the bar's first beat (and the fifth on
// the third of four), the chord sounds on the other beats ("oom-pah"; in a
// compound metre on every eighth but the beats' first). Times in quarters.
#include <string_view>
#include <vector>

namespace tirilo {

struct TChordSymbol {
    double StartQ = 0;
    int Root = 0;            // pitch class 0..11 (C = 0)
    std::vector<int> Tones;  // pitch classes, root first
    int Bass = 0;            // pitch class of the bass note (the root unless a slash chord)
};

struct TAccompanimentBar {
    double StartQ = 0;
    double LengthQ = 4;      // as played; shorter than the metre in a pickup
    int Beats = 4;
    int BeatType = 4;
    bool Pickup = false;     // counts its beats from the bar's end
};

struct TAccompanimentNote {
    double StartQ = 0;
    double LengthQ = 0;
    bool Bass = false;       // else a chord tone
    int Key = 60;
    int Velocity = 50;
};

// `chords` sorted by start; each sounds until the next one or `endQ`.
std::vector<TAccompanimentNote> AccompanyChords(const std::vector<TAccompanimentBar>& bars,
                                                const std::vector<TChordSymbol>& chords, double endQ);

// The pitch classes of a MusicXML chord kind ("major", "minor-seventh", ...)
// over `root`; an unknown kind sounds as a major triad.
std::vector<int> ChordTones(int root, std::string_view kind);

} // namespace tirilo

/*
 * Turns chord symbols into bass and chord notes by walking each bar in steps of a beat, or of an
 * eighth in compound metres. Two cursors, the next chord to start and the one now sounding, run on
 * across the bars, so both lists must come in time order. At each step the position within the
 * metre decides between a bass note, the chord's tones and silence. Pitch classes become keys only
 * at the end, folded into one fixed octave for the bass and another for the chords.
 */
#include "import/ChordAccompaniment.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace tirilo {
namespace {

constexpr int ChordLow = 55;    // G3: chord tones lie in G3..F#4, below a children's melody
constexpr int BassLow = 40;     // E2: bass notes lie in E2..D#3
constexpr int ChordVelocity = 44;
constexpr int BassVelocity = 60;
constexpr double Epsilon = 1e-6;

// Each pitch class has just one key in the twelve from `low` up; the second remainder is needed
// because the first can be negative. For C over 55, -55 % 12 is -7, plus 12 gives 5, so the key is
// 60.
int InWindow(int pitchClass, int low)
{
    return low + ((pitchClass - low) % 12 + 12) % 12;
}

} // namespace

std::vector<int> ChordTones(int root, std::string_view kind)
{
    // Semitones above the root of the MusicXML kinds; the rest fall back to
    // the triad their name begins with.
    static const std::map<std::string, std::vector<int>, std::less<>> kinds = {
        {"major", {0, 4, 7}}, {"minor", {0, 3, 7}}, {"augmented", {0, 4, 8}},
        {"diminished", {0, 3, 6}}, {"dominant", {0, 4, 7, 10}}, {"major-seventh", {0, 4, 7, 11}},
        {"minor-seventh", {0, 3, 7, 10}}, {"diminished-seventh", {0, 3, 6, 9}},
        {"augmented-seventh", {0, 4, 8, 10}}, {"half-diminished", {0, 3, 6, 10}},
        {"major-minor", {0, 3, 7, 11}}, {"major-sixth", {0, 4, 7, 9}}, {"minor-sixth", {0, 3, 7, 9}},
        {"dominant-ninth", {0, 4, 7, 10}}, {"major-ninth", {0, 4, 7, 11}}, {"minor-ninth", {0, 3, 7, 10}},
        {"dominant-11th", {0, 4, 7, 10}}, {"major-11th", {0, 4, 7, 11}}, {"minor-11th", {0, 3, 7, 10}},
        {"dominant-13th", {0, 4, 7, 10}}, {"major-13th", {0, 4, 7, 11}}, {"minor-13th", {0, 3, 7, 10}},
        {"suspended-second", {0, 2, 7}}, {"suspended-fourth", {0, 5, 7}}, {"power", {0, 7}},
        {"pedal", {0}}, {"Neapolitan", {0, 4, 7}}, {"Italian", {0, 4, 10}}, {"French", {0, 4, 6, 10}},
        {"German", {0, 4, 7, 10}}, {"Tristan", {0, 3, 6, 10}},
    };
    auto found = kinds.find(kind);
    // A kind missing from the table but starting with "minor" keeps its minor third; the others
    // get the major triad.
    std::vector<int> steps = found != kinds.end() ? found->second
                             : kind.starts_with("minor") ? std::vector<int>{0, 3, 7}
                                                         : std::vector<int>{0, 4, 7};
    std::vector<int> tones;
    for (int step : steps)
        tones.push_back(((root + step) % 12 + 12) % 12);
    return tones;
}

std::vector<TAccompanimentNote> AccompanyChords(const std::vector<TAccompanimentBar>& bars,
                                                const std::vector<TChordSymbol>& chords, double endQ)
{
    std::vector<TAccompanimentNote> notes;
    if (chords.empty())
        return notes;
    std::size_t next = 0;
    const TChordSymbol* current = nullptr;
    for (const TAccompanimentBar& bar : bars) {
        // A chord that starts in a bar left out here is not lost: the next bar's first step picks
        // it up.
        if (bar.LengthQ <= Epsilon || bar.Beats <= 0 || bar.BeatType <= 0)
            continue;
        const double metreQ = bar.Beats * 4.0 / bar.BeatType;
        // 6/8, 9/8 and 12/8 count in dotted quarters, while 3/8 stays simple with three beats of
        // an eighth.
        const bool compound = bar.BeatType == 8 && bar.Beats % 3 == 0 && bar.Beats > 3;
        const double beatQ = compound ? 1.5 : 4.0 / bar.BeatType;
        const double stepQ = compound ? 0.5 : beatQ;
        const int beats = compound ? bar.Beats / 3 : bar.Beats;
        // Position of the bar's start within a whole bar of its metre.
        const double lead = bar.Pickup ? std::max(0.0, metreQ - bar.LengthQ) : 0;
        const double barEnd = std::min(bar.StartQ + bar.LengthQ, endQ);
        // The steps of the bar, each playing the chord sounding at its start.
        const double firstStep = std::ceil(lead / stepQ - Epsilon) * stepQ;
        for (double pos = firstStep; bar.StartQ + pos - lead < barEnd - Epsilon; pos += stepQ) {
            const double t = bar.StartQ + pos - lead;
            bool changed = false;
            // A chord starting between two steps waits for the next step; of several passed at
            // once, the last one sounds.
            while (next < chords.size() && chords[next].StartQ <= t + Epsilon) {
                current = &chords[next++];
                changed = true;
            }
            if (current == nullptr)
                continue;
            // Notes stop at the next chord's start even within a step, so the old harmony never
            // sounds into the new one.
            const double until = std::min(barEnd, next < chords.size() ? chords[next].StartQ : barEnd);
            const double length = std::min(stepQ, until - t);
            if (length <= Epsilon)
                continue;
            const double inBeat = std::fmod(pos, beatQ);
            const int beat = static_cast<int>(std::floor(pos / beatQ + Epsilon));
            // The remainder can fall just short of a full beat through rounding, so both ends
            // count as on the beat.
            const bool onBeat = inBeat < Epsilon || beatQ - inBeat < Epsilon;
            if ((onBeat && beat == 0) || (changed && onBeat)) {
                notes.push_back({t, std::min(length * (beats == 4 ? 2 : 1), until - t) * 0.9, true,
                                 InWindow(current->Bass, BassLow), BassVelocity});
            } else if (onBeat && beats == 4 && beat == 2 && !compound) {
                notes.push_back({t, length * 0.9, true, InWindow(current->Tones.front() + 7, BassLow),
                                 BassVelocity - 8});
            } else if (!onBeat || !compound) {
                for (int tone : current->Tones)
                    notes.push_back({t, length * 0.8, false, InWindow(tone, ChordLow), ChordVelocity});
            }
        }
    }
    // A bass note ends where the next one begins, so no two of a key overlap.
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (!notes[i].Bass)
            continue;
        for (std::size_t j = i + 1; j < notes.size(); ++j) {
            if (notes[j].Bass) {
                // The next bass note in the list is taken as the next in time, which relies on the
                // bars being in order.
                notes[i].LengthQ = std::min(notes[i].LengthQ, (notes[j].StartQ - notes[i].StartQ) * 0.95);
                break;
            }
        }
    }
    return notes;
}

} // namespace tirilo

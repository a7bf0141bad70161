/*
 * Works out which notes a song's melody spans and which transposition suits children's voices. The
 * melody's channel comes from the first track holding both words and a sounding note, and its
 * range is then gathered from all tracks. Callers pass that range to the fit test, which uses
 * ChildrenLimits, or to the key search, which uses the narrower ChildrenRange.
 */
#include "VoiceRange.h"

#include "midi/MidiFile.h"
#include "midiout/MidiFacts.h"
#include "singalong/PlaybackFilter.h"

#include <algorithm>
#include <cstdlib>

namespace tirilo {

namespace {

bool IsSounding(const TMidiEvent& e)
{
    // A note-on with velocity 0 is a note-off in MIDI, so it must not count.
    return Midi::IsChannelMessage(e.Status) && Midi::Kind(e.Status) == Midi::NoteOn && e.Data2 > 0;
}

// Any of the text kinds: songs carry their words as lyrics or as text.
bool IsWords(const TMidiEvent& e)
{
    return e.Status == Midi::Meta && e.Data1 >= Midi::TextMeta && e.Data1 <= Midi::LastTextMeta;
}

// Semitones the melody lies outside ChildrenRange when moved by `key`.
int Outside(TNoteRange melody, int key)
{
    const TNoteRange moved = melody.Moved(key);
    return std::max(0, ChildrenRange.Lowest - moved.Lowest) + std::max(0, moved.Highest - ChildrenRange.Highest);
}

} // namespace

int MelodyChannelOf(const TMidiFile& song)
{
    for (const auto& track : song.Tracks) {
        const auto& events = track->Events;
        if (std::none_of(events.begin(), events.end(), IsWords))
            continue;
        const auto note = std::find_if(events.begin(), events.end(), IsSounding);
        // A track with words but no notes is passed over, and the search goes on.
        if (note != events.end())
            return note->Status & 0x0F;
    }
    return 0;
}

std::optional<TNoteRange> MelodyRangeOf(const TMidiFile& song, int channel)
{
    if (channel < 0)
        channel = MelodyChannelOf(song);
    std::optional<TNoteRange> range;
    for (const auto& track : song.Tracks)
        for (const TMidiEvent& e : track->Events) {
            if (!IsSounding(e) || (e.Status & 0x0F) != channel)
                continue;
            // Seeded from the first note, as the default 0 would stay the lowest.
            if (!range)
                range = TNoteRange{e.Data1, e.Data1};
            range->Lowest = std::min<int>(range->Lowest, e.Data1);
            range->Highest = std::max<int>(range->Highest, e.Data1);
        }
    return range;
}

TVoiceFit ChildrenFit(TNoteRange melody, int key)
{
    const TNoteRange moved = melody.Moved(key);
    return {.High = moved.Highest > ChildrenLimits.Highest, .Low = moved.Lowest < ChildrenLimits.Lowest};
}

int ChildrenKey(TNoteRange melody)
{
    int best = 0;
    for (int key = TPlaybackSettings::MinKey; key <= TPlaybackSettings::MaxKey; ++key) {
        // A melody of 60 to 77 is too wide for any key: keys -1 to 2 all leave 3 semitones
        // outside, so 0 wins.
        const int outside = Outside(melody, key), bestOutside = Outside(melody, best);
        // Ties go to the key nearer the song's own, and then to the lower.
        if (outside < bestOutside || (outside == bestOutside && std::abs(key) < std::abs(best)))
            best = key;
    }
    return best;
}

} // namespace tirilo

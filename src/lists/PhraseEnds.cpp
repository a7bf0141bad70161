/*
 * Gathers the phrase ends of a song from its MIDI bytes. Verse markers and the last note end of
 * any channel come straight from the tracks. The melody channel's events are merged over all
 * tracks, paired into notes, and judged by the rest that follows or by their length against the
 * median. These sources can name the same moment, so the times are sorted and equal ones dropped
 * at the end.
 */
#include "PhraseEnds.h"

#include "import/SmfReader.h"

#include <algorithm>

namespace tirilo {

namespace {

constexpr std::size_t MostEvents = 200000;
constexpr std::uint8_t LyricMeta = 0x05;

// A note-on with velocity 0 is a note-off in MIDI, so it must not open a note.
bool NoteOn(const TSmfChannelEvent& e) { return (e.Status & 0xF0) == 0x90 && e.Data2 > 0; }
bool NoteOff(const TSmfChannelEvent& e) { return (e.Status & 0xF0) == 0x80 || ((e.Status & 0xF0) == 0x90 && e.Data2 == 0); }

} // namespace

std::vector<double> PhraseEnds(std::span<const std::uint8_t> smf, int melodyChannel)
{
    TSmf file;
    try {
        file = ReadSmf(smf, MostEvents);
    } catch (const std::exception&) {
        return {};
    }
    std::vector<double> ends;
    std::vector<TSmfChannelEvent> melody;
    double lastNoteEnd = 0;
    for (const TSmfTrack& track : file.Tracks) {
        for (const TSmfMetaEvent& meta : track.Meta)
            if (meta.Type == LyricMeta && meta.Data == "\r")
                ends.push_back(meta.TimeMs);
        for (const TSmfChannelEvent& e : track.Channel) {
            if (NoteOff(e))
                lastNoteEnd = std::max(lastNoteEnd, e.TimeMs);
            // The channel nibble runs from 0 to 15, so a melodyChannel of -1 matches nothing and
            // melody stays empty.
            if ((e.Status & 0x0F) == melodyChannel && (NoteOn(e) || NoteOff(e)))
                melody.push_back(e);
        }
    }
    // Stable, so that events at the same time keep the order they were read in and a repeated
    // key's end stays ahead of its new start.
    std::stable_sort(melody.begin(), melody.end(), [](const auto& a, const auto& b) { return a.TimeMs < b.TimeMs; });
    // The melody's notes as start and end, in the order they start.
    struct TNote {
        double Start, End;
    };
    std::vector<TNote> notes;
    std::vector<std::pair<int, double>> open; // key, start
    for (const TSmfChannelEvent& e : melody) {
        if (NoteOn(e)) {
            open.emplace_back(e.Data1, e.TimeMs);
            continue;
        }
        // Closes the earliest open start of this key; an end without a start is ignored, and a
        // start without an end yields no note.
        auto found = std::find_if(open.begin(), open.end(), [&](const auto& o) { return o.first == e.Data1; });
        if (found == open.end())
            continue;
        notes.push_back({found->second, e.TimeMs});
        open.erase(found);
    }
    std::stable_sort(notes.begin(), notes.end(), [](const TNote& a, const TNote& b) { return a.Start < b.Start; });
    std::vector<double> lengths;
    for (const TNote& note : notes)
        lengths.push_back(note.End - note.Start);
    std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
    // With an even count this is the upper middle: 800 for 400, 400, 800, 800.
    const double typical = lengths.empty() ? 0 : lengths[lengths.size() / 2];
    double soundingUntil = -1;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // The rest counts from the latest end so far: after ends at 1000 and 900, a start at 1200
        // leaves 200, too short.
        soundingUntil = std::max(soundingUntil, notes[i].End);
        const bool last = i + 1 == notes.size();
        const bool rest = !last && notes[i + 1].Start - soundingUntil >= PhraseRestMs;
        // With a median of 400, a note of 800 is held and one of 700 is not. A median of 0 would
        // make every note held, hence the second test.
        const bool held = notes[i].End - notes[i].Start >= LongNote * typical && typical > 0;
        if (!last && (rest || held))
            ends.push_back(rest ? soundingUntil : notes[i].End);
    }
    if (lastNoteEnd > 0)
        ends.push_back(lastNoteEnd);
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    return ends;
}

} // namespace tirilo

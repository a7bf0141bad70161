#include "PhraseEnds.h"

#include "import/SmfReader.h"

#include <algorithm>

namespace tirilo {

namespace {

constexpr std::size_t MostEvents = 200000;
constexpr std::uint8_t LyricMeta = 0x05;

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
            if ((e.Status & 0x0F) == melodyChannel && (NoteOn(e) || NoteOff(e)))
                melody.push_back(e);
        }
    }
    std::stable_sort(melody.begin(), melody.end(), [](const auto& a, const auto& b) { return a.TimeMs < b.TimeMs; });
    int sounding = 0;
    bool resting = false;
    double silentSince = 0; // while resting
    for (const TSmfChannelEvent& e : melody) {
        if (NoteOn(e)) {
            if (resting && e.TimeMs - silentSince >= PhraseRestMs)
                ends.push_back(silentSince);
            resting = false;
            ++sounding;
        } else if (sounding > 0 && --sounding == 0) {
            resting = true;
            silentSince = e.TimeMs;
        }
    }
    if (lastNoteEnd > 0)
        ends.push_back(lastNoteEnd);
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    return ends;
}

} // namespace tirilo

/*
 * Reads a melody's bytes with the songbook's own reader and holds the result against one rule
 * after another, in an order that counts because later steps lean on what earlier ones have
 * settled. A walk over the tracks gathers the lyric events; then come the tempo, the verse
 * markers, the raw bytes and a silent pass that fills the display lines. A breach is told in
 * `Fault`, while fields filled before it keep their values and the others their defaults.
 */
#include "support/MelodyDialect.h"

#include "base/Errors.h"
#include "midi/MidiFile.h"
#include "midiout/MidiFacts.h"
#include "midiout/MidiOutput.h"
#include "singalong/PlaybackFilter.h"
#include "singalong/SilentPass.h"
#include "midi/ManualClock.h"
#include "support/MidiOutTestDouble.h"

#include <algorithm>

namespace tirilo {

namespace {

// The last display line of each verse: the line before each empty line the
// builder appends after a verse.
std::string ShortVerseEnd(const TStringList& lines)
{
    // Starts at 1 because the verse's last line is at i - 1; the second of two empty lines in a
    // row is passed over. Sizes count bytes, which in code page 1252 are characters: "Ole!" with 4
    // is returned, "Olen!" with 5 is not.
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].empty() && !lines[i - 1].empty() && lines[i - 1].size() <= 4)
            return lines[i - 1];
    return {};
}

} // namespace

TDialectCheck CheckMelodyDialect(const std::string& bytes, double roomMs)
{
    TDialectCheck check;
    ManualClockServices services;
    TMidiFile midi(services.Get());
    try {
        midi.LoadFromBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    } catch (const Exception& e) {
        check.Fault = std::string("the reader fails: ") + e.what();
        return check;
    }
    // One factor serves the whole song, which is right only with a single tempo, so the times
    // count on the tempo check below. At 500000 microseconds and 192 ticks per quarter note, 960
    // ticks last 2500 ms.
    const double tickMs = midi.MicrosecondsPerTick() / 1000.0;
    int tempos = 0;
    int lyricTrack = -1;
    std::int32_t lastTick = 0;
    struct TLyric {
        std::int32_t tick;
        std::string text;
    };
    std::vector<TLyric> lyrics;
    for (std::size_t t = 0; t < midi.Tracks.size(); ++t) {
        for (const TMidiEvent& e : midi.Tracks[t]->Events) {
            lastTick = std::max(lastTick, e.Time);
            if (e.Status != Midi::Meta) {
                // Does not return at once: a text event fault met later in the walk replaces this
                // message, otherwise the test after the loops returns it.
                if (!Midi::IsChannelMessage(e.Status))
                    check.Fault = "an event that is no channel message";
                continue;
            }
            if (e.Data1 == Midi::TempoMeta)
                ++tempos;
            if (!Midi::IsTextMeta(e.Data1))
                continue;
            if (e.Data1 != Midi::LyricMeta)
                return check.Fault = "a text event of type " + std::to_string(e.Data1), check;
            if (lyricTrack >= 0 && lyricTrack != static_cast<int>(t))
                return check.Fault = "lyrics in two tracks", check;
            lyricTrack = static_cast<int>(t);
            lyrics.push_back({e.Time, e.Text});
        }
    }
    if (!check.Fault.empty())
        return check;
    check.LengthMs = lastTick * tickMs;
    if (tempos != 1)
        return check.Fault = std::to_string(tempos) + " tempo events", check;
    if (lyrics.empty() || lyrics.back().text != Midi::VerseMarker)
        return check.Fault = "the lyrics do not end with a verse marker", check;
    for (std::size_t i = 0; i < lyrics.size(); ++i) {
        const TLyric& l = lyrics[i];
        if (l.text != Midi::VerseMarker) {
            if (l.text.empty() || l.text.find_first_of("\r\n") != std::string::npos)
                return check.Fault = "a syllable \"" + l.text + "\"", check;
            continue;
        }
        // `back` needs a text that is not empty; the syllable before has already passed that test
        // in its own round.
        if (i == 0 || lyrics[i - 1].text == Midi::VerseMarker || lyrics[i - 1].tick != l.tick ||
            lyrics[i - 1].text.back() != ' ')
            return check.Fault = "a verse marker not right after a word's end at its tick", check;
        // The last marker has no syllable after it, so its room runs to the latest event of all
        // tracks.
        std::int32_t next = lastTick;
        for (std::size_t j = i + 1; j < lyrics.size(); ++j)
            if (lyrics[j].text != Midi::VerseMarker) {
                next = lyrics[j].tick;
                break;
            }
        // The small tolerance keeps an exact fit from failing through rounding.
        if ((next - l.tick) * tickMs < roomMs - 1e-6)
            return check.Fault = "only " + std::to_string((next - l.tick) * tickMs) + " ms after a verse marker", check;
    }
    // Each lyric event's whole data is its text: no zero byte cut it short.
    std::size_t lyricBytes = 0;
    for (const TLyric& l : lyrics)
        lyricBytes += l.text.size();
    std::size_t stored = 0;
    for (std::size_t at = bytes.find("\xFF\x05"); at != std::string::npos; at = bytes.find("\xFF\x05", at + 2)) {
        std::size_t pos = at + 2, length = 0;
        // The length has seven bits per byte, highest first, and a set top bit means another byte
        // follows: 0x81 0x00 gives 128.
        for (int k = 0; k < 4 && pos < bytes.size(); ++k) {
            const auto b = static_cast<std::uint8_t>(bytes[pos++]);
            length = (length << 7) | (b & 0x7F);
            if (!(b & 0x80))
                break;
        }
        stored += length;
    }
    if (stored < lyricBytes)
        return check.Fault = "lyric events hold less than their texts", check;

    std::string lineBuffer;
    TLyricLineBuilder builder(check.Lines, lineBuffer);
    if (!RunSilentPass(midi, builder))
        return check.Fault = "the silent pass does not end", check;
    if (const std::string shortLine = ShortVerseEnd(check.Lines); !shortLine.empty())
        return check.Fault = "a verse ends with the short line \"" + shortLine + "\"", check;
    // Reached only when no rule was broken, so with a fault `LearnedChannel` stays -1.
    TMidiOutTestDouble system;
    TMidiOutput out(system);
    TPlaybackFilter filter(midi, out);
    filter.LearnMelodyChannel(midi);
    check.LearnedChannel = filter.MelodyChannel();
    return check;
}

} // namespace tirilo

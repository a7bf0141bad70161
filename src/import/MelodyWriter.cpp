#include "import/MelodyWriter.h"

#include "base/Cp1252.h"
#include "import/Importers.h"
#include "import/TextCoding.h"
#include "midiout/MidiFacts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace tirilo {

namespace {

constexpr double DefaultQuarterMs = 500;
constexpr double LeastQuarterMs = 10;     // tempos outside these are taken as no tempo at all
constexpr double MostQuarterMs = 16000;   // below the largest tempo a file can hold (16.7 s)
constexpr int LeastTicksPerQuarter = 96;
constexpr int MostTicksPerQuarter = 0x7FFF;
constexpr std::int64_t MostTicks = 0x0FFFFFFF; // the largest delta time a file can hold; 37 hours at the longest tick
constexpr std::size_t FirstLineCount = 4;
constexpr std::size_t MostNamedCharacters = 12;
constexpr int DrumChannel = 9; // channel 10 by General MIDI, never the melody

// Order of events at one tick: a note ends before anything starts, the
// syllable and then the verse marker come before the notes that start.
enum TOrder : std::uint8_t { EndsNote, Controls, Syllable, Marker, StartsNote };

struct TEvent {
    std::int64_t tick = 0;
    TOrder order = Controls;
    std::uint8_t status = 0, data1 = 0, data2 = 0;
    const std::string* text = nullptr; // syllables and the marker
};

struct TSyllable {
    double ms = 0;
    std::int64_t tick = 0;
    std::string text; // code page 1252, without the word's space
    bool wordEnd = false, verseEnd = false;
};

bool IsNoteEnd(std::uint8_t status, std::uint8_t velocity)
{
    return Midi::Kind(status) == Midi::NoteOff || (Midi::Kind(status) == Midi::NoteOn && velocity == 0);
}

bool IsNoteStart(std::uint8_t status, std::uint8_t velocity)
{
    return Midi::Kind(status) == Midi::NoteOn && velocity > 0;
}

// The syllables as the songbook stores them: code page 1252, one line each,
// no empty one; every verse ends with a word's end, the last one included.
std::vector<TSyllable> CleanSyllables(const std::vector<TScoreSyllable>& syllables, std::vector<char32_t>& missing)
{
    std::vector<TSyllable> out;
    double lastMs = 0;
    for (const TScoreSyllable& s : syllables) {
        std::string text;
        const auto take = [&](char32_t c) {
            if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
                c = ' ';
            const int b = Cp1252Byte(c);
            if (b < 0) {
                // Named up to a dozen, and "…" for more.
                if (missing.size() <= MostNamedCharacters && std::find(missing.begin(), missing.end(), c) == missing.end())
                    missing.push_back(c);
                text += '?';
            } else if (b != ' ' || (!text.empty() && text.back() != ' ')) {
                text += static_cast<char>(b);
            }
        };
        if (IsStrictUtf8(s.Text))
            ForEachUtf8(s.Text, take);
        else
            ForEachUtf8(Cp1252ToUtf8(s.Text), take);
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        double ms = std::isfinite(s.TimeMs) ? std::max(s.TimeMs, 0.0) : lastMs;
        ms = std::max(ms, lastMs);
        if (text.empty()) {
            // The ends it marks go to the syllable before, within its verse.
            if (!out.empty() && !out.back().verseEnd) {
                out.back().wordEnd = out.back().wordEnd || s.WordEnd;
                out.back().verseEnd = s.VerseEnd;
            }
            continue;
        }
        lastMs = ms;
        out.push_back({ms, 0, std::move(text), s.WordEnd, s.VerseEnd});
    }
    if (!out.empty())
        out.back().verseEnd = true;
    for (TSyllable& s : out)
        s.wordEnd = s.wordEnd || s.verseEnd;
    return out;
}

// Lays the words out into lines as the line builder does (greedy up to the
// line limit, a verse's rest as its last line, an empty line after each
// verse) and gives a line shorter than the shortest the display can leave
// spaces after its last word.
std::vector<std::string> LayOutLines(std::vector<TSyllable>& syllables)
{
    std::vector<std::string> lines;
    std::string line, word;
    std::size_t lineLast = 0; // the syllable that ends the line's last word
    const auto finishLine = [&]() {
        if (!line.empty() && line.size() < TMelodyWriter::ShortestLine) {
            const std::size_t pad = TMelodyWriter::ShortestLine - line.size();
            syllables[lineLast].text.append(pad, ' ');
            line.append(pad, ' ');
        }
        lines.push_back(line);
        line.clear();
    };
    for (std::size_t i = 0; i < syllables.size(); ++i) {
        const TSyllable& s = syllables[i];
        word += s.text;
        if (s.wordEnd) {
            word += ' ';
            if (line.size() + word.size() > TMelodyWriter::LineLimit)
                finishLine();
            line += word;
            lineLast = i;
            word.clear();
        }
        if (s.verseEnd) {
            finishLine();
            lines.emplace_back();
        }
    }
    return lines;
}

void PutVarLen(std::string& out, std::uint32_t value)
{
    char bytes[5];
    int n = 0;
    bytes[n++] = static_cast<char>(value & 0x7F);
    while (value >>= 7)
        bytes[n++] = static_cast<char>(0x80 | (value & 0x7F));
    while (n)
        out += bytes[--n];
}

void PutBigEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutChunk(std::string& out, const char* id, const std::string& data)
{
    out += id;
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()), 4);
    out += data;
}

// One track chunk: the events in time order (stable by their order at a
// tick), channel messages with running status, and the end of the track.
std::string TrackChunk(std::vector<TEvent>& events, std::int64_t endTick)
{
    std::stable_sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::string data;
    std::int64_t now = 0;
    std::uint8_t running = 0;
    for (const TEvent& e : events) {
        PutVarLen(data, static_cast<std::uint32_t>(e.tick - now));
        now = e.tick;
        if (e.text) {
            data += static_cast<char>(Midi::Meta);
            data += static_cast<char>(Midi::LyricMeta);
            PutVarLen(data, static_cast<std::uint32_t>(e.text->size()));
            data += *e.text;
            running = 0; // a meta event ends running status
            continue;
        }
        if (e.status != running)
            data += static_cast<char>(e.status);
        running = e.status;
        data += static_cast<char>(e.data1);
        if (Midi::DataBytes(e.status) == 2)
            data += static_cast<char>(e.data2);
    }
    PutVarLen(data, static_cast<std::uint32_t>(endTick - now));
    data += "\xFF\x2F";
    data += '\0';
    std::string chunk;
    PutChunk(chunk, "MTrk", data);
    return chunk;
}

// Leaves out the notes that would last no tick at all and note ends that
// end no note: a note that starts and ends at one tick would otherwise,
// with ends sorted first at a tick, sound on to the end.
void DropEmptyNotes(std::vector<TEvent>& events)
{
    std::stable_sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) { return a.tick < b.tick; });
    const auto key = [](const TEvent& e) { return Midi::Channel(e.status) * 128 + e.data1; };
    std::vector<int> sounding(Midi::Channels * 128, 0);
    std::vector<std::vector<std::size_t>> starting(Midi::Channels * 128); // this tick's note starts not yet ended
    std::vector<bool> drop(events.size(), false);
    for (std::size_t first = 0; first < events.size();) {
        std::size_t last = first;
        while (last < events.size() && events[last].tick == events[first].tick)
            ++last;
        for (std::size_t i = first; i < last; ++i)
            if (events[i].order == StartsNote)
                starting[key(events[i])].push_back(i);
        for (std::size_t i = first; i < last; ++i) {
            if (events[i].order != EndsNote)
                continue;
            const int k = key(events[i]);
            if (sounding[k] > 0) {
                --sounding[k];
                continue;
            }
            drop[i] = true;
            if (!starting[k].empty()) {
                drop[starting[k].back()] = true;
                starting[k].pop_back();
            }
        }
        for (std::size_t i = first; i < last; ++i) {
            if (events[i].order != StartsNote)
                continue;
            const int k = key(events[i]);
            if (!drop[i])
                ++sounding[k];
            starting[k].clear();
        }
        first = last;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (!drop[i])
            events[kept++] = events[i];
    events.resize(kept);
}

std::string NamedCharacters(const std::vector<char32_t>& missing)
{
    std::string list;
    for (std::size_t i = 0; i < missing.size() && i < MostNamedCharacters; ++i) {
        if (i > 0)
            list += ", ";
        AppendUtf8(list, missing[i]);
    }
    if (missing.size() > MostNamedCharacters)
        list += " …";
    return list;
}

} // namespace

TWrittenMelody TMelodyWriter::Write(const TSongScore& score)
{
    TWrittenMelody written;
    std::vector<char32_t> missing;
    std::vector<TSyllable> syllables = CleanSyllables(score.Syllables, missing);
    if (syllables.empty())
        return written;

    // One tempo; ticks short enough that every event keeps its time.
    const double quarterMs = std::isfinite(score.QuarterMs) && score.QuarterMs >= LeastQuarterMs &&
                                     score.QuarterMs <= MostQuarterMs
                                 ? score.QuarterMs
                                 : DefaultQuarterMs;
    const std::uint32_t quarterUs = static_cast<std::uint32_t>(std::llround(quarterMs * 1000));
    const int ticksPerQuarter = std::clamp(static_cast<int>(std::ceil(quarterUs / 1000.0 / LongestTickMs)),
                                           LeastTicksPerQuarter, MostTicksPerQuarter);
    // The tick the reader will take: the tempo as written over the division.
    const double tickMs = quarterUs / 1000.0 / ticksPerQuarter;
    const auto toTick = [&](double ms) {
        const double ticks = ms / tickMs;
        return ticks >= static_cast<double>(MostTicks) ? MostTicks : std::llround(ticks);
    };

    const int melody = score.MelodyChannel >= 0 && score.MelodyChannel < Midi::Channels &&
                               score.MelodyChannel != DrumChannel
                           ? score.MelodyChannel
                           : -1;
    std::vector<TEvent> channelEvents;
    channelEvents.reserve(score.Messages.size());
    for (const TScoreMessage& m : score.Messages) {
        if (!Midi::IsChannelMessage(m.Status) || !std::isfinite(m.TimeMs))
            continue;
        TEvent e;
        e.tick = toTick(std::max(m.TimeMs, 0.0));
        e.status = m.Status;
        e.data1 = m.Data1 & 0x7F;
        e.data2 = Midi::DataBytes(m.Status) == 2 ? (m.Data2 & 0x7F) : 0;
        e.order = IsNoteEnd(e.status, e.data2) ? EndsNote : IsNoteStart(e.status, e.data2) ? StartsNote : Controls;
        channelEvents.push_back(e);
    }
    DropEmptyNotes(channelEvents);
    for (TSyllable& s : syllables)
        s.tick = toTick(s.ms);

    // Room after each verse: where the next verse (or the song's end) comes
    // too soon, everything after the marker's tick comes later.
    const std::int64_t room = static_cast<std::int64_t>(std::ceil(RoomAfterVerseMs / tickMs));
    std::int64_t lastTick = syllables.back().tick;
    if (std::isfinite(score.EndMs) && score.EndMs > 0)
        lastTick = std::max<std::int64_t>(lastTick, toTick(score.EndMs));
    for (const TEvent& e : channelEvents)
        lastTick = std::max(lastTick, e.tick);
    struct TInsertion {
        std::int64_t after; // ticks after this one move
        std::int64_t ticks;
    };
    std::vector<TInsertion> insertions;
    std::int64_t moved = 0; // ticks the syllables from here on move
    for (std::size_t i = 0; i < syllables.size(); ++i) {
        TSyllable& s = syllables[i];
        const std::int64_t unmoved = s.tick;
        s.tick += moved;
        if (!s.verseEnd)
            continue;
        const std::int64_t next = (i + 1 < syllables.size() ? syllables[i + 1].tick : lastTick) + moved;
        const std::int64_t gap = std::max<std::int64_t>(next - s.tick, 0);
        // A tick short is the rounding of a score that has the room.
        if (gap < room - 1) {
            insertions.push_back({unmoved, room - gap});
            moved += room - gap;
        }
    }
    std::size_t insertion = 0;
    std::int64_t shift = 0;
    std::stable_sort(channelEvents.begin(), channelEvents.end(),
                     [](const TEvent& a, const TEvent& b) { return a.tick < b.tick; });
    for (TSyllable& s : syllables)
        s.tick = std::min(s.tick, MostTicks);
    std::int64_t endTick = std::min(syllables.back().tick + room, MostTicks);
    for (TEvent& e : channelEvents) {
        while (insertion < insertions.size() && insertions[insertion].after < e.tick)
            shift += insertions[insertion++].ticks;
        e.tick = std::min(e.tick + shift, MostTicks);
        endTick = std::max(endTick, e.tick);
    }
    // The score's own end, a rest after the last note included.
    std::int64_t endShift = 0;
    for (const TInsertion& i : insertions)
        if (i.after < lastTick)
            endShift += i.ticks;
    endTick = std::max(endTick, std::min(lastTick + endShift, MostTicks));

    written.Lines = LayOutLines(syllables);
    for (std::string& line : written.Lines)
        line = Cp1252ToUtf8(line);
    for (TSyllable& s : syllables)
        if (s.wordEnd)
            s.text += ' ';

    // The melody's channel and the lyrics in one track, the other channels
    // after it, one track each.
    std::array<std::vector<TEvent>, Midi::Channels> byChannel;
    for (const TEvent& e : channelEvents)
        byChannel[Midi::Channel(e.status)].push_back(e);
    std::vector<TEvent> lyricTrack = melody >= 0 ? byChannel[melody] : std::vector<TEvent>{};
    static const std::string marker(Midi::VerseMarker);
    for (const TSyllable& s : syllables) {
        lyricTrack.push_back({s.tick, Syllable, 0, 0, 0, &s.text});
        if (s.verseEnd)
            lyricTrack.push_back({s.tick, Marker, 0, 0, 0, &marker});
    }
    for (const TEvent& e : lyricTrack) {
        if (!e.text && e.order == StartsNote) {
            written.MelodyChannel = melody;
            break;
        }
    }

    std::string conductor;
    conductor += '\0';
    conductor += "\xFF\x51\x03";
    PutBigEndian(conductor, quarterUs, 3);
    PutVarLen(conductor, static_cast<std::uint32_t>(endTick));
    conductor += "\xFF\x2F";
    conductor += '\0';
    std::string tracks;
    PutChunk(tracks, "MTrk", conductor);
    int trackCount = 2;
    tracks += TrackChunk(lyricTrack, endTick);
    for (int channel = 0; channel < Midi::Channels; ++channel) {
        if (channel == melody || byChannel[channel].empty())
            continue;
        tracks += TrackChunk(byChannel[channel], endTick);
        ++trackCount;
    }
    std::string header;
    PutBigEndian(header, 1, 2);
    PutBigEndian(header, static_cast<std::uint32_t>(trackCount), 2);
    PutBigEndian(header, static_cast<std::uint32_t>(ticksPerQuarter), 2);
    PutChunk(written.Bytes, "MThd", header);
    written.Bytes += tracks;

    if (!missing.empty())
        written.Notices.push_back("Diese Zeichen kann das Liederbuch nicht zeigen, im Liedtext steht dafür ein "
                                  "Fragezeichen: " + NamedCharacters(missing) + ".");
    if (!insertions.empty()) {
        const std::string verses = insertions.size() == 1 ? "einer Strophe" : std::to_string(insertions.size()) + " Strophen";
        written.Notices.push_back("Nach " + verses + " klingt der letzte Ton länger, damit die Pause zwischen den "
                                  "Strophen Platz hat.");
    }
    return written;
}

TImportedSong ImportedSongFromScore(const TSongScore& score, std::string_view fileName, std::string format)
{
    TWrittenMelody written = TMelodyWriter::Write(score);
    if (written.Bytes.empty())
        throw EImportError(ImportErrorText(fileName, "die Datei enthält keinen Liedtext zum Mitsingen"));
    TImportedSong song;
    song.Title = score.Title;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!song.Title.empty() && blank(song.Title.back()))
        song.Title.pop_back();
    song.Title.erase(0, std::find_if_not(song.Title.begin(), song.Title.end(), blank) - song.Title.begin());
    if (song.Title.empty())
        song.Title = TitleFromFileName(fileName);
    song.Melody = std::move(written.Bytes);
    song.MelodyChannel = written.MelodyChannel;
    for (const std::string& line : written.Lines) {
        if (song.FirstLines.size() == FirstLineCount)
            break;
        if (!line.empty())
            song.FirstLines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
    song.Notices = score.Notices;
    song.Notices.insert(song.Notices.end(), written.Notices.begin(), written.Notices.end());
    song.Format = std::move(format);
    return song;
}

} // namespace tirilo

/*
 * Turns the bytes of a Standard MIDI File into tracks of events timed in milliseconds. ReadSmf
 * takes off a RIFF wrapper, checks the header and walks the chunks, handing track chunks to
 * TTrackParser, which stores events and, in a parallel TRawTrack, their ticks. Times are filled in
 * only after the last chunk, because a tempo event in one track can govern the others. The parser
 * refers to the result itself, so the event count and the damage flag run across tracks. A bad
 * header throws; damage inside a track ends that track but keeps what was read.
 */
#include "import/SmfReader.h"

#include <algorithm>
#include <cstring>

namespace tirilo {

namespace {

constexpr std::uint32_t DefaultQuarterUs = 500000; // 120 quarters a minute until a tempo event says otherwise
constexpr int MaxVarLenBytes = 4;                  // the standard's longest variable-length quantity
constexpr std::uint8_t MetaByte = 0xFF;
constexpr std::uint8_t SysExByte = 0xF0;
constexpr std::uint8_t SysExEscapeByte = 0xF7;
constexpr std::uint8_t EndOfTrackType = 0x2F;
constexpr std::uint8_t TempoType = 0x51;

const char* const NotMidi = "es ist keine MIDI-Datei";
const char* const DamagedHeader = "die Datei ist beschädigt";

// The caller must have checked that `bytes` bytes are there, four at most. The tempo bytes 07 A1
// 20 give 500000.
std::uint32_t BigEndian(const std::uint8_t* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

// Seven bits a byte, high bit set on all but the last: 81 48 gives 1 * 128 + 72 = 200. False when
// the data ends first or the fourth byte still asks for more; `pos` has then already moved.
bool ReadVarLen(std::span<const std::uint8_t> data, std::size_t& pos, std::uint32_t& value)
{
    value = 0;
    for (int i = 0; i < MaxVarLenBytes; ++i) {
        if (pos >= data.size())
            return false;
        const std::uint8_t b = data[pos++];
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return false;
}

// Expects a channel status, 0x80..0xEF: 0xC5 gives 1, 0x95 gives 2.
int ChannelDataBytes(std::uint8_t status)
{
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Data bytes that follow a system common byte on the wire (F1 quarter frame,
// F2 song position, F3 song select); none for the rest. Illegal in a file,
// but some files hold them.
int SystemDataBytes(std::uint8_t status)
{
    switch (status) {
    case 0xF1:
    case 0xF3: return 1;
    case 0xF2: return 2;
    default: return 0;
    }
}

// A number with its thousands apart, as German writes it: "200 000".
std::string Grouped(std::size_t number)
{
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes in wherever a multiple of three digits is left: in "200000" only at i = 3.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ' ';
        grouped += digits[i];
    }
    return grouped;
}

// A track as read, before its ticks become milliseconds.
struct TRawTrack {
    // Entry i belongs to entry i of the track's Channel or Meta, so both sides must grow together;
    // Retime relies on it.
    std::vector<std::int64_t> channelTicks, metaTicks;
    std::vector<std::pair<std::int64_t, std::uint32_t>> tempos; // tick, microseconds per quarter
    std::int64_t endTick = 0;
};

class TTrackParser {
public:
    TTrackParser(TSmf& smf, std::size_t maxEvents) : smf_(smf), maxEvents_(maxEvents) {}

    // Reads one chunk's events until end of track, the end of the data or damage. Tick and running
    // status are local, so neither carries over into the next track.
    void Parse(std::span<const std::uint8_t> data, TSmfTrack& track, TRawTrack& raw)
    {
        std::size_t pos = 0;
        std::uint8_t running = 0;
        std::int64_t tick = 0;
        while (pos < data.size()) {
            std::uint32_t delta;
            // A delta time with no event behind it is damage too; this check also makes the read
            // of data[pos] below valid.
            if (!ReadVarLen(data, pos, delta) || pos >= data.size())
                return Damaged();
            tick += delta;
            raw.endTick = tick;
            // Counted before it is decoded, so tempo, system-exclusive and skipped events use up
            // the limit as well.
            Count();
            const std::uint8_t b = data[pos];
            if (b == MetaByte) {
                ++pos;
                if (pos >= data.size())
                    return Damaged();
                const std::uint8_t type = data[pos++];
                std::uint32_t length;
                // Compared with what is left rather than as pos + length, so the sum cannot
                // overflow.
                if (!ReadVarLen(data, pos, length) || length > data.size() - pos)
                    return Damaged();
                const std::uint8_t* first = data.data() + pos;
                pos += length;
                // endTick already holds this event's tick, so a rest before the end of track
                // counts. Bytes after it in the chunk are ignored; ReadSmf moves on by the chunk's
                // own length.
                if (type == EndOfTrackType)
                    return;
                if (type == TempoType) {
                    // Fewer than three bytes or no time at all carry no tempo.
                    const std::uint32_t us = length >= 3 ? BigEndian(first, 3) : 0;
                    if (us > 0)
                        raw.tempos.emplace_back(tick, us);
                    continue;
                }
                // The time stays 0 until Retime or RetimeFixed fills it in from metaTicks.
                track.Meta.push_back({0, type, std::string(reinterpret_cast<const char*>(first), length)});
                raw.metaTicks.push_back(tick);
            } else if (b == SysExByte || b == SysExEscapeByte) {
                ++pos;
                std::uint32_t length;
                if (!ReadVarLen(data, pos, length) || length > data.size() - pos)
                    return Damaged();
                pos += length;
            } else if (b > SysExByte) {
                ++pos;
                // Stops at a byte with its high bit set, so that a short message does not swallow
                // the start of what follows.
                for (int i = SystemDataBytes(b); i > 0 && pos < data.size() && data[pos] < 0x80; --i)
                    ++pos;
            } else {
                // A data byte where a status byte could stand goes on with the
                // last channel status: the standard's running status, kept
                // across meta and system-exclusive events as players keep it.
                if (b & 0x80) {
                    running = b;
                    ++pos;
                } else if (running == 0) {
                    return Damaged();
                }
                // From here `pos` is at the first data byte, whether the status was read just now
                // or is the running one.
                const int bytes = ChannelDataBytes(running);
                if (data.size() - pos < static_cast<std::size_t>(bytes))
                    return Damaged();
                TSmfChannelEvent event;
                event.Status = running;
                event.Data1 = data[pos];
                event.Data2 = bytes == 2 ? data[pos + 1] : 0;
                // A status byte in a data position means the stream is out of step, so the track
                // ends here instead of guessing where the next event starts.
                if (event.Data1 >= 0x80 || event.Data2 >= 0x80)
                    return Damaged();
                pos += bytes;
                track.Channel.push_back(event);
                raw.channelTicks.push_back(tick);
            }
        }
    }

    // Counts an event (a track chunk counts as one, so that a file of empty
    // tracks stays within the limit too).
    void Count()
    {
        // Exactly maxEvents still passes; the next one throws and the whole read is given up.
        if (++smf_.Events > maxEvents_)
            throw ESmfError("die Datei enthält mehr als " + Grouped(maxEvents_) + " Noten und Steuerbefehle");
    }

private:
    void Damaged() { smf_.Damaged = true; }

    TSmf& smf_;
    std::size_t maxEvents_;
};

// Ticks to milliseconds along a tempo map.
class TTempoMap {
public:
    // `tempos` sorted by tick; each holds from its tick on.
    TTempoMap(const std::vector<std::pair<std::int64_t, std::uint32_t>>& tempos, int ticksPerQuarter,
              std::uint32_t startUs, double startMs)
    {
        // The segment at tick 0 is there even without tempos; Ms and LastUs need at least one.
        Segment first{0, startMs, startUs / 1000.0 / ticksPerQuarter, startUs};
        segments_.push_back(first);
        for (const auto& [tick, us] : tempos) {
            Segment& last = segments_.back();
            const double ms = last.ms + static_cast<double>(tick - last.tick) * last.msPerTick;
            // A later tempo at the same tick replaces the earlier one, so no segment has zero
            // length and a tempo at tick 0 overrides the start value.
            if (tick == last.tick) {
                last.msPerTick = us / 1000.0 / ticksPerQuarter;
                last.us = us;
            } else {
                segments_.push_back({tick, ms, us / 1000.0 / ticksPerQuarter, us});
            }
        }
    }

    double Ms(std::int64_t tick) const
    {
        // Finds the first segment that starts after the tick; the one before it is in force. For
        // ticks from 0 on there is one, as the first segment starts at 0.
        const auto after = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                            [](std::int64_t t, const Segment& s) { return t < s.tick; });
        const Segment& s = *(after - 1);
        return s.ms + static_cast<double>(tick - s.tick) * s.msPerTick;
    }

    std::uint32_t LastUs() const { return segments_.back().us; }

    void AppendTempos(std::vector<TSmfTempo>& out) const
    {
        for (const Segment& s : segments_)
            out.push_back({s.ms, s.us});
    }

private:
    struct Segment {
        std::int64_t tick;
        double ms;
        double msPerTick;
        std::uint32_t us;
    };
    std::vector<Segment> segments_;
};

void Retime(TSmfTrack& track, const TRawTrack& raw, const TTempoMap& map)
{
    for (std::size_t i = 0; i < track.Channel.size(); ++i)
        track.Channel[i].TimeMs = map.Ms(raw.channelTicks[i]);
    for (std::size_t i = 0; i < track.Meta.size(); ++i)
        track.Meta[i].TimeMs = map.Ms(raw.metaTicks[i]);
    track.EndMs = map.Ms(raw.endTick);
}

// For time code, where a tick has a fixed length and tempo events do not matter.
void RetimeFixed(TSmfTrack& track, const TRawTrack& raw, double msPerTick)
{
    for (std::size_t i = 0; i < track.Channel.size(); ++i)
        track.Channel[i].TimeMs = static_cast<double>(raw.channelTicks[i]) * msPerTick;
    for (std::size_t i = 0; i < track.Meta.size(); ++i)
        track.Meta[i].TimeMs = static_cast<double>(raw.metaTicks[i]) * msPerTick;
    track.EndMs = static_cast<double>(raw.endTick) * msPerTick;
}

// The Standard MIDI File inside a RIFF "RMID" file, or the bytes as they are.
std::span<const std::uint8_t> Unwrapped(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "RMID", 4) != 0)
        return bytes;
    std::size_t pos = 12;
    while (pos <= bytes.size() && bytes.size() - pos >= 8) {
        const std::uint8_t* head = bytes.data() + pos;
        // RIFF lengths are little-endian, unlike those of MIDI chunks. The top byte is widened
        // first, as shifting it as an int could reach the sign bit.
        const std::uint32_t length = head[4] | (head[5] << 8) | (head[6] << 16) | (std::uint32_t(head[7]) << 24);
        pos += 8;
        const std::size_t available = std::min<std::size_t>(length, bytes.size() - pos);
        if (std::memcmp(head, "data", 4) == 0)
            return bytes.subspan(pos, available);
        // The padding can carry `pos` one past the end, which is why the loop tests it before
        // subtracting.
        pos += available + (available & 1); // chunks are padded to even lengths
    }
    // With no data chunk the result is empty, and ReadSmf then rejects it as no MIDI file.
    return {};
}

} // namespace

TSmf ReadSmf(std::span<const std::uint8_t> bytes, std::size_t maxEvents)
{
    bytes = Unwrapped(bytes);
    if (bytes.size() < 8 || std::memcmp(bytes.data(), "MThd", 4) != 0)
        throw ESmfError(NotMidi);
    const std::uint32_t headerLength = BigEndian(bytes.data() + 4, 4);
    // Six bytes are needed for format, track count and division. A longer header is accepted and
    // its extra bytes are skipped. The track count is not used: the chunks found decide.
    if (headerLength < 6 || headerLength > bytes.size() - 8)
        throw ESmfError(DamagedHeader);
    TSmf smf;
    const std::uint8_t* header = bytes.data() + 8;
    smf.Format = static_cast<int>(BigEndian(header, 2));
    const std::uint16_t division = static_cast<std::uint16_t>(BigEndian(header + 4, 2));
    double frameMs = 0;
    int ticksPerQuarter = 0;
    if (division & 0x8000) {
        // Time code: frames a second (29 stands for 29.97) times ticks a frame.
        const int frames = -static_cast<std::int8_t>(division >> 8);
        const int ticksPerFrame = division & 0xFF;
        if ((frames != 24 && frames != 25 && frames != 29 && frames != 30) || ticksPerFrame == 0)
            throw ESmfError(DamagedHeader);
        const double framesPerSecond = frames == 29 ? 30000.0 / 1001.0 : frames;
        frameMs = 1000.0 / (framesPerSecond * ticksPerFrame);
        smf.TimeCode = true;
    } else {
        ticksPerQuarter = division;
        if (ticksPerQuarter == 0)
            throw ESmfError(DamagedHeader);
    }

    std::vector<TRawTrack> raw;
    TTrackParser parser(smf, maxEvents);
    std::size_t pos = 8 + headerLength;
    // `pos` never passes the end, since header and chunk lengths are both held to what is left, so
    // the subtraction cannot wrap.
    while (bytes.size() - pos >= 8) {
        const std::uint8_t* head = bytes.data() + pos;
        std::size_t length = BigEndian(head + 4, 4);
        pos += 8;
        if (length > bytes.size() - pos) {
            length = bytes.size() - pos;
            smf.Damaged = true;
        }
        if (std::memcmp(head, "MTrk", 4) == 0) {
            parser.Count();
            // Both lists grow together, so index t means the same track in each. Chunks of other
            // types are skipped.
            smf.Tracks.emplace_back();
            raw.emplace_back();
            parser.Parse(bytes.subspan(pos, length), smf.Tracks.back(), raw.back());
        }
        pos += length;
    }

    if (smf.TimeCode) {
        for (std::size_t t = 0; t < smf.Tracks.size(); ++t)
            RetimeFixed(smf.Tracks[t], raw[t], frameMs);
        smf.Tempos.push_back({0, DefaultQuarterUs});
    } else if (smf.Format == 2) {
        // Independent patterns, one after the other; each keeps the tempo
        // the one before it left.
        double startMs = 0;
        std::uint32_t us = DefaultQuarterUs;
        for (std::size_t t = 0; t < smf.Tracks.size(); ++t) {
            std::stable_sort(raw[t].tempos.begin(), raw[t].tempos.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            const TTempoMap map(raw[t].tempos, ticksPerQuarter, us, startMs);
            Retime(smf.Tracks[t], raw[t], map);
            map.AppendTempos(smf.Tempos);
            // The next pattern's tick 0 falls on this one's last event: if that is at 4000 ms, the
            // next starts at 4000.
            startMs = map.Ms(raw[t].endTick);
            us = map.LastUs();
        }
    } else {
        // One time line for all tracks: the tempo events of every track (the
        // first track's, normally) make one map.
        std::vector<std::pair<std::int64_t, std::uint32_t>> tempos;
        for (const TRawTrack& r : raw)
            tempos.insert(tempos.end(), r.tempos.begin(), r.tempos.end());
        // Stable, so among tempos at the same tick the one from the later track comes last and
        // wins in the map.
        std::stable_sort(tempos.begin(), tempos.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const TTempoMap map(tempos, ticksPerQuarter, DefaultQuarterUs, 0);
        for (std::size_t t = 0; t < smf.Tracks.size(); ++t)
            Retime(smf.Tracks[t], raw[t], map);
        map.AppendTempos(smf.Tempos);
    }
    // Reached with no tempos only by a format 2 file without tracks; the other branches add at
    // least one.
    if (smf.Tempos.empty())
        smf.Tempos.push_back({0, DefaultQuarterUs});
    return smf;
}

} // namespace tirilo

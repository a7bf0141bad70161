/*
 * Appends the parts of a file to byte vectors, which a test joins with Concat and can put on disk
 * through TempMidiFile. PutVarLen writes delta times and text lengths, PutBE the fixed-width
 * numbers. Track events are chained on a TrackData and wrapped by Chunked, which adds the length
 * but no end event, so End must be called where one is wanted.
 */
#pragma once
// Builds small Standard MIDI Files byte by byte for test fixtures.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

namespace tirilo {

using Bytes = std::vector<uint8_t>;

// Seven bits go in each byte, and all but the last carry the top bit. The loop collects the groups
// lowest first and the second loop reverses them: 200 gives 0x48, then 0x81, and is written as
// 0x81 0x48. Five bytes are enough for 32 bits.
inline void PutVarLen(Bytes& out, uint32_t value)
{
    uint8_t buf[5];
    int n = 0;
    buf[n++] = value & 0x7F;
    while (value >>= 7)
        buf[n++] = static_cast<uint8_t>(0x80 | (value & 0x7F));
    while (n)
        out.push_back(buf[--n]);
}

// Keeps just the lowest bytes asked for, highest first: 500000 in three bytes is 0x07 0xA1 0x20.
// Higher bits are dropped silently.
inline void PutBE(Bytes& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline Bytes Chunk(const std::string& id, const Bytes& data)
{
    Bytes out(id.begin(), id.end());
    // The length counts the data alone, without the identifier and the length field.
    PutBE(out, static_cast<uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The track count is written as given and not compared with the chunks that follow. Header(1, 2,
// 480) has the data 00 01 00 02 01 E0.
inline Bytes Header(int format, int tracks, int division)
{
    Bytes d;
    PutBE(d, format, 2);
    PutBE(d, tracks, 2);
    PutBE(d, division, 2);
    return Chunk("MThd", d);
}

// Track data written event by event; the caller chooses status bytes, so
// running status is simply leaving them out.
struct TrackData {
    Bytes data;
    TrackData& Raw(uint32_t delta, std::initializer_list<uint8_t> bytes)
    {
        PutVarLen(data, delta);
        data.insert(data.end(), bytes);
        return *this;
    }
    TrackData& Meta(uint32_t delta, uint8_t type, const std::string& text)
    {
        PutVarLen(data, delta);
        data.push_back(0xFF);
        data.push_back(type);
        PutVarLen(data, static_cast<uint32_t>(text.size()));
        data.insert(data.end(), text.begin(), text.end());
        return *this;
    }
    TrackData& Tempo(uint32_t delta, uint32_t microsecondsPerQuarter)
    {
        PutVarLen(data, delta);
        data.insert(data.end(), {0xFF, 0x51, 0x03});
        PutBE(data, microsecondsPerQuarter, 3);
        return *this;
    }
    TrackData& End(uint32_t delta = 0) { return Raw(delta, {0xFF, 0x2F, 0x00}); }
    Bytes Chunked() const { return Chunk("MTrk", data); }
};

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A file in the test's own temporary folder, removed with the object.
class TempMidiFile {
public:
    explicit TempMidiFile(const Bytes& content)
    {
        static int counter = 0;
        // The process number keeps test programs running at the same time apart, the counter the
        // objects within one of them.
        path_ = (std::filesystem::temp_directory_path() /
                 ("tirilo-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".mid")).string();
        // The unnamed stream closes at the end of this statement, so the file is complete when the
        // constructor returns.
        std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(content.data()),
                                                     static_cast<std::streamsize>(content.size()));
    }
    ~TempMidiFile() { std::filesystem::remove(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace tirilo

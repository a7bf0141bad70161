/*
 * Builds a 16-bit PCM WAV file behind a fixed 44-byte header. Open or Append leaves the file
 * positioned after the samples, Write adds to them and counts their bytes in dataBytes_, and Flush
 * rewrites the header from that count. A failed write clears ok_, after which Write does nothing
 * until the next Open or Append.
 */
#include "backends/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tirilo {

namespace {

void Put32(std::uint8_t* p, std::uint32_t v)
{
    // Lowest byte first, as WAV stores numbers: 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Samples converted per fwrite: the caller's blocks are small.
constexpr std::size_t ChunkSamples = 1024;

} // namespace

bool TWavWriter::Open(const std::string& path)
{
    Finish();
    ok_ = true;
    dataBytes_ = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_)
        return ok_ = false;
    std::uint8_t header[HeaderBytes];
    Fill(header);
    ok_ = std::fwrite(header, 1, sizeof header, file_) == sizeof header;
    return ok_;
}

bool TWavWriter::Append(const std::string& path)
{
    Finish();
    ok_ = true;
    file_ = std::fopen(path.c_str(), "r+b");
    if (!file_)
        return Open(path);
    const long long data = ExistingDataBytes();
    if (data < 0 || std::fseek(file_, static_cast<long>(HeaderBytes + data), SEEK_SET) != 0) {
        // Closed directly rather than through Finish, which Open would otherwise call and which
        // would first write a header over a file that is not this writer's.
        std::fclose(file_);
        file_ = nullptr;
        return Open(path);
    }
    dataBytes_ = static_cast<std::uint64_t>(data);
    return true;
}

long long TWavWriter::ExistingDataBytes()
{
    std::uint8_t found[HeaderBytes];
    dataBytes_ = 0;
    std::uint8_t expected[HeaderBytes];
    Fill(expected);
    if (std::fread(found, 1, sizeof found, file_) != sizeof found || std::fseek(file_, 0, SEEK_END) != 0)
        return -1;
    // Everything but the two sizes is this writer's own header.
    if (std::memcmp(found, expected, 4) != 0 || std::memcmp(found + 8, expected + 8, 32) != 0)
        return -1;
    // The top byte is widened before its shift, so sizes from 2 GiB up do not turn negative.
    const long long data = found[40] | found[41] << 8 | found[42] << 16 | static_cast<long long>(found[43]) << 24;
    const long size = std::ftell(file_);
    // A header that claims more than the file holds is refused: with 1044 bytes in the file, 1000
    // bytes of samples pass and 1001 do not.
    if (size < 0 || data > size - static_cast<long long>(HeaderBytes))
        return -1;
    return data;
}

void TWavWriter::Write(const std::int16_t* samples, std::size_t frames)
{
    if (!file_ || !ok_)
        return;
    const std::size_t bytes = frames * channels_ * sizeof(std::int16_t);
    ok_ = std::fwrite(samples, 1, bytes, file_) == bytes;
    dataBytes_ += bytes;
}

void TWavWriter::WriteFloat(const float* samples, std::size_t frames)
{
    std::int16_t chunk[ChunkSamples];
    std::size_t left = frames * channels_;
    while (left > 0) {
        // Only whole frames go into a chunk, so that n / channels_ is exact: 1024 samples for 2
        // channels, 1020 (170 frames) for 6.
        const std::size_t n = std::min(left, ChunkSamples - ChunkSamples % channels_);
        for (std::size_t i = 0; i < n; ++i) {
            // Clipping comes first because a larger value would not fit 16 bits; 1.0 gives 32767
            // and -1.0 gives -32767.
            const float s = std::clamp(samples[i], -1.0f, 1.0f);
            chunk[i] = static_cast<std::int16_t>(std::lrint(s * 32767.0f));
        }
        Write(chunk, n / channels_);
        samples += n;
        left -= n;
    }
}

void TWavWriter::Flush()
{
    if (!file_)
        return;
    std::uint8_t header[HeaderBytes];
    Fill(header);
    // The last seek returns to the end, or the next Write would overwrite samples.
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, file_) != sizeof header ||
        std::fseek(file_, 0, SEEK_END) != 0 || std::fflush(file_) != 0)
        ok_ = false;
}

void TWavWriter::Finish()
{
    if (!file_)
        return;
    Flush();
    if (std::fclose(file_) != 0)
        ok_ = false;
    file_ = nullptr;
}

void TWavWriter::Fill(std::uint8_t* h) const
{
    // A recording beyond the format's 4 GiB keeps its first 4 GiB readable.
    const auto data = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(dataBytes_, std::numeric_limits<std::uint32_t>::max() - 36));
    const auto blockAlign = static_cast<std::uint16_t>(channels_ * 2);
    std::memcpy(h, "RIFF", 4);
    // Counts what follows this field: 1000 bytes of samples give 1036.
    Put32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1); // PCM
    Put16(h + 22, static_cast<std::uint16_t>(channels_));
    Put32(h + 24, static_cast<std::uint32_t>(sampleRate_));
    Put32(h + 28, static_cast<std::uint32_t>(sampleRate_) * blockAlign);
    Put16(h + 32, blockAlign);
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, data);
}

} // namespace tirilo

#pragma once
// A 16-bit PCM WAV file that grows while it is written: the sizes in its
// header are brought up to date by Flush, so the file is whole after every
// flush, and a writer kept open across several recordings appends to the
// same file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tirilo {

class TWavWriter {
public:
    TWavWriter(int sampleRate, int channels) : sampleRate_(sampleRate), channels_(channels) {}
    ~TWavWriter() { Finish(); }
    TWavWriter(const TWavWriter&) = delete;
    TWavWriter& operator=(const TWavWriter&) = delete;

    // Creates (or empties) the file and writes a header for no samples.
    bool Open(const std::string& path);
    // Goes on with a file of this format that a writer left whole (after
    // a Flush), writing after its samples; creates it as Open does where it
    // is not there or not of this format.
    bool Append(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }
    // Interleaved samples, `frames` of them.
    void Write(const std::int16_t* samples, std::size_t frames);
    // Interleaved samples in [-1, 1] (clipped beyond), rounded to 16 bits.
    void WriteFloat(const float* samples, std::size_t frames);
    // Writes the sizes of what has been written into the header and hands
    // the file to the system; the file stays open for more.
    void Flush();
    // Flushes and closes the file.
    void Finish();
    // False once a write, seek or close has failed.
    bool Good() const { return ok_; }
    std::uint64_t DataBytes() const { return dataBytes_; }

    static constexpr std::size_t HeaderBytes = 44;

private:
    void Fill(std::uint8_t* header) const;
    // The samples' bytes of the file open for reading and writing, when
    // its header is of this format; else -1.
    long long ExistingDataBytes();

    int sampleRate_, channels_;
    std::FILE* file_ = nullptr;
    std::uint64_t dataBytes_ = 0;
    bool ok_ = true;
};

} // namespace tirilo

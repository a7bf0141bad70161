#pragma once
// A WAV file that the synthesizer records into in real time, as if it were
// a sound card: a thread of its own asks the source every RenderPeriod for
// the frames due by then, so the file's length is the time the output was
// open, and each frame is "heard" when it is due. It never rests. A close
// fades out what still sounds; an output opened to go on with the file
// (GoOn) appends to it.
#include "backends/AudioOutput.h"
#include "backends/WavWriter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace tirilo {

class TWavFileOutput final : public IAudioOutput {
public:
    // How often the thread catches up with the clock.
    static constexpr std::chrono::milliseconds RenderPeriod{5};

    TWavFileOutput(IAudioSource& source, int rate, std::string path, bool goOn);
    ~TWavFileOutput() override { Close(); }
    TWavFileOutput(const TWavFileOutput&) = delete;
    TWavFileOutput& operator=(const TWavFileOutput&) = delete;

    bool Open() override;
    void Close() override;
    // The file's time is known from its open on.
    bool Start(std::chrono::milliseconds) override { return open_ && !Failed(); }
    // A write failed.
    bool Failed() const override { return failed_.load(std::memory_order_acquire); }
    bool Resting() const override { return false; }
    std::int64_t BufferNs() const override { return 0; }
    TAudioOutputInfo Info() override;
    const std::string& Error() const override { return error_; }

private:
    void Run();
    // Writes the frames that are due by `until`.
    void RenderUntil(std::chrono::steady_clock::time_point until);
    void RenderFrames(std::uint64_t frames);

    IAudioSource& source_;
    int rate_;
    std::string path_;
    bool goOn_;
    std::string error_;
    TWavWriter wav_;
    bool open_ = false;
    std::atomic<bool> failed_{false};
    std::chrono::steady_clock::time_point start_;
    std::uint64_t frames_ = 0; // written since the open
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false; // under mutex_
};

} // namespace tirilo

#pragma once
// ALSA's default device, played by a thread of our own, where no sound
// server answers: a sound card of its own, or a sound server behind ALSA's
// plug-in to it (pipewire-alsa). The delay ALSA tells before each write
// (the device's, and that of a server behind a plug-in) says when the
// frames are heard. The output rests (the device stopped) while the source
// says nothing can sound, and lets the device go after a long rest, so
// that another program may have it.
#include "backends/AudioOutput.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct _snd_pcm;
struct _snd_pcm_hw_params;

namespace tirilo {

class TAlsaPcmOutput final : public IAudioOutput {
public:
    // Periods of this many frames (5.8 ms at 44.1 kHz), Periods of them:
    // shorter ones underrun on a busy machine, and a sound server behind
    // the plug-in would run its whole graph at that short cycle.
    static constexpr int PeriodFrames = 256;
    static constexpr int Periods = 4;
    // Behind PipeWire's plug-in, whose graph may run a cycle longer than
    // four periods (1024 or 2048 frames when another program asks for long
    // buffers) and takes a whole cycle from the buffer at once: room for
    // two cycles of 2048 frames at 48 kHz.
    static constexpr int PipeWirePeriods = 16;
    // The device is let go after resting this long.
    static constexpr int CloseAfterMs = 5000;
    // The periods to ask for of the device that ALSA describes so (its
    // dump before the parameters are set): PipeWirePeriods for PipeWire's
    // plug-in, also behind ALSA's converting plug-in, else Periods.
    static int PeriodsFor(std::string_view description);

    TAlsaPcmOutput(IAudioSource& source, int rate, std::string device);
    ~TAlsaPcmOutput() override;
    TAlsaPcmOutput(const TAlsaPcmOutput&) = delete;
    TAlsaPcmOutput& operator=(const TAlsaPcmOutput&) = delete;

    bool Open() override;
    void Close() override;
    bool Start(std::chrono::milliseconds timeout) override;
    bool Failed() const override { return failed_.load(std::memory_order_acquire); }
    bool Resting() const override { return resting_.load(); }
    // The device's buffer, and what a server behind the plug-in adds.
    std::int64_t BufferNs() const override { return bufferNs_.load(std::memory_order_acquire); }
    TAudioOutputInfo Info() override;
    const std::string& Error() const override { return error_; }

private:
    // The output's thread, and what it does with the device it alone uses.
    void Run();
    bool OpenDevice();
    // The device's hardware parameters; the refusal and ALSA's code `r`
    // when it takes them not.
    const char* SetHardware(_snd_pcm* pcm, _snd_pcm_hw_params* hw, unsigned long& period, unsigned long& buffer,
                            int& r);
    void CloseDevice();
    // One period: waits for room, measures, fills and writes. False: the
    // source says the output may rest.
    bool Step();
    // After a failed call: an underrun or suspend is mended; anything else
    // fails the output.
    void Recover(long error);
    bool Write(const float* samples, std::size_t frames);
    void Started();
    std::int64_t FramesNs(std::int64_t frames) const;

    IAudioSource& source_;
    int rate_;
    std::string device_;
    std::string error_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Under mutex_: the thread is to end; Start waits for a write with the
    // time known.
    bool stop_ = false;
    bool timedWrite_ = false;
    std::atomic<bool> resting_{false};
    std::atomic<bool> failed_{false};
    std::atomic<bool> closed_{false};
    std::atomic<std::int64_t> bufferNs_{0};
    std::atomic<std::int64_t> latencyNs_{0};
    std::atomic<unsigned> underruns_{0};
    // The output's thread only.
    _snd_pcm* pcm_ = nullptr;
    long periodFrames_ = PeriodFrames, bufferFrames_ = PeriodFrames * Periods;
    bool floatSamples_ = true;
    bool resync_ = true;
    // The device has taken frames of its own accord since it started: its
    // delay, right after a start, leaves out what a server behind the
    // plug-in adds once it plays.
    bool settled_ = false;
    bool prioritySet_ = false;
    std::vector<float> samples_;
    std::vector<std::int16_t> converted_;
};

} // namespace tirilo

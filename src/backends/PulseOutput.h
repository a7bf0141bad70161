#pragma once
// A playback stream of the desktop's sound server through the PulseAudio
// client library, which PipeWire serves too (pipewire-pulse). The stream is
// filled by a source on the client library's thread, with a buffer chosen
// for stability over the smallest delay; it rests (corked) while the source
// says nothing can sound, so an idle songbook costs the server nothing.
// The library is opened at run time, as the synthesizer's is: it is loaded
// with the synthesizer anyway, and linking it would slow every start.
#include "backends/AudioOutput.h"
#include "backends/HeardTime.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/time.h>

struct pa_context;
struct pa_mainloop_api;
struct pa_server_info;
struct pa_timing_info;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace tirilo {

class TPulseOutput final : public IAudioOutput {
public:
    // The buffer asked for: long enough that a busy core causes no
    // underrun, short enough to keep the songbook's delay small.
    static constexpr int TargetBufferMs = 80;
    // The server asks for more when this much has played.
    static constexpr int RequestMs = 5;
    // The server is asked for its timing this often while the stream runs
    // (PipeWire at each write); when it starts, SettleReports of them are
    // taken as fast as they come (asked at most every SettleAskNs) before
    // the time is known.
    static constexpr int TimingEveryMs = 50;
    static constexpr int SettleReports = 4;
    static constexpr std::int64_t SettleAskNs = 2000000;
    // A stream that has rested this long is closed, and made afresh at the
    // next Start: a server whose sink does not suspend while every stream
    // rests (a null sink, a server without suspend-on-idle) keeps waking
    // for a resting stream at its short latency, about 1 % of a core.
    static constexpr int CloseAfterMs = 5000;

    TPulseOutput(IAudioSource& source, int rate, std::string name);
    ~TPulseOutput() override;
    TPulseOutput(const TPulseOutput&) = delete;
    TPulseOutput& operator=(const TPulseOutput&) = delete;

    // Connects to the server and makes a stream, which rests once the
    // source says nothing sounds. False (Error says why) when the library
    // or the server is not there.
    bool Open() override;
    void Close() override;
    // Wakes a resting stream and waits (at most `timeout`) until it is
    // filled with its time known; reconnects first when the server went
    // away or the stream was closed after a long rest. False when there is
    // no stream.
    bool Start(std::chrono::milliseconds timeout) override;
    // The server or the stream went away.
    bool Failed() const override { return failed_.load(std::memory_order_acquire); }
    // The stream rests; a sender that has just queued something wakes it.
    bool Resting() const override { return corked_.load(); }
    // The buffer the server granted, in nanoseconds (0 before Open).
    std::int64_t BufferNs() const override { return bufferNs_; }
    TAudioOutputInfo Info() override;
    const std::string& Error() const override { return error_; }

private:
    static void ContextState(pa_context* context, void* self);
    static void ServerInfo(pa_context* context, const pa_server_info* info, void* self);
    static void StreamState(pa_stream* stream, void* self);
    static void Write(pa_stream* stream, std::size_t bytes, void* self);
    static void Underflow(pa_stream* stream, void* self);
    static void Corked(pa_stream* stream, int success, void* self);
    static void Timed(pa_stream* stream, int success, void* self);
    static void Reported(pa_stream* stream, int success, void* self);
    static void ReportedAtWrite(pa_stream* stream, int success, void* self);
    static void AskSoon(pa_mainloop_api* api, pa_time_event* event, const timeval* at, void* self);
    static void CloseRested(pa_mainloop_api* api, pa_time_event* event, const timeval* at, void* self);
    void OnWrite(std::size_t bytes);
    // The stream's thread: asks the server for its timing as often as the
    // rule and the settling want.
    void AskTiming();
    // Fills and writes `bytes`; false when the source says it may rest.
    bool WriteFrames(std::size_t bytes, bool& timed);
    void RestIfIdle();
    // The client library's thread: the latest report handed to the
    // heard-time model; `atWrite`: asked for at a write.
    void NoteReport(bool atWrite);
    // The client library's thread, its lock held: the rest's end of the
    // stream, armed when it rests and cancelled when it starts.
    void ArmClose();
    void CancelClose();
    void DropStream();
    // The next write starts a new time line, from reports made after now.
    void Resync();
    bool Connect();
    // Connect's steps; false (error_ says why) when one fails.
    bool ConnectContext();
    bool MakeStream();
    bool AwaitStream();
    // Waits (at most AnswerTimeout) until `answered`, asked with the client
    // library's lock held, says the server has answered.
    void AwaitAnswer(const std::function<bool()>& answered);
    void Disconnect();

    IAudioSource& source_;
    int rate_;
    std::string name_;
    std::string error_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr; // null too while closed after a long rest
    pa_time_event* closeTimer_ = nullptr;
    pa_time_event* askTimer_ = nullptr; // asks for reports while settling
    std::int64_t bufferNs_ = 0;
    std::atomic<bool> failed_{false};
    std::atomic<bool> corked_{true};
    // Stream thread: the next write starts a new time line.
    bool resync_ = true;
    // When what is written is heard, by the rule of the server connected
    // to (told before the stream is ready): read and written with the
    // client library's lock held.
    THeardTime heard_;
    bool prioritySet_ = false; // stream thread: tried once
    // Stream thread: when a timing report was last asked for (steady_clock
    // nanoseconds), and the reports still to take before the time is known.
    std::int64_t lastAskNs_ = 0;
    int settling_ = 0;
    std::atomic<unsigned> underruns_{0};
    std::atomic<std::int64_t> latencyNs_{0};
    // Start waits for the first write with a known time after waking.
    std::mutex startMutex_;
    std::condition_variable started_;
    bool timedWrite_ = false;
};

} // namespace tirilo

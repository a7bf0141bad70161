#include "backends/PulseOutput.h"

#include "backends/AudioOutputs.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <sys/time.h>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop-api.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace tirilo {

namespace {

// Debian 12's libpulse0; every function the stream needs, named once: the
// table declares a pointer of the function's own type for each and resolves
// it by the same name.
constexpr const char* LibraryName = "libpulse.so.0";
#define TIRILO_PULSE_FUNCTIONS(X)                                                                                    \
    X(pa_threaded_mainloop_new)                                                                                      \
    X(pa_threaded_mainloop_free)                                                                                     \
    X(pa_threaded_mainloop_start)                                                                                    \
    X(pa_threaded_mainloop_stop)                                                                                     \
    X(pa_threaded_mainloop_lock)                                                                                     \
    X(pa_threaded_mainloop_unlock)                                                                                   \
    X(pa_threaded_mainloop_get_api)                                                                                  \
    X(pa_context_new)                                                                                                \
    X(pa_context_connect)                                                                                            \
    X(pa_context_disconnect)                                                                                         \
    X(pa_context_unref)                                                                                              \
    X(pa_context_get_state)                                                                                          \
    X(pa_context_set_state_callback)                                                                                 \
    X(pa_context_errno)                                                                                              \
    X(pa_context_get_server)                                                                                         \
    X(pa_context_get_server_info)                                                                                    \
    X(pa_stream_new)                                                                                                 \
    X(pa_stream_connect_playback)                                                                                    \
    X(pa_stream_disconnect)                                                                                          \
    X(pa_stream_unref)                                                                                               \
    X(pa_stream_get_state)                                                                                           \
    X(pa_stream_set_state_callback)                                                                                  \
    X(pa_stream_set_write_callback)                                                                                  \
    X(pa_stream_set_underflow_callback)                                                                              \
    X(pa_stream_begin_write)                                                                                         \
    X(pa_stream_cancel_write)                                                                                        \
    X(pa_stream_write)                                                                                               \
    X(pa_stream_cork)                                                                                                \
    X(pa_stream_get_timing_info)                                                                                     \
    X(pa_stream_update_timing_info)                                                                                  \
    X(pa_stream_writable_size)                                                                                       \
    X(pa_stream_get_buffer_attr)                                                                                     \
    X(pa_stream_get_device_name)                                                                                     \
    X(pa_operation_unref)                                                                                            \
    X(pa_strerror)

struct TPulseApi {
    void* handle = nullptr;
    std::string error;
#define TIRILO_DECLARE(f) decltype(&::f) f = nullptr;
    TIRILO_PULSE_FUNCTIONS(TIRILO_DECLARE)
#undef TIRILO_DECLARE
};

TPulseApi OpenPulse()
{
    TPulseApi api;
    api.handle = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!api.handle) {
        const char* why = dlerror();
        api.error = why ? why : std::string(LibraryName) + " could not be opened";
        return api;
    }
#define TIRILO_RESOLVE(f)                                                                                            \
    api.f = reinterpret_cast<decltype(api.f)>(dlsym(api.handle, #f));                                                \
    if (!api.f && api.error.empty())                                                                                 \
        api.error = std::string(LibraryName) + " lacks " #f;
    TIRILO_PULSE_FUNCTIONS(TIRILO_RESOLVE)
#undef TIRILO_RESOLVE
    if (!api.error.empty()) {
        dlclose(api.handle);
        api.handle = nullptr;
    }
    return api;
}

const TPulseApi& Pulse()
{
    static const TPulseApi api = OpenPulse();
    return api;
}

// A timing report's time: CLOCK_MONOTONIC where the client library marks
// it so (this bit in tv_usec), else the wall clock.
constexpr long MonotonicMark = 1L << 30;

std::int64_t ReportNs(const timeval& at)
{
    const std::int64_t ns = static_cast<std::int64_t>(at.tv_sec) * 1000000000 +
                            static_cast<std::int64_t>(at.tv_usec & ~MonotonicMark) * 1000;
    if (at.tv_usec & MonotonicMark)
        return ns;
    const std::int64_t wall = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
    return ns - wall + SteadyNs();
}

// The wall-clock time (as the client library's timers take it) `us`
// microseconds from now.
timeval WallClockIn(std::int64_t us)
{
    timeval at{};
    gettimeofday(&at, nullptr);
    const std::int64_t total = static_cast<std::int64_t>(at.tv_usec) + us;
    at.tv_sec += static_cast<time_t>(total / 1000000);
    at.tv_usec = static_cast<suseconds_t>(total % 1000000);
    return at;
}

constexpr std::size_t FrameBytes = 2 * sizeof(float);

// A report of the client library as the heard-time model takes it; none
// where its read index is not known.
std::optional<TTimingReport> ReportOf(const pa_timing_info* t)
{
    if (!t || t->read_index_corrupt)
        return std::nullopt;
    return TTimingReport{static_cast<std::int64_t>(t->timestamp.tv_sec) * 1000000 + t->timestamp.tv_usec,
                         ReportNs(t->timestamp), t->read_index / static_cast<std::int64_t>(FrameBytes),
                         static_cast<std::int64_t>(t->sink_usec) * 1000, t->playing != 0};
}
// How long Open waits for the server to answer.
constexpr std::chrono::seconds AnswerTimeout{2};

// The client library's lock, held while this object lives.
class TLoopLock {
public:
    explicit TLoopLock(pa_threaded_mainloop* loop) : loop_(loop) { Pulse().pa_threaded_mainloop_lock(loop_); }
    ~TLoopLock() { Pulse().pa_threaded_mainloop_unlock(loop_); }
    TLoopLock(const TLoopLock&) = delete;
    TLoopLock& operator=(const TLoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

} // namespace

TPulseOutput::TPulseOutput(IAudioSource& source, int rate, std::string name)
    : source_(source), rate_(rate), name_(std::move(name)), heard_(rate)
{
}

TPulseOutput::~TPulseOutput()
{
    Close();
}

bool TPulseOutput::Open()
{
    Close();
    return Connect();
}

void TPulseOutput::Resync()
{
    resync_ = true;
    settling_ = SettleReports;
    heard_.Restart(SteadyNs());
}

void TPulseOutput::Close()
{
    Disconnect();
}

void TPulseOutput::ContextState(pa_context* context, void* self)
{
    auto* out = static_cast<TPulseOutput*>(self);
    if (!PA_CONTEXT_IS_GOOD(Pulse().pa_context_get_state(context)))
        out->failed_.store(true, std::memory_order_release);
    std::lock_guard lock(out->startMutex_);
    out->started_.notify_all();
}

void TPulseOutput::ServerInfo(pa_context*, const pa_server_info* info, void* self)
{
    static_cast<TPulseOutput*>(self)->heard_.SetRule(ServerRuleFor(info && info->server_name ? info->server_name : ""));
}

void TPulseOutput::StreamState(pa_stream* stream, void* self)
{
    auto* out = static_cast<TPulseOutput*>(self);
    const pa_stream_state_t state = Pulse().pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        out->failed_.store(true, std::memory_order_release);
    std::lock_guard lock(out->startMutex_);
    out->started_.notify_all();
}

void TPulseOutput::Underflow(pa_stream*, void* self)
{
    auto* out = static_cast<TPulseOutput*>(self);
    out->underruns_.fetch_add(1, std::memory_order_relaxed);
    // The server paused the stream until it is filled again: what is
    // written next is heard later than the time line said.
    out->Resync();
}

void TPulseOutput::Corked(pa_stream* stream, int, void* self)
{
    // The stream runs again: its time is asked for at once rather than at
    // the next automatic update, so that the first write knows it.
    if (pa_operation* op = Pulse().pa_stream_update_timing_info(stream, &TPulseOutput::Timed, self))
        Pulse().pa_operation_unref(op);
}

void TPulseOutput::Reported(pa_stream*, int, void* self)
{
    static_cast<TPulseOutput*>(self)->NoteReport(false);
}

void TPulseOutput::ReportedAtWrite(pa_stream*, int, void* self)
{
    static_cast<TPulseOutput*>(self)->NoteReport(true);
}

void TPulseOutput::NoteReport(bool atWrite)
{
    if (!stream_)
        return;
    if (const std::optional<TTimingReport> report = ReportOf(Pulse().pa_stream_get_timing_info(stream_)))
        heard_.Reported(*report, atWrite);
}

void TPulseOutput::AskSoon(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self)
{
    auto* out = static_cast<TPulseOutput*>(self);
    if (out->settling_ > 0 && out->stream_ && !out->corked_.load()) {
        if (pa_operation* op = Pulse().pa_stream_update_timing_info(out->stream_, &TPulseOutput::Reported, out))
            Pulse().pa_operation_unref(op);
        const timeval at = WallClockIn(SettleAskNs / 1000);
        api->time_restart(event, &at);
        return;
    }
    api->time_free(event);
    out->askTimer_ = nullptr;
}

void TPulseOutput::Timed(pa_stream* stream, int, void* self)
{
    static_cast<TPulseOutput*>(self)->NoteReport(false);
    // Tops the buffer up with the time known, if there is room.
    const std::size_t room = Pulse().pa_stream_writable_size(stream);
    if (room != static_cast<std::size_t>(-1) && room > 0)
        static_cast<TPulseOutput*>(self)->OnWrite(room);
}

void TPulseOutput::Write(pa_stream*, std::size_t bytes, void* self)
{
    static_cast<TPulseOutput*>(self)->OnWrite(bytes);
}

void TPulseOutput::OnWrite(std::size_t bytes)
{
    if (!prioritySet_) {
        prioritySet_ = true;
        // Real-time scheduling where the user may have it (as sound
        // servers' own clients ask for it), so that a busy machine does not
        // starve the stream; without the right the thread stays as it is.
        sched_param param{};
        param.sched_priority = RealtimePriority;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    }
    AskTiming();
    bool timed = false;
    const bool keep = WriteFrames(bytes, timed);
    if (timed) {
        std::lock_guard lock(startMutex_);
        if (!timedWrite_) {
            timedWrite_ = true;
            started_.notify_all();
        }
    }
    if (!keep && !corked_.load())
        RestIfIdle();
}

void TPulseOutput::AskTiming()
{
    const auto& pa = Pulse();
    const bool atWrites = heard_.Rule().ReportsAtWrites;
    // Each report is off by a little, so the time line is taken from many:
    // a few at once when the stream starts, then one now and then (where
    // the rule says so, at each write, so that some come one cycle apart).
    if (const std::int64_t now = SteadyNs();
        now - lastAskNs_ >= (settling_ > 0 || atWrites ? SettleAskNs : std::int64_t{TimingEveryMs} * 1000000)) {
        lastAskNs_ = now;
        if (pa_operation* op = pa.pa_stream_update_timing_info(stream_, &TPulseOutput::ReportedAtWrite, this))
            pa.pa_operation_unref(op);
    }
    if (atWrites && settling_ > 0 && !askTimer_) {
        // Asked between writes too while the time is not known, so that
        // the read index is seen to move by one cycle before the first note
        // (writes may come only every other cycle).
        const timeval at = WallClockIn(SettleAskNs / 1000);
        pa_mainloop_api* api = pa.pa_threaded_mainloop_get_api(loop_);
        askTimer_ = api->time_new(api, &at, &TPulseOutput::AskSoon, this);
    }
}

bool TPulseOutput::WriteFrames(std::size_t bytes, bool& timed)
{
    const auto& pa = Pulse();
    bool keep = true;
    while (bytes >= FrameBytes) {
        void* data = nullptr;
        std::size_t n = bytes;
        if (pa.pa_stream_begin_write(stream_, &data, &n) < 0 || !data)
            break;
        n = std::min(n, bytes) / FrameBytes * FrameBytes;
        if (n == 0) {
            pa.pa_stream_cancel_write(stream_);
            break;
        }
        // The server's last report, not the client library's interpolation
        // between reports (which wanders by milliseconds for seconds); the
        // client library keeps the write index.
        const pa_timing_info* t = pa.pa_stream_get_timing_info(stream_);
        std::optional<std::int64_t> writeFrames;
        if (t && !t->write_index_corrupt)
            writeFrames = t->write_index / static_cast<std::int64_t>(FrameBytes);
        const std::optional<std::int64_t> heard = heard_.AtWrite(ReportOf(t), writeFrames);
        if (heard) {
            latencyNs_.store(*heard - SteadyNs(), std::memory_order_relaxed);
            if (settling_ > 0)
                --settling_;
            timed = settling_ == 0;
        }
        keep = source_.Fill(static_cast<float*>(data), n / FrameBytes, heard.value_or(IAudioSource::UnknownTime),
                            resync_) &&
               keep;
        if (heard)
            resync_ = false;
        if (pa.pa_stream_write(stream_, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            break;
        bytes -= n;
    }
    return keep;
}

void TPulseOutput::RestIfIdle()
{
    // Marked resting before the source is asked once more, so that a
    // message sent meanwhile either sees the mark (and wakes the stream) or
    // is seen here.
    corked_.store(true);
    if (source_.Pending()) {
        corked_.store(false);
        return;
    }
    if (pa_operation* op = Pulse().pa_stream_cork(stream_, 1, nullptr, nullptr))
        Pulse().pa_operation_unref(op);
    ArmClose();
}

void TPulseOutput::ArmClose()
{
    if (closeTimer_)
        return;
    const timeval at = WallClockIn(std::int64_t{CloseAfterMs} * 1000);
    pa_mainloop_api* api = Pulse().pa_threaded_mainloop_get_api(loop_);
    closeTimer_ = api->time_new(api, &at, &TPulseOutput::CloseRested, this);
}

void TPulseOutput::CancelClose()
{
    if (!closeTimer_)
        return;
    pa_mainloop_api* api = Pulse().pa_threaded_mainloop_get_api(loop_);
    api->time_free(closeTimer_);
    closeTimer_ = nullptr;
}

void TPulseOutput::CloseRested(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self)
{
    auto* out = static_cast<TPulseOutput*>(self);
    api->time_free(event);
    out->closeTimer_ = nullptr;
    if (out->corked_.load() && out->stream_)
        out->DropStream();
}

void TPulseOutput::DropStream()
{
    const auto& pa = Pulse();
    if (askTimer_) {
        pa_mainloop_api* api = pa.pa_threaded_mainloop_get_api(loop_);
        api->time_free(askTimer_);
        askTimer_ = nullptr;
    }
    pa.pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa.pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa.pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    pa.pa_stream_disconnect(stream_);
    pa.pa_stream_unref(stream_);
    stream_ = nullptr;
}

bool TPulseOutput::Connect()
{
    const auto& pa = Pulse();
    if (!pa.handle) {
        error_ = pa.error;
        return false;
    }
    error_.clear();
    failed_.store(false, std::memory_order_release);
    corked_.store(true, std::memory_order_release);
    heard_.SetRule(ServerRuleFor("")); // told anew by the server connected to
    {
        std::lock_guard lock(startMutex_);
        timedWrite_ = false;
    }
    Resync();
    if (!ConnectContext() || !MakeStream() || !AwaitStream()) {
        Disconnect();
        return false;
    }
    // Running from the start: a stream that has never run takes most of a
    // second to start when woken (PulseAudio 16), one that has rested a
    // few milliseconds. So it rests only once its source says so.
    corked_.store(false);
    return true;
}

bool TPulseOutput::ConnectContext()
{
    const auto& pa = Pulse();
    loop_ = pa.pa_threaded_mainloop_new();
    if (!loop_) {
        error_ = "no memory for the sound server's connection";
        return false;
    }
    {
        TLoopLock lock(loop_);
        context_ = pa.pa_context_new(pa.pa_threaded_mainloop_get_api(loop_), name_.c_str());
        if (!context_) {
            error_ = "no memory for the sound server's connection";
            return false;
        }
        pa.pa_context_set_state_callback(context_, &TPulseOutput::ContextState, this);
        // Never start a server of our own: where none runs, ALSA plays.
        if (pa.pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            error_ = pa.pa_strerror(pa.pa_context_errno(context_));
            return false;
        }
    }
    if (pa.pa_threaded_mainloop_start(loop_) < 0) {
        error_ = "the sound server's thread did not start";
        return false;
    }
    AwaitAnswer([&] {
        const pa_context_state_t s = pa.pa_context_get_state(context_);
        return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
    });
    TLoopLock lock(loop_);
    if (pa.pa_context_get_state(context_) != PA_CONTEXT_READY) {
        error_ = pa.pa_strerror(pa.pa_context_errno(context_));
        return false;
    }
    // Its answer comes before the stream's, which is waited for.
    if (pa_operation* op = pa.pa_context_get_server_info(context_, &TPulseOutput::ServerInfo, this))
        pa.pa_operation_unref(op);
    return true;
}

bool TPulseOutput::MakeStream()
{
    const auto& pa = Pulse();
    TLoopLock lock(loop_);
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(rate_), 2};
    stream_ = pa.pa_stream_new(context_, name_.c_str(), &format, nullptr);
    if (!stream_) {
        error_ = pa.pa_strerror(pa.pa_context_errno(context_));
        return false;
    }
    pa.pa_stream_set_state_callback(stream_, &TPulseOutput::StreamState, this);
    pa.pa_stream_set_write_callback(stream_, &TPulseOutput::Write, this);
    pa.pa_stream_set_underflow_callback(stream_, &TPulseOutput::Underflow, this);
    const auto bytesFor = [&](int ms) {
        return static_cast<std::uint32_t>(std::int64_t{rate_} * ms / 1000 * FrameBytes);
    };
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = bytesFor(TargetBufferMs);
    // No prebuffering: the stream plays the moment it is woken, and after
    // an underrun its time runs on (what comes too late is dropped) instead
    // of stopping until it is full.
    attr.prebuf = 0;
    attr.minreq = bytesFor(RequestMs);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    // The latency asked for is the whole way to the speaker, the server's
    // own buffer included. No automatic timing reports: the stream asks
    // for its own (TimingEveryMs), and PipeWire's automatic ones come a
    // few milliseconds off the asked ones.
    const auto flags = PA_STREAM_ADJUST_LATENCY;
    if (pa.pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) {
        error_ = pa.pa_strerror(pa.pa_context_errno(context_));
        return false;
    }
    return true;
}

bool TPulseOutput::AwaitStream()
{
    const auto& pa = Pulse();
    AwaitAnswer([&] {
        const pa_stream_state_t s = pa.pa_stream_get_state(stream_);
        return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
    });
    TLoopLock lock(loop_);
    if (pa.pa_stream_get_state(stream_) != PA_STREAM_READY) {
        error_ = pa.pa_strerror(pa.pa_context_errno(context_));
        return false;
    }
    if (const pa_buffer_attr* granted = pa.pa_stream_get_buffer_attr(stream_)) {
        bufferNs_ = static_cast<std::int64_t>(granted->tlength / FrameBytes) * 1000000000 / rate_;
        if (heard_.Rule().BufferIsLatency)
            bufferNs_ = std::max<std::int64_t>(bufferNs_, std::int64_t{TargetBufferMs} * 1000000);
    }
    return true;
}

void TPulseOutput::AwaitAnswer(const std::function<bool()>& answered)
{
    std::unique_lock lock(startMutex_);
    started_.wait_for(lock, AnswerTimeout, [&] {
        lock.unlock();
        bool done = false;
        {
            TLoopLock loopLock(loop_);
            done = answered();
        }
        lock.lock();
        return done;
    });
}

void TPulseOutput::Disconnect()
{
    const auto& pa = Pulse();
    if (!loop_)
        return;
    {
        TLoopLock lock(loop_);
        CancelClose();
        if (stream_)
            DropStream();
        if (context_) {
            pa.pa_context_set_state_callback(context_, nullptr, nullptr);
            pa.pa_context_disconnect(context_);
            pa.pa_context_unref(context_);
            context_ = nullptr;
        }
    }
    pa.pa_threaded_mainloop_stop(loop_);
    pa.pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    corked_.store(true, std::memory_order_release);
}

bool TPulseOutput::Start(std::chrono::milliseconds timeout)
{
    bool closed = !loop_;
    if (loop_) {
        // No rest ends the stream from here on; one that rested long is gone.
        TLoopLock lock(loop_);
        CancelClose();
        closed = !stream_;
    }
    if (Failed() || closed) {
        // The server went away (or restarted), or the stream rested long:
        // connect afresh.
        Disconnect();
        error_.clear();
        if (!Connect())
            return false;
    }
    if (corked_.load(std::memory_order_acquire)) {
        {
            std::lock_guard lock(startMutex_);
            timedWrite_ = false;
        }
        TLoopLock lock(loop_);
        Resync();
        corked_.store(false, std::memory_order_release);
        if (pa_operation* op = Pulse().pa_stream_cork(stream_, 0, &TPulseOutput::Corked, this))
            Pulse().pa_operation_unref(op);
    } else {
        // A stream that has just connected runs before its time is known:
        // it is asked for now, and waited for as after a rest.
        bool known = false;
        {
            std::lock_guard lock(startMutex_);
            known = timedWrite_;
        }
        if (!known) {
            TLoopLock lock(loop_);
            if (pa_operation* op = Pulse().pa_stream_update_timing_info(stream_, &TPulseOutput::Timed, this))
                Pulse().pa_operation_unref(op);
        }
    }
    std::unique_lock lock(startMutex_);
    return started_.wait_for(lock, timeout, [this] { return timedWrite_ || Failed(); }) && !Failed();
}

TAudioOutputInfo TPulseOutput::Info()
{
    TAudioOutputInfo info;
    info.Rate = rate_;
    info.BufferMs = bufferNs_ / 1e6;
    info.LatencyMs = latencyNs_.load(std::memory_order_relaxed) / 1e6;
    info.Underruns = underruns_.load(std::memory_order_relaxed);
    info.Running = !corked_.load(std::memory_order_relaxed) && !Failed();
    if (!loop_)
        return info;
    const auto& pa = Pulse();
    TLoopLock lock(loop_);
    if (context_)
        if (const char* server = pa.pa_context_get_server(context_))
            info.Server = server;
    if (stream_ && !Failed())
        if (const char* device = pa.pa_stream_get_device_name(stream_))
            info.Device = device;
    info.Closed = !stream_;
    return info;
}

} // namespace tirilo

namespace tirilo {

std::unique_ptr<IAudioOutput> MakePulseOutput(const TAudioOutputSetup& setup)
{
    return std::make_unique<TPulseOutput>(setup.Source, setup.Rate, setup.ClientName);
}

} // namespace tirilo

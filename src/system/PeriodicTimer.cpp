#include "system/PeriodicTimer.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>

namespace tirilo {

struct TThreadPeriodicTimer::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
};

namespace {
void AddMs(timespec& t, uint32_t ms)
{
    t.tv_sec += ms / 1000;
    t.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
}
} // namespace

TThreadPeriodicTimer::TThreadPeriodicTimer() = default;

TThreadPeriodicTimer::~TThreadPeriodicTimer()
{
    while (!workers_.empty())
        Kill(workers_.begin()->first);
}

TTimerCaps TThreadPeriodicTimer::Caps()
{
    // The kernel's high-resolution timers serve any period of a millisecond or more.
    return {1, 1000000};
}

void TThreadPeriodicTimer::BeginPeriod(uint32_t) {}
void TThreadPeriodicTimer::EndPeriod(uint32_t) {}

uint32_t TThreadPeriodicTimer::Start(uint32_t periodMs, std::function<void()> callback)
{
    if (periodMs == 0 || !callback)
        return 0;
    auto worker = std::make_unique<Worker>();
    Worker* w = worker.get();
    try {
        w->thread = std::thread([w, periodMs, callback = std::move(callback)] {
            // Only this thread may get a real-time policy, and only where the
            // user is allowed one; a refusal leaves it an ordinary thread.
            sched_param param{};
            param.sched_priority = 10;
            pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
            timespec deadline{};
            clock_gettime(CLOCK_MONOTONIC, &deadline);
            for (;;) {
                AddMs(deadline, periodMs);
                while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {}
                {
                    std::lock_guard<std::mutex> lock(w->mutex);
                    if (w->stop)
                        return;
                }
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                // After a long stall (a suspended machine) start afresh instead
                // of firing the missed periods in a burst.
                if (now.tv_sec > deadline.tv_sec + 1)
                    deadline = now;
                callback();
            }
        });
    } catch (const std::system_error&) {
        return 0;
    }
    const uint32_t id = nextId_++;
    if (nextId_ == 0)
        nextId_ = 1;
    workers_[id] = std::move(worker);
    return id;
}

void TThreadPeriodicTimer::Kill(uint32_t id)
{
    auto it = workers_.find(id);
    if (it == workers_.end())
        return;
    Worker* w = it->second.get();
    {
        std::lock_guard<std::mutex> lock(w->mutex);
        w->stop = true;
    }
    if (w->thread.joinable())
        w->thread.join();
    workers_.erase(it);
}

} // namespace tirilo

#pragma once
// A periodic timer whose callback runs on a thread of its own. The callback
// must do nothing but hand the tick on to the UI thread (see TPostedReceiver).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace tirilo {

struct TTimerCaps {
    uint32_t minPeriod; // milliseconds
    uint32_t maxPeriod; // milliseconds
};

class IPeriodicTimer {
public:
    virtual ~IPeriodicTimer() = default;
    virtual TTimerCaps Caps() = 0;
    // Resolution requests, paired like a reference count.
    virtual void BeginPeriod(uint32_t periodMs) = 0;
    virtual void EndPeriod(uint32_t periodMs) = 0;
    // Starts a periodic timer; returns its identifier, 0 if refused.
    virtual uint32_t Start(uint32_t periodMs, std::function<void()> callback) = 0;
    // Stops it; once this returns, its callback no longer runs.
    virtual void Kill(uint32_t id) = 0;
};

// Threads sleeping to absolute deadlines on CLOCK_MONOTONIC, so that the
// ticks do not drift by the time each callback takes.
class TThreadPeriodicTimer : public IPeriodicTimer {
public:
    TThreadPeriodicTimer();
    ~TThreadPeriodicTimer() override;
    TTimerCaps Caps() override;
    void BeginPeriod(uint32_t periodMs) override;
    void EndPeriod(uint32_t periodMs) override;
    uint32_t Start(uint32_t periodMs, std::function<void()> callback) override;
    void Kill(uint32_t id) override;

private:
    struct Worker;
    std::map<uint32_t, std::unique_ptr<Worker>> workers_;
    uint32_t nextId_ = 1;
};

} // namespace tirilo

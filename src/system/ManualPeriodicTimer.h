#pragma once
// A periodic timer that ticks only when its owner says so: the virtual
// clock of a song run headless (tirilo-tool) or by a test.
#include "system/PeriodicTimer.h"

#include <cstdint>
#include <functional>

namespace tirilo {

class TManualPeriodicTimer : public IPeriodicTimer {
public:
    TTimerCaps caps{1, 1000000};
    bool refuse = false;       // Start returns 0
    int periodRequests = 0;    // BeginPeriod minus EndPeriod calls
    uint32_t lastPeriod = 0;   // milliseconds
    uint32_t running = 0;      // identifier of the running timer, 0 if none
    int starts = 0;

    TTimerCaps Caps() override { return caps; }
    void BeginPeriod(uint32_t periodMs) override { ++periodRequests; lastPeriod = periodMs; }
    void EndPeriod(uint32_t) override { --periodRequests; }
    uint32_t Start(uint32_t periodMs, std::function<void()> callback) override;
    void Kill(uint32_t id) override;
    // Runs the callback as the timer thread would; false if no timer runs.
    bool Fire();

private:
    std::function<void()> callback_;
};

} // namespace tirilo

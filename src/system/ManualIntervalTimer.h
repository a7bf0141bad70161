#pragma once
// A one-shot interval timer driven by hand: Advance moves its time on, and
// the handler runs when the interval has passed since it was enabled.
#include "system/IntervalTimer.h"

namespace tirilo {

class TManualIntervalTimer : public IIntervalTimer {
public:
    void SetEnabled(bool enabled) override
    {
        if (enabled && !enabled_)
            elapsed_ = 0;
        enabled_ = enabled;
    }
    bool Enabled() const override { return enabled_; }
    void SetInterval(int milliseconds) override { interval_ = milliseconds; }
    int Interval() const override { return interval_; }

    // Milliseconds since the timer was last enabled (meaningful while enabled).
    int Elapsed() const { return elapsed_; }
    // Moves time on by `milliseconds`; fires once if the interval is reached.
    // Returns whether it fired.
    bool Advance(int milliseconds)
    {
        if (!enabled_)
            return false;
        elapsed_ += milliseconds;
        if (elapsed_ < interval_)
            return false;
        enabled_ = false;
        if (OnTimer)
            OnTimer();
        return true;
    }

private:
    bool enabled_ = false;
    int interval_ = 1000;
    int elapsed_ = 0;
};

} // namespace tirilo

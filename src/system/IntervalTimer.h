#pragma once
// A one-shot interval timer on the UI thread: once enabled, its handler runs
// when the interval has passed, and the timer is disabled again. Enabling a
// disabled timer starts the full interval afresh; enabling an enabled one
// changes nothing.
#include <functional>

namespace tirilo {

class IIntervalTimer {
public:
    virtual ~IIntervalTimer() = default;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetInterval(int milliseconds) = 0;
    virtual int Interval() const = 0;
    // Called on the UI thread; the timer is already disabled when it runs.
    std::function<void()> OnTimer;
};

// A QTimer in single-shot mode.
class TQtIntervalTimer : public IIntervalTimer {
public:
    TQtIntervalTimer();
    ~TQtIntervalTimer() override;
    void SetEnabled(bool enabled) override;
    bool Enabled() const override;
    void SetInterval(int milliseconds) override;
    int Interval() const override;

private:
    struct Impl;
    Impl* impl_;
};

} // namespace tirilo

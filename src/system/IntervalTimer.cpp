/*
 * Keeps a single-shot QTimer behind Impl, so that the header needs no Qt; OnTimer is read at each
 * timeout and may be replaced meanwhile.
 */
#include "system/IntervalTimer.h"

#include <QTimer>

namespace tirilo {

struct TQtIntervalTimer::Impl {
    QTimer timer;
};

TQtIntervalTimer::TQtIntervalTimer() : impl_(new Impl)
{
    impl_->timer.setSingleShot(true);
    impl_->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&impl_->timer, &QTimer::timeout, [this] {
        if (OnTimer)
            OnTimer();
    });
}

TQtIntervalTimer::~TQtIntervalTimer()
{
    delete impl_;
}

void TQtIntervalTimer::SetEnabled(bool enabled)
{
    // QTimer::start on a running timer would begin the interval again: enabled 1500 ms into 2000,
    // it would fire at 3500.
    if (enabled == impl_->timer.isActive())
        return;
    if (enabled)
        impl_->timer.start();
    else
        impl_->timer.stop();
}

bool TQtIntervalTimer::Enabled() const
{
    return impl_->timer.isActive();
}

void TQtIntervalTimer::SetInterval(int milliseconds)
{
    impl_->timer.setInterval(milliseconds);
}

int TQtIntervalTimer::Interval() const
{
    return impl_->timer.interval();
}

} // namespace tirilo

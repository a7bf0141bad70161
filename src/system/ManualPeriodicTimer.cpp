/*
 * Keeps one callback and runs it synchronously on each Fire while a timer is running.
 */
#include "system/ManualPeriodicTimer.h"

namespace tirilo {

uint32_t TManualPeriodicTimer::Start(uint32_t, std::function<void()> callback)
{
    if (refuse)
        return 0;
    callback_ = std::move(callback);
    ++starts;
    running = static_cast<uint32_t>(starts);
    return running;
}

void TManualPeriodicTimer::Kill(uint32_t id)
{
    // Each start gets a new identifier, so an outdated one stops nothing.
    if (id == running) {
        running = 0;
        callback_ = nullptr;
    }
}

bool TManualPeriodicTimer::Fire()
{
    if (!running || !callback_)
        return false;
    callback_();
    return true;
}

} // namespace tirilo

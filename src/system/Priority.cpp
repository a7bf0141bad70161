#include "system/Priority.h"

#include <cerrno>
#include <sys/resource.h>

namespace tirilo {

namespace {
// Nice steps from the starting value; negative is more urgent.
int OffsetOf(TPriorityClass priority)
{
    switch (priority) {
    case TPriorityClass::Idle: return 10;
    case TPriorityClass::Normal: return 0;
    case TPriorityClass::High: return -5;
    case TPriorityClass::Realtime: return -10;
    }
    return 0;
}
} // namespace

TNicePriority::TNicePriority()
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    baseNice_ = errno == 0 ? nice : 0;
}

void TNicePriority::Set(TPriorityClass priority)
{
    current_ = priority;
    // An ordinary user may not go below the nice value it started with; the
    // refusal is expected and changes nothing.
    int nice = baseNice_ + OffsetOf(priority);
    nice = nice < -20 ? -20 : nice > 19 ? 19 : nice;
    setpriority(PRIO_PROCESS, 0, nice);
}

} // namespace tirilo

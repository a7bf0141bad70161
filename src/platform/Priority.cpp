#include "Priority.h"

#include <cerrno>
#include <sys/resource.h>

namespace {
int NiceOf(TPriorityClass priority)
{
    switch (priority) {
    case TPriorityClass::Idle: return 19;
    case TPriorityClass::Normal: return 0;
    case TPriorityClass::High: return -5;
    case TPriorityClass::Realtime: return -10;
    }
    return 0;
}
} // namespace

TPriorityClass TNicePriority::Get()
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno != 0 || nice == 0)
        return TPriorityClass::Normal;
    if (nice > 0)
        return TPriorityClass::Idle;
    return nice <= NiceOf(TPriorityClass::Realtime) ? TPriorityClass::Realtime : TPriorityClass::High;
}

void TNicePriority::Set(TPriorityClass priority)
{
    // An ordinary user may not lower the nice value below what it had; the
    // refusal is expected and changes nothing.
    setpriority(PRIO_PROCESS, 0, NiceOf(priority));
}

#pragma once
// A process priority that records what was asked instead of changing it: a
// run in virtual time needs no priority of its own.
#include "system/Priority.h"

#include <vector>

namespace tirilo {

class TRecordedPriority : public IProcessPriority {
public:
    TPriorityClass current = TPriorityClass::Normal;
    std::vector<TPriorityClass> calls;
    TPriorityClass Get() override { return current; }
    void Set(TPriorityClass priority) override { calls.push_back(priority); current = priority; }
};

} // namespace tirilo

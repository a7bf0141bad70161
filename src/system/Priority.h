#pragma once
// Priority classes of the process, as the player asks for them while a song
// runs. On Linux they map onto the nice value of the calling (UI) thread:
// raising is tried and a refusal ignored; never a real-time policy.
#include <cstdint>

namespace tirilo {

enum class TPriorityClass : uint32_t { Idle, Normal, High, Realtime };

class IProcessPriority {
public:
    virtual ~IProcessPriority() = default;
    virtual TPriorityClass Get() = 0;
    virtual void Set(TPriorityClass priority) = 0;
};

// The nice value the process started with counts as the normal class, so
// a user's own `nice` setting is what a halt goes back to.
class TNicePriority : public IProcessPriority {
public:
    TNicePriority();
    TPriorityClass Get() override { return current_; }
    void Set(TPriorityClass priority) override;

private:
    int baseNice_;
    TPriorityClass current_ = TPriorityClass::Normal;
};

} // namespace tirilo

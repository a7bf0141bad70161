#pragma once
// The system's millisecond count: 32 bits, wrapping after about 49.7 days,
// so callers subtract counts in unsigned arithmetic.
#include <cstdint>

namespace tirilo {

class ITickClock {
public:
    virtual ~ITickClock() = default;
    virtual uint32_t Now() = 0;
};

// Milliseconds of CLOCK_MONOTONIC, truncated to 32 bits.
class TMonotonicTickClock : public ITickClock {
public:
    uint32_t Now() override;
};

} // namespace tirilo

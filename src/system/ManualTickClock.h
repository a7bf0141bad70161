#pragma once
// A millisecond count set by hand: the tick clock of a virtual clock.
#include "system/TickClock.h"

#include <cstdint>

namespace tirilo {

class TManualTickClock : public ITickClock {
public:
    uint32_t value = 0; // milliseconds
    uint32_t Now() override { return value; }
};

} // namespace tirilo

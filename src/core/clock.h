// Time scale of the programs' own delays: every delay and time-out of the
// client shell and of the game server goes through here, so VESKO_TIME_SCALE
// (a positive real, default 1) can speed them up in end-to-end tests.
#pragma once

#include <cstdint>

namespace vesko {

struct Clock {
    // VESKO_TIME_SCALE when it is a positive finite real; else 1.
    static double scale();
    // A delay in seconds turned into scaled whole milliseconds (at least 0).
    static int ms(double seconds);
    // A delay in milliseconds, scaled and rounded (at least 0).
    static int64_t scaled_ms(int64_t ms);
};

}  // namespace vesko

// Shell time: every delay and time-out of the shell goes through here, so
// VESKO_TIME_SCALE (a positive real, default 1) can speed the whole client up
// in end-to-end tests.
#pragma once

namespace vesko {

struct Clock {
    // VESKO_TIME_SCALE when it is a positive finite real; else 1.
    static double scale();
    // A delay in seconds turned into scaled whole milliseconds (at least 0).
    static int ms(double seconds);
};

}  // namespace vesko

/*
 * Reads a time factor from the environment and applies it to delays. Both conversions call
 * scale(), which reads the variable anew each time, then round and clamp to a range their integer
 * type can hold.
 */
#include "core/clock.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace vesko {

double Clock::scale() {
    const char* env = std::getenv("VESKO_TIME_SCALE");
    if (!env) return 1.0;
    std::string_view s(env);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    // from_chars does not accept a leading plus sign, so "+0.5" needs it removed.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    // from_chars reads the C form whatever the process locale says about decimal points.
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be a number: "0.5x" gives 1.
    const bool ok = ec == std::errc() && end == s.data() + s.size() && !s.empty();
    return ok && std::isfinite(v) && v > 0 ? v : 1.0;
}

int Clock::ms(double seconds) {
    const double v = std::round(seconds * 1000.0 * scale());
    // Written this way, the test also catches NaN.
    if (!(v > 0)) return 0;
    return v > 2e9 ? 2000000000 : static_cast<int>(v);
}

int64_t Clock::scaled_ms(int64_t ms) {
    const double v = std::round(double(ms) * scale());
    if (!(v > 0)) return 0;
    return v > 9e15 ? int64_t(9e15) : static_cast<int64_t>(v);
}

}  // namespace vesko

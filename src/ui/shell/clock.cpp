/*
 * Turns seconds into whole milliseconds, scaled by VESKO_TIME_SCALE.
 */
#include "ui/shell/clock.h"

#include <QString>
#include <QtGlobal>
#include <cmath>

namespace vesko {

double Clock::scale() {
    bool ok = false;
    const double v = qEnvironmentVariable("VESKO_TIME_SCALE").toDouble(&ok);
    return ok && std::isfinite(v) && v > 0 ? v : 1.0;
}

int Clock::ms(double seconds) {
    const double v = std::round(seconds * 1000.0 * scale());
    // Written as a negation so that NaN, too, gives 0.
    if (!(v > 0)) return 0;
    return v > 2e9 ? 2000000000 : static_cast<int>(v);
}

}  // namespace vesko

// The rat race: back one of four rats; the finishing order is drawn at set-up.
#include <algorithm>

#include <fmt/printf.h>

#include "core/casino/nuevos.h"

namespace vesko {

void Nuevos::_setup_ratas() {
    std::vector<int> orden = {0, 1, 2, 3};
    for (std::size_t i = 3; i >= 1; --i) std::swap(orden[i], orden[rng().raw() % (i + 1)]);
    _state["orden"] = orden;
}

std::vector<Json> Nuevos::_apply_ratas(int rat) {
    Json& orden = _state["orden"];
    std::size_t i = std::size_t(std::find(orden.begin(), orden.end(), rat) - orden.begin());
    // Only a rat that would pay (first or second) can be sent to the back.
    if (i <= 1 && _luck_hit(seats()[0])) {
        std::swap(orden[i], orden[3]);
        i = 3;
    }
    std::vector<Json> events;
    events.push_back(_step(record("carrera", orden, "rata", rat)));
    const std::string text = fmt::sprintf("Gana la rata %s. La tuya llega %dª.",
                                          std::string(RATAS[orden[0].get<std::size_t>()]), int(i) + 1);
    if (i == 0) {
        events.push_back(_win(3, "¡Tu rata llega la primera!"));
    } else if (i == 1) {
        events.push_back(_finish({}, {}, text + " Segunda: recuperas tu alma, sin premio."));
    } else {
        events.push_back(_lose(text));
    }
    return events;
}

}  // namespace vesko

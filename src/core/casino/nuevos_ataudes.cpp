// The coffins: open one of three; one holds a soul.
#include <fmt/printf.h>

#include "core/casino/nuevos.h"

namespace vesko {

void Nuevos::_setup_ataudes() {
    _state["alma"] = int(rng().raw() % 3);
}

std::vector<Json> Nuevos::_apply_ataudes(int coffin) {
    int alma = _state["alma"].get<int>();
    // An empty coffin asks for no penalty, so it draws nothing.
    if (coffin == alma && _luck_hit(seats()[0])) {
        alma = (alma + 1) % 3;
        _state["alma"] = alma;
    }
    std::vector<Json> events;
    events.push_back(_step(record("ataud", coffin, "alma", alma)));
    if (coffin == alma) {
        events.push_back(_win(2, "Ahí estaba el alma. Es tuya."));
    } else {
        events.push_back(_lose(fmt::sprintf("Vacío. El alma estaba en el ataúd %d.", alma + 1)));
    }
    return events;
}

}  // namespace vesko

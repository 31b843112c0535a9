// The revolver and the guillotine: the same game of safe steps, with chambers
// fired in order or ropes chosen by the player.
#include <algorithm>

#include "core/casino/nuevos.h"

namespace vesko {

void Nuevos::_setup_peligro() {
    _state["mala"] = int(rng().raw() % 6);
    _state["pasos"] = 0;
    _state["cortadas"] = Json::array();
}

std::vector<Action> Nuevos::_legal_peligro() const {
    std::vector<Action> out;
    if (_game == Game::revolver) {
        out.push_back(_choose("gatillo"));
    } else {
        const Json& cut = _state["cortadas"];
        for (int rope = 0; rope < 6; ++rope)
            if (std::find(cut.begin(), cut.end(), rope) == cut.end()) out.push_back(_choose(rope));
    }
    if (_state["pasos"].get<int>() >= PASOS_MIN) out.push_back(_choose("plantarse"));
    return out;
}

std::vector<Json> Nuevos::_apply_peligro(const Json& value) {
    const int pasos = _state["pasos"].get<int>();
    if (value == "plantarse") return {_win(pasos - PASOS_MIN, "Te plantas y cobras.")};
    const int mala = _state["mala"].get<int>();
    const bool revolver = _game == Game::revolver;
    // The revolver fires its chambers in order; the guillotine cuts the rope chosen.
    const int pick = revolver ? pasos : value.get<int>();
    const bool fatal = pick == mala;
    std::vector<Json> events;
    events.push_back(revolver ? _step(record("gatillo", pasos, "bala", fatal))
                              : _step(record("corte", pick, "cuchilla", fatal)));
    if (fatal) {
        events.push_back(
            _lose(revolver ? "¡BANG! Ahí estaba la bala." : "¡ZAS! Esa cuerda sujetaba la cuchilla."));
        return events;
    }
    _state["pasos"] = pasos + 1;
    if (!revolver) _state["cortadas"].push_back(pick);
    if (pasos + 1 >= PASOS_MAX)
        events.push_back(
            _win(PASOS_MAX - PASOS_MIN, "Has llegado hasta el final. Te llevas el premio máximo."));
    return events;
}

}  // namespace vesko

// Higher or lower: guess whether each of three hidden cards beats the last one shown.
#include <fmt/printf.h>

#include "core/casino/nuevos.h"

namespace vesko {

void Nuevos::_setup_mayor_menor() {
    // Each card is an independent draw from 1 to RANGO, not dealt from a deck, so the same value
    // can come up again.
    _state["cartas"] = Json::array({rng().range(1, RANGO)});
    Json resto = Json::array();
    for (int i = 0; i < 3; ++i) resto.push_back(rng().range(1, RANGO));
    _state["resto"] = std::move(resto);
}

// "mayor" is withheld on a 7 and "menor" on a 1, where no card could win. Stopping needs at least
// one guess already made.
std::vector<Action> Nuevos::_legal_mayor_menor() const {
    const Json& cartas = _state["cartas"];
    const int last = cartas.back().get<int>();
    std::vector<Action> out;
    if (last < RANGO) out.push_back(_choose("mayor"));
    if (last > 1) out.push_back(_choose("menor"));
    if (cartas.size() > 1) out.push_back(_choose("plantarse"));
    return out;
}

std::vector<Json> Nuevos::_apply_mayor_menor(const Json& value) {
    Json& cartas = _state["cartas"];
    // The first card was not a guess, so hits is one less than the cards shown. It also indexes
    // the next hidden card: with 4 and 6 shown, hits is 1 and resto[1] is next.
    const std::size_t hits = cartas.size() - 1;
    // Stopping after one hit pays 0 cards, after two it pays 1.
    if (value == "plantarse") return {_win(CARTAS_MM[hits], "Te plantas y cobras.")};
    const int last = cartas.back().get<int>();
    const int card = _state["resto"][hits].get<int>();
    // An equal card is a miss either way.
    const bool hit = value == "mayor" ? card > last : card < last;
    cartas.push_back(card);
    std::vector<Json> events;
    events.push_back(_step(record("carta", card, "acierto", hit)));
    if (!hit) {
        const std::string name = card == 1 ? std::string("As") : std::to_string(card);
        events.push_back(_lose(fmt::sprintf("Sale un %s. Fallaste.", name)));
    } else if (hits + 1 == 3) {
        events.push_back(_win(CARTAS_MM[3], "Tres aciertos seguidos. Premio máximo."));
    }
    return events;
}

}  // namespace vesko

/*
 * Plays one spin for the first seat. The pocket sits in the state from set-up until the bet
 * arrives, and _apply reads it again then, so a change to slot in between decides the result. A
 * bet is judged by wins and priced by mult_of, and _apply reports a step event and then the final
 * one.
 */
#include "core/casino/ruleta.h"

#include <algorithm>

#include <fmt/printf.h>

namespace vesko {

const std::array<Json, 6>& Ruleta::SIMPLE() {
    static const std::array<Json, 6> bets = {record("mitad", "falta"),   record("paridad", "par"),
                                             record("color", "rojo"),    record("color", "negro"),
                                             record("paridad", "impar"), record("mitad", "pasa")};
    return bets;
}

std::string Ruleta::color_of(int pocket) {
    if (pocket == 0) return "diablo";
    return std::find(RED.begin(), RED.end(), pocket) != RED.end() ? "rojo" : "negro";
}

bool Ruleta::wins(const Json& bet, int pocket) {
    // Zero and records without exactly one key lose here, which also keeps begin() below off an
    // empty object.
    if (pocket == 0 || !bet.is_object() || bet.size() != 1) return false;
    const auto it = bet.begin();
    const std::string& key = it.key();
    const Json& v = it.value();
    if (key == "color") return v == color_of(pocket);
    if (key == "paridad") return v == (pocket % 2 == 0 ? "par" : "impar");
    if (key == "mitad") return v == (pocket <= 18 ? "falta" : "pasa");
    // Integer division groups the numbers in twelves: 12 gives 11 / 12 + 1 = 1, and 13 gives 12 /
    // 12 + 1 = 2.
    if (key == "docena") return v == (pocket - 1) / 12 + 1;
    if (key == "num") return v == pocket;
    return false;
}

int Ruleta::mult_of(const Json& bet) {
    return bet.contains("num") ? MULT_NUM : bet.contains("docena") ? 2 : 1;
}

int Ruleta::move(int pocket, int steps) {
    const auto it = std::find(WHEEL.begin(), WHEEL.end(), pocket);
    // A number that is not on the wheel comes back unchanged.
    if (it == WHEEL.end()) return pocket;
    // Signed, so that negative steps stay negative in the sum. One step back from pocket 0 gives
    // (-1 + 37) % 37 = 36, the last place, which holds 26.
    const int64_t n = int64_t(WHEEL.size());
    // C++'s % keeps the sign of the left side; going back from place 0 must land on the last place.
    const int64_t place = ((int64_t(it - WHEEL.begin()) + steps) % n + n) % n;
    return WHEEL[std::size_t(place)];
}

std::vector<Json> Ruleta::_setup() {
    _state["slot"] = int(rng().raw() % 37);
    // The pocket is drawn first even when a luck hit then replaces it with 0, where every bet
    // loses. No bet exists yet, so the check cannot depend on one.
    if (_luck_hit(seats()[0])) _state["slot"] = 0;
    return {};
}

int Ruleta::waiting_for() const {
    return _running() ? seats()[0] : -1;
}

std::vector<Action> Ruleta::legal_actions() const {
    if (!_running()) return {};
    std::vector<Action> out;
    out.reserve(45);
    for (const Json& b : SIMPLE()) out.push_back(_choose(b));
    for (int d = 1; d <= 3; ++d) out.push_back(_choose(record("docena", d)));
    for (int n = 1; n <= 36; ++n) out.push_back(_choose(record("num", n)));
    return out;
}

std::vector<Json> Ruleta::_apply(const Action& action) {
    const Json& bet = *action.value;
    const int slot = _state["slot"].get<int>();
    const std::string color = color_of(slot);
    const int seat = seats()[0];
    std::vector<Json> events;
    events.push_back(_step(record("bet", bet, "slot", slot, "color", color)));
    // Tested before wins, which also rejects 0, so that the Devil's pocket gets its own text and
    // its own last argument to _finish.
    if (slot == 0) {
        const char* text = stake().kind == "parte" ? "¡Casilla del Diablo! Pierdes la parte sin rescate."
                                                   : "¡Casilla del Diablo! El Diablo se queda tu alma.";
        events.push_back(_finish({}, {seat}, text, 0, 1));
    } else if (!wins(bet, slot)) {
        events.push_back(
            _finish({}, {seat}, fmt::sprintf("Cae el %d %s. La banca se lo queda.", slot, color)));
    } else {
        const int mult = mult_of(bet);
        // MULT_NUM equals the dozen's 2, so the multiplier alone cannot tell a number bet from a
        // dozen; this flag does.
        const bool pleno = bet.contains("num");
        const std::string prize = pleno ? std::string("¡Pleno!") : fmt::sprintf("Cobras x%d.", mult);
        Json final_step = _finish({seat}, {}, fmt::sprintf("Cae el %d %s. %s", slot, color, prize), mult);
        _result.mult = mult;
        _result.pleno = pleno;
        final_step["mult"] = mult;
        events.push_back(std::move(final_step));
    }
    return events;
}

}  // namespace vesko

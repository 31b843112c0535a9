// The scratch card: three rows of three seals drawn at set-up; scratch one row
// and win on three equal seals.
#include "core/casino/nuevos.h"

namespace vesko {

namespace {

constexpr int SKULL = 1;
constexpr int TRIPLES[4] = {0, 2, 3, 4};  // the symbols of a triple that is not skulls

bool triple(const Json& row) {
    return row[0] == row[1] && row[1] == row[2];
}

}  // namespace

Json Nuevos::_fila_mala() {
    int a = int(rng().raw() % 5), b = int(rng().raw() % 5), c = int(rng().raw() % 5);
    if (a == b && b == c) c = (c + 1) % 5;
    return {a, b, c};
}

void Nuevos::_setup_rasca() {
    Json filas = Json::array();
    for (int row = 0; row < 3; ++row) {
        const double r = rng().real();
        if (r < 0.1) {
            filas.push_back({SKULL, SKULL, SKULL});
        } else if (r < 0.4) {
            const int s = TRIPLES[rng().raw() % 4];
            filas.push_back({s, s, s});
        } else {
            filas.push_back(_fila_mala());
        }
    }
    _state["filas"] = std::move(filas);
}

std::vector<Json> Nuevos::_apply_rasca(int row) {
    Json& filas = _state["filas"];
    bool won = triple(filas[row]);
    if (won && _luck_hit(seats()[0])) {
        filas[row] = _fila_mala();
        won = false;
    }
    std::vector<Json> events;
    events.push_back(_step(record("rasca", row, "filas", filas)));
    if (!won) {
        events.push_back(_lose("Los tres sellos no coinciden."));
    } else if (filas[row][0] == SKULL) {
        events.push_back(_win(3, "¡Tres calaveras! Premio máximo."));
    } else {
        events.push_back(_win(1, "¡Tres iguales!"));
    }
    return events;
}

}  // namespace vesko

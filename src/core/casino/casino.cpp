/*
 * Turns a game id into a new, unstarted game by scanning one constant table of ids and maker
 * functions. The makers share one signature: four rows build a dedicated class and ignore the id,
 * while the other six hand it to the constructor of a common class.
 */
#include "core/casino/casino.h"

#include <array>
#include <cstdio>
#include <string>

#include "core/casino/dados.h"
#include "core/casino/moneda.h"
#include "core/casino/nuevos.h"
#include "core/casino/ruleta.h"
#include "core/casino/veintiuno.h"

namespace vesko {

namespace {

using Maker = std::unique_ptr<CasinoGame> (*)(std::string_view id);

template <class G>
std::unique_ptr<CasinoGame> make(std::string_view) {
    return std::make_unique<G>();
}

std::unique_ptr<CasinoGame> make_nuevos(std::string_view id) {
    return std::make_unique<Nuevos>(id);
}

struct Entry {
    std::string_view id;
    Maker make;
};

// Every game the casino knows, registered here and nowhere else.
constexpr std::array<Entry, 10> GAMES = {{
    {"moneda", make<Moneda>},
    {"dados", make<Dados>},
    {"veintiuno", make<Veintiuno>},
    {"ruleta", make<Ruleta>},
    {"revolver", make_nuevos},
    {"mayor_menor", make_nuevos},
    {"ratas", make_nuevos},
    {"guillotina", make_nuevos},
    {"ataudes", make_nuevos},
    {"rasca", make_nuevos},
}};

}  // namespace

std::unique_ptr<CasinoGame> Casino::create(std::string_view id) {
    for (const Entry& e : GAMES)
        if (e.id == id) return e.make(id);
    // The id is copied into a string because %s needs a terminating null, which a string_view does
    // not promise.
    std::fprintf(stderr, "Juego de casino desconocido: %s\n", std::string(id).c_str());
    return nullptr;
}

}  // namespace vesko

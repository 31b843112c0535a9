// Casino: the factory of the ten casino mini-games, by game id.
#pragma once

#include <memory>
#include <string_view>

#include "core/casino/casino_game.h"

namespace vesko {

struct Casino {
    // A new, not yet started game for one of the ten ids; for any other text,
    // "Juego de casino desconocido: %s" on standard error and nullptr.
    static std::unique_ptr<CasinoGame> create(std::string_view id);
};

}  // namespace vesko

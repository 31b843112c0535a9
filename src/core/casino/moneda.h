// Coin call (moneda): the first of two seats calls the coin; the other seat
// takes the other side.
#pragma once

#include "core/casino/casino_game.h"

namespace vesko {

// State: `coin` ("cara" or "cruz").
class Moneda : public CasinoGame {
  public:
    Moneda() : CasinoGame("moneda") {}

    // The caller, the first seat.
    int waiting_for() const override;
    // "cara", "cruz".
    std::vector<Action> legal_actions() const override;

  protected:
    std::vector<Json> _setup() override;
    std::vector<Json> _apply(const Action& action) override;
};

}  // namespace vesko

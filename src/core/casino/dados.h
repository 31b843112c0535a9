// Liar's dice (dados): two or more seats with two dice each bid on how many dice
// show a face, each raising the last bid, until one seat doubts it.
#pragma once

#include "core/casino/casino_game.h"

namespace vesko {

// State: `dice` (seat text -> [die, die]), `bid` ({q, face, seat} or null),
// `turn` (the index into seats of the seat to decide).
class Dados : public CasinoGame {
  public:
    Dados() : CasinoGame("dados") {}

    // The seat at `turn`.
    int waiting_for() const override;
    // "dudo" once a bid stands, then every higher bid {bid: q, face: f}, q outer, f inner.
    std::vector<Action> legal_actions() const override;

  protected:
    std::vector<Json> _setup() override;
    std::vector<Json> _apply(const Action& action) override;

  private:
    std::vector<Json> _doubt();
};

}  // namespace vesko

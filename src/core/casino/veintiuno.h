// Twenty-one (veintiuno): one seat against the dealer (the Tallador), drawing
// from one shuffled 52-card deck of ranks 1 (ace) to 13.
#pragma once

#include <vector>

#include "core/casino/casino_game.h"

namespace vesko {

// State: `deck` (ranks; its end is the top), `player` and `dealer` (the hands;
// the dealer's first card is face up), `extra` (cards the dealer must draw after
// he stands; absent means 0).
class Veintiuno : public CasinoGame {
  public:
    Veintiuno() : CasinoGame("veintiuno") {}

    // A hand's total: aces 11 (dropping to 1 while above 21), faces 10.
    static int total(const std::vector<int>& cards);

    // The first seat.
    int waiting_for() const override;
    // "pedir", "plantarse".
    std::vector<Action> legal_actions() const override;

  protected:
    std::vector<Json> _setup() override;
    std::vector<Json> _apply(const Action& action) override;

  private:
    // Moves the top of the deck to a hand; false when the deck is empty.
    bool _deal(const char* hand);
    int _total_of(const char* hand) const;
    Json _resolve();
};

}  // namespace vesko

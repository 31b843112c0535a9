// Single-zero roulette (ruleta): one seat bets on where the ball falls. The
// pocket is drawn at set-up, so skills may move the ball before the bet lands.
#pragma once

#include <array>
#include <string>

#include "core/casino/casino_game.h"

namespace vesko {

// State: `slot` (the pocket 0-36 the ball falls in), `side` (side bets the rules
// engine adds; absent until then).
// A bet is a record with one key: `mitad` ("falta" 1-18, "pasa" 19-36),
// `paridad` ("par", "impar"), `color` ("rojo", "negro"), `docena` (1-3) or `num` (1-36).
class Ruleta : public CasinoGame {
  public:
    // The pockets in wheel order.
    static constexpr std::array<int, 37> WHEEL = {0,  32, 15, 19, 4,  21, 2,  25, 17, 34, 6, 27, 13,
                                                  36, 11, 30, 8,  23, 10, 5,  24, 16, 33, 1, 20, 14,
                                                  31, 9,  22, 18, 29, 7,  28, 12, 35, 3,  26};
    static constexpr std::array<int, 18> RED = {1,  3,  5,  7,  9,  12, 14, 16, 18,
                                                19, 21, 23, 25, 27, 30, 32, 34, 36};
    static constexpr int MULT_NUM = 2;
    // The six even-money bets in board order.
    static const std::array<Json, 6>& SIMPLE();

    Ruleta() : CasinoGame("ruleta") {}

    // "diablo" for 0, "rojo" for a red number, "negro" otherwise.
    static std::string color_of(int pocket);
    // Whether the bet wins on the pocket; every bet loses on 0.
    static bool wins(const Json& bet, int pocket);
    // 2 for a number or a dozen, 1 for an even-money bet.
    static int mult_of(const Json& bet);
    // The pocket `steps` places further along the wheel (back when negative), wrapping.
    static int move(int pocket, int steps);

    // The first seat.
    int waiting_for() const override;
    // The 45 bets: SIMPLE, the dozens 1-3, the numbers 1-36.
    std::vector<Action> legal_actions() const override;

  protected:
    std::vector<Json> _setup() override;
    std::vector<Json> _apply(const Action& action) override;
};

}  // namespace vesko

/*
 * Builds the local rules engine and reads the player entries through the seat in `_you`, clamped
 * to the table.
 */
#include "ui/match/match_game.h"

#include <algorithm>

namespace vesko {

LocalGame::LocalGame(int n, int64_t seed, const Json& opts) : _game(n, seed, opts) {}

std::vector<ViewPlayer> LocalGame::players() const {
    // The inner max keeps the upper bound at 0 or more, as std::clamp needs. With four seats, 7
    // reads as 3 and -1 as 0.
    return _game.view(std::clamp(_you, 0, std::max(0, _game.n - 1))).players;
}

}  // namespace vesko

/*
 * Answers sense queries from a player record without changing it.
 */
#include <algorithm>

#include "core/rng.h"
#include "core/senses.h"

namespace vesko {

bool Senses::sees_hands(const Player& p) {
    return std::any_of(p.pacts.begin(), p.pacts.end(), [](const Pact& k) { return k.id == "vision"; });
}

bool Senses::shakes(const Player& p, Rng& rng) {
    // The order matters: drawing first would consume a number for players with manos too and shift
    // later results.
    return !p.has(MANOS) && rng.real() < SHAKE_CHANCE;
}

std::string_view Senses::souls_hint(int souls, int max_souls) {
    // The floor of 1 prevents division by zero; 2 of 5 gives 0.4, "medio".
    const double f = double(souls) / double(std::max(1, max_souls));
    if (f > 0.66) return "alto";
    if (f > 0.33) return "medio";
    return "bajo";
}

Json Senses::flags(const Player& p) {
    Json j = Json::object();
    for (int i = 0; i < N_PARTS; ++i) j[std::string(PARTS[i])] = p.has(i);
    return j;
}

}  // namespace vesko

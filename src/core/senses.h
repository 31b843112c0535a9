// What each of a player's five senses grants, as queries on a player record.
#pragma once

#include <string_view>

#include "core/json.h"
#include "core/player.h"

namespace vesko {

class Rng;

inline constexpr double SHAKE_CHANCE = 0.2;
inline constexpr int HAND_LIMIT = 6;
inline constexpr int HAND_LIMIT_NO_HANDS = 4;

struct Senses {
    static bool has(const Player& p, int part) { return p.has(part); }
    static int hand_limit(const Player& p) { return p.has(MANOS) ? HAND_LIMIT : HAND_LIMIT_NO_HANDS; }
    static bool sees_souls(const Player& p) { return p.has(OJOS); }
    static bool hears(const Player& p) { return p.has(OIDOS); }
    static bool can_propose(const Player& p) { return p.has(LENGUA); }
    static bool smells(const Player& p) { return p.has(OLFATO); }
    // Holding a Visión del Abismo pact shows every other hand.
    static bool sees_hands(const Player& p);
    // A player without manos trembles with chance SHAKE_CHANCE; the draw is taken only then.
    static bool shakes(const Player& p, Rng& rng);
    // "alto", "medio" or "bajo" for souls out of max souls.
    static std::string_view souls_hint(int souls, int max_souls);
    // Sense id -> has, for the view key `senses`.
    static Json flags(const Player& p);
};

}  // namespace vesko

// The ten laws the Devil imposes each round when laws are on.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/json.h"

namespace vesko {

class Rng;

// A law record: id, the sentence shown, and its single modifier.
struct Law {
    std::string id;
    std::string text;
    std::string mod_key;  // attack_bonus, pact_cost_mult, no_heal, ...
    Json mod_value;       // a whole number, a boolean, a text or a real

    // {"id", "text", "mods": {mod_key: mod_value}}
    Json to_json() const;
    bool operator==(const Law&) const = default;
};

struct Ley {
    // In the order of the law wheel's pockets.
    static const std::array<Law, 10>& LEYES();
    // A copy of one law: one raw draw modulo 10.
    static Law roll(Rng& rng);
};

}  // namespace vesko

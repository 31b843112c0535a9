// The player record and the pact record of a match: typed state that the rules
// engine keeps for each seat and that views copy from.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/card.h"
#include "core/json.h"
#include "core/sense_ids.h"

namespace vesko {

// One open pact, in its holder's list in the order opened.
struct Pact {
    std::string id{};     // the pact card
    std::string part{};   // the sense held mortgaged
    int partner = -1;     // ally of an alliance pact
    int foe = -1;         // enemy chosen for Dos contra Uno
    int target = -1;      // rival of a rival pact, of Mordaza, of any pact with a rescue kind
    int turn = 0;         // turn_id at opening
    int dealt = 0;        // souls the holder took from other players while open
    int plays = 0;        // cards the holder spent in the opening turn
    bool broken = false;  // the holder lost a soul while open
    int foe_lost = 0;     // souls lost by the pact's target or foe
    bool hit = false;     // Mordaza: its target lost a soul
    bool played = false;  // Mercado Negro: the received card has been used
    std::string recv{};   // Mercado Negro: the received card
    bool armed = false;   // Ojo por Ojo: next attack boosted
    bool won = false;     // benefit won in the casino; the sense is already back
    std::string skill{};  // pact skill already used on this pact
    int defer = 0;        // postponements left (Prórroga)
    int fian = 0;         // failures the pact can absorb (Fianza)
    int bonus = 2;        // Ojo por Ojo's extra damage

    bool operator==(const Pact&) const = default;
};

inline constexpr int MIRAGE_USES = 1;
inline constexpr int TARGET_USES = 2;

struct Player {
    int souls = 5;
    int max_souls = 5;
    std::array<PartState, N_PARTS> parts{};  // all "intacta"
    std::vector<Card> hand;
    std::vector<std::string> marks;
    bool skip = false;
    std::vector<Pact> pacts;
    bool alive = true;
    bool gag = false;
    std::string char_id;  // key "char"; "" when the seat has no character
    bool ab_used = false;
    bool mirage = false;
    int mirages_left = MIRAGE_USES;
    bool gulag_used = false;
    bool gulag_wait = false;
    bool no_draw = false;
    bool extra_turn = false;
    bool shield = false;
    int uses = TARGET_USES;
    std::vector<int> spy;
    bool weak = false;
    std::vector<int> leash;
    int sed = -1;

    bool has(int part) const { return parts[part] != PartState::Perdida; }
    // Living and not waiting for its gulag decision: hits, losses and heals reach it.
    bool in_play() const { return alive && !gulag_wait; }
    int intact_count() const {
        int k = 0;
        for (auto s : parts) k += s == PartState::Intacta;
        return k;
    }
    bool operator==(const Player&) const = default;
};

}  // namespace vesko

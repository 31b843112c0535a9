// Constant tables of game content: the 80 card kinds and the deck, the twelve
// characters, and what each sense grants. No state; every member is static.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/player.h"

namespace vesko {

class Rng;

// One card kind. Absent numbers are -1, absent texts "".
struct CardDef {
    std::string_view id;
    std::string_view name;    // display name, Spanish
    std::string_view family;  // mundana, pacto, casino, habpacto, habmundana, meta
    std::string_view type;    // ataque, defensa, utilidad, solo, alianza, duelo, rival, habilidad, meta
    int power;                // Pulso strength; attacks and defences only
    int dmg;                  // base damage; attacks only
    std::string_view part;    // sense a pact mortgages
    std::string_view rescue;  // dmg, foe or safe on 15 pacts
    std::string_view text;    // rules text; pacts use line breaks between their lines

    bool has_power() const { return power >= 0; }
};

struct Cards {
    static const std::array<CardDef, 80> DEFS;
    // Copies per card id, in deck order (not the order of DEFS).
    static const std::array<std::pair<std::string_view, int>, 80> COUNTS;

    // The row of a card id, or nullptr for an id outside the table.
    static const CardDef* def(std::string_view id);
    // The card row as a string-keyed record (only the keys the row has).
    static std::optional<Json> row(std::string_view id);

    // The deck before shuffling: COUNTS walked in order, skill cards left out unless `skills`.
    static std::vector<std::string> build_deck(bool skills = false);

    static bool is_attack(std::string_view id);
    static bool is_pact(std::string_view id);
    // Casino, pact and worldly skills, and metas.
    static bool is_skill(std::string_view id);
};

struct Avatar {
    static constexpr int CHARS = 12;
    static const std::array<std::string_view, CHARS> IDS;
    static const std::array<std::string_view, CHARS> NAMES;
    // Ability name and ability sentence, by character index.
    static const std::array<std::pair<std::string_view, std::string_view>, CHARS> ABILITIES;

    // Index of a character id, or -1.
    static int index_of(std::string_view id);
    // Ability [name, text] of a character id; nullptr for an unknown id.
    static const std::pair<std::string_view, std::string_view>* ability(std::string_view id);

    // A whole number (not a real, not text) in 0..11.
    static bool valid(const Json& value);
    // The value when valid; 12..23 become their remainder modulo 4; otherwise -1.
    static int reduce(const Json& value);
    // Remainder modulo 4 for 0..23, else -1 (character numbers of old preference files).
    static int from_legacy(int value);
    // Display name of a valid index ("" otherwise).
    static std::string_view name_of(int index);
    // First index counting cyclically from `want` not in `used`; `want` when all are used.
    static int pick(int want, std::span<const int> used);
    // Next free index from `cur` in direction `dir` for the set-up arrows.
    static int step(int cur, int dir, std::span<const int> others, std::span<const int> locked);
    // One distinct index per seat from the seats' wishes (-1 = none); humans' wishes win.
    static std::vector<int> assign(const std::vector<int>& wants, const std::vector<bool>& humans);
    // assign() over seat records (`av` as a whole number, missing -1; `human`, missing false).
    static std::vector<int> of_seats(const Json& seats);
};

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

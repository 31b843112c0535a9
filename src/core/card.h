// The constant catalogue of the 80 card kinds and the builder of the deck.
// A card in a hand, pile or action is a `Card`: an index into the table, whose
// JSON form is its card id.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace vesko {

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
    // The display name of a card id; the id itself outside the table.
    static std::string name(std::string_view id);
    // The card row as a string-keyed record (only the keys the row has).
    static std::optional<Json> row(std::string_view id);

    // The deck before shuffling: COUNTS walked in order, skill cards left out unless `skills`.
    static std::vector<struct Card> build_deck(bool skills = false);

    static bool is_attack(std::string_view id);
    static bool is_pact(std::string_view id);
    // Casino, pact and worldly skills, and metas.
    static bool is_skill(std::string_view id);
};

// A card kind by its row in Cards::DEFS; compared with a card id by that id.
struct Card {
    uint8_t index = 0;

    constexpr Card() = default;
    constexpr explicit Card(uint8_t i) : index(i) {}
    // The card of an id, or nothing for an id outside the table.
    static std::optional<Card> of(std::string_view id);

    const CardDef& def() const { return Cards::DEFS[index]; }
    std::string_view id() const { return def().id; }
    bool is_attack() const { return def().type == "ataque"; }
    bool is_pact() const { return def().family == "pacto"; }
    // Casino, pact and worldly skills, and metas.
    bool is_skill() const;

    friend bool operator==(Card a, Card b) { return a.index == b.index; }
    friend bool operator==(Card a, std::string_view id) { return a.id() == id; }
};

void to_json(Json& j, Card c);
// Throws a JSON type error for anything but a known card id.
void from_json(const Json& j, Card& c);

// Card ids of a list of cards, in order.
std::vector<std::string> ids(const std::vector<Card>& cards);

}  // namespace vesko

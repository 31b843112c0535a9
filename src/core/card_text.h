// CardText: the Spanish words and colours every screen shows for cards, senses
// and sense states, and the sentence that tells a player why a card of the hand
// cannot be played now. It lives in the core so bots, the server and tests can
// read it without a toolkit; it keeps no state and the rules never call it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/card.h"
#include "core/sense_ids.h"

namespace vesko {

struct View;

// A constant table keyed by id, kept in its display order.
template <class V, std::size_t N>
struct TextTable {
    std::array<std::pair<std::string_view, V>, N> rows;

    // The value of a key, or nullptr for a key outside the table.
    constexpr const V* find(std::string_view key) const {
        for (const auto& r : rows)
            if (r.first == key) return &r.second;
        return nullptr;
    }
    constexpr bool contains(std::string_view key) const { return find(key) != nullptr; }
    constexpr auto begin() const { return rows.begin(); }
    constexpr auto end() const { return rows.end(); }
    static constexpr std::size_t size() { return N; }
};

// A display family: its label, colour, card back art and one-line help.
struct FamilyText {
    std::string_view label;
    std::string_view color;
    std::string_view back;
    std::string_view does;
};

// A pact's rescue: the short goal of the seat panel and the full condition.
struct RescueText {
    std::string_view goal;
    std::string_view full;
};

// What the card detail panel shows of one card.
struct CardInfo {
    std::string id;
    std::string name;
    std::string family;  // display family
    std::string family_label;
    std::string color;
    std::string type_label;
    std::string cost;
    std::string text;
    std::string who;
    int dmg = 0;
    bool operator==(const CardInfo&) const = default;
};

// What `reason` needs to know of the viewer and the moment.
struct ReasonContext {
    bool mine = false;         // it is the viewer's turn
    bool pending = false;      // a decision is open
    int pa = 0;                // action points left
    std::optional<int> souls;  // absent: 9 for the Sangría and Juicio rules, 0 for the Cáliz rule
    int max_souls = 5;
    PartState part_state = PartState::Intacta;  // the sense the card mortgages
    std::vector<Card> hand;
    int pact_cost = 1;  // 2 under the law "pacto_doble"
};

class CardText {
  public:
    static constexpr std::array<std::string_view, N_PARTS> PARTS = vesko::PARTS;
    static const TextTable<std::string_view, N_PARTS> PART_NAME;
    static const TextTable<std::string_view, N_PARTS> PART_COLOR;
    static const TextTable<std::string_view, N_PARTS> PART_DOES;
    static const TextTable<std::string_view, 3> STATE_NAME;
    static const TextTable<std::string_view, 3> STATE_COLOR;
    static const TextTable<std::string_view, 3> STATE_DOES;
    static const TextTable<FamilyText, 4> FAMILY;
    static const TextTable<std::string_view, 9> TYPE_LABEL;
    static constexpr std::array<std::string_view, 8> REACTIVE = {
        "escudo", "espejo", "vudu", "ataud", "humo", "chivo", "sabotaje", "testigomudo"};
    static const TextTable<std::string_view, 80> WHO;
    static const TextTable<std::string_view, 5> TERMS;
    static const TextTable<RescueText, 23> RESCATE;

    // The card row's name, or the id itself.
    static std::string name_of(std::string_view id);
    // "mundana", "pacto", "habilidad" or "meta"; an id outside the card table is "mundana".
    static std::string_view ui_family(std::string_view id);
    // The colour of the card's display family.
    static std::string_view family_color(std::string_view id);
    // Whether the card is only used as a reaction, never in its owner's turn.
    static bool is_reactive(std::string_view id);
    // The cost line of a hand card with pacts costing `pact_cost`.
    static std::string cost_text(std::string_view id, int pact_cost = 1);
    // The corner badge of a hand card: a number, or "+" for cards that go free with another.
    static std::string cost_badge(std::string_view id, int pact_cost = 1);
    // The record of the card detail panel.
    static CardInfo info(std::string_view id, int pact_cost = 1);
    // Why the card cannot be played now: the first rule of its list that applies.
    static std::string reason(std::string_view id, const ReasonContext& ctx);
    // The reason context of a card of the view's hand; `mine` comes from the caller.
    static ReasonContext context(const View& v, std::string_view id, bool mine);
    // The tooltip of a sense icon: name (state), the sense's help, an empty line, the state's help.
    static std::string part_tip(std::string_view part, std::string_view state);
};

}  // namespace vesko

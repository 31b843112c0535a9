// Game: whether the rescue of a pact can still be met in the turn it is opened,
// which decides whether the pact is offered at all.
#include <algorithm>

#include "core/card.h"
#include "core/game.h"

namespace vesko {

bool Game::rescue_reachable(std::string_view card, int pa_left, const std::vector<Card>& hand) {
    const int prisa = int(std::count(hand.begin(), hand.end(), std::string_view("prisa")));
    const auto holds = [&](auto pred) { return std::any_of(hand.begin(), hand.end(), pred); };
    const CardDef* d = Cards::def(card);
    const std::string_view rescue = d ? d->rescue : std::string_view();
    if (rescue == "dmg" || rescue == "foe" || card == "vision")
        return pa_left >= 1 || holds([](Card c) { return c == "espejo"; }) ||
               (prisa > 0 && holds([](Card c) { return c.is_attack(); }));
    // Two more cards in the same turn; the pact itself gives 2 PA.
    if (card == "serpiente") return pa_left + 2 + prisa >= 2;
    if (card == "ojoporojo")
        return pa_left >= 1 || (prisa > 0 && holds([](Card c) {
                                    return c.is_attack() && c != "maldicion" && c != "rayo" && c != "juicio";
                                }));
    return true;
}

}  // namespace vesko

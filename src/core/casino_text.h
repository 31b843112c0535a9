// CasinoText: the Spanish words of the ten casino games and of the laws, for
// every screen that shows a casino table or a law: names, rules, guides, prizes,
// the dealer's lines and the phrases of stakes, bids and bets. It also counts a
// twenty-one hand and the chance that one more card busts it. No state.
#pragma once

#include <string>

namespace vesko {

struct CasinoText {
    // "A" for 1, "J" for 11, "Q" for 12, "K" for 13, else the number.
    static std::string rank_label(int r);
};

}  // namespace vesko

// Game: what a finished casino game pays, by what it was played for: a bet
// (cards won, souls lost, times the multiplier), a solo pact (the pact's
// benefit won or its sense lost) and the roulette side bets. The duel payout is
// in game_duels.cpp. Every rule here can end the match, so each step checks.
#include <algorithm>
#include <string>

#include <fmt/printf.h>

#include "core/casino/ruleta.h"
#include "core/game.h"
#include "core/sense_ids.h"

namespace vesko {

// Settles the side bets of p against the slot that came up. The checks run again for each bet
// because an earlier one may have ended the match or killed p. A bet whose part name is unknown
// has index -1 and is skipped, and a lost bet takes the sense only while it is still pawned.
void Game::_cas_side_end(int p, const Json& sides, int slot) {
    for (const Json& b : sides) {
        if (_over || !players[p].alive) return;
        const int k = part_index(b.value("part", ""));
        if (k < 0) continue;
        const Json& bet = b["bet"];
        if (!Ruleta::wins(bet, slot)) {
            if (players[p].parts[k] == PartState::Hipotecada) _lose_part(p, k);
            continue;
        }
        _part_back(p, k);
        _sangre(p, 1);
        if (_over || !players[p].alive) return;
        // A bet without a number draws one card plus its multiplier, so a multiplier of 2 gives 3
        // cards.
        if (bet.contains("num"))
            _pleno(p, 2, 5, false);
        else
            _draw(p, 1 + Ruleta::mult_of(bet), "draw", false);
    }
}

void Game::_bet_end(const CasinoResult& res, int m, bool house) {
    const int h = house ? 1 : 0;
    for (int w : res.winners) {
        if (_over) return;
        if (!players[w].alive) continue;
        if (players[w].char_id == "bufon") {
            _ability_event(w);
            _draw(w, 1);
        }
        if (res.pleno.value_or(false)) {
            _pleno(w, (1 + h) * m, (3 + h) * m);
        } else {
            const auto it = res.payout.find(w);
            const int cards = it != res.payout.end() ? it->second.cards : 1;
            // The payout is capped before the house card and m apply: 5 cards with house and m 2
            // give (3 + 1) * 2 = 8. A winner with no payout entry counts as 1.
            _draw(w, (std::min(cards, 3) + h) * m);
        }
    }
    for (int l : res.losers) {
        if (_over) return;
        const auto it = res.payout.find(l);
        const int souls = it != res.payout.end() ? it->second.souls : 0;
        // Lost souls are stored as a negative number: -3 with m 2 costs 6, while a missing entry
        // or zero still costs m.
        _lose(l, std::max(1, -souls) * m, -1);
    }
}

void Game::_solo_end(const CasMode& ctx, const CasinoResult& res, int m, const std::vector<int>& fantasma) {
    const int p = ctx.p;
    if (p < 0 || p >= n || !players[p].alive) return;
    Pact* pk = _pact(p, ctx.card);
    if (!pk) return;
    const int k = part_index(pk->part);
    const auto in = [p](const std::vector<int>& v) { return std::find(v.begin(), v.end(), p) != v.end(); };
    // Closes the pact with the sense returned and without judging the rescue. It serves the tie
    // and the fantasma loss; k was read beforehand, so it outlives the erased pact.
    const auto remove = [&] {
        auto& pacts = players[p].pacts;
        pacts.erase(
            std::find_if(pacts.begin(), pacts.end(), [&](const Pact& x) { return x.id == ctx.card; }));
        if (k >= 0) _part_back(p, k);
    };

    if (in(res.winners)) {
        if (players[p].char_id == "bufon") {
            _ability_event(p);
            _draw(p, 1);
        }
        // The cap applies to the multiplier alone: 5 with m 2 gives 4 * 2 = 8, hence a bonus of
        // 16.
        const int factor = std::min(res.mult.value_or(1), 4) * m;
        if (ctx.card == "ojoporojo") {
            pk = _pact(p, ctx.card);
            // The pact stays in the list to carry the bonus although its sense goes back now.
            // Being marked won, it is later removed by _resolve_pact without touching the sense.
            pk->armed = true;
            pk->won = true;
            pk->bonus = 2 * factor;
            if (k >= 0) _part_back(p, k);
            _ev(record(
                "t", "pact_mod", "player", p, "msg",
                fmt::sprintf("El Casino concede el Beneficio: tu próximo Ataque hará +%d.", 2 * factor)));
        } else {
            _sangre(p, 2 * factor);
            _resolve_pact(p, ctx.card, true);
        }
        if (res.pleno.value_or(false) && !_over && players[p].alive) _pleno(p, 0, 3 * m);
        return;
    }
    if (res.losers.empty()) {
        remove();
        return;
    }
    if (in(fantasma)) {
        remove();
        _lose(p, 1, -1);
        return;
    }
    _resolve_pact(p, ctx.card, false);
    // The lost pact stands for the first unit of m, so m 3 takes 2 souls more.
    if (m > 1 && !_over) _lose(p, m - 1, -1);
}

}  // namespace vesko

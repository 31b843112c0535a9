// Game: duels from the challenge to the payout. The challenged player stakes a
// sense, then the duel is a Pulso of face-down cards, a casino phase (liar's
// dice, or a coin someone holds a skill for) or a coin played at once.
// Every step works on copies of the duel's seats and senses: a loss of souls can
// end the match, and the end of the match clears the duel records.
#include <algorithm>
#include <string>

#include <fmt/printf.h>

#include "core/card.h"
#include "core/casino/casino.h"
#include "core/game.h"
#include "core/skills.h"

namespace vesko {

namespace {

// No card, an unknown card and a card without power all count as 0, so a seat that laid nothing
// down can still be compared.
int power_of(const std::string& card) {
    if (card.empty()) return 0;
    const CardDef* d = Cards::def(card);
    return d && d->has_power() ? d->power : 0;
}

}  // namespace

// The duel_game modifier set to moneda sends every duel to the casino, whatever its card; without
// it, only dice and the moneda card go there.
bool Game::_duel_in_casino(std::string_view card, std::string_view game) const {
    return game == "dados" || card == "moneda" || _mod<std::string>("duel_game", "") == "moneda";
}

// Dice need turns from the seats, so they get a phase in any case. A coin gets one only if either
// hand holds a skill playable on it; otherwise _choose_part tosses it at once.
bool Game::_duel_needs_phase(int p, int t, std::string_view card, std::string_view game) const {
    if (!_duel_in_casino(card, game)) return false;
    if (game == "dados") return true;
    return !Skills::casino_playable("moneda", players[p].hand).empty() ||
           !Skills::casino_playable("moneda", players[t].hand).empty();
}

void Game::_open_duel(int p, int t, Card c, std::string_view game) {
    if (p < 0 || p >= n || t < 0 || t >= n || p == t) return;
    const std::string part(c.def().part);
    const int k = part_index(part);
    // The challenger's sense is pawned before the target has staked anything, and both _duel_end
    // and _pulso_resolve count on finding it pawned.
    if (k >= 0) players[p].parts[k] = PartState::Hipotecada;
    _ev(record("t", "pact_open", "player", p, "part", part, "pact", std::string(c.id()), "msg",
               fmt::sprintf("%s reta a %s con «%s».", _nm(p), _nm(t), std::string(c.def().name))));
    _duel = Duel{p, t, std::string(c.id()), part, std::string(game)};
    _duel_stake();
}

// Asks the target which intact sense to stake. With two or more the duel waits in pending for the
// answer; a single one is taken without asking, and with none an empty stake is passed on, so the
// duel still takes place.
void Game::_duel_stake() {
    if (!_duel) return;
    const int p = _duel->p, t = _duel->t;
    const std::string card = _duel->card;
    Json options = Json::array();
    for (int k = 0; k < N_PARTS; ++k)
        if (players[t].parts[k] == PartState::Intacta) options.push_back(PARTS[k]);
    if (options.size() >= 2) {
        pending = {{"kind", "choose_part"}, {"player", t},        {"from", p},
                   {"card", card},          {"options", options}, {"public", {{"from", p}, {"card", card}}}};
        waiting_for = t;
        return;
    }
    _choose_part(options.empty() ? std::string() : options[0].get<std::string>());
}

void Game::_choose_part(std::string_view st_in) {
    if (!_duel) return;
    const Duel d = *_duel;
    const std::string st(st_in);
    // The record is dropped before any game opens, so a second answer stops at the guard above,
    // and the rest works from the copy d.
    _duel.reset();
    pending = Json::object();
    // An empty stake has index -1: nothing is pawned, and the later steps skip it by the same
    // test.
    if (const int k = part_index(st); k >= 0) {
        players[d.t].parts[k] = PartState::Hipotecada;
        _ev(record("t", "part_stake", "player", d.t, "part", st, "msg",
                   fmt::sprintf("%s apuesta %s.", _nm(d.t), part_name(st))));
    }
    if (_duel_in_casino(d.card, d.game)) {
        const std::string game = d.game == "dados" ? "dados" : "moneda";
        if (_duel_needs_phase(d.p, d.t, d.card, game)) {
            _cas_start(game, {d.p, d.t}, _stake_record("parte"),
                       CasMode{"duel", d.p, d.t, st, d.part, d.card});
            return;
        }
        // Nobody has a skill to play, so the coin is tossed and paid in this same call, with the
        // default m of _duel_end.
        const CasinoResult res = _run_casino("moneda", {d.p, d.t}, _stake_record("parte"));
        if (_over) return;
        _duel_end(DuelStakes{d.p, d.t, st, d.part, d.card}, res);
        return;
    }
    // Both picks must start unset, because _pulso_next takes a filled one as already answered.
    _picks = {};
    pending = {{"kind", "pulso"}, {"challenger", d.p}, {"target", d.t}, {"stake", st}};
    _pulso_next();
}

std::vector<std::string> Game::_attack_cards(int p) const {
    std::vector<std::string> out;
    for (Card c : players[p].hand) {
        if (!c.def().has_power()) continue;
        std::string id(c.id());
        // Copies of one card are offered once: the pick is an id, and either copy would do.
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(std::move(id));
    }
    return out;
}

// Asks the seats one at a time, challenger first, and is called again after each pick. It returns
// while a question is open and resolves the Pulso once both sides are filled.
void Game::_pulso_next() {
    if (pending.value("kind", "") != "pulso") return;
    const int seats[2] = {pending.value("challenger", -1), pending.value("target", -1)};
    for (int side = 0; side < 2; ++side) {
        if (_picks[side]) continue;
        auto options = _attack_cards(seats[side]);
        if (options.empty()) {
            // An empty string means the seat has nothing to lay down, which differs from an unset
            // pick that is still to be asked.
            _picks[side] = std::string();
            continue;
        }
        pending["player"] = seats[side];
        pending["options"] = std::move(options);
        waiting_for = seats[side];
        return;
    }
    _pulso_resolve();
}

void Game::_pulso_choose(std::string_view v) {
    const int who = pending.value("player", -1);
    const int side = who == pending.value("challenger", -1) ? 0 : 1;
    _picks[side] = std::string(v);
    // The event names the player but not the card, so the second seat chooses without knowing the
    // first pick.
    _ev(record("t", "pulso_pick", "player", who, "msg",
               fmt::sprintf("%s deja una carta boca abajo.", _nm(who))));
    _pulso_next();
}

void Game::_pulso_resolve() {
    const int p = pending.value("challenger", -1), t = pending.value("target", -1);
    const std::string st = pending.value("stake", "");
    // The picks and the stake are copied out before pending and _picks are cleared; the cards are
    // then spent whoever wins.
    const std::string picks[2] = {_picks[0].value_or(""), _picks[1].value_or("")};
    pending = Json::object();
    _picks = {};
    if (!picks[0].empty()) _spend(p, picks[0]);
    if (!picks[1].empty()) _spend(t, picks[1]);
    const int pw_p = power_of(picks[0]);
    // The target gets the home bonus even with no card, so a challenger needs more than PULSO_HOME
    // to beat an empty pick.
    const int pw_t = power_of(picks[1]) + PULSO_HOME;
    _ev(record("t", "pulso", "msg",
               fmt::sprintf("Pulso: %s con Poder %d contra %s con Poder %d.", _nm(p), pw_p, _nm(t), pw_t)));

    // The pending record holds the target's stake alone; the challenger's sense is read from the
    // part of the pulso card.
    const std::string manos(Cards::def("pulso")->part);
    if (pw_p == pw_t) {
        _part_back(p, part_index(manos));
        if (const int k = part_index(st); k >= 0) _part_back(t, k);
        _ev(record("t", "pulso", "msg",
                   "Empate en el Pulso: nadie pierde almas y cada uno recupera su parte."));
        return;
    }
    const bool challenger_wins = pw_p > pw_t;
    const int w = challenger_wins ? p : t, l = challenger_wins ? t : p;
    const std::string won = challenger_wins ? manos : st, lost = challenger_wins ? st : manos;
    if (const int k = part_index(won); k >= 0) _part_back(w, k);
    // A sense that is no longer pawned is left as it is. An empty stake has no index and is
    // skipped too.
    if (const int k = part_index(lost); k >= 0 && players[l].parts[k] == PartState::Hipotecada)
        _lose_part(l, k);
    _ev(record("t", "pact_resolve", "player", w, "part", won, "pact", "pulso", "ok", true, "msg",
               fmt::sprintf("%s gana el Pulso.", _nm(w))));
    // The loss is the difference held between 1 and 3: 7 against 2 costs 3, 4 against 3 costs 1.
    // It comes last because it may end the match, and by now both senses are settled.
    _lose(l, std::min(3, std::max(1, std::abs(pw_p - pw_t))), w);
}

// ---- the automatic coin duel and the duel payout ----

int Game::_leader() const {
    // A tie for the most souls has no leader. Souls of 5, 8 and 8 give -1, but a later seat with 9
    // clears the tie and leads alone. With nobody alive the answer is also -1.
    int best = -1, most = -1;
    bool shared = false;
    for (int s = 0; s < n; ++s) {
        if (!players[s].alive) continue;
        if (players[s].souls > most) {
            most = players[s].souls;
            best = s;
            shared = false;
        } else if (players[s].souls == most) {
            shared = true;
        }
    }
    return shared ? -1 : best;
}

Stake Game::_stake_record(std::string kind) const {
    return Stake{std::move(kind), _mod<double>("luck_penalty", 0.0), _leader()};
}

CasinoResult Game::_run_casino(std::string_view game, std::vector<int> seats, Stake stake) {
    if (auto cg = Casino::create(game)) {
        _ev(record("t", "casino_start", "kind", std::string(game), "seats", seats, "msg",
                   fmt::sprintf("El Tallador abre el juego: %s.", std::string(game))));
        for (Json& e : cg->start(rng, seats, std::move(stake))) _ev(std::move(e));
        // The table plays itself by picking random legal actions. The limit of 200 steps ends the
        // loop even if the game does not finish.
        for (int i = 0; i < 200 && !cg->is_done(); ++i) {
            const auto legal = cg->legal_actions();
            if (legal.empty()) break;
            for (Json& e : cg->apply(legal[rng.index(legal.size())])) _ev(std::move(e));
        }
        _ev(record("t", "casino_end", "kind", std::string(game), "msg", cg->result().text));
        // A result without a winner is not passed on: the code below draws one seat at random as
        // the winner and makes the others losers. That also covers a game that could not be
        // created.
        if (!cg->result().winners.empty()) return cg->result();
    }
    CasinoResult res;
    // With no seats there is nothing to draw from, so the empty result goes back before the random
    // index is taken.
    if (seats.empty()) return res;
    const int w = seats[rng.index(seats.size())];
    res.winners = {w};
    for (int s : seats)
        if (s != w) res.losers.push_back(s);
    return res;
}

void Game::_duel_end(DuelStakes d, CasinoResult res, int m, std::vector<int> fantasma) {
    // With no winner in the result the challenger takes the duel. The stakes follow the winner:
    // each side's own sense is either won back or at risk.
    const int w = res.winners.empty() ? d.p : res.winners[0];
    const int l = w == d.p ? d.t : d.p;
    const std::string won = w == d.p ? d.part : d.st, lost = w == d.p ? d.st : d.part;
    _ev(record("t", "duel_end", "pact", d.card, "winner", w, "msg",
               fmt::sprintf("El Casino del Diablo da la victoria a %s.", _nm(w))));
    if (const int k = part_index(won); k >= 0) _part_back(w, k);
    _lose(l, m, -1);
    // The loser's sense is settled even when that loss ended the match.
    const int k = part_index(lost);
    // A loser listed in fantasma keeps the sense for one soul more, so with m 2 the duel costs 3
    // souls. If nothing was staked, neither branch applies.
    if (std::find(fantasma.begin(), fantasma.end(), l) != fantasma.end() && k >= 0) {
        _part_back(l, k);
        _lose(l, 1, -1);
    } else if (k >= 0 && players[l].parts[k] == PartState::Hipotecada) {
        _lose_part(l, k);
    }
    if (_over || !players[w].alive) return;
    int cards = m;
    // The bufon draws one card on top: m 2 gives 3.
    if (players[w].char_id == "bufon") {
        _ability_event(w);
        ++cards;
    }
    _draw(w, cards);
}

}  // namespace vesko

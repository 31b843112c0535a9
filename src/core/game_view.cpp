// Game: each seat's view, with the hiding rules.
#include <algorithm>
#include <cstdio>

#include <fmt/printf.h>

#include "core/card.h"
#include "core/game.h"
#include "core/senses.h"

namespace vesko {

namespace {

bool contains(const std::vector<int>& v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

// Whether viewer `me` sees seat i's hand (a spectator, me = -1, sees none).
bool sees_hand(const std::vector<Player>& players, int me, int i) {
    // Must come before players[me] is read, as -1 is no valid index.
    if (me < 0) return false;
    if (me == i) return true;
    const Player& v = players[me];
    // Own hand aside, three things open a hand: a spy mark on the seat, a sense that shows hands,
    // or a confesor pact aimed at it.
    if (contains(v.spy, i) || Senses::sees_hands(v)) return true;
    return std::any_of(v.pacts.begin(), v.pacts.end(),
                       [i](const Pact& k) { return k.id == "confesor" && k.target == i; });
}

}  // namespace

// Copies out what seat p may know. A seat out of range is reported and served as a spectator, with
// no private fields filled.
View Game::view(int p) const {
    if (p < 0 || p >= n) {
        std::fprintf(stderr, "Vista pedida para un asiento que no está en la partida: %d\n", p);
        p = -1;
    }
    const Player* me = p >= 0 ? &players[p] : nullptr;
    // Only a seated player without OJOS is blind; a spectator sees exact souls.
    const bool blind = me && !me->has(OJOS);

    View v;
    v.me = p;
    v.round = round;
    v.current = current;
    v.waiting_for = waiting_for;
    v.pa = pa;
    v.players.reserve(n);
    for (int i = 0; i < n; ++i) {
        const Player& pl = players[i];
        ViewPlayer e;
        e.char_id = pl.char_id;
        e.ab_used = pl.ab_used;
        e.mirage = pl.mirage;
        e.uses = pl.uses;
        e.weak = pl.weak;
        e.leash = pl.leash;
        e.max_souls = pl.max_souls;
        e.parts = pl.parts;
        e.hand_count = int(pl.hand.size());
        // The size is public for every seat, while the cards are filled in only when the viewer
        // may see them.
        if (sees_hand(players, p, i)) e.hand = pl.hand;
        e.alive = pl.alive;
        e.marks = int(pl.marks.size());
        e.skip = pl.skip;
        const bool hide = blind && i != p;
        if (hide) {
            // -1 marks the figure as withheld, and the hint takes its place. A player's own souls
            // are never hidden.
            e.souls = -1;
            e.souls_hint = Senses::souls_hint(pl.souls, pl.max_souls);
        } else {
            e.souls = pl.souls;
        }
        // A blind viewer still learns that a pact carries a skill, shown as "?", but not which
        // one. An empty skill stays empty.
        for (const Pact& k : pl.pacts)
            e.pacts.push_back(
                {k.id, k.part, k.partner, k.target, k.won, hide && !k.skill.empty() ? "?" : k.skill});
        v.players.push_back(std::move(e));
    }
    if (me) {
        v.hand = me->hand;
        // Counts the attacks left in the deck without giving their order.
        if (me->has(OLFATO))
            v.marks_sulfur =
                int(std::count_if(deck.begin(), deck.end(), [](Card c) { return c.is_attack(); }));
        v.secret = _secret[p];
        for (int k = 0; k < N_PARTS; ++k) v.senses[k] = me->has(k);
    }
    if (law) {
        v.law = law->text;
        v.law_id = law->id;
    }
    if (!pending.empty()) {
        // The player who must decide gets the whole request. Others get its kind, its player and
        // whatever it lists under "public", lifted to the top level, so a secret detail must stay
        // out of that object.
        if (pending.value("player", -1) == p) {
            v.pending = pending;
        } else {
            v.pending = {{"kind", pending["kind"]}, {"player", pending["player"]}};
            if (auto pub = pending.find("public"); pub != pending.end() && pub->is_object())
                for (auto it = pub->begin(); it != pub->end(); ++it) v.pending[it.key()] = it.value();
            if (pending["kind"] == "pulso" && (!me || me->has(OIDOS))) v.pending["bell"] = true;
        }
        // Every seat of a dice game sees its own two dice, whoever decides.
        if (me && pending["kind"] == "casino")
            if (const Json* dice = _cas_dice(p)) v.pending["dice"] = *dice;
    }
    // Avoids an unsigned wrap on short logs: a log no longer than LOG_TAIL starts at 0. With a
    // tail of 40, 50 entries would start at 10.
    const std::size_t from = log.size() > LOG_TAIL ? log.size() - LOG_TAIL : 0;
    for (std::size_t i = from; i < log.size(); ++i) {
        const Json& e = *log[i];
        // For a blind viewer, another player's skill entry is swapped for a vague flash. It is a
        // new object, as the stored entry is shared with other views, and it keeps its place so
        // the tail has the same length for all.
        if (blind && e["t"] == "skill" && e.value("player", -1) != p) {
            const int who = e.value("player", -1);
            v.log_tail.push_back(std::make_shared<const Json>(
                Json{{"t", "skill"},
                     {"player", who},
                     {"flash", true},
                     {"msg", fmt::sprintf("Un destello: algo se añade a la jugada de %s.", _nm(who))}}));
        } else {
            v.log_tail.push_back(log[i]);
        }
    }
    v.over = _over;
    v.winner = winner();
    v.deck_count = int(deck.size());
    v.discard_count = int(discard.size());
    return v;
}

}  // namespace vesko

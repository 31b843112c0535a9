// Game: what the utility cards do, the Bola de Cristal choice, the characters'
// actions (the Embustero's mirage, Umbra's shadow, La Directora's leash) and the
// row of doubts that a face-down Carta Falsa play waits for.
#include <algorithm>
#include <string>

#include <fmt/format.h>
#include <fmt/printf.h>

#include "core/card.h"
#include "core/game.h"

namespace vesko {

// Takes a randomly picked card out of the hand and passes it to the caller, who has to put it
// somewhere or it is gone from play. An empty hand yields nullopt without drawing from rng.
std::optional<Card> Game::_pull_random(int from) {
    auto& hand = players[from].hand;
    if (hand.empty()) return std::nullopt;
    const std::size_t i = rng.index(hand.size());
    const Card k = hand[i];
    hand.erase(hand.begin() + long(i));
    return k;
}

// Carries out the effect of card c for player p. The target t matters to destinos, cadena and
// mano, and part to llave. Paying for c and removing it from the hand are not done here, and an id
// with no branch has no effect.
void Game::_play_utility(int p, Card c, int t, std::string_view part) {
    Player& pl = players[p];
    const std::string_view id = c.id();
    if (id == "peste") {
        for (int e : _enemies(p))
            if (auto k = _pull_random(e)) discard.push_back(*k);
        _ev(record("t", "plague", "player", p, "msg",
                   "La peste recorre la mesa: cada rival descarta una carta."));
    } else if (id == "diezmo") {
        for (int f : _enemies(p)) {
            // A rival holding 2 cards pays nothing; one holding 3 pays one and keeps 2.
            if (players[f].hand.size() < 3) continue;
            const auto k = _pull_random(f);
            if (!k) continue;
            pl.hand.push_back(*k);
            _ev(record("t", "steal", "player", p, "target", f, "msg",
                       fmt::sprintf("%s paga el diezmo a %s.", _nm(f), _nm(p))));
        }
    } else if (id == "ladron") {
        // The search runs from the back, so the card added last is found first. Copies of ladron
        // are passed over, and if the pile holds nothing else the play ends without effect.
        const auto it = std::find_if(discard.rbegin(), discard.rend(), [](Card k) { return k != "ladron"; });
        if (it == discard.rend()) return;
        pl.hand.push_back(*it);
        // A reverse iterator's base() lies one past its element, so one more step is needed before
        // erasing. For a hit at index 3, it.base() is index 4 and std::next(it).base() is index 3.
        discard.erase(std::next(it).base());
        _ev(record("t", "draw", "player", p, "n", 1, "msg",
                   fmt::sprintf("%s saca una carta del descarte.", _nm(p))));
    } else if (id == "reloj") {
        pl.extra_turn = true;
        _ev(record("t", "extra_turn", "player", p, "msg",
                   fmt::sprintf("%s jugará otro turno seguido.", _nm(p))));
    } else if (id == "bola") {
        _bola(p);
    } else if (id == "campana") {
        _ev(record("t", "bell", "player", p, "msg",
                   fmt::sprintf("%s hace sonar la campana: la ronda acaba ya.", _nm(p))));
        _end_round();  // the turn goes on in the new round with the PA left
    } else if (id == "llave") {
        // A name that is not a part gives a negative index and leaves everything as it is.
        if (const int k = part_index(part); k >= 0) _part_back(p, k);
    } else if (id == "destinos") {
        std::swap(pl.hand, players[t].hand);
        _ev(record("t", "steal", "player", p, "target", t, "msg",
                   fmt::sprintf("%s y %s intercambian sus manos.", _nm(p), _nm(t))));
    } else if (id == "caliz") {
        if (pl.char_id == "monja") {
            _ability_event(p);
            _heal(p, 2);
        } else {
            _heal(p, 1);
        }
    } else if (id == "cadena") {
        // A diablilla target keeps her turn: her ability event is raised instead of setting skip.
        if (players[t].char_id == "diablilla")
            _ability_event(t);
        else
            players[t].skip = true;
    } else if (id == "mano") {
        // A trembling hand may have sent it onto an empty hand: then nothing is taken.
        if (auto k = _pull_random(t)) {
            pl.hand.push_back(*k);
            _ev(record("t", "steal", "player", p, "target", t, "msg",
                       fmt::sprintf("%s roba una carta a %s.", _nm(p), _nm(t))));
        }
    }
}

// Takes up to three cards off the top of the deck, which is its back, and leaves the choice to
// _bola_choose. Until then these cards exist only in pending["cards"], so losing pending would
// lose them.
void Game::_bola(int p) {
    if (deck.size() < 3) {
        // The shuffled discard pile goes under the deck; the old deck stays on top.
        std::vector<Card> pile = std::move(discard);
        discard.clear();
        _shuffle(pile);
        // The old deck goes behind the shuffled cards because cards are taken from the back. With
        // 2 cards left, those two come first and the third comes from the former discard pile.
        pile.insert(pile.end(), deck.begin(), deck.end());
        deck = std::move(pile);
    }
    Json cards = Json::array(), options = Json::array();
    for (int i = 0; i < 3 && !deck.empty(); ++i) {
        const std::string id(deck.back().id());
        deck.pop_back();
        cards.push_back(id);
        // Duplicates are offered once but stay in cards: a, b, a gives the options a and b, and
        // all three cards are still accounted for.
        if (std::find(options.begin(), options.end(), id) == options.end()) options.push_back(id);
    }
    // With deck and discard both empty no decision is opened and the card does nothing.
    if (cards.empty()) return;
    pending = {{"kind", "bola"}, {"player", p}, {"cards", std::move(cards)}, {"options", std::move(options)}};
    waiting_for = p;
}

void Game::_bola_choose(std::string_view v) {
    const int p = pending.value("player", -1);
    // The cards are copied out before pending is cleared, since nothing else holds them. The
    // choice v must be one of them, because the search result is used directly.
    std::vector<Card> looked = pending["cards"].get<std::vector<Card>>();
    pending = Json::object();
    const auto it = std::find(looked.begin(), looked.end(), v);
    players[p].hand.push_back(*it);
    // Erases a single copy, so a duplicate of the chosen card returns to the deck with the rest.
    looked.erase(it);
    // The rest go under the deck in the order taken, the first one lowest.
    deck.insert(deck.begin(), looked.begin(), looked.end());
    _ev(record("t", "draw", "player", p, "n", 1, "msg",
               fmt::sprintf("%s elige una carta en la bola de cristal.", _nm(p))));
}

// ---- characters ----

void Game::_mirage() {
    // The cost and the remaining count are taken without a check, so the caller must already know
    // the action is legal.
    const int p = current;
    Player& pl = players[p];
    pa -= MIRAGE_COST;
    --pl.mirages_left;
    pl.mirage = true;
    _ev(record("t", "ability", "player", p, "msg",
               fmt::sprintf("%s crea un espejismo de sí mismo.", _nm(p))));
}

void Game::_target_ability(int t) {
    const int p = current;
    Player& pl = players[p];
    pa -= TARGET_COST;
    --pl.uses;
    // The ability counts as spent once no uses remain: going from 2 uses to 1 leaves it open,
    // going from 1 to 0 closes it.
    pl.ab_used = pl.uses <= 0;
    if (pl.char_id == "umbra") {
        pl.spy.push_back(t);
        players[t].weak = true;
        _ev(record(
            "t", "ability", "player", p, "target", t, "msg",
            fmt::sprintf("%s infiltra su sombra en %s: verá su mano esta ronda y su próximo Ataque hará 1 "
                         "menos de daño.",
                         _nm(p), _nm(t))));
    } else {
        // Every character other than umbra that gets here applies the leash.
        pl.leash.push_back(t);
        _ev(record("t", "ability", "player", p, "target", t, "msg",
                   fmt::sprintf("%s le pone la correa a %s: no podrá atacarla hasta su próximo turno.",
                                _nm(p), _nm(t))));
    }
}

// ---- Carta Falsa doubts ----

void Game::_duda_next() {
    Duda& d = *_duda;
    if (d.queue.empty()) {
        _duda_apply();
        return;
    }
    const int r = d.queue.front();
    // The player leaves the queue before being asked, so an answer of "creer" moves on to the next
    // one.
    d.queue.erase(d.queue.begin());
    // Only the declared card goes into pending; the real one stays in _duda until somebody doubts.
    const std::string card(d.decl.id());
    pending = {{"kind", "duda"},
               {"player", r},
               {"from", d.from},
               {"card", card},
               {"target", d.target},
               {"options", {"dudar", "creer"}},
               {"public", {{"from", d.from}, {"card", card}, {"target", d.target}}}};
    waiting_for = r;
}

void Game::_duda_choose(std::string_view v) {
    const int r = pending.value("player", -1);
    pending = Json::object();
    if (v == "creer") {
        _ev(record("t", "decline", "player", r, "msg", fmt::sprintf("%s se lo cree.", _nm(r))));
        _duda_next();
        return;
    }
    // Works on a copy because _duda is reset below while d.from is still needed. Any answer other
    // than "creer" counts as a doubt.
    const Duda d = *_duda;
    _ev(record("t", "duda", "player", r, "target", d.from, "real", std::string(d.real.id()), "msg",
               fmt::sprintf("%s duda de %s: la carta era %s.", _nm(r), _nm(d.from),
                            std::string(d.real.def().name))));
    if (d.real != d.decl) {
        _ev(record("t", "skill_annul", "player", d.from, "msg",
                   fmt::sprintf("¡Farol descubierto! La jugada de %s se anula.", _nm(d.from))));
        // The context is dropped before the loss, so the annulled play cannot be applied
        // afterwards.
        _duda.reset();
        _lose(d.from, 1);
        return;
    }
    // A truthful card: the doubter pays and nobody else is asked.
    _lose(r, 1);
    _duda_apply();
}

void Game::_duda_apply() {
    // A doubter who fell for doubting may have ended the match, which drops the context.
    if (!_duda) return;
    const Duda d = *_duda;
    _duda.reset();
    pending = Json::object();
    // The play lapses if its player or its target has fallen. For instance, a target who wrongly
    // doubts and falls from the loss of 1 is no longer there to be hit. A negative target means
    // the card has none.
    if (_over || !players[d.from].alive || (d.target >= 0 && !players[d.target].alive)) return;
    // The declared card takes effect, not the real one, so a bluff that nobody doubted works as
    // announced.
    _apply_card(d.from, d.decl, d.target, "", "", "");
}

}  // namespace vesko

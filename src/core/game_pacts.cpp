// Game: pact cards from their opening to their settling: the benefits, the
// rescue rules checked at round end, alliances and betrayal, and the gag.
// A pact is always found again by its holder and card, never kept by index,
// because settling one pact can remove others.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fmt/printf.h>

#include "core/card.h"
#include "core/game.h"
#include "core/sense_ids.h"
#include "core/skills.h"

namespace vesko {

// ---- the legal list ----

std::vector<Action> Game::_pact_actions(int p, Card c) const {
    // Lists the plays that one pact card allows now, branching on its type. It comes back empty
    // without enemies, after a pact was already played, or when the card's sense is not intact,
    // since opening the pact pawns that sense.
    std::vector<Action> out;
    const auto enemies = _enemies(p);
    const Player& pl = players[p];
    const CardDef& d = c.def();
    const std::string id(d.id);
    const int part = part_index(d.part);
    if (enemies.empty() || pact_played || part < 0 || pl.parts[part] != PartState::Intacta) return out;
    // A negative target and a null extra are left unset in the action, so _play_pact later reads a
    // plain play as one without game or foe.
    const auto add = [&](int t, Json extra) {
        Action a("play");
        a.card = id;
        a.part = std::string(d.part);
        if (t >= 0) a.target = t;
        if (!extra.is_null()) a.extra = std::move(extra);
        out.push_back(std::move(a));
    };
    // One pact of a card per seat: pacts are found again by holder and card.
    const bool holds = _pact(p, id) != nullptr;
    const bool no_heal = _mod<bool>("no_heal", false);
    // The rescue is judged with what is left after paying for the pact: with 3 actions and a cost
    // of 1, it must be reachable with 2.
    const bool reachable = rescue_reachable(id, pa - _pact_cost(), pl.hand);

    if (d.type == "rival") {
        if (holds || !reachable) return out;
        for (int t : enemies) {
            const Player& tp = players[t];
            // A target is offered only if the effect would have something to work on. Cards that
            // take from the hand need one that is not empty, and the swap of souls needs a richer
            // target and room below one's own maximum.
            bool ok = true;
            if (id == "cuervo" || id == "confesor" || id == "sirena" || id == "testimonio" || id == "midas")
                ok = !tp.hand.empty();
            else if (id == "intercambio")
                ok = tp.souls > pl.souls && pl.souls < pl.max_souls;
            else if (id == "titiritero")
                ok = !tp.skip;
            else if (id == "flor")
                ok = !no_heal;
            if (ok) add(t, Json());
        }
    } else if (d.type == "solo") {
        if (holds) return out;
        bool plain = reachable && !(id == "sangrefresca" && no_heal);
        // The effect of ecos skips its own copies in the discard, so a discard made up of them
        // would return nothing.
        if (id == "ecos")
            plain = plain && std::any_of(discard.begin(), discard.end(), [](Card k) { return k != "ecos"; });
        if (plain) add(-1, Json());
        // The casino variants are offered whether or not the rescue is reachable.
        if (id == "ojoporojo" || (id == "sangrefresca" && !no_heal))
            for (std::string_view g : Skills::GAMES_SOLO) add(-1, Json{{"game", g}});
    } else if (d.type == "duelo") {
        // Apart from mordaza, duels leave no pact in the list, so holding one is not checked. Dice
        // are dropped when the duel_game modifier forces the coin.
        if (id != "mordaza") {
            const bool dice = _mod<std::string>("duel_game", "") != "moneda";
            for (int t : enemies) {
                add(t, Json());
                if (dice) add(t, Json{{"game", "dados"}});
            }
            return out;
        }
        if (holds) return out;
        // A target already gagged by a pact or due to skip is left out, so two gags do not wait on
        // the same seat.
        for (int t : enemies)
            if (!_gagged_by_pact(t) && !players[t].skip) add(t, Json());
    } else if (d.type == "alianza") {
        if (!pl.has(LENGUA) || holds) return out;
        for (int t : enemies) {
            // Accepting pawns the same sense on both sides, so the partner must have it intact and
            // hold no pact of this card.
            if (players[t].parts[part] != PartState::Intacta || _pact(t, id)) continue;
            if (id != "dosuno") {
                add(t, Json());
                continue;
            }
            // dosuno needs a third seat as foe. With three enemies, each of the three partners can
            // be paired with two foes, giving 6 actions; with a single enemy there are none.
            for (int f : enemies)
                if (f != t) add(t, Json{{"foe", f}});
        }
    }
    return out;
}

// ---- opening ----

void Game::_play_pact(int p, Card c, int t, const Json& extra) {
    // Duels and alliances leave early: the first go to _open_duel, and the second pawn nothing
    // until _answer_alliance gets a yes. The rest pawn the sense, record the pact and then apply
    // the benefit.
    const CardDef& d = c.def();
    const std::string id(d.id);
    if (d.type == "duelo" && id != "mordaza") {
        const std::string game = extra.is_object() ? extra.value("game", "") : "";
        _open_duel(p, t, c, game);
        return;
    }
    if (d.type == "alianza") {
        const int foe = extra.is_object() ? extra.value("foe", -1) : -1;
        pending = {{"kind", "alianza"}, {"player", t}, {"from", p},
                   {"card", id},        {"foe", foe},  {"options", {"aceptar", "rechazar"}}};
        waiting_for = t;
        _ev(record("t", "proposal", "player", p, "target", t, "card", id, "msg",
                   fmt::sprintf("%s propone una Alianza a %s.", _nm(p), _nm(t))));
        return;
    }
    const int part = part_index(d.part);
    if (part < 0) return;
    Player& pl = players[p];
    Pact pk;
    pk.id = id;
    pk.part = std::string(d.part);
    pk.turn = turn_id;
    pl.parts[part] = PartState::Hipotecada;
    pl.pacts.push_back(pk);
    _ev(record("t", "pact_open", "player", p, "part", pk.part, "pact", id, "msg",
               fmt::sprintf("%s hipoteca %s por «%s».", _nm(p), part_name(pk.part), std::string(d.name))));
    // A casino variant returns before the usual benefit. The pact is already in the list, because
    // _solo_end looks it up there and pays or settles it.
    if (const std::string game = extra.is_object() ? extra.value("game", "") : ""; !game.empty()) {
        _cas_start(game, {p}, _stake_record("parte"), CasMode{"solo", p, -1, "", "", id});
        return;
    }

    if (id == "ojoporojo") {
        // The local pk was copied into the list, so later changes must go to the stored pact,
        // which is looked up again here and in the branches below.
        _pact(p, id)->armed = true;
    } else if (id == "serpiente") {
        _draw(p, 3, "draw", false);
        pa += 2;
        // The count starts at 1 and _pact_ok asks for 3, which leaves two more to reach.
        _pact(p, id)->plays = 1;
    } else if (id == "sangrefresca") {
        _sangre(p, 2);
    } else if (id == "mordaza") {
        _pact(p, id)->target = t;
    }
    if (!d.rescue.empty()) {
        // The target is stored before the effect runs, since the rescue of type foe reads it and
        // the effect itself may already cost that target souls.
        _pact(p, id)->target = t;
        _pact_effect(p, id, t);
    }
}

// Applies the benefit of a pact by its card id. Branches that act on a target also require a valid
// seat; a card without a branch here does nothing. Cuervo alone stops to ask, and _cuervo_choose
// finishes it.
void Game::_pact_effect(int p, std::string_view card, int t) {
    Player& pl = players[p];
    const bool rival = t >= 0 && t < n;
    if (card == "vigilia") {
        pl.shield = true;
    } else if (card == "cuervo" && rival) {
        Json options = Json::array();
        for (Card k : players[t].hand)
            if (std::find(options.begin(), options.end(), k.id()) == options.end())
                options.push_back(std::string(k.id()));
        // With an empty hand there is nothing to choose, so no question is opened that nobody
        // could answer.
        if (options.empty()) return;
        pending = {{"kind", "cuervo"}, {"player", p}, {"target", t}, {"options", std::move(options)}};
        waiting_for = p;
    } else if ((card == "confesor" || card == "midas") && rival) {
        // midas tries two cards and confesor one. A pull that yields nothing adds nothing.
        for (int i = card == "midas" ? 2 : 1; i > 0; --i)
            if (auto k = _pull_random(t)) pl.hand.push_back(*k);
        _ev(record("t", "steal", "player", p, "target", t, "msg",
                   fmt::sprintf("%s le quita cartas a %s.", _nm(p), _nm(t))));
    } else if (card == "sirena" && rival) {
        auto& hand = players[t].hand;
        auto best = hand.end();
        // The strongest attack is sought, and on equal damage the first one stays: 2, 4, 4 picks
        // the middle card. A hand without attacks ends the effect below.
        for (auto it = hand.begin(); it != hand.end(); ++it)
            if (it->is_attack() && (best == hand.end() || it->def().dmg > best->def().dmg)) best = it;
        if (best == hand.end()) return;
        // The damage is read and the card copied to the discard before the erase, which
        // invalidates best. An attack of 0 still costs 1 soul.
        const int amount = std::max(1, best->def().dmg);
        discard.push_back(*best);
        hand.erase(best);
        _lose(t, amount);
    } else if (card == "ecos") {
        int taken = 0;
        // Walks from the end of the discard, so erasing at i leaves the positions still to visit
        // unchanged. At most two cards come back, and copies of ecos stay where they are.
        for (std::size_t i = discard.size(); i-- > 0 && taken < 2;) {
            if (discard[i] == "ecos") continue;
            pl.hand.push_back(discard[i]);
            discard.erase(discard.begin() + long(i));
            ++taken;
        }
        _ev(record("t", "draw", "player", p, "n", taken, "msg",
                   fmt::sprintf("%s recupera %d carta(s) del descarte.", _nm(p), taken)));
    } else if (card == "intercambio" && rival) {
        Player& tp = players[t];
        const int old = pl.souls;
        // Each side is capped by its own maximum. With 2 souls of 5 against 9, the holder ends
        // with 5 and the target with 2. The old value must be kept, as the first assignment
        // overwrites it.
        pl.souls = std::min(tp.souls, pl.max_souls);
        tp.souls = std::min(old, tp.max_souls);
        _ev(record("t", "heal", "player", p, "amount", pl.souls - old, "msg",
                   fmt::sprintf("%s y %s intercambian sus almas.", _nm(p), _nm(t))));
    } else if (card == "testimonio" && rival) {
        // Unlike confesor and midas, the cards pulled here go to the discard and not to the
        // holder's hand.
        for (int i = 0; i < 2; ++i)
            if (auto k = _pull_random(t)) discard.push_back(*k);
        _ev(record("t", "plague", "player", p, "msg",
                   fmt::sprintf("%s pierde cartas por un Falso Testimonio.", _nm(t))));
    } else if (card == "titiritero" && rival) {
        // The diablilla does not skip: her ability event takes the place of the flag. The holder
        // draws two cards either way.
        if (players[t].char_id == "diablilla")
            _ability_event(t);
        else
            players[t].skip = true;
        _draw(p, 2);
    } else if (card == "dragon") {
        for (int e : _enemies(p)) {
            // Each loss may end the match or change who is alive, so both are checked again before
            // the next enemy is hit.
            if (_over) return;
            if (players[e].alive) _lose(e, 1, p);
        }
    } else if (card == "rastro") {
        int taken = 0;
        // Takes one attack and then one pact, each the nearest to the end of the deck. If one kind
        // is absent that pass takes nothing, so the count may be 0, 1 or 2.
        for (const bool attack : {true, false}) {
            for (std::size_t i = deck.size(); i-- > 0;) {
                if (attack ? !deck[i].is_attack() : !deck[i].is_pact()) continue;
                pl.hand.push_back(deck[i]);
                deck.erase(deck.begin() + long(i));
                ++taken;
                break;
            }
        }
        _ev(record("t", "draw", "player", p, "n", taken, "msg",
                   fmt::sprintf("%s sigue el rastro por el mazo.", _nm(p))));
    } else if (card == "flor" && rival) {
        _heal(p, 3);
        // The healing comes first and may itself end the match, in which case the target is spared
        // the loss.
        if (!_over) _lose(t, 1, p);
    }
}

// Finishes the question opened by cuervo. The seats are read before pending is cleared, and a card
// not found in the target's hand moves nothing.
void Game::_cuervo_choose(std::string_view v) {
    const int p = pending.value("player", -1);
    const int t = pending.value("target", -1);
    pending = Json::object();
    if (p < 0 || t < 0) return;
    auto& hand = players[t].hand;
    const auto it = std::find(hand.begin(), hand.end(), v);
    if (it == hand.end()) return;
    // The card is copied before the erase, which would leave the iterator invalid.
    players[p].hand.push_back(*it);
    hand.erase(it);
    _ev(record("t", "steal", "player", p, "target", t, "msg",
               fmt::sprintf("El cuervo de %s le quita una carta a %s.", _nm(p), _nm(t))));
}

// ---- alliances ----

void Game::_answer_alliance(std::string_view v) {
    // Handles the reply to a proposal. All that is needed is copied out before pending is cleared,
    // since the pacts are built from it.
    const int p = pending.value("from", -1);
    const int t = pending.value("player", -1);
    const int foe = pending.value("foe", -1);
    const std::string card = pending.value("card", "");
    pending = Json::object();
    if (p < 0 || t < 0) return;
    const CardDef* d = Cards::def(card);
    const int part = d ? part_index(d->part) : -1;
    // Any reply other than aceptar is a refusal, and so is a partner who is no longer alive.
    // Nothing was pawned yet, so there is nothing to give back.
    if (v != "aceptar" || !players[t].alive || part < 0) {
        _ev(record("t", "proposal_refused", "player", t, "msg",
                   fmt::sprintf("%s rechaza la Alianza.", _nm(t))));
        return;
    }
    // Both sides get the same pact with the partner reversed. _betray relies on that link to find
    // the matching pact, and _pact_ok checks through it whether the partner still lives.
    for (const auto& [holder, partner] : {std::pair{p, t}, std::pair{t, p}}) {
        Pact pk;
        pk.id = card;
        pk.part = std::string(d->part);
        pk.partner = partner;
        pk.foe = foe;
        pk.turn = turn_id;
        players[holder].parts[part] = PartState::Hipotecada;
        players[holder].pacts.push_back(pk);
        _ev(record("t", "pact_open", "player", holder, "part", pk.part, "pact", card, "msg",
                   fmt::sprintf("%s hipoteca %s en la Alianza «%s».", _nm(holder), part_name(pk.part),
                                std::string(d->name))));
    }
    if (card != "mercado") return;
    _draw(p, 2);
    _draw(t, 2);
    auto& mine = players[p].hand;
    auto& theirs = players[t].hand;
    // Without a card on both sides there is no swap, and each pact is marked as played so that its
    // rescue counts as met.
    if (mine.empty() || theirs.empty()) {
        _pact(p, card)->played = true;
        _pact(t, card)->played = true;
        return;
    }
    const std::size_t i = rng.index(mine.size());
    const Card given = mine[i];
    mine.erase(mine.begin() + long(i));
    // The second card is picked before the first one joins that hand, so a player cannot get their
    // own card straight back.
    const std::size_t j = rng.index(theirs.size());
    const Card got = theirs[j];
    theirs.erase(theirs.begin() + long(j));
    theirs.push_back(given);
    mine.push_back(got);
    // A received Moneda del Diablo meets the rescue from the start.
    Pact* a = _pact(p, card);
    a->recv = std::string(got.id());
    a->played = got == "moneda";
    Pact* b = _pact(t, card);
    b->recv = std::string(given.id());
    b->played = given == "moneda";
    _ev(record("t", "swap", "msg", fmt::sprintf("%s y %s intercambian una carta.", _nm(p), _nm(t))));
}

// ---- the gag ----

bool Game::_gagged_by_pact(int t) const {
    for (int i = 0; i < n; ++i)
        if (const Pact* pk = _pact(i, "mordaza"); pk && pk->target == t) return true;
    return false;
}

// Gags p for each mordaza pact aimed at them and settles that pact. The gag falls whether or not
// the holder met the rescue; hit decides only what becomes of the holder's sense.
void Game::_check_gag(int p) {
    for (int i = 0; i < n && !_over; ++i) {
        const Pact* pk = _pact(i, "mordaza");
        if (!pk || pk->target != p) continue;
        // Read now because _resolve_pact may erase the pact that pk points to.
        const bool kept = pk->hit;
        players[p].gag = true;
        _ev(record("t", "gag", "player", p, "msg",
                   fmt::sprintf("%s está amordazado: no puede jugar cartas.", _nm(p))));
        _resolve_pact(i, "mordaza", kept);
    }
}

// ---- settling ----

bool Game::_pact_ok(int /*p*/, const Pact& pk) const {
    // A seat out of range counts as gone, like a dead one. Where a rescue depends on a foe or
    // target, losing that seat meets it; for juramento, losing the partner breaks it.
    const auto gone = [&](int s) { return s < 0 || s >= n || !players[s].alive; };
    if (pk.id == "vision") return pk.dealt > 0;
    // An ojoporojo still unspent at this point has failed. One already won does not get here,
    // because _settle_pacts skips it.
    if (pk.id == "ojoporojo") return false;
    if (pk.id == "serpiente") return pk.plays >= 3;
    if (pk.id == "sangrefresca") return !pk.broken;
    if (pk.id == "dosuno") return pk.foe_lost >= 2 || gone(pk.foe);
    if (pk.id == "juramento") return !gone(pk.partner);
    if (pk.id == "mercado") return pk.played;
    if (pk.id == "mordaza") return pk.hit || gone(pk.target);
    const CardDef* d = Cards::def(pk.id);
    // Cards not named above are judged by the rescue kind in their definition. An unknown card or
    // kind counts as not met.
    const std::string_view rescue = d ? d->rescue : std::string_view();
    if (rescue == "dmg") return pk.dealt > 0;
    if (rescue == "safe") return !pk.broken;
    if (rescue == "foe") return pk.foe_lost >= 1 || gone(pk.target);
    return false;
}

void Game::_settle_pacts() {
    for (int s = 0; s < n && !_over; ++s) {
        if (!players[s].alive) continue;
        // Settling may remove pacts (and, through a loss, a holder): walk the ids
        // and look each one up again.
        std::vector<std::string> ids;
        for (const Pact& pk : players[s].pacts) ids.push_back(pk.id);
        for (const std::string& id : ids) {
            if (_over || !players[s].alive) break;
            Pact* pk = _pact(s, id);
            // A pact may have gone since the ids were copied, and a won one stays in the list to
            // keep its benefit.
            if (!pk || pk->won) continue;
            if (id == "mordaza") {
                // Otherwise it waits for its target's turn start.
                const int t = pk->target;
                if (t < 0 || t >= n || !players[t].alive) _resolve_pact(s, id, true);
                continue;
            }
            if (pk->defer > 0) {
                // Each deferral skips one settling: with defer at 1 this call only lowers it to 0,
                // and the next one judges the rescue.
                --pk->defer;
                _ev(record("t", "pact_mod", "player", s, "msg",
                           fmt::sprintf("El Rescate de «%s» sigue abierto otra ronda.", Cards::name(id))));
                continue;
            }
            _resolve_pact(s, id, _pact_ok(s, *pk));
        }
    }
}

// Returns null when the seat holds no such pact. The pointer leads into the seat's vector, so it
// must not be used after a pact is added or removed.
const Pact* Game::_pact(int p, std::string_view card) const {
    const auto& pacts = players[p].pacts;
    const auto at = std::find_if(pacts.begin(), pacts.end(), [&](const Pact& k) { return k.id == card; });
    return at == pacts.end() ? nullptr : &*at;
}

Pact* Game::_pact(int p, std::string_view card) {
    // The cast is valid because this overload runs on an object that is not const; the search is
    // thus written once.
    return const_cast<Pact*>(std::as_const(*this)._pact(p, card));
}

// Breaks an alliance from p's side: p regains the sense, and v loses theirs along with the
// matching pact. Without such a pact shared with v nothing happens.
void Game::_betray(int p, int v, std::string_view card) {
    std::vector<Pact>& mine = players[p].pacts;
    const auto at = std::find_if(mine.begin(), mine.end(),
                                 [&](const Pact& pk) { return pk.id == card && pk.partner == v; });
    if (at == mine.end()) return;
    _ev(record("t", "betrayal", "player", p, "target", v, "msg",
               fmt::sprintf("¡%s traiciona a %s! El traidor recupera su parte; la del socio queda perdida.",
                            _nm(p), _nm(v))));
    // Copied because the erase destroys the entry, while its part and id are needed below.
    const Pact pk = *at;
    mine.erase(at);
    if (const int part = part_index(pk.part); part >= 0) _part_back(p, part);
    std::vector<Pact>& theirs = players[v].pacts;
    // The index moves on only when nothing was erased, since an erase shifts the next pact into
    // the same position.
    for (std::size_t i = 0; i < theirs.size();) {
        if (theirs[i].id != pk.id || theirs[i].partner != p) {
            ++i;
            continue;
        }
        const int part = part_index(theirs[i].part);
        theirs.erase(theirs.begin() + long(i));
        if (part >= 0 && players[v].parts[part] == PartState::Hipotecada) _lose_part(v, part);
    }
}

// Closes one pact in one of three ways: a won pact is simply spent, a failed one with fian left
// stays open, and any other is removed and its sense returned or lost. Callers may pass a card the
// seat no longer holds; the call then does nothing.
void Game::_resolve_pact(int p, std::string_view card, bool ok) {
    std::vector<Pact>& pacts = players[p].pacts;
    const auto at = std::find_if(pacts.begin(), pacts.end(), [&](const Pact& k) { return k.id == card; });
    if (at == pacts.end()) return;
    Pact& pk = *at;
    const std::string name = Cards::name(pk.id);
    // The sense is left alone here, because _solo_end gave it back when it marked the pact as won.
    if (pk.won) {
        pacts.erase(at);
        _ev(record("t", "pact_mod", "player", p, "msg",
                   fmt::sprintf("%s gasta el Beneficio de «%s».", _nm(p), name)));
        return;
    }
    // Each fian absorbs one failure and resets the progress. With fian at 1 the first failure
    // keeps the pact open with its counts at zero, and the second is final.
    if (!ok && pk.fian > 0) {
        --pk.fian;
        pk.dealt = 0;
        pk.plays = 0;
        pk.foe_lost = 0;
        pk.broken = false;
        pk.hit = false;
        _ev(record("t", "pact_mod", "player", p, "msg",
                   fmt::sprintf("El Rescate de «%s» de %s sigue abierto otra ronda.", name, _nm(p))));
        return;
    }
    // The pact is copied and removed before the sense is settled, so whatever the loss of a sense
    // sets off finds it already gone.
    const Pact done = pk;
    pacts.erase(at);
    _ev(record("t", "pact_resolve", "player", p, "part", done.part, "pact", done.id, "ok", ok, "msg",
               fmt::sprintf("%s %s su pacto «%s».", _nm(p), ok ? "cumple" : "incumple", name)));
    const int part = part_index(done.part);
    if (part < 0) return;
    if (ok)
        _part_back(p, part);
    else if (players[p].parts[part] == PartState::Hipotecada)
        _lose_part(p, part);
}

}  // namespace vesko

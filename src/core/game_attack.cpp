// Game: attacks. The victims and the hit queue of an attack card, the reaction
// each victim may answer a hit with and every defence, a hit landing with its
// modifiers and on-hit effects, and the end of the card. Betrayal and the
// settling of a pact live here too, because an attack is what triggers them.
#include <algorithm>
#include <string>

#include <fmt/printf.h>

#include "core/card.h"
#include "core/game.h"
#include "core/skills.h"

namespace vesko {

namespace {

bool holds(const Player& pl, std::string_view card) {
    return std::find(pl.hand.begin(), pl.hand.end(), card) != pl.hand.end();
}

// Only PartState::Perdida counts; a sense in any other state does not trigger the extra damage
// carnicera deals in _hit.
bool lost_a_sense(const Player& pl) {
    return std::find(pl.parts.begin(), pl.parts.end(), PartState::Perdida) != pl.parts.end();
}

}  // namespace

// ---- the attack and its queue ----

void Game::_play_attack(int p, Card c, int t, std::string_view s, std::string_view m) {
    Player& pl = players[p];
    std::vector<int> victims;
    // The victims are fixed here, before any hit lands. Protection is checked only for seats the
    // card picks by itself; a named target t is taken as given.
    if (c == "hoz") {
        for (int e : _enemies(p))
            if (!_protected(e, p)) victims.push_back(e);
    } else if (t >= 0 && t < n) {
        victims.push_back(t);
    }
    if (c == "enjambre" && !victims.empty()) {
        std::vector<int> others;
        for (int e : _enemies(p))
            if (e != t && !_protected(e, p)) others.push_back(e);
        // The random draw happens only when there is a second victim to choose. Drawing from the
        // match generator on an empty list would shift every later random result of the match.
        if (!others.empty()) victims.push_back(others[rng.index(others.size())]);
    }
    if (c == "hacha") pl.no_draw = true;
    const int lost = int(std::count(pl.parts.begin(), pl.parts.end(), PartState::Perdida));
    // The damage of rayo is the number of senses the attacker has lost, up to 3: with 2 lost it
    // hits for 2, with none for 0. Other cards use their defined damage, with a negative value
    // read as 0.
    const int base = c == "rayo" ? std::min(3, lost) : std::max(0, c.def().dmg);

    // An attack on one's own ally betrays the alliance before any hit lands.
    for (int v : victims) {
        const auto ally = [&] {
            return std::find_if(pl.pacts.begin(), pl.pacts.end(),
                                [v](const Pact& pk) { return pk.partner == v; });
        };
        // _betray removes pacts from the list being searched, so the search starts over after each
        // call, and the card id is passed as a copy because its pact is about to go.
        for (auto it = ally(); it != pl.pacts.end(); it = ally()) _betray(p, v, std::string(it->id));
    }

    // Looked up only after the betrayals, which may have changed the attacker's pact list and
    // would have left an earlier pointer dangling. The bonus is copied out for the same reason.
    const Pact* oxo = _pact(p, "ojoporojo");
    const bool boosted = oxo && oxo->armed && c != "maldicion";
    const int bonus = boosted ? oxo->bonus : 0;
    _ctx = AttackCtx{p, c, boosted, std::string(s), m == "amplificador", 0, false};
    // The weakness is used up once per card but remembered in the context, so _hit takes 1 off
    // every hit whose source is the attacker, not just the first. A maldicion leaves it unspent.
    if (pl.weak && c != "maldicion") {
        pl.weak = false;
        _ctx->weak = true;
    }
    // The price of sangria is paid before any hit is queued. If it takes the attacker out of play,
    // the card ends with no souls taken, so an armed ojoporojo is settled as failed.
    if (c == "sangria") {
        _lose(p, 1);
        if (!pl.in_play()) {
            _finish_card();
            return;
        }
    }
    for (std::size_t i = 0; i < victims.size(); ++i) {
        HitJob h{p, victims[i], c == "maldicion" ? HitKind::Curse : HitKind::Dmg, base, false};
        // The bonus goes to the first victim alone. With a base of 1 and a bonus of 2, the hits
        // queued for two victims are 3 and 1, and only the first skips the cap.
        if (i == 0 && boosted) {
            h.amount += bonus;
            h.nocap = bonus > 0;
        }
        _jobs.push_back(h);
    }
    _run_jobs();
}

void Game::_run_jobs() {
    while (!_jobs.empty() && !_over) {
        // Taken as a copy, because the queue entry is popped before the hit is worked off, and the
        // hit itself may end the match.
        const HitJob h = _jobs.front();
        const Player& tp = players[h.target];
        // An earlier hit of the same card may have put this victim out of play since the queue was
        // built.
        if (!tp.in_play()) {
            _jobs.pop_front();
            continue;
        }
        Json options = _defence_options(h);
        if (!options.empty()) {
            // The hit stays at the front of the queue while the answer is pending; _react takes it
            // from there and then calls _run_jobs again for the rest.
            pending = record("kind", "reaction", "player", h.target, "src", h.src, "card",
                             std::string(_ctx ? _ctx->card.id() : ""), "amount", h.amount, "options",
                             std::move(options));
            waiting_for = h.target;
            return;
        }
        _jobs.pop_front();
        _hit(h);
    }
    // Reached when the queue is empty or the match is over, but not on the return above: a card
    // waiting for a reaction keeps its context.
    _finish_card();
}

Json Game::_defence_options(const HitJob& h) const {
    Json out = Json::array();
    // An empty list means the hit lands without asking. The law, clavo and a maldeojo pact on the
    // victim, whoever holds it, each rule out every defence at once.
    if (_mod<bool>("no_defense", false) || (_ctx && _ctx->card == "clavo")) return out;
    for (const Player& pl : players)
        for (const Pact& pk : pl.pacts)
            if (pk.id == "maldeojo" && pk.target == h.target) return out;
    const Player& tp = players[h.target];
    for (std::string_view d : DEFENSES) {
        // One entry per kind of defence, however many copies the hand holds.
        if (!holds(tp, d)) continue;
        if (d == "escudo" && _ctx && _ctx->skill == "golpetraicionero") continue;
        if (d == "chivo" && _scapegoats(h.src, h.target).empty()) continue;
        out.push_back(d);
    }
    return out;
}

std::vector<int> Game::_scapegoats(int attacker, int defender) const {
    std::vector<int> out;
    for (int s = 0; s < n; ++s) {
        const Player& pl = players[s];
        // _defence_options uses this list to decide whether chivo is offered and _defend to pick
        // from it, so both follow the same rule.
        if (pl.in_play() && s != attacker && s != defender && !_protected(s, attacker)) out.push_back(s);
    }
    return out;
}

// ---- reactions ----

std::vector<Action> Game::_reaction_actions() const {
    std::vector<Action> out;
    const int p = pending.value("player", -1);
    if (p < 0 || p >= n) return out;
    const Player& pl = players[p];
    const bool contra = holds(pl, "contrapeso");
    for (const Json& opt : pending["options"]) {
        Action a("react");
        a.card = opt.get<std::string>();
        out.push_back(a);
        if (!contra) continue;
        // The plain answer is already in the list as a copy, so the same object can go on to serve
        // as the contrapeso variant and as the base of its meta variants. With two defences,
        // contrapeso and one fitting meta in hand, the list has 3 + 3 + 1 = 7 actions.
        a.with = "contrapeso";
        out.push_back(a);
        for (std::string_view m : Skills::metas_for("contrapeso")) {
            if (!holds(pl, m)) continue;
            Action am = a;
            am.meta = std::string(m);
            out.push_back(std::move(am));
        }
    }
    out.push_back(Action::decline());
    return out;
}

void Game::_react(const Action& action) {
    pending = Json::object();
    if (_jobs.empty()) return;
    const HitJob h = _jobs.front();
    _jobs.pop_front();
    if (action.type == "react" && action.card) {
        const int t = h.target;
        const std::string with = action.with.value_or("");
        const std::string meta = action.meta.value_or("");
        // The card is spent before its effect runs, because humo looks for itself in the discard
        // pile when the dodge succeeds.
        _spend(t, *action.card);
        if (!with.empty()) {
            _discard_skill(t, with);
            if (!meta.empty()) _discard_skill(t, meta);
            _skill_ev(t, with, meta);
        }
        _defend(h, *action.card);
        // The draw comes after the defence and only if the defender survived it, so a card gained
        // here cannot answer this hit, though it can answer a later one in the queue.
        if (with == "contrapeso" && players[t].alive) _draw(t, meta == "amplificador" ? 2 : 1);
    } else {
        _hit(h);
    }
    _run_jobs();
}

void Game::_defend(const HitJob& h, std::string_view card) {
    const int a = h.src;
    const int t = h.target;
    // Hits made by a defence land at once, never queued and never capped-free.
    const HitJob back{t, a, h.kind, h.amount, false};
    if (card == "escudo") {
        _ev(record("t", "block", "player", t, "msg",
                   fmt::sprintf("%s anula el golpe con su Escudo de Hueso.", _nm(t))));
    } else if (card == "espejo") {
        _ev(record("t", "reflect", "player", t, "msg",
                   fmt::sprintf("%s refleja el golpe con su Espejo Roto.", _nm(t))));
        if (a >= 0 && players[a].alive) _hit(back);
    } else if (card == "ataud") {
        players[t].skip = true;
        _ev(record("t", "block", "player", t, "msg",
                   fmt::sprintf("%s se mete en el Ataúd: anula el golpe y perderá su turno.", _nm(t))));
    } else if (card == "humo") {
        // A draw below 0.5 dodges the hit and returns a humo to the hand; 0.5 or more lets it
        // land, and the card stays spent.
        if (rng.real() < 0.5) {
            const auto it = std::find(discard.begin(), discard.end(), "humo");
            if (it != discard.end()) {
                players[t].hand.push_back(*it);
                discard.erase(it);
            }
            _ev(record("t", "block", "player", t, "msg",
                       fmt::sprintf("%s se esfuma y esquiva el golpe.", _nm(t))));
        } else {
            _ev(record("t", "smoke_fail", "player", t, "msg",
                       fmt::sprintf("La capa de %s no le tapa: recibe el golpe.", _nm(t))));
            _hit(h);
        }
    } else if (card == "chivo") {
        const auto goats = _scapegoats(a, t);
        if (goats.empty()) return;  // offered only with a scapegoat; an empty pick takes nothing
        const int goat = goats[rng.index(goats.size())];
        _ev(record("t", "reflect", "player", t, "msg",
                   fmt::sprintf("%s le carga el golpe a %s.", _nm(t), _nm(goat))));
        // The attacker remains the source, so souls lost by the scapegoat count for the attacker's
        // heals and ojoporojo, and effects such as garfio apply to the scapegoat.
        _hit(HitJob{a, goat, h.kind, h.amount, false});
    } else if (card == "vudu") {
        _ev(record("t", "reflect", "player", t, "msg",
                   fmt::sprintf("%s clava un alfiler en su Muñeco Vudú.", _nm(t))));
        // The defender takes the hit first. The return hit does not depend on the defender
        // surviving, only on the attacker being alive and the match still running.
        _hit(h);
        if (a >= 0 && players[a].alive && !_over) _hit(back);
    }
}

// ---- a hit lands ----

void Game::_hit(const HitJob& h) {
    const int s = h.src;
    const int t = h.target;
    Player& tp = players[t];
    // A hit sent back onto an attacker who went to the gulag meanwhile is dropped
    // like a queued one: no mirage, no ability, no Juramento share.
    if (!tp.in_play()) return;
    if (h.kind == HitKind::Curse) {
        if (tp.char_id == "diablilla") {
            _ability_event(t);
            return;
        }
        tp.marks.push_back("maldicion");
        _ev(record("t", "mark", "player", t, "msg", fmt::sprintf("%s queda maldito.", _nm(t))));
        return;
    }
    const Player* sp = s >= 0 && s < n ? &players[s] : nullptr;
    // Evaluated afresh at each use instead of stored once, since _damage can clear _ctx. It tells
    // hits of the card in play from those sent back by a defence.
    const auto by_attacker = [&] { return sp && _ctx && _ctx->src == s; };

    int a = h.amount;
    const int bonus = _mod<int>("attack_bonus", 0);
    // A law can weaken a hit but not cancel it: an amount of 1 with a bonus of -2 stays at 1. A
    // hit of 0 is left at 0.
    if (bonus != 0 && a > 0) a = std::max(1, a + bonus);
    if (sp && std::any_of(sp->pacts.begin(), sp->pacts.end(),
                          [t](const Pact& pk) { return pk.id == "dosuno" && pk.foe == t; }))
        a += 1;
    // The order of the modifiers matters, because this step and the next need an amount above 0. A
    // hit of 0 raised to 1 by dosuno becomes 2 with puno and 3 with carnicera, and the weakness
    // then brings it down to 2.
    if (a > 0 && by_attacker() && _pact(s, "puno")) a += 1;
    if (a > 0 && sp && sp->char_id == "carnicera" && lost_a_sense(tp)) {
        _ability_event(s);
        a += 1;
    }
    if (by_attacker() && _ctx->weak) a = std::max(0, a - 1);

    // Any hit above 0 from another seat uses up the mirage, whatever its size. Returning before
    // _damage means no souls are counted and no on-hit effect follows; a hit reduced to 0 leaves
    // the mirage in place.
    if (a > 0 && s != t && tp.mirage) {
        tp.mirage = false;
        _ev(record("t", "ability", "player", t, "msg",
                   fmt::sprintf("¡Era un espejismo! El golpe deshace la copia de %s.", _nm(t))));
        return;
    }
    const int lost = _damage(t, a, s, h.nocap);
    // The damage may have ended the match, which empties the attack context.
    const bool attacker = by_attacker();
    if (attacker) _ctx->out += lost;
    if (lost <= 0 || !sp) return;

    Player& src = players[s];
    // The turn id stored in sed limits this to one heal per turn, so a hoz that wounds three
    // victims still heals 1. At full souls the use is not spent.
    if (s != t && attacker && src.char_id == "automata" && src.in_play() && src.souls < src.max_souls &&
        src.sed != turn_id) {
        src.sed = turn_id;
        _ability_event(s);
        _heal(s, 1);
    }
    if (attacker && tp.alive) {
        if (_ctx->card == "arana" && tp.char_id != "diablilla") {
            tp.marks.push_back("maldicion");
            _ev(record("t", "mark", "player", t, "msg", fmt::sprintf("%s queda envenenado.", _nm(t))));
        } else if (_ctx->card == "garfio") {
            if (const auto k = _pull_random(t)) {
                src.hand.push_back(*k);
                _ev(record("t", "steal", "player", s, "target", t, "msg",
                           fmt::sprintf("%s le engancha una carta a %s.", _nm(s), _nm(t))));
            }
        }
    }
    // Not tied to the card in play, so a hit sent back by a defence triggers it too. It runs after
    // garfio, so the card just hooked is in the attacker's hand and may be the one pulled back.
    if (s != t && tp.alive && tp.char_id == "sucubo" && src.char_id != "diablilla" && !src.hand.empty()) {
        _ability_event(t);
        if (const auto k = _pull_random(s)) tp.hand.push_back(*k);
    }
}

// ---- the end of the card ----

void Game::_finish_card() {
    if (_ctx) {
        // Worked on as a copy, so that the rules called below cannot change the values it still
        // needs.
        const AttackCtx ctx = *_ctx;
        const int a = ctx.src;
        // An attacker sent to the gulag by a hit sent back stays at no souls until it bets.
        const bool heals = ctx.out > 0 && players[a].in_play();
        // This heal and the one of ecosangre add up: a guadana played with an amplified ecosangre
        // heals 1 + 2.
        if (ctx.card == "guadana" && heals) _heal(a, 1);
        if (ctx.skill == "ecosangre" && heals) _heal(a, ctx.amp ? 2 : 1);
        if (ctx.oxo) {
            // Looked up again because the hits may have removed the pact since the attack began.
            // It is kept if the attacker's hits took at least one soul in total, from whichever
            // victim.
            if (Pact* pk = _pact(a, "ojoporojo")) {
                const bool kept = ctx.out > 0;
                // A Fianza keeps the pact open and armed, but without its extra damage.
                if (!kept && pk->fian > 0) {
                    pk->bonus = 0;
                    // Taking the larger value preserves a longer deferral already set on the pact.
                    pk->defer = std::max(pk->defer, 1);
                }
                _resolve_pact(a, "ojoporojo", kept);
            }
        }
    }
    _ctx.reset();
    // Hits can still be queued here when the match ended in the middle of the card; they are
    // dropped.
    _jobs.clear();
}

}  // namespace vesko

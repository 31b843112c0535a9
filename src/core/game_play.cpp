// Game: the free turn's legal list and the play of a card. The order of the
// list is part of the protocol (online peers name an action by its position),
// so every loop below walks hands, seats and tables in their fixed order.
#include <algorithm>
#include <string>

#include <fmt/format.h>
#include <fmt/printf.h>

#include "core/card.h"
#include "core/game.h"
#include "core/senses.h"
#include "core/skills.h"

namespace vesko {

namespace {

bool is_utility(Card c) {
    return c.def().type == "utilidad";
}

// Gates the cartafalsa variants in _mundane_variants: a card whose id is not in Skills::FALSA
// cannot be played face down.
bool in_falsa(std::string_view id) {
    return std::find(Skills::FALSA.begin(), Skills::FALSA.end(), id) != Skills::FALSA.end();
}

Action play_of(Card c) {
    Action a("play");
    a.card = std::string(c.id());
    return a;
}

}  // namespace

// Compares the hand card by card with an id, so one copy is enough and an empty hand gives false.
bool Game::_holds(int p, std::string_view card) const {
    const auto& hand = players[p].hand;
    return std::find(hand.begin(), hand.end(), card) != hand.end();
}

// The law's multiplier doubles as the price in PA and falls back to 1. _card_turn_actions and
// _play both read it here, so the cost checked when a pact is offered is the cost charged when it
// is played.
int Game::_pact_cost() const {
    return _mod<int>("pact_cost_mult", 1);
}

// Builds the list in a fixed order: pass, the cards in hand order, the character ability, then
// casino bets. The limit is a stopping mark, not an exact size: it is tested after each distinct
// card, and pass already counts towards it. With limit 2, the first card that yields any action
// ends the walk and the abilities and bets are left out.
std::vector<Action> Game::_turn_actions(std::size_t limit) const {
    const int p = current;
    const Player& pl = players[p];
    // Pass takes position 0 before anything else is considered, so the list is never empty.
    std::vector<Action> out{Action::pass()};
    out.reserve(32);
    // A gagged player may only pass or bet in the casino.
    if (pl.gag) {
        if (pa >= 1) _casino_bets(p, true, out);
        return out;
    }

    // Copies of a card would yield identical actions, so only the first copy in the hand is
    // expanded. Listing a second copy would shift the position of every later action.
    std::vector<Card> seen;
    for (Card c : pl.hand) {
        if (std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
        seen.push_back(c);
        _card_turn_actions(c, out, limit);
        if (out.size() >= limit) return out;
    }

    // A player with no card to play may bet in every game.
    const bool stuck = std::none_of(out.begin(), out.end(), [](const Action& a) { return a.type == "play"; });
    if (pa >= 1) {
        const auto enemies = _enemies(p);
        // Offered without a target, and only while no mirage is already up, so a second one cannot
        // be stacked on the first.
        if (pl.char_id == "embustero" && pa >= MIRAGE_COST && pl.mirages_left > 0 && !pl.mirage &&
            !enemies.empty())
            out.emplace_back("ability");
        const bool umbra = pl.char_id == "umbra", directora = pl.char_id == "directora";
        // Both characters share one shape: one ability action per enemy not yet on their own list.
        // The spy list empties at round end and the leash list when its owner's next turn begins,
        // which makes those enemies selectable again.
        if ((umbra || directora) && pl.uses > 0) {
            const auto& list = umbra ? pl.spy : pl.leash;
            for (int t : enemies) {
                if (std::find(list.begin(), list.end(), t) != list.end()) continue;
                Action a("ability");
                a.target = t;
                out.push_back(std::move(a));
            }
        }
        _casino_bets(p, stuck, out);
    }
    return out;
}

// Asks whether the current hand offers any action at all, without building the whole list. The
// vector starts empty, with no pass in it, so a single entry is enough to answer no.
bool Game::_stuck() const {
    std::vector<Card> seen;
    std::vector<Action> some;
    for (Card c : players[current].hand) {
        if (std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
        seen.push_back(c);
        _card_turn_actions(c, some, 1);
        if (!some.empty()) return false;
    }
    return true;
}

// Adds what one card allows with the PA left. The habpacto family is tested before is_pact, in the
// same order as _play, so these cards take their own route and cost 1 PA instead of the pact
// price.
void Game::_card_turn_actions(Card c, std::vector<Action>& out, std::size_t limit) const {
    const int p = current;
    if (c.def().family == "habpacto") {
        if (pa >= 1)
            for (Action& a : _pact_skill_actions(c)) out.push_back(std::move(a));
        return;
    }
    if (c.is_pact()) {
        if (pa >= _pact_cost())
            for (Action& a : _pact_actions(p, c)) out.push_back(std::move(a));
        return;
    }
    if (!c.is_attack() && !is_utility(c)) return;  // defences act only as reactions
    // Each base action comes first and its skill variants directly after it. The limit is checked
    // only between the two, so variants may carry the list past it.
    for (const Action& base : _card_actions(p, c)) {
        if (pa >= 1) out.push_back(base);
        if (out.size() >= limit) return;
        std::vector<Action> vars;
        // Variants are built without looking at PA and filtered afterwards. With 0 PA the base
        // action is dropped and only those with prisa stay, because _play charges nothing for
        // them.
        _mundane_variants(p, c, base, vars);
        for (Action& v : vars)
            if (pa >= 1 || v.with == "prisa") out.push_back(std::move(v));
    }
}

// Lists bets in the order of CASINO_GAMES. With every set, each game is open whatever the hand
// holds; otherwise the casino cards in hand decide.
void Game::_casino_bets(int p, bool every, std::vector<Action>& out) const {
    const Player& pl = players[p];
    const auto enemies = _enemies(p);
    if (pl.souls < 2 || enemies.empty()) return;
    // Any casino skill opens the house games; a table game opens only with a skill made for it.
    bool house = every;
    // Runs parallel to TABLE_GAMES: table[i] tells whether some held skill opens TABLE_GAMES[i].
    // Results are or-ed, so a later card cannot close a game that an earlier one opened.
    std::array<bool, TABLE_GAMES.size()> table{};
    for (Card c : pl.hand) {
        if (c.def().family != "casino") continue;
        house = true;
        if (const SkillDef* d = Skills::def(c.id()))
            for (std::size_t i = 0; i < TABLE_GAMES.size(); ++i)
                table[i] =
                    table[i] || std::find(d->games.begin(), d->games.end(), TABLE_GAMES[i]) != d->games.end();
    }
    for (std::string_view g : CASINO_GAMES) {
        // A game not found in TABLE_GAMES is a house game and depends on the house flag; otherwise
        // its index there selects the flag to read.
        const auto at = std::find(TABLE_GAMES.begin(), TABLE_GAMES.end(), g);
        if (!(every || (at == TABLE_GAMES.end() ? house : table[std::size_t(at - TABLE_GAMES.begin())])))
            continue;
        // These two games are played against a chosen enemy and give one action per enemy. The
        // others give a single action with no target.
        if (g == "dados" || g == "moneda") {
            for (int t : enemies) {
                Action a("casino");
                a.game = std::string(g);
                a.target = t;
                out.push_back(std::move(a));
            }
        } else {
            Action a("casino");
            a.game = std::string(g);
            out.push_back(std::move(a));
        }
    }
}

// Gives the plain plays of an attack or utility card, judged by the table alone. PA is not checked
// here, so callers must filter. No enemies, or no valid target, gives an empty list.
std::vector<Action> Game::_card_actions(int p, Card c) const {
    std::vector<Action> out;
    const auto enemies = _enemies(p);
    if (enemies.empty()) return out;
    const Player& pl = players[p];
    const std::string_view id = c.id();
    auto targeted = [&](int t) {
        Action a = play_of(c);
        a.target = t;
        out.push_back(std::move(a));
    };

    if (c.is_attack()) {
        std::vector<int> open;
        for (int t : enemies)
            if (!_protected(t, p)) open.push_back(t);
        if (open.empty()) return out;
        // Names no target, so it gives one action however many enemies are open, but still needs
        // at least one unprotected enemy.
        if (id == "hoz") {
            out.push_back(play_of(c));
            return out;
        }
        // Own souls decide these two: sangria needs at least 2 and juicio at most 2, so both are
        // playable at exactly 2. rayo needs a part already lost.
        if (id == "sangria" && pl.souls < 2) return out;
        if (id == "juicio" && pl.souls > 2) return out;
        if (id == "rayo" && std::none_of(pl.parts.begin(), pl.parts.end(),
                                         [](PartState k) { return k == PartState::Perdida; }))
            return out;
        for (int t : open) targeted(t);
        return out;
    }
    if (!is_utility(c)) return out;

    const bool no_heal = _mod<bool>("no_heal", false);
    auto has_cards = [&](int t) { return !players[t].hand.empty(); };
    // Each branch below withholds the card when it would have nothing to act on, such as a cup at
    // full souls or a chain on someone already chained.
    if (id == "caliz") {
        if (pl.souls < pl.max_souls && !no_heal) out.push_back(play_of(c));
    } else if (id == "cadena") {
        for (int t : enemies)
            if (!players[t].skip) targeted(t);
    } else if (id == "mano" || id == "destinos") {
        for (int t : enemies)
            if (has_cards(t)) targeted(t);
    } else if (id == "peste") {
        if (std::any_of(enemies.begin(), enemies.end(), has_cards)) out.push_back(play_of(c));
    } else if (id == "diezmo") {
        if (std::any_of(enemies.begin(), enemies.end(), [&](int t) { return players[t].hand.size() >= 3; }))
            out.push_back(play_of(c));
    } else if (id == "ladron") {
        // The pile must hold something other than another ladron; a pile made only of copies of it
        // does not count.
        if (std::any_of(discard.begin(), discard.end(), [](Card d) { return d != "ladron"; }))
            out.push_back(play_of(c));
    } else if (id == "reloj") {
        if (!pl.extra_turn) out.push_back(play_of(c));
    } else if (id == "bola") {
        if (!deck.empty() || !discard.empty()) out.push_back(play_of(c));
    } else if (id == "campana") {
        out.push_back(play_of(c));
    } else if (id == "llave") {
        // One action per mortgaged part, named by its PARTS string rather than by a target. With
        // no mortgaged part the card is not offered.
        for (int k = 0; k < N_PARTS; ++k) {
            if (pl.parts[k] != PartState::Hipotecada) continue;
            Action a = play_of(c);
            a.part = std::string(PARTS[k]);
            out.push_back(std::move(a));
        }
    }
    return out;
}

// Appends the skill variants of one base action in a fixed order: golpetraicionero, ecosangre,
// prisa, cartafalsa. The first two are for attacks only, and vanish under a law that makes them
// pointless.
void Game::_mundane_variants(int p, Card c, const Action& a, std::vector<Action>& out) const {
    if (c.is_attack()) {
        if (!_mod<bool>("no_defense", false)) _skill_vars(p, a, "golpetraicionero", out);
        if (c != "maldicion" && !_mod<bool>("no_heal", false)) _skill_vars(p, a, "ecosangre", out);
    }
    _skill_vars(p, a, "prisa", out);

    if (!_holds(p, "cartafalsa") || !in_falsa(c.id()) || !a.target) return;
    const int t = *a.target;
    const bool lengua = players[p].has(LENGUA);
    for (std::string_view d : Skills::FALSA) {
        // Without the LENGUA sense the only card that may be declared is garra; with it, the whole
        // FALSA list is open.
        if (!lengua && d != "garra") continue;
        // The declared card must obey the target rules _card_actions applies to the real one:
        // cadena needs a target not yet chained, mano one with cards, an attack one without
        // protection.
        if (d == "cadena" && players[t].skip) continue;
        if (d == "mano" && players[t].hand.empty()) continue;
        if (Cards::is_attack(d) && _protected(t, p)) continue;
        Action v = a;
        v.with = "cartafalsa";
        // The declared id travels in extra under "as", where _play reads it back. The card field
        // keeps the real card.
        v.extra = Json{{"as", std::string(d)}};
        out.push_back(std::move(v));
    }
}

void Game::_skill_vars(int p, const Action& a, std::string_view s, std::vector<Action>& out) const {
    if (!_holds(p, s)) return;
    Action v = a;
    v.with = std::string(s);
    // Copied rather than moved, because _meta_vars still builds on v.
    out.push_back(v);
    _meta_vars(p, v, s, out);
}

void Game::_meta_vars(int p, const Action& a, std::string_view s, std::vector<Action>& out) const {
    for (std::string_view m : Skills::metas_for(s)) {
        if (!_holds(p, m)) continue;
        Action v = a;
        v.meta = std::string(m);
        out.push_back(std::move(v));
    }
}

// ---- playing a card ----

int Game::_tremble(int p, Card counts, int t) {
    if (players[p].has(MANOS)) return t;  // no draw at all with manos
    if (rng.real() >= SHAKE_CHANCE) return t;
    // The intended target stays among the candidates even if protected, so a shaken card can still
    // land where it was aimed. Other protected enemies are left out when the card counts as an
    // attack.
    std::vector<int> cands;
    for (int e : _enemies(p))
        if (!counts.is_attack() || e == t || !_protected(e, p)) cands.push_back(e);
    if (cands.empty()) return t;
    const int nt = cands[rng.index(cands.size())];
    _ev(record("t", "shake", "player", p, "msg",
               fmt::sprintf("A %s le tiembla el pulso: la carta cae sobre %s.", _nm(p), _nm(nt))));
    return nt;
}

// Expects an action taken from the legal list: the card, and the "as" entry of a cartafalsa, are
// dereferenced without a check. Target, cost, log entry and skills are settled in that order
// before any effect runs.
void Game::_play(const Action& a) {
    const int p = current;
    const Card c = *Card::of(*a.card);
    if (c.def().family == "habpacto") {
        _play_pact_skill(a);
        return;
    }
    const std::string s = a.with.value_or("");
    const std::string m = a.meta.value_or("");
    const std::string part = a.part.value_or("");
    int t = a.target.value_or(-1);
    const bool falsa = s == "cartafalsa";
    const Card counts = falsa ? *Card::of(a.extra->at("as").get<std::string>()) : c;

    const std::string_view type = c.def().type;
    if (t >= 0 && (c.is_attack() || type == "utilidad" || type == "duelo" || type == "rival"))
        t = _tremble(p, counts, t);

    _spend(p, c.id());
    // A pact pays the law's price, prisa makes the play free, and anything else costs 1. With a
    // multiplier of 2, a pact uses up the 2 PA of a fresh turn.
    pa -= c.is_pact() ? _pact_cost() : (s == "prisa" ? 0 : 1);

    const std::string against = t >= 0 ? " contra " + _nm(t) : std::string();
    // The log names the declared card, not the real one, and only marks it as face down. Putting c
    // here would reveal the bluff to every seat.
    _ev(record("t", "play", "player", p, "card", std::string(counts.id()), "target", t, "facedown", falsa,
               "msg",
               fmt::sprintf("%s juega %s%s%s.", _nm(p), falsa ? "una carta boca abajo como " : "",
                            std::string(counts.def().name), against)));

    if (!s.empty()) {
        _discard_skill(p, s);
        if (!m.empty()) _discard_skill(p, m);
        if (!falsa) _skill_ev(p, s, m);
    }
    if (falsa) {
        // The play stops here with both the real and the declared card stored, along with the
        // enemies to be asked. _apply_card is not reached from this call.
        _duda = Duda{p, c, counts, t, _enemies(p)};
        _duda_next();
        return;
    }
    _apply_card(p, c, t, s, m, part, a.extra.value_or(Json()));
}

// Routes a card to its effect by kind. Only pacts use extra, and playing one sets pact_played,
// which stays set until _begin_turn clears it.
void Game::_apply_card(int p, Card c, int t, std::string_view s, std::string_view m, std::string_view part,
                       const Json& extra) {
    if (c.is_attack()) {
        _play_attack(p, c, t, s, m);
    } else if (is_utility(c)) {
        _play_utility(p, c, t, part);
    } else if (c.is_pact()) {
        pact_played = true;
        _play_pact(p, c, t, extra);
    }
}

}  // namespace vesko

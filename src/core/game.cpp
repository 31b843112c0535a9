// Game: construction and options, dispatch of actions, settling, drawing and the
// shared helpers of the rules.
#include "core/game.h"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>
#include <fmt/printf.h>

#include "core/avatar.h"
#include "core/card.h"
#include "core/match_log.h"
#include "core/match_options.h"
#include "core/paths.h"
#include "core/senses.h"

namespace vesko {

Game::Game(int n_players, int64_t seed_value, const Json& opts) : rng(seed_value) {
    // A wrong player count does not stop the construction: it is reported and clamped, and from
    // here on n holds the corrected value.
    if (n_players < MIN_PLAYERS || n_players > MAX_PLAYERS) {
        std::fprintf(stderr, "Número de jugadores no válido: %d (de %d a %d)\n", n_players, MIN_PLAYERS,
                     MAX_PLAYERS);
        n_players = std::clamp(n_players, MIN_PLAYERS, MAX_PLAYERS);
    }
    n = n_players;
    const MatchOptions o = MatchOptions::read(opts, n);
    // The match file is opened before anything is dealt, because _ev writes to it and the first
    // events come from _draw below. Its first line holds the corrected player count but the
    // options as they were passed in. Without a file, _log stays empty and each use tests for
    // that.
    if (!o.logdir.empty()) {
        _log = MatchLog::open(o.logdir, seed_value);
        if (_log)
            _log->line(
                dump({{"version", app_version()}, {"players", n}, {"seed", seed_value}, {"opts", opts}}));
    }
    _laws = o.laws;
    _auto_pass = o.auto_pass;
    _manual = o.manual;
    _gulag = o.gulag;
    _turn_cap = o.turn_cap;
    // The maximum is at least 5 even for a poor start: 3 starting souls give a maximum of 5, while
    // 8 give 8.
    _base_max = std::max(5, o.start_souls);

    players.resize(n);
    _dealt.assign(n, 0);
    _secret.assign(n, {});
    for (int s = 0; s < n; ++s) {
        Player& p = players[s];
        p.souls = o.start_souls;
        p.max_souls = _base_max;
        // A negative index means that no character was chosen, and char_id keeps its default.
        if (o.chars[s] >= 0) p.char_id = Avatar::IDS[o.chars[s]];
        for (int k = 0; k < N_PARTS; ++k)
            if (o.lost[s][k]) p.parts[k] = PartState::Perdida;
        // Comes after the loop over the parts, so that it sees the senses already lost at the
        // start.
        _check_bodyless(s);
    }

    deck = Cards::build_deck(o.skills);
    _shuffle(deck);
    // Seat 0 gets the plain starting hand and the later seats get catchup cards more. The seats
    // are dealt in order from one shared deck, so changing this order changes everyone's hand for
    // a given seed.
    for (int s = 0; s < n; ++s) _draw(s, s == 0 ? START_HAND : START_HAND + o.catchup, "deal");

    _ev(record("t", "round", "n", 1, "msg", "Comienza la ronda 1."));
    _roll_law();
    _begin_turn();
    _settle();
    if (_log) _log->flush();
}

Game::~Game() = default;

std::string Game::default_logdir() {
    return (user_dir() / "partidas").string();
}

// ---- actions ----

std::vector<Action> Game::legal_actions() const {
    // Checked before pending, so a finished game offers nothing even if a decision is still
    // stored. A pending kind that matches none of the tests below also gives an empty list.
    if (_over) return {};
    if (pending.empty()) return _turn_actions();
    std::vector<Action> out;
    const std::string kind = pending.value("kind", "");
    if (kind == "reaction") return _reaction_actions();
    if (kind == "testigo") return _testigo_actions();
    if (kind == "casino") return _casino_actions();
    // "duda" lists dudar, then creer; "alianza" aceptar, then rechazar.
    if (kind == "gulag" || kind == "bola" || kind == "duda" || kind == "alianza" || kind == "cuervo" ||
        kind == "choose_part" || kind == "pulso")
        for (const Json& v : pending["options"]) out.push_back(Action::choose(v));
    return out;
}

// Answers the same question as a search in legal_actions(), with shortcuts for the common cases. A
// new rule about what can be played must hold in both, or an action that is offered could be
// refused. Whatever no shortcut takes, such as a play by a gagged player, goes to the full list.
bool Game::_is_legal(const Action& a) const {
    if (_over) return false;
    const auto in = [&a](const std::vector<Action>& list) {
        return std::find(list.begin(), list.end(), a) != list.end();
    };
    // A play is looked up among its own card's actions, a casino decision among the
    // game's own: the whole list is long and the driver has just built it once.
    if (pending.empty()) {
        // Compares the whole action, so a pass that carries an extra field is refused.
        if (a.type == "pass") return a == Action::pass();
        if (a.type == "play" && a.card && !players[current].gag) {
            const auto c = Card::of(*a.card);
            if (!c || !_holds(current, *a.card)) return false;
            std::vector<Action> out;
            _card_turn_actions(*c, out);
            return in(out);
        }
        // A bet needs to know only whether any card can be played.
        if (a.type == "casino" && !players[current].gag && pa >= 1) {
            std::vector<Action> bets;
            _casino_bets(current, _stuck(), bets);
            return in(bets);
        }
        return in(_turn_actions());
    }
    if (_cas && pending.value("kind", "") == "casino" && pending.value("phase", "") == "decide") {
        if (a.type == "choose") return in(_cas->cg->legal());
        // A roulette side bet: an intact sense of the decider on one of the game's bets.
        if (a.type == "side" && a.part && a.bet && _cas->cg->kind() == "ruleta") {
            // Rebuilds the action from its type, part and bet alone. If the one received differs
            // from it, it has some other field set and is refused.
            Action side("side");
            side.part = a.part;
            side.bet = a.bet;
            const int k = part_index(*a.part);
            const int p = pending.value("player", -1);
            if (!(side == a) || k < 0 || p < 0 || p >= n || players[p].parts[k] != PartState::Intacta)
                return false;
            const auto& bets = _cas->cg->legal();
            return std::any_of(bets.begin(), bets.end(), [&](const Action& b) { return b.value == a.bet; });
        }
    }
    return in(legal_actions());
}

ApplyResult Game::apply(const Json& action) {
    if (auto a = Action::from_json(action)) return apply(*a);
    _refuse(action);
    return {};
}

ApplyResult Game::apply(const Action& action) {
    // Events are appended to log, so those from this index on belong to this action, including the
    // automatic passes that _settle adds at the end.
    const std::size_t start = log.size();
    if (!_is_legal(action)) {
        _refuse(action.to_json());
        return {};
    }
    // Written before the dispatch, so the action stands above its events in the file. The seat
    // counts from 0 here but from 1 in _nm: "j0" is "Jugador 1".
    if (_log) _log->line(fmt::format("> j{} {}", waiting_for, dump(action.to_json())));
    // Several decisions share the types choose, react and decline, and kind tells them apart. The
    // branches read action.value without a test because the legality check has already matched the
    // action with an offered one.
    const std::string kind = pending.value("kind", "");
    if (action.type == "pass")
        _advance();
    else if (action.type == "play")
        _play(action);
    else if (action.type == "casino")
        _casino_bet(action.game.value_or(""), action.target.value_or(-1));
    else if (action.type == "side")
        _cas_side(action);
    else if (action.type == "choose" && kind == "casino")
        _cas_choose(action);
    else if ((action.type == "react" || action.type == "decline") && kind == "casino")
        _cas_react(action);
    else if (action.type == "ability" && action.target)
        _target_ability(*action.target);
    else if (action.type == "ability")
        _mirage();
    else if (action.type == "choose" && kind == "gulag")
        _gulag_choose(action.value->get<std::string>());
    else if (action.type == "choose" && kind == "bola")
        _bola_choose(action.value->get<std::string>());
    else if (action.type == "choose" && kind == "duda")
        _duda_choose(action.value->get<std::string>());
    else if (action.type == "choose" && kind == "alianza")
        _answer_alliance(action.value->get<std::string>());
    else if (action.type == "choose" && kind == "cuervo")
        _cuervo_choose(action.value->get<std::string>());
    else if (action.type == "choose" && kind == "choose_part")
        _choose_part(action.value->get<std::string>());
    else if (action.type == "choose" && kind == "pulso")
        _pulso_choose(action.value->get<std::string>());
    else if ((action.type == "react" || action.type == "decline") && kind == "reaction")
        _react(action);
    else if ((action.type == "react" || action.type == "decline") && kind == "testigo")
        _testigo_react(action);
    _settle();
    if (_log) _log->flush();
    return {true, std::vector<Event>(log.begin() + long(start), log.end())};
}

// Leaves the state of the match as it was, so the same decision is still waiting afterwards.
void Game::_refuse(const Json& action) {
    const std::string text = dump(action);
    std::fprintf(stderr, "Acción ilegal: %s\n", text.c_str());
    if (_log) {
        _log->line("ILEGAL " + text);
        _log->flush();
    }
}

// Moves the match on until somebody has to decide or it is over: dead seats are skipped, and turns
// with nothing to do but pass are passed.
void Game::_settle() {
    // The bound stops an endless round when every seat passes by itself; with 4 players there are
    // at most 10 steps.
    for (int i = 0; !_over && pending.empty() && i < 2 * n + 2; ++i) {
        if (_gulag_open()) return;
        if (!players[current].alive) {
            _advance();
            continue;
        }
        waiting_for = current;
        const bool manual = std::find(_manual.begin(), _manual.end(), current) != _manual.end();
        if (!_auto_pass || manual) return;
        const auto legal = _turn_actions(2);
        // The turn passes by itself only when the list is exactly one pass. Two entries, or a
        // single one of another type, leave the choice to the player.
        if (legal.size() != 1 || legal[0] != Action::pass()) return;
        _ev(record("t", "auto_pass", "player", current, "msg",
                   fmt::sprintf("%s no puede hacer nada más: pasa el turno.", _nm(current))));
        _advance();
    }
    // If the loop ran out of steps, the last _advance may have changed current after waiting_for
    // was set. With a decision pending, waiting_for is left as it is.
    if (!_over && pending.empty()) waiting_for = current;
}

// Takes cards from the back of the deck and returns how many were really drawn, which can be fewer
// than count: with 1 card in the deck and an empty discard pile, a draw of 3 gives 1. The event is
// sent even when that number is 0.
int Game::_draw(int p, int count, std::string_view type, bool capped) {
    Player& pl = players[p];
    int taken = 0;
    for (int i = 0; i < count; ++i) {
        // The discard pile is turned over only when another card is needed, so a draw that takes
        // the last card leaves the deck empty until the next one.
        if (deck.empty()) {
            deck.swap(discard);
            discard.clear();
            _shuffle(deck);
        }
        if (deck.empty()) break;
        // Tested before each card: with 6 cards in hand and a limit of 7, a capped draw of 3 takes
        // 1.
        if (capped && int(pl.hand.size()) >= Senses::hand_limit(pl)) break;
        pl.hand.push_back(deck.back());
        deck.pop_back();
        ++taken;
    }
    const char* verb = type == "deal" ? "recibe" : "roba";
    _ev(record("t", type, "player", p, "n", taken, "msg",
               fmt::sprintf("%s %s %d carta(s).", _nm(p), verb, taken)));
    return taken;
}

// ---- shared helpers ----

void Game::_ev(Json event) {
    auto e = std::make_shared<const Json>(std::move(event));
    // casino_step events stay out of the match file but still enter log, and so the result of
    // apply.
    if (_log && (*e)["t"] != "casino_step") _log->line("  " + dump(*e));
    log.push_back(std::move(e));
}

std::string Game::_nm(int seat) const {
    return fmt::format("Jugador {}", seat + 1);
}

void Game::_ability_event(int p) {
    const auto* ab = Avatar::ability(players[p].char_id);
    if (!ab) return;
    _ev(record("t", "ability", "player", p, "msg",
               fmt::sprintf("%s usa «%s»: %s", _nm(p), std::string(ab->first), std::string(ab->second))));
}

std::vector<int> Game::_enemies(int p) const {
    std::vector<int> v;
    for (int s = 0; s < n; ++s)
        if (s != p && players[s].alive) v.push_back(s);
    return v;
}

// A shield protects t from everyone, a leash only from the seats it lists: if the leash of seat 0
// holds 2, seat 2 is stopped and seat 1 is not.
bool Game::_protected(int t, int s) const {
    const Player& pl = players[t];
    return pl.shield || std::find(pl.leash.begin(), pl.leash.end(), s) != pl.leash.end();
}

namespace {

// Mercado Negro: using the received card, any copy of it, at any time.
void note_mercado(Player& pl, std::string_view card) {
    for (Pact& pact : pl.pacts)
        if (pact.id == "mercado" && pact.recv == card) pact.played = true;
}

// The first copy of `card` moves from the hand to the top of the discard pile.
bool to_discard(Player& pl, std::vector<Card>& discard, std::string_view card) {
    const auto it = std::find(pl.hand.begin(), pl.hand.end(), card);
    if (it == pl.hand.end()) return false;
    // Copied before the erase, which makes the iterator invalid.
    discard.push_back(*it);
    pl.hand.erase(it);
    return true;
}

}  // namespace

// If the card is not in the hand, nothing moves and no pact is updated.
void Game::_spend(int p, std::string_view card) {
    Player& pl = players[p];
    if (!to_discard(pl, discard, card)) return;
    // Lengua de Serpiente counts the current player's cards of the opening turn
    // only; an extra turn has its own turn_id.
    if (p == current)
        for (Pact& pact : pl.pacts)
            if (pact.id == "serpiente" && pact.turn == turn_id) ++pact.plays;
    note_mercado(pl, card);
}

// Differs from _spend in that the card does not count as a play for the serpiente pacts.
void Game::_discard_skill(int p, std::string_view card) {
    Player& pl = players[p];
    if (to_discard(pl, discard, card)) note_mercado(pl, card);
}

// An empty meta adds no «con» to the message, but the event still carries the field as an empty
// string.
void Game::_skill_ev(int p, std::string_view skill, std::string_view meta) {
    const std::string with = meta.empty() ? std::string() : fmt::format(" con «{}»", Cards::name(meta));
    _ev(record("t", "skill", "player", p, "card", std::string(skill), "meta", std::string(meta), "msg",
               fmt::sprintf("%s usa la Habilidad «%s»%s.", _nm(p), Cards::name(skill), with)));
}

// Seats come in ascending order, as in _enemies, but with no seat left out except the dead.
std::vector<int> Game::_alive() const {
    std::vector<int> v;
    for (int s = 0; s < n; ++s)
        if (players[s].alive) v.push_back(s);
    return v;
}

}  // namespace vesko

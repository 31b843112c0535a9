// Game: the clock of a match. Turn start, passing, round end, laws, drains and
// the end of the match.
#include <algorithm>
#include <tuple>

#include <fmt/printf.h>

#include "core/game.h"

namespace vesko {

// Loops until a seat can really act. Dead or chained players are passed with _next_player(false),
// which moves on without calling back into this method.
void Game::_begin_turn() {
    while (!_over) {
        const int p = current;
        Player& pl = players[p];
        ++turn_id;
        pl.shield = false;
        pl.leash.clear();
        // Restarts the per-turn damage cap for every seat, not only the current one.
        std::fill(_dealt.begin(), _dealt.end(), 0);
        pa = 2;
        pact_played = false;
        pending = Json::object();
        _ev(record("t", "turn", "player", p, "msg", fmt::sprintf("Turno de %s.", _nm(p))));

        const auto curses = std::count(pl.marks.begin(), pl.marks.end(), "maldicion");
        if (curses > 0) {
            // The marks are removed before the damage, so each is paid once. They land as a single
            // hit: 3 marks cost 3 souls, which a juramento may split into 1 and 2.
            std::erase(pl.marks, "maldicion");
            _ev(record("t", "curse", "player", p, "msg", fmt::sprintf("La Maldición cae sobre %s.", _nm(p))));
            _damage(p, int(curses), -1);
        }
        if (_over) return;
        // The curse above or a drain at round end may have killed the player whose turn this was
        // to be.
        if (!pl.alive) {
            _next_player(false);
            continue;
        }
        _check_gag(p);
        if (_over) return;
        if (pl.skip) {
            pl.skip = false;
            pl.gag = false;
            _ev(record("t", "skip", "player", p, "msg",
                       fmt::sprintf("%s está encadenado y pierde el turno.", _nm(p))));
            _next_player(false);
            continue;
        }
        int extra = 0;
        if (pl.char_id == "minero" && pl.hand.size() <= 2) {
            _ability_event(p);
            extra = 1;
        }
        // Cancels the whole draw of this turn, including the extra cards, and is then used up.
        if (pl.no_draw)
            pl.no_draw = false;
        else
            _draw(p, 1 + extra + _mod<int>("extra_draw", 0));
        waiting_for = p;
        return;
    }
}

// An extra turn restarts the same seat without going through _next_player, so it cannot close the
// round. That is also why the gag is lifted here by hand.
void Game::_advance() {
    Player& pl = players[current];
    if (pl.extra_turn && pl.alive && !_over) {
        pl.extra_turn = false;
        pl.gag = false;
        _begin_turn();
    } else {
        _next_player(true);
    }
}

void Game::_next_player(bool start_turn) {
    players[current].gag = false;
    const int old = current;
    int next = old;
    // Runs up to n so that the old seat itself is tried last, which matters when nobody else is
    // alive.
    for (int k = 1; k <= n; ++k) {
        const int s = (old + k) % n;
        if (players[s].alive) {
            next = s;
            break;
        }
    }
    current = next;
    // Landing on the same or a lower seat means the table has wrapped round: with 4 seats, going
    // from 3 to 0 ends the round, while 1 to 2 does not.
    if (next <= old) _end_round();
    if (start_turn && !_over) _begin_turn();
}

// Pacts settle first, then the law's damage, then hunger, each able to end the match. The old law
// stays in force through all of it, as the new one is rolled last.
void Game::_end_round() {
    if (_over) return;
    _settle_pacts();
    if (_over) return;
    const int law_damage = _mod<int>("round_end_damage", 0);
    if (law_damage > 0) {
        _ev(record("t", "law_damage", "msg",
                   fmt::sprintf("El Diablo cobra: todos pierden %d alma(s).", law_damage)));
        _drain(law_damage);
        if (_over) return;
    }
    if (round >= HUNGER_ROUND) {
        _ev(record("t", "hunger", "msg", "El Hambre del Diablo reclama 1 alma de cada jugador."));
        _drain(1);
    }
    if (_over) return;
    if (round >= MAX_ROUNDS) {
        _finish_game(-1);
        return;
    }
    for (Player& p : players) p.spy.clear();
    ++round;
    _ev(record("t", "round", "n", round, "msg", fmt::sprintf("Comienza la ronda %d.", round)));
    _roll_law();
}

void Game::_roll_law() {
    if (!_laws) return;
    law = Ley::roll(rng);
    _ev(record("t", "law", "id", law->id, "text", law->text, "msg",
               fmt::sprintf("Ley del Diablo: %s", law->text)));
}

void Game::_drain(int amount) {
    // Fewest souls first, then fewer intact senses, then a random order: this
    // decides who survives a drain that would take the last players at once.
    std::vector<std::tuple<int, int, double, int>> order;
    for (int s : _alive()) order.emplace_back(players[s].souls, players[s].intact_count(), rng.real(), s);
    std::sort(order.begin(), order.end());
    for (const auto& key : order) {
        if (_over) break;
        // Source -1 keeps drains out of the turn cap. Going through _lose also skips the juramento
        // split.
        _lose(std::get<3>(key), amount, -1);
    }
}

void Game::_finish_game(int w) {
    // The first result stands. Chained falls may each reach this point, and later calls must not
    // replace the winner.
    if (_over) return;
    _duda.reset();
    _over = true;
    _winner = w;
    waiting_for = -1;
    pending = Json::object();
    // Drops queued work and half-finished plays, so nothing is left to resume once the match is
    // over.
    _jobs.clear();
    _ctx.reset();
    _duel.reset();
    _picks = {};
    _pskill.reset();
    _cas_drop();
    const std::string msg = w >= 0 ? fmt::sprintf("¡%s gana la partida!", _nm(w))
                                   : std::string("Nadie sobrevive: el Diablo se queda con todo.");
    _ev(record("t", "game_over", "winner", w, "msg", msg));
}

}  // namespace vesko

// Game: every change of souls and senses. Losses under the turn cap with the
// pact counters, damage with the Juramento split, healing, bodyless players,
// senses lost and given back, elimination with Última Palabra, and the gulag.
#include <algorithm>
#include <string>

#include <fmt/format.h>
#include <fmt/printf.h>

#include "core/card.h"
#include "core/game.h"

namespace vesko {

// The single path for losing souls. Returns what was really lost, which can be less than asked
// because of the turn cap or the souls left. A src of -1 means that no player caused it.
int Game::_lose(int p, int amount, int src, bool nocap) {
    Player& pl = players[p];
    if (!pl.in_play() || amount <= 0) return 0;
    // Losses with no source or caused by the player itself are neither capped nor added to _dealt.
    const bool from_other = src >= 0 && src != p;
    if (from_other && _turn_cap > 0 && !nocap) {
        // _dealt[p] is what p has lost to others this turn. With a cap of 3 and 2 already dealt, a
        // hit of 4 is cut to 1. The floor at 0 matters because nocap hits also add to _dealt and
        // can push it beyond the cap.
        const int room = std::max(0, _turn_cap - _dealt[p]);
        if (amount > room) {
            _ev(record("t", "cap", "target", p, "src", src, "msg",
                       fmt::sprintf("%s resiste: nadie puede perder más de %d almas por Ataques en un turno.",
                                    _nm(p), _turn_cap)));
            amount = room;
        }
        if (amount <= 0) return 0;
    }
    // Overkill is not counted: 5 damage against 2 souls records 2, and the pact counters below
    // grow by that same 2.
    const int lost = std::min(amount, pl.souls);
    pl.souls -= lost;
    if (from_other) _dealt[p] += lost;

    // Counters of open pacts; nothing here adds or removes a pact.
    for (int i = 0; i < n; ++i) {
        // Here i is the pact's owner, p the one losing and src the cause. This must run before
        // _eliminate, since a fall clears the loser's pacts and may end the match.
        for (Pact& pact : players[i].pacts) {
            const CardDef* d = Cards::def(pact.id);
            const std::string_view rescue = d ? d->rescue : std::string_view();
            if ((rescue == "dmg" || pact.id == "vision") && i == src && p != src) pact.dealt += lost;
            if ((rescue == "safe" || pact.id == "sangrefresca") && i == p) pact.broken = true;
            if (rescue == "foe" && pact.target == p) pact.foe_lost += lost;
            if (pact.id == "dosuno" && pact.foe == p) pact.foe_lost += lost;
            if (pact.id == "mordaza" && pact.target == p) pact.hit = true;
        }
    }

    const std::string msg = from_other ? fmt::sprintf("%s hace %d de daño a %s.", _nm(src), lost, _nm(p))
                                       : fmt::sprintf("%s pierde %d alma(s).", _nm(p), lost);
    _ev(record("t", "damage", "target", p, "amount", lost, "src", src, "msg", msg));
    // Once per match this character stops at 1 soul instead of falling. The check has to precede
    // the elimination, and the returned loss is not reduced by it.
    if (pl.souls <= 0 && pl.char_id == "esqueleto" && !pl.ab_used) {
        pl.ab_used = true;
        pl.souls = 1;
        _ability_event(p);
    }
    if (pl.souls <= 0) _eliminate(p);
    return lost;
}

// Splits the hit with a living juramento partner before p takes the rest. The return value covers
// p's own loss only, not the partner's share.
int Game::_damage(int p, int amount, int src, bool nocap) {
    for (const Pact& pact : players[p].pacts) {
        if (pact.id != "juramento" || pact.partner < 0 || !players[pact.partner].alive) continue;
        // Rounds down, so p bears the odd soul: 5 splits into 2 for the partner and 3 for p, and a
        // hit of 1 is not shared. The share goes through _lose, not _damage, so it is not split
        // again by the partner's own pact.
        const int share = amount / 2;
        if (share > 0) {
            _lose(pact.partner, share, src);
            amount -= share;
        }
        // Only the first valid juramento counts. Leaving at once also matters because the
        // partner's fall can bring p down through its last words and clear the list being walked.
        break;
    }
    // The partner's fall may have ended the match with p as its winner.
    if (_over) return 0;
    return _lose(p, amount, src, nocap);
}

void Game::_heal(int p, int amount) {
    if (_mod<bool>("no_heal", false)) return;
    Player& pl = players[p];
    // Healing stops at the maximum; a player already there gets no change and no log entry.
    const int h = std::min(amount, pl.max_souls - pl.souls);
    if (h <= 0) return;
    pl.souls += h;
    _ev(record("t", "heal", "player", p, "amount", h, "msg",
               fmt::sprintf("%s recupera %d alma(s).", _nm(p), h)));
}

// Healing that does not fit becomes cards: 4 on a player with 3 of 5 souls heals 2 and draws 2. A
// no_heal law blocks the draw as well.
void Game::_sangre(int p, int amount) {
    if (_mod<bool>("no_heal", false)) return;
    const Player& pl = players[p];
    // Must be worked out before _heal, which fills the very room measured here.
    const int surplus = amount - std::max(0, pl.max_souls - pl.souls);
    _heal(p, amount);
    if (surplus > 0) _draw(p, surplus);
}

void Game::_check_bodyless(int p) {
    Player& pl = players[p];
    // A maximum already lowered makes this a no-op, so the change and its message happen once even
    // if it is called again.
    if (pl.max_souls <= BODYLESS_SOULS) return;
    if (std::any_of(pl.parts.begin(), pl.parts.end(), [](PartState s) { return s != PartState::Perdida; }))
        return;
    pl.max_souls = BODYLESS_SOULS;
    pl.souls = std::min(pl.souls, BODYLESS_SOULS);
    _ev(record(
        "t", "bodyless", "player", p, "msg",
        fmt::sprintf("%s es un Cuerpo Vacío: el Diablo lo tiene. Máximo 3 almas y sin Pactos.", _nm(p))));
}

void Game::_lose_part(int p, int part) {
    Player& pl = players[p];
    if (pl.char_id == "notario" && !pl.ab_used) {
        pl.ab_used = true;
        _ability_event(p);
        // _part_back restores mortgaged parts only, so the part is put in that state first;
        // otherwise the call would do nothing.
        pl.parts[part] = PartState::Hipotecada;
        _part_back(p, part);
        return;
    }
    pl.parts[part] = PartState::Perdida;
    _ev(record("t", "part_lost", "player", p, "part", PARTS[part], "msg",
               fmt::sprintf("El Diablo se queda %s de %s.", PART_NAME[part], _nm(p))));
    // Needs the part already marked as lost, since it looks for a body with no other state left.
    _check_bodyless(p);
}

void Game::_part_back(int p, int part) {
    Player& pl = players[p];
    if (pl.parts[part] != PartState::Hipotecada) return;
    pl.parts[part] = PartState::Intacta;
    _ev(record("t", "part_back", "player", p, "part", PARTS[part], "msg",
               fmt::sprintf("%s recupera %s.", _nm(p), PART_NAME[part])));
}

// Gives back the first lost part in PARTS order and draws with_part cards; if no part is lost, it
// draws without cards instead.
void Game::_pleno(int p, int with_part, int without, bool capped) {
    Player& pl = players[p];
    const auto lost = std::find(pl.parts.begin(), pl.parts.end(), PartState::Perdida);
    if (lost == pl.parts.end()) {
        _draw(p, without, "draw", capped);
        return;
    }
    const int part = int(lost - pl.parts.begin());
    *lost = PartState::Intacta;
    // One part back is enough to undo the lowered maximum of a bodyless player. Current souls stay
    // as they are.
    pl.max_souls = _base_max;
    _ev(record("t", "part_back", "player", p, "part", PARTS[part], "pleno", true, "msg",
               fmt::sprintf("El Diablo le devuelve %s a %s.", PART_NAME[part], _nm(p))));
    if (with_part > 0) _draw(p, with_part, "draw", capped);
}

void Game::_eliminate(int p) {
    Player& pl = players[p];
    // A player already waiting has gulag_used set, so without this return a second call would drop
    // straight through to _fall.
    if (pl.gulag_wait) return;
    // The gulag is open until someone has come back from it, once per player, and only with an
    // intact part to stake. Hand and pacts are kept while waiting.
    if (_gulag && !_gulag_done && !pl.gulag_used && pl.intact_count() > 0) {
        pl.gulag_used = true;
        pl.gulag_wait = true;
        pl.souls = 0;
        pl.marks.clear();
        return;
    }
    _fall(p);
}

// A player out for good: hand to the discard pile, pacts and marks dropped,
// then its Última Palabra targets pay.
void Game::_fall(int p) {
    Player& pl = players[p];
    // Collected first because the pacts are cleared before the targets pay.
    std::vector<int> last_words;
    for (const Pact& pact : pl.pacts)
        if (pact.id == "ultima") last_words.push_back(pact.target);
    // Marked dead before the last words run, so two players naming each other cannot trigger each
    // other endlessly.
    pl.alive = false;
    pl.gulag_wait = false;
    pl.souls = 0;
    discard.insert(discard.end(), pl.hand.begin(), pl.hand.end());
    pl.hand.clear();
    pl.pacts.clear();
    pl.marks.clear();
    _ev(record("t", "eliminated", "player", p, "msg",
               fmt::sprintf("%s ha caído. Su llama se apaga.", _nm(p))));
    for (int t : last_words) {
        // Tested for each target again, since an earlier one may have fallen in a chain or ended
        // the match.
        if (t < 0 || t >= n || !players[t].alive || _over) continue;
        _ev(record("t", "last_words", "player", p, "target", t, "msg",
                   fmt::sprintf("La última palabra de %s arrastra a %s.", _nm(p), _nm(t))));
        _lose(t, 3);
    }
    const auto alive = _alive();
    if (alive.size() <= 1) _finish_game(alive.empty() ? -1 : alive[0]);
}

// Asks one waiting player at a time, lowest seat first, and returns whether a question was opened.
// With 2 intact parts the options are gulag1, gulag2 and morir.
bool Game::_gulag_open() {
    for (int s = 0; s < n; ++s) {
        const Player& pl = players[s];
        if (!pl.gulag_wait) continue;
        Json options = Json::array();
        const int k = std::min(3, pl.intact_count());
        for (int i = 1; i <= k; ++i) options.push_back(fmt::format("gulag{}", i));
        options.push_back("morir");
        pending = {{"kind", "gulag"}, {"player", s}, {"options", std::move(options)}};
        waiting_for = s;
        return true;
    }
    return false;
}

void Game::_gulag_choose(std::string_view option) {
    const int p = pending.value("player", -1);
    pending = Json::object();
    Player& pl = players[p];
    // Cleared before _eliminate, which would otherwise return at its first check and leave the
    // loser neither in nor out.
    pl.gulag_wait = false;
    // The last character is the number of parts staked: "gulag2" gives 2 and reads GULAG_ODDS[1].
    // morir gives 0 and skips the random draw.
    const int k = option == "morir" ? 0 : option.back() - '0';
    const bool ok = k > 0 && rng.real() < GULAG_ODDS[k - 1];
    _ev(record("t", "gulag", "player", p, "ok", ok, "msg",
               ok ? fmt::sprintf("%s apuesta en el Gulag... ¡y vuelve con %d almas!", _nm(p), GULAG_SOULS)
                  : fmt::sprintf("%s no vuelve del Gulag.", _nm(p))));
    if (!ok) {
        _eliminate(p);
        return;
    }
    // Set before the staked parts are taken, so that losing the last one can still clip these
    // souls to the bodyless maximum.
    pl.souls = GULAG_SOULS;
    _gulag_done = true;
    // Whoever else waits falls without a gulag of its own.
    for (int s = 0; s < n; ++s)
        if (s != p && players[s].gulag_wait) _fall(s);
    std::vector<int> intact;
    for (int i = 0; i < N_PARTS; ++i)
        if (pl.parts[i] == PartState::Intacta) intact.push_back(i);
    // The parts paid are chosen at random among the intact ones, and each goes through _lose_part
    // with its exceptions.
    _shuffle(intact);
    for (int i = 0; i < k && i < int(intact.size()); ++i) _lose_part(p, intact[i]);
}

}  // namespace vesko

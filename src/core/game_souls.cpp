// Game: losing souls, bodyless players and elimination.
#include <algorithm>

#include <fmt/printf.h>

#include "core/game.h"

namespace vesko {

int Game::_lose(int p, int amount, int src, bool nocap) {
    Player& pl = players[p];
    if (!pl.alive || pl.gulag_wait || amount <= 0) return 0;
    const bool from_other = src >= 0 && src != p;
    if (from_other && _turn_cap > 0 && !nocap) {
        const int room = std::max(0, _turn_cap - _dealt[p]);
        if (amount > room) {
            _ev(record("t", "cap", "target", p, "src", src, "msg",
                       fmt::sprintf("%s resiste: nadie puede perder más de %d almas por Ataques en un turno.",
                                    _nm(p), _turn_cap)));
            amount = room;
        }
        if (amount <= 0) return 0;
    }
    const int lost = std::min(amount, pl.souls);
    pl.souls -= lost;
    if (from_other) _dealt[p] += lost;
    const std::string msg = from_other ? fmt::sprintf("%s hace %d de daño a %s.", _nm(src), lost, _nm(p))
                                       : fmt::sprintf("%s pierde %d alma(s).", _nm(p), lost);
    _ev(record("t", "damage", "target", p, "amount", lost, "src", src, "msg", msg));
    if (pl.souls <= 0 && pl.char_id == "esqueleto" && !pl.ab_used) {
        pl.ab_used = true;
        pl.souls = 1;
        _ability_event(p);
    }
    if (pl.souls <= 0) _eliminate(p);
    return lost;
}

int Game::_damage(int p, int amount, int src, bool nocap) {
    return _lose(p, amount, src, nocap);
}

void Game::_check_bodyless(int p) {
    Player& pl = players[p];
    if (pl.max_souls <= BODYLESS_SOULS) return;
    if (std::any_of(pl.parts.begin(), pl.parts.end(), [](PartState s) { return s != PartState::Perdida; }))
        return;
    pl.max_souls = BODYLESS_SOULS;
    pl.souls = std::min(pl.souls, BODYLESS_SOULS);
    _ev(record(
        "t", "bodyless", "player", p, "msg",
        fmt::sprintf("%s es un Cuerpo Vacío: el Diablo lo tiene. Máximo 3 almas y sin Pactos.", _nm(p))));
}

void Game::_eliminate(int p) {
    Player& pl = players[p];
    if (pl.gulag_wait) return;
    pl.alive = false;
    pl.souls = 0;
    discard.insert(discard.end(), pl.hand.begin(), pl.hand.end());
    pl.hand.clear();
    pl.pacts.clear();
    pl.marks.clear();
    _ev(record("t", "eliminated", "player", p, "msg",
               fmt::sprintf("%s ha caído. Su llama se apaga.", _nm(p))));
    const auto alive = _alive();
    if (alive.size() <= 1) _finish_game(alive.empty() ? -1 : alive[0]);
}

}  // namespace vesko

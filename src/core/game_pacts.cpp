// Game: pact cards from their opening to their settling: the benefits, the
// rescue rules checked at round end, alliances and betrayal, and the gag.
// A pact is always found again by its holder and card, never kept by index,
// because settling one pact can remove others.
#include <algorithm>
#include <string>
#include <utility>

#include <fmt/printf.h>

#include "core/card.h"
#include "core/game.h"
#include "core/sense_ids.h"

namespace vesko {

const Pact* Game::_pact(int p, std::string_view card) const {
    const auto& pacts = players[p].pacts;
    const auto at = std::find_if(pacts.begin(), pacts.end(), [&](const Pact& k) { return k.id == card; });
    return at == pacts.end() ? nullptr : &*at;
}

Pact* Game::_pact(int p, std::string_view card) {
    return const_cast<Pact*>(std::as_const(*this)._pact(p, card));
}

void Game::_betray(int p, int v, std::string_view card) {
    std::vector<Pact>& mine = players[p].pacts;
    const auto at = std::find_if(mine.begin(), mine.end(),
                                 [&](const Pact& pk) { return pk.id == card && pk.partner == v; });
    if (at == mine.end()) return;
    _ev(record("t", "betrayal", "player", p, "target", v, "msg",
               fmt::sprintf("¡%s traiciona a %s! El traidor recupera su parte; la del socio queda perdida.",
                            _nm(p), _nm(v))));
    const Pact pk = *at;
    mine.erase(at);
    if (const int part = part_index(pk.part); part >= 0) _part_back(p, part);
    std::vector<Pact>& theirs = players[v].pacts;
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

void Game::_resolve_pact(int p, std::string_view card, bool ok) {
    std::vector<Pact>& pacts = players[p].pacts;
    const auto at = std::find_if(pacts.begin(), pacts.end(), [&](const Pact& k) { return k.id == card; });
    if (at == pacts.end()) return;
    Pact& pk = *at;
    const std::string name = Cards::name(pk.id);
    if (pk.won) {
        pacts.erase(at);
        _ev(record("t", "pact_mod", "player", p, "msg",
                   fmt::sprintf("%s gasta el Beneficio de «%s».", _nm(p), name)));
        return;
    }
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

// Game: pact skills played on one's own pacts, and the row of Testigo Mudo
// offers that may annul them before they work. The skill names its pact by
// holder and card, and finds it again only when it works: by then the pact may
// have been settled or cancelled.
#include <algorithm>
#include <string>

#include <fmt/printf.h>

#include "core/card.h"
#include "core/game.h"
#include "core/skills.h"

namespace vesko {

std::vector<Action> Game::_pact_skill_actions(Card c) const {
    std::vector<Action> out;
    if (c == "testigomudo") return out;  // only ever an answer to someone else's skill
    const int p = current;
    for (const Json& o : Skills::pact_options(*this, p, c.id())) {
        Action a("play");
        a.card = std::string(c.id());
        a.part = o.at("part").get<std::string>();
        if (const auto x = o.find("extra"); x != o.end()) a.extra = *x;
        // Two pacts on one sense (one freed by Llave del Infierno, then staked
        // again) would list the same action twice; it works on the first anyway.
        if (std::find(out.begin(), out.end(), a) != out.end()) continue;
        out.push_back(a);
        _meta_vars(p, a, c.id(), out);
    }
    return out;
}

void Game::_play_pact_skill(const Action& a) {
    const int p = current;
    const std::string card = *a.card;
    const std::string part = a.part.value_or("");
    const std::string meta = a.meta.value_or("");
    std::string pact;
    for (const Pact& pk : players[p].pacts)
        if (!pk.won && pk.part == part) {
            pact = pk.id;
            break;
        }
    pa -= 1;
    _discard_skill(p, card);
    if (!meta.empty()) _discard_skill(p, meta);
    _skill_ev(p, card, meta);
    std::vector<int> queue;
    if (meta != "sello")
        for (int r : _enemies(p))
            if (_holds(r, "testigomudo")) queue.push_back(r);
    _pskill = PactSkill{p, card, part, pact, a.extra.value_or(Json::object()), meta, std::move(queue)};
    _testigo_next();
}

void Game::_testigo_next() {
    if (!_pskill) return;
    if (!_pskill->queue.empty()) {
        const int r = _pskill->queue.front(), from = _pskill->p;
        pending = {{"kind", "testigo"},
                   {"player", r},
                   {"from", from},
                   {"options", {"testigomudo"}},
                   {"public", {{"from", from}}}};
        waiting_for = r;
        return;
    }
    const PactSkill s = *_pskill;
    _pskill.reset();
    pending = Json::object();
    // The pact it was played on, by identity: gone (settled, cancelled) means no effect.
    const Pact* pk = _pact(s.p, s.pact);
    if (s.pact.empty() || !pk || pk->won || pk->part != s.part) return;
    Skills::pact_apply(*this, s.p, s.part, s.card, s.extra, s.meta == "amplificador");
}

std::vector<Action> Game::_testigo_actions() const {
    std::vector<Action> out;
    Action a("react");
    a.card = "testigomudo";
    out.push_back(a);
    _meta_vars(pending.value("player", -1), a, "testigomudo", out);
    out.push_back(Action::decline());
    return out;
}

void Game::_testigo_react(const Action& a) {
    if (!_pskill) return;
    const int r = pending.value("player", -1);
    pending = Json::object();
    if (a.type == "decline") {
        _ev(record("t", "decline", "player", r, "msg", fmt::sprintf("%s deja pasar la Habilidad.", _nm(r))));
        if (!_pskill->queue.empty()) _pskill->queue.erase(_pskill->queue.begin());
        _testigo_next();
        return;
    }
    const std::string meta = a.meta.value_or("");
    const int victim = _pskill->p;
    _pskill.reset();
    _discard_skill(r, "testigomudo");
    if (!meta.empty()) _discard_skill(r, meta);
    _skill_ev(r, "testigomudo", meta);
    _ev(record("t", "skill_annul", "player", victim, "msg",
               fmt::sprintf("La Habilidad de %s queda anulada.", _nm(victim))));
    if (meta == "contraclausula") _lose(victim, 1, -1);
}

}  // namespace vesko

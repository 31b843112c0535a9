#include <algorithm>

#include "core/cards.h"
#include "core/rng.h"

namespace vesko {

bool Senses::sees_hands(const Player& p) {
    return std::any_of(p.pacts.begin(), p.pacts.end(), [](const Pact& k) { return k.id == "vision"; });
}

bool Senses::shakes(const Player& p, Rng& rng) {
    return !p.has(MANOS) && rng.real() < SHAKE_CHANCE;
}

std::string_view Senses::souls_hint(int souls, int max_souls) {
    const double f = double(souls) / double(std::max(1, max_souls));
    if (f > 0.66) return "alto";
    if (f > 0.33) return "medio";
    return "bajo";
}

Json Senses::flags(const Player& p) {
    Json j = Json::object();
    for (int i = 0; i < N_PARTS; ++i) j[std::string(PARTS[i])] = p.has(i);
    return j;
}

void to_json(Json& j, const Pact& p) {
    j = {{"id", p.id},         {"part", p.part},         {"partner", p.partner}, {"foe", p.foe},
         {"target", p.target}, {"turn", p.turn},         {"dealt", p.dealt},     {"plays", p.plays},
         {"broken", p.broken}, {"foe_lost", p.foe_lost}, {"hit", p.hit},         {"played", p.played},
         {"recv", p.recv},     {"armed", p.armed},       {"won", p.won},         {"skill", p.skill},
         {"defer", p.defer},   {"fian", p.fian},         {"bonus", p.bonus}};
}

void to_json(Json& j, const Player& p) {
    Json parts = Json::object();
    for (int i = 0; i < N_PARTS; ++i) parts[std::string(PARTS[i])] = part_state_name(p.parts[i]);
    j = {{"souls", p.souls},
         {"max_souls", p.max_souls},
         {"parts", parts},
         {"hand", p.hand},
         {"marks", p.marks},
         {"skip", p.skip},
         {"pacts", p.pacts},
         {"alive", p.alive},
         {"gag", p.gag},
         {"char", p.char_id},
         {"ab_used", p.ab_used},
         {"mirage", p.mirage},
         {"mirages_left", p.mirages_left},
         {"gulag_used", p.gulag_used},
         {"gulag_wait", p.gulag_wait},
         {"no_draw", p.no_draw},
         {"extra_turn", p.extra_turn},
         {"shield", p.shield},
         {"uses", p.uses},
         {"spy", p.spy},
         {"weak", p.weak},
         {"leash", p.leash},
         {"sed", p.sed}};
}

}  // namespace vesko

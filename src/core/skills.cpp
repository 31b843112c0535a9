/*
 * Holds the skill table and answers questions about it: which metas fit a skill, which casino
 * skills of a hand suit a game, and which parameter records an action can carry. kind(),
 * metas_for() and casino_playable() look cards up through def(), so a card without a row gives an
 * empty kind, no metas and no offer. casino_playable() filters by table row, and
 * casino_playable_at() then narrows that result by timing.
 */
#include "core/skills.h"

#include <algorithm>

namespace vesko {

// Columns are card, kind, games and amp. The array size is part of the type, so adding a row means
// changing it here and in the declaration.
const std::array<SkillDef, 25> Skills::DEFS = {{
    {"dadocargado", "casino", {"dados"}, true},
    {"cubiletedoble", "casino", {"dados"}, false},
    {"ojocubilete", "casino", {"dados"}, true},
    {"asmanga", "casino", {"veintiuno"}, true},
    {"cartamarcada", "casino", {"veintiuno"}, true},
    {"bancasudorosa", "casino", {"veintiuno"}, true},
    {"bolapesada", "casino", {"ruleta"}, true},
    {"casillamaldita", "casino", {"ruleta"}, false},
    {"monedadoble", "casino", {"moneda"}, true},
    {"dobleonada", "casino", {}, true},
    {"sabotaje", "casino", {}, false},
    {"fantasmacasino", "casino", {}, false},
    {"prorroga", "pacto", {}, true},
    {"fianza", "pacto", {}, true},
    {"sustituto", "pacto", {}, false},
    {"rescision", "pacto", {}, false},
    {"testigomudo", "pacto", {}, false},
    {"golpetraicionero", "mundana", {}, false},
    {"ecosangre", "mundana", {}, true},
    {"contrapeso", "mundana", {}, true},
    {"cartafalsa", "mundana", {}, false},
    {"prisa", "mundana", {}, false},
    {"amplificador", "meta", {}, false},
    {"sello", "meta", {}, false},
    {"contraclausula", "meta", {}, false},
}};

// The pointer refers to the static table, so callers may keep it but do not own it.
const SkillDef* Skills::def(std::string_view card) {
    for (const SkillDef& d : DEFS)
        if (d.card == card) return &d;
    return nullptr;
}

std::string_view Skills::kind(std::string_view card) {
    const SkillDef* d = def(card);
    return d ? d->kind : std::string_view{};
}

std::vector<std::string_view> Skills::metas_for(std::string_view skill) {
    const SkillDef* d = def(skill);
    // A meta card takes no metas itself, and neither does an unknown card.
    if (!d || d->kind == "meta") return {};
    std::vector<std::string_view> out;
    if (d->amp) out.push_back("amplificador");
    // These two take contraclausula in place of sello. So "dadocargado" gives amplificador and
    // sello, "ecosangre" only amplificador, and "sabotaje" only contraclausula.
    const bool annuller = skill == "sabotaje" || skill == "testigomudo";
    if ((d->kind == "casino" || d->kind == "pacto") && !annuller) out.push_back("sello");
    if (annuller) out.push_back("contraclausula");
    return out;
}

std::vector<std::string> Skills::casino_playable(std::string_view game, const std::vector<Card>& hand) {
    std::vector<std::string> out;
    for (const Card c : hand) {
        const SkillDef* d = def(c.id());
        if (!d || d->kind != "casino" || d->card == "sabotaje") continue;
        if (!d->games.empty() && std::find(d->games.begin(), d->games.end(), game) == d->games.end())
            continue;
        // Two copies of a card in the hand are offered once, at the place of the first.
        if (std::find(out.begin(), out.end(), d->card) == out.end()) out.emplace_back(d->card);
    }
    return out;
}

std::vector<std::string> Skills::casino_playable_at(std::string_view game, const std::vector<Card>& hand,
                                                    bool window) {
    // In ruleta, a hand with bolapesada and dobleonada yields only bolapesada in a window and only
    // dobleonada before a decision.
    std::vector<std::string> out = casino_playable(game, hand);
    // Moving the ball or flipping the coin again only means something once the
    // decision they answer has been taken; doubling the stake in a roulette
    // window would come after the ball is already known.
    std::erase_if(out, [&](const std::string& c) {
        if (window) return game == "ruleta" && c == "dobleonada";
        return c == "bolapesada" || c == "casillamaldita" || c == "monedadoble";
    });
    return out;
}

// The result depends on the card alone; the game and seat are not consulted.
std::vector<Json> Skills::casino_params(std::string_view card, const CasinoGame&, int) {
    std::vector<Json> out;
    if (card == "dadocargado") {
        // Two dice with six values each make 12 records; die counts from 0, value from 1.
        for (int die = 0; die < 2; ++die)
            for (int value = 1; value <= 6; ++value) out.push_back(record("die", die, "value", value));
    } else if (card == "bolapesada") {
        out.push_back(record("dir", -1));
        out.push_back(record("dir", 1));
    } else {
        // A card without parameters still gets one empty record, so it has one variant rather than
        // none.
        out.push_back(Json::object());
    }
    return out;
}

}  // namespace vesko

// Skills: the table of the 25 skill and meta cards and the functions that say
// which skills fit a moment, which variants of a skill's action exist, and what
// a casino skill does to a running casino game or a pact skill to a pact. It
// keeps no state; when a skill may be played and how it is annulled are the
// rules engine's.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/card.h"
#include "core/json.h"

namespace vesko {

class CasinoGame;
class CasinoContext;
class Game;

// One row of the skill table.
struct SkillDef {
    std::string_view card;
    std::string_view kind;                // casino, pacto, mundana or meta
    std::vector<std::string_view> games;  // casino skills: the games it works in; empty = any
    bool amp = false;                     // Amplificador may accompany it
};

struct Skills {
    static const std::array<SkillDef, 25> DEFS;
    // The cards Carta Falsa plays face down and may declare.
    static constexpr std::array<std::string_view, 5> FALSA = {"garra", "colmillo", "maldicion", "cadena",
                                                              "mano"};
    // The casino games through which Ojo por Ojo and Sangre Fresca may be played.
    static constexpr std::array<std::string_view, 2> GAMES_SOLO = {"veintiuno", "ruleta"};

    // The row of a skill card, or nullptr.
    static const SkillDef* def(std::string_view card);
    // The row's kind, or "" for a card outside the table.
    static std::string_view kind(std::string_view card);
    // The meta cards that may accompany a skill, in offer order.
    static std::vector<std::string_view> metas_for(std::string_view skill);
    // The distinct casino skills of a hand, in hand order, that fit a game (never Sabotaje).
    static std::vector<std::string> casino_playable(std::string_view game, const std::vector<Card>& hand);
    // casino_playable narrowed to a window after a closing decision (true) or to before a decision.
    static std::vector<std::string> casino_playable_at(std::string_view game, const std::vector<Card>& hand,
                                                       bool window);
    // One `extra` record per variant of a casino skill's action in that game.
    static std::vector<Json> casino_params(std::string_view card, const CasinoGame& game, int seat);
    // Applies a casino skill that survived sabotage to the running game; returns
    // the secret text for the seat ("" when the skill yields none). `closing` is
    // the decision being taken in a window, {} before a decision.
    static std::string casino_apply(CasinoGame& game, CasinoContext& ctx, int seat, std::string_view card,
                                    bool amp, const Json& extra, const Json& closing);
    // The {part} or {part, extra: {new}} records for which a pact skill may be played now.
    static std::vector<Json> pact_options(const Game& match, int seat, std::string_view card);
    // Applies a pact skill that survived Testigo Mudo to the seat's first open,
    // not won pact mortgaging `part`. The pact is looked up again after every
    // step that can remove it, so no reference outlives a loss of souls.
    static void pact_apply(Game& match, int seat, std::string_view part, std::string_view card,
                           const Json& extra, bool amp);
};

}  // namespace vesko

// Shared by the bot's casino tests: hand-made casino pendings and views, the
// engine's action lists rebuilt by hand, and a table runner that asserts each
// row's choice and the exact draws it takes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "ai/bot.h"
#include "core/action.h"
#include "core/casino/ruleta.h"
#include "core/json.h"
#include "core/sense_ids.h"
#include "core/view.h"
#include "support/actions.h"
#include "support/draws.h"

namespace vesko {
// gtest prints an action by its record.
[[maybe_unused]] static void PrintTo(const Action& a, std::ostream* os) {
    *os << dump(a.to_json());
}
}  // namespace vesko

namespace vesko::testing::bot_casino {

using Draws = std::vector<Draw>;
using Actions = std::vector<Action>;
using Strs = std::vector<std::string>;

inline Action pick(Json v) {
    return Action::choose(std::move(v));
}

inline Action bid(int q, int face) {
    return pick({{"bid", q}, {"face", face}});
}

inline Json bid_of(int q, int face, int seat) {
    return {{"q", q}, {"face", face}, {"seat", seat}};
}

// The dice actions after a standing bid of (q0, f0) (none: 0, 0) with `seats` seats, in the engine's order.
inline Actions bids_after(int q0, int f0, int seats = 2) {
    Actions out;
    if (q0 > 0) out.push_back(pick("dudo"));
    for (int q = 1; q <= 2 * seats; ++q)
        for (int f = 1; f <= 6; ++f)
            if (q > q0 || (q == q0 && f > f0)) out.push_back(bid(q, f));
    return out;
}

// The 45 roulette bets, then one side bet per bet and intact sense.
inline Actions roulette_actions() {
    Actions out;
    for (const Json& b : Ruleta::SIMPLE()) out.push_back(pick(b));
    for (int d = 1; d <= 3; ++d) out.push_back(pick({{"docena", d}}));
    for (int n = 1; n <= 36; ++n) out.push_back(pick({{"num", n}}));
    const std::size_t bets = out.size();
    for (std::string_view part : PARTS)
        for (std::size_t i = 0; i < bets; ++i) out.push_back(side(std::string(part), *out[i].value));
    return out;
}

// A casino pending of seat 0 in `phase` of `game`, with the game's keys.
inline Json casino(std::string phase, std::string game, Json keys = Json::object(), bool window = false) {
    Json p = {{"kind", "casino"},
              {"player", 0},
              {"phase", std::move(phase)},
              {"game", std::move(game)},
              {"stake", "alma"},
              {"window", window},
              {"mult", 1}};
    p.update(keys);
    return p;
}

inline Json decide(std::string game, Json keys = Json::object()) {
    return casino("decide", std::move(game), std::move(keys));
}

inline Json offer(std::string game, bool window, Json keys = Json::object()) {
    return casino("skill", std::move(game), std::move(keys), window);
}

// Seat 0's view of a 3-seat match while `pending` waits for it.
inline View view_of(Json pending, Strs secret = {}, int souls = 5) {
    View v;
    v.me = 0;
    v.players.resize(3);
    for (ViewPlayer& p : v.players) {
        p.souls = 5;
        p.max_souls = 5;
    }
    v.players[0].souls = souls;
    v.pending = std::move(pending);
    v.secret = std::move(secret);
    return v;
}

struct Case {
    const char* name;
    std::string style;
    View view;
    Actions actions;
    std::vector<int64_t> script;  // whole numbers the generator answers, in order
    Action want;
    Draws draws;
};

inline void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDraws d;
        for (int64_t w : c.script) d.wholes({w});
        EXPECT_EQ(Bot::choose(c.view, c.actions, c.style, d), c.want);
        EXPECT_EQ(d.log, c.draws);
    }
}

// The styles, short so that a row fits a line.
constexpr const char* EQ = "equilibrado";
constexpr const char* PRU = "prudente";
constexpr const char* AGR = "agresivo";

inline const std::string MARCADA = "Las próximas cartas del mazo: ";

inline std::string ojo(int player, int die) {
    return fmt::format("Bajo el cubilete de Jugador {} hay un {}.", player, die);
}

}  // namespace vesko::testing::bot_casino

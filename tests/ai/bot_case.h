// Hand-made decisions for the bot: a view built in a few calls, the actions a
// test offers, and one row of a table of cases checked for both the choice and
// the exact draws it took.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ai/bot.h"
#include "core/action.h"
#include "core/view.h"
#include "support/draws.h"

namespace vesko::bot_case {

// A view of seat 0 among living players with 5 of 5 souls and 4 cards each,
// 2 action points, every sense and nothing pending.
struct Table {
    View v;

    explicit Table(int n = 3) {
        v.me = 0;
        v.pa = 2;
        for (int i = 0; i < n; ++i) {
            ViewPlayer p;
            p.souls = 5;
            p.max_souls = 5;
            p.hand_count = 4;
            v.players.push_back(p);
        }
    }
    Table& souls(int seat, int s) {
        v.players[seat].souls = s;
        return *this;
    }
    Table& max_souls(int seat, int m) {
        v.players[seat].max_souls = m;
        return *this;
    }
    // Souls hidden from a blind viewer, with this hint ("" none).
    Table& hint(int seat, std::string h) {
        v.players[seat].souls = -1;
        v.players[seat].souls_hint = std::move(h);
        return *this;
    }
    Table& hand_count(int seat, int k) {
        v.players[seat].hand_count = k;
        return *this;
    }
    Table& dead(int seat) {
        v.players[seat].alive = false;
        return *this;
    }
    Table& character(int seat, std::string id) {
        v.players[seat].char_id = std::move(id);
        return *this;
    }
    Table& pact(int seat, std::string id, std::string part) {
        ViewPact k;
        k.id = std::move(id);
        k.part = std::move(part);
        v.players[seat].pacts.push_back(k);
        return *this;
    }
    // The bot's own hand; its entry's count follows.
    Table& hand(std::initializer_list<std::string_view> ids) {
        v.hand.clear();
        for (auto id : ids) {
            const auto c = Card::of(id);
            EXPECT_TRUE(c) << "no card " << id;
            if (c) v.hand.push_back(*c);
        }
        v.players[v.me].hand_count = int(v.hand.size());
        return *this;
    }
    Table& pa(int k) {
        v.pa = k;
        return *this;
    }
    Table& blind() {
        v.senses[OJOS] = false;
        return *this;
    }
    Table& law(std::string id) {
        v.law_id = std::move(id);
        return *this;
    }
    Table& pending(Json p) {
        v.pending = std::move(p);
        return *this;
    }
    Table& event(Json e) {
        v.log_tail.push_back(std::make_shared<const Json>(std::move(e)));
        return *this;
    }
    operator View() const { return v; }  // NOLINT: a table is written where a view is wanted
};

inline Action choice(std::string value) {
    return Action::choose(Json(std::move(value)));
}

// A play of `card` on `target` (-1 none) with skill `with` and meta card `meta` ("" none).
inline Action play(std::string card, int target = -1, std::string with = "", std::string meta = "") {
    Action a("play");
    a.card = std::move(card);
    if (target >= 0) a.target = target;
    if (!with.empty()) a.with = std::move(with);
    if (!meta.empty()) a.meta = std::move(meta);
    return a;
}

inline Action with_extra(Action a, Json extra) {
    a.extra = std::move(extra);
    return a;
}

inline Action with_part(Action a, std::string part) {
    a.part = std::move(part);
    return a;
}

inline Action react(std::string card, std::string with = "", std::string meta = "") {
    Action a("react");
    a.card = std::move(card);
    if (!with.empty()) a.with = std::move(with);
    if (!meta.empty()) a.meta = std::move(meta);
    return a;
}

inline Action casino(std::string game) {
    Action a("casino");
    a.game = std::move(game);
    return a;
}

inline Action ability(int target = -1) {
    Action a("ability");
    if (target >= 0) a.target = target;
    return a;
}

// The action's record form, for readable failures.
inline std::string shown(const Action& a) {
    return a.to_json().dump();
}

inline std::vector<testing::Draw> reals(int k) {
    return std::vector<testing::Draw>(std::size_t(k), testing::REAL);
}

struct Case {
    std::string name;
    View view;
    std::vector<Action> actions;
    std::string style;
    std::vector<double> scripted_reals;
    std::vector<int64_t> scripted_wholes;
    Action want;
    std::vector<testing::Draw> draws;
};

// The bot's answer to a case, with the draws it took.
inline Action run(const Case& c, std::vector<testing::Draw>& log) {
    testing::RecordingDraws d;
    for (double r : c.scripted_reals) d.reals({r});
    for (int64_t w : c.scripted_wholes) d.wholes({w});
    const Action got = Bot::choose(c.view, c.actions, c.style, d);
    log = d.log;
    return got;
}

inline void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::vector<testing::Draw> log;
        const Action got = run(c, log);
        EXPECT_EQ(shown(got), shown(c.want)) << c.name;
        EXPECT_EQ(log, c.draws) << c.name;
    }
}

}  // namespace vesko::bot_case

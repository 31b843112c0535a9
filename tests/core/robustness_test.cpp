// Outside input (actions and views off the wire) never crashes the core and
// never changes a match unless it is a legal action.
#include <gtest/gtest.h>

#include <memory>

#include "core/game.h"
#include "support/random_driver.h"

using namespace vesko;

namespace {

// Builds a value of random shape. From depth 3 on the range ends at 5, which leaves out arrays and
// objects, so the recursion always ends.
Json random_json(Rng& r, int depth) {
    static const char* keys[] = {"type",  "card", "target", "part", "with",    "meta", "extra",
                                 "value", "game", "bet",    "foo",  "players", "hand"};
    static const char* texts[] = {"pass", "play", "garra", "ojos", "", "choose", "\xff\xfe", "decline"};
    switch (r.range(0, depth > 2 ? 5 : 7)) {
        case 0:
            return nullptr;
        case 1:
            return r.real() < 0.5;
        case 2:
            return int64_t(r.range(-3, 8));
        case 3:
            return r.real() * 10 - 2;
        case 4:
        case 5:
            return texts[r.index(std::size(texts))];
        case 6: {
            Json a = Json::array();
            for (int i = int(r.range(0, 3)); i > 0; --i) a.push_back(random_json(r, depth + 1));
            return a;
        }
        default: {
            Json o = Json::object();
            // Keys are drawn with repetition, so four rounds may leave fewer than four entries.
            for (int i = int(r.range(0, 4)); i > 0; --i)
                o[keys[r.index(std::size(keys))]] = random_json(r, depth + 1);
            return o;
        }
    }
}

}  // namespace

TEST(Robustness, RandomActionsAreRefusedWithoutChange) {
    Rng r(2024);
    auto g = std::make_unique<Game>(3, 5, Json{{"auto_pass", false}});
    int accepted = 0;
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3000; ++i) {
        Json a = random_json(r, 0);
        // About a fifth of the rounds try a plain pass, since random records seldom form a legal
        // action and the last check needs at least one accepted.
        if (r.real() < 0.2) a = Json{{"type", "pass"}};
        const auto before = g->log.size();
        const View v = g->view(g->waiting_for);
        const auto legal = g->legal_actions();
        const auto parsed = Action::from_json(a);
        // The expected verdict is fixed before apply runs: a record that does not parse counts as
        // illegal, like a parsed action missing from the list.
        const bool is_legal = parsed && std::find(legal.begin(), legal.end(), *parsed) != legal.end();
        const auto res = g->apply(a);
        ASSERT_EQ(res.accepted, is_legal) << a;
        if (!is_legal) {
            ASSERT_EQ(g->log.size(), before);
            // v.me is the seat the view was taken for, so the same seat is compared before and
            // after.
            ASSERT_EQ(g->view(v.me), v);
        }
        accepted += res.accepted;
        if (g->is_over()) g = std::make_unique<Game>(3, i, Json{{"auto_pass", false}});
    }
    ::testing::internal::GetCapturedStderr();
    EXPECT_GT(accepted, 0);
}

TEST(Robustness, ViewsFromRandomRecordsNeverCrash) {
    Rng r(77);
    Game g(4, 5, {{"lost", {{"1", {"ojos"}}}}});
    const Json good = g.view(1);
    int parsed = 0;
    for (int i = 0; i < 2000; ++i) {
        // A fresh copy each round keeps the damage to a single key; target below refers into it.
        Json j = good;
        // change one key at the top or inside a player entry
        Json& target = r.real() < 0.5 ? j : j["players"][r.index(4)];
        auto it = target.begin();
        std::advance(it, long(r.index(target.size())));
        *it = random_json(r, 1);
        parsed += view_from_json(j).has_value();
        EXPECT_FALSE(view_from_json(random_json(r, 0)).has_value());
    }
    // At least one damaged record has to be refused; a replacement that happens to fit may still
    // parse.
    EXPECT_LT(parsed, 2000);
}

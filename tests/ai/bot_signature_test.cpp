// The bot's determinism signature: a checksum of seeded bot-only matches and of
// every seat generator's state after them. Replays of local and online matches
// depend on the exact draws of every decision, so any change of a bot rule or
// of its draws shows here. Update deliberately, with a line in the commit
// message, when the bot or the rules are meant to change.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "ai/bot.h"
#include "core/game.h"
#include "support/random_driver.h"

namespace vesko {
namespace {

TEST(BotSignature, SeededBotMatches) {
    static constexpr std::string_view STYLES[] = {"equilibrado", "agresivo", "prudente", "azar",
                                                  "equilibrado-sinpactos"};
    uint64_t h = 0xcbf29ce484222325ULL;
    for (int m = 0; m < 40; ++m) {
        const int n = 2 + m % 5;
        const int64_t seed = 7000 + m;
        Game g(n, seed,
               {{"gulag", m % 2 == 0}, {"chars", m % 4 == 0 ? Json({0, 3, 6, 9, 1, 4}) : Json::array()}});
        std::vector<Rng> rngs;
        for (int s = 0; s < n; ++s) rngs.emplace_back(seed * 7 + s + 1);
        int steps = 0;
        for (; !g.is_over() && steps < 4000; ++steps) {
            const int seat = g.waiting_for;
            const auto legal = g.legal_actions();
            const Action a =
                Bot::choose(g.view(seat), legal, STYLES[(seat + m) % 5], rngs[std::size_t(seat)]);
            ASSERT_TRUE(g.apply(a).accepted) << a.to_json().dump();
        }
        ASSERT_TRUE(g.is_over()) << "match " << m << " ran past the step limit";
        h = testing::fnv1a(h, fmt::format("{:016x}", testing::log_signature(g)));
        for (Rng& r : rngs) h = testing::fnv1a(h, fmt::format("{:08x}", r.raw()));
    }
    EXPECT_EQ(fmt::format("{:016x}", h), "53663d09787f368d");
}

}  // namespace
}  // namespace vesko

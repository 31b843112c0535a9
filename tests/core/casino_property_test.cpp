// Random legal play of every casino game over many seeds: each game ends, its
// payout matches its winners and losers, refused actions change nothing, and the
// same seed and actions replay the same steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/casino/casino.h"
#include "support/casino_driver.h"

using namespace vesko;
using namespace vesko::testing;

namespace {

const std::vector<std::string> IDS = {"moneda",      "dados", "veintiuno",  "ruleta",  "revolver",
                                      "mayor_menor", "ratas", "guillotina", "ataudes", "rasca"};

std::size_t seats_for(const std::string& id, Rng& pick) {
    if (id == "dados") return 2 + pick.index(5);
    return id == "moneda" ? 2 : 1;
}

class CasinoProperty : public ::testing::TestWithParam<std::string> {};

TEST_P(CasinoProperty, RandomLegalPlayEndsAndPaysWhatItSays) {
    const std::string id = GetParam();
    int probes = 0, decided = 0, tied = 0;
    ::testing::internal::CaptureStderr();
    for (int64_t seed = 1; seed <= 1000; ++seed) {
        Rng pick(seed * 7919);
        std::vector<int> pool = {0, 1, 2, 3, 4, 5};
        pick.shuffle(pool);
        const std::vector<int> seats(pool.begin(), pool.begin() + long(seats_for(id, pick)));
        // Every third seed runs under mala_racha, its leader one of the game's seats or another.
        Stake stake{seed % 2 ? "alma" : "parte", 0.0, -1};
        if (seed % 3 == 0)
            stake = unlucky(seed % 2 ? seats[pick.index(seats.size())] : pool.back(), stake.kind);

        auto g = Casino::create(id);
        ASSERT_TRUE(g);
        Rng match(seed);
        const Rng match_start = match;
        CasinoRun run;
        drive_casino(*g, match, seats, stake, pick, run);
        if (HasFailure()) {
            ::testing::internal::GetCapturedStderr();
            FAIL() << id << " seed " << seed;
        }
        probes += run.illegal_probes;
        (g->result().winners.empty() && g->result().losers.empty() ? tied : decided)++;

        // The same seed and actions give the same steps, bit for bit, and leave the generator alike.
        auto again = Casino::create(id);
        Rng match2 = match_start;
        std::vector<Json> events = again->start(match2, seats, stake);
        for (const Action& a : run.actions) {
            const auto more = again->apply(a);
            events.insert(events.end(), more.begin(), more.end());
        }
        ASSERT_EQ(dump(Json(events)), dump(Json(run.events))) << id << " seed " << seed;
        ASSERT_TRUE(match2 == match) << id << " seed " << seed;
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = err.find("Acción de casino ilegal: ", at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, std::size_t(probes)) << "every refused action is reported once";
    EXPECT_GT(decided, 0);
    if (id == "veintiuno" || id == "ratas") {
        EXPECT_GT(tied, 0) << "ties never came up";
    } else {
        EXPECT_EQ(tied, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryGame, CasinoProperty, ::testing::ValuesIn(IDS),
                         [](const auto& info) { return info.param; });

}  // namespace

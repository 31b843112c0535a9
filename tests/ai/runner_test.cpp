// The match runner: its three result forms, the step limit at its exact edge,
// the seat generators and styles it hands the bot, and the statistics walk over
// an event log (Ojo por Ojo kept, blocked and unused; Pulso won by either side;
// a Pulso tie and a dice-settled Pulso count nothing).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/bot.h"
#include "ai/runner.h"
#include "core/game.h"

namespace vesko {
namespace {

Event ev(Json j) {
    return std::make_shared<const Json>(std::move(j));
}
Event play(int player, const char* card) {
    return ev({{"t", "play"}, {"player", player}, {"card", card}, {"target", -1}});
}
Event open_pact(int player, const char* pact) {
    return ev({{"t", "pact_open"}, {"player", player}, {"pact", pact}, {"part", "ojos"}});
}
Event resolve(int player, const char* pact, bool ok) {
    return ev({{"t", "pact_resolve"}, {"player", player}, {"pact", pact}, {"ok", ok}, {"part", "ojos"}});
}

TEST(RunnerStats, OjoPorOjoKeptBlockedAndUnused) {
    const std::vector<Event> log = {
        play(0, "garra"),                // an attack before the pact does not count for it
        open_pact(0, "ojoporojo"),       //
        resolve(0, "ojoporojo", false),  // unused: no attack since opening
        open_pact(1, "ojoporojo"),       //
        play(1, "caliz"),                // a utility is no attack
        play(0, "hacha"),                // seat 0's attack does not mark seat 1
        resolve(1, "ojoporojo", false),  // unused
        open_pact(0, "ojoporojo"),       //
        play(0, "colmillo"),             //
        resolve(0, "ojoporojo", false),  // blocked
        open_pact(2, "ojoporojo"),       //
        play(2, "garfio"),               //
        resolve(2, "ojoporojo", true),   // kept, whatever the mark
        resolve(1, "vision", false),     // another pact counts nothing
        ev({{"t", "draw"}, {"player", 0}}),
    };
    const RunnerStats s = Runner::stats(log);
    EXPECT_EQ(s.oo_played, 4);
    EXPECT_EQ(s.oo_kept, 1);
    EXPECT_EQ(s.oo_blocked, 1);
    EXPECT_EQ(s.oo_unused, 2);
    EXPECT_EQ(s.pulso_played, 0);
    const std::map<std::string, int64_t> played = {
        {"garra", 1}, {"caliz", 1}, {"hacha", 1}, {"colmillo", 1}, {"garfio", 1}};
    EXPECT_EQ(s.played, played);
}

TEST(RunnerStats, PulsoCountsOnlyDecidedDuelsAndTheirChallenger) {
    const std::vector<Event> log = {
        play(1, "pulso"),
        ev({{"t", "pulso"}, {"msg", "Empate en el Pulso: nadie pierde almas y cada uno recupera su parte."}}),
        play(2, "pulso"),  // settled with dice: it ends with "duel_end"
        ev({{"t", "casino_start"}, {"kind", "dados"}, {"seats", {2, 0}}}),
        ev({{"t", "duel_end"}, {"pact", "pulso"}, {"winner", 2}}),
        play(0, "pulso"),
        resolve(0, "pulso", true),  // the challenger wins
        play(3, "pulso"),
        resolve(1, "pulso", true),  // the challenged player wins
        resolve(3, "pulso", true),  // the latest challenger is still seat 3
    };
    const RunnerStats s = Runner::stats(log);
    EXPECT_EQ(s.pulso_played, 3);
    EXPECT_EQ(s.pulso_challenger_won, 2);
    EXPECT_EQ(s.played.at("pulso"), 4);
    EXPECT_EQ(s.oo_played + s.oo_kept + s.oo_blocked + s.oo_unused, 0);
}

TEST(RunnerStats, SumAddsEveryFigureCardByCard) {
    RunnerStats a =
        Runner::stats({play(0, "garra"), open_pact(0, "ojoporojo"), resolve(0, "ojoporojo", true)});
    const RunnerStats b = Runner::stats({play(0, "garra"), play(1, "pulso"), resolve(1, "pulso", true)});
    a += b;
    EXPECT_EQ(a.played, (std::map<std::string, int64_t>{{"garra", 2}, {"pulso", 1}}));
    EXPECT_EQ(a.oo_played, 1);
    EXPECT_EQ(a.oo_kept, 1);
    EXPECT_EQ(a.pulso_played, 1);
    EXPECT_EQ(a.pulso_challenger_won, 1);
}

// Forwards to the bot and counts the decisions asked.
struct Counting {
    int calls = 0;
    Runner::Chooser chooser() {
        return [this](const View& v, const std::vector<Action>& acts, std::string_view style, Rng& rng) {
            ++calls;
            return Bot::choose(v, acts, style, rng);
        };
    }
};

const std::vector<std::string> EQ = {"equilibrado"};

TEST(Runner, FinishedMatchIsTheBotsAndRepeatsExactly) {
    for (int n = 2; n <= 4; ++n) {
        const RunnerResult r = Runner::play(n, 1000 + n, EQ);
        const auto* f = std::get_if<RunnerFinished>(&r);
        ASSERT_TRUE(f) << to_json(r).dump();
        EXPECT_GE(f->winner, -1);
        EXPECT_LT(f->winner, n);
        EXPECT_GE(f->rounds, 1);
        EXPECT_LE(f->rounds, MAX_ROUNDS);
        EXPECT_GT(f->events_count, 0);
        EXPECT_FALSE(f->stats.played.empty());
        EXPECT_EQ(to_json(Runner::play(n, 1000 + n, EQ)), to_json(r));
        // The public entry is the bot under the real step limit.
        Counting c;
        EXPECT_EQ(to_json(Runner::play(n, 1000 + n, EQ, Json::object(), c.chooser(), Runner::MAX_STEPS)),
                  to_json(r));
        const Json j = to_json(r);
        EXPECT_EQ(j["winner"], f->winner);
        EXPECT_EQ(j["rounds"], f->rounds);
        EXPECT_EQ(j["events_count"], f->events_count);
        EXPECT_EQ(j["stats"]["played"].size(), f->stats.played.size());
        EXPECT_EQ(j["stats"]["oo_played"], f->stats.oo_played);
    }
    EXPECT_EQ(Runner::MAX_STEPS, 4000);
    // No style at all is the bot's default style in every seat.
    EXPECT_EQ(to_json(Runner::play(3, 99, {})), to_json(Runner::play(3, 99, EQ)));
}

TEST(Runner, StepLimitAtItsEdge) {
    Counting c;
    const RunnerResult full = Runner::play(3, 1234, EQ, Json::object(), c.chooser(), Runner::MAX_STEPS);
    ASSERT_TRUE(std::holds_alternative<RunnerFinished>(full));
    const int steps = c.calls;
    ASSERT_GT(steps, 1);
    // Exactly as many actions as the match needs still finishes it; one fewer times out.
    Counting at, below;
    EXPECT_EQ(to_json(Runner::play(3, 1234, EQ, Json::object(), at.chooser(), steps)), to_json(full));
    const RunnerResult cut = Runner::play(3, 1234, EQ, Json::object(), below.chooser(), steps - 1);
    EXPECT_TRUE(std::holds_alternative<RunnerTimeout>(cut));
    EXPECT_EQ(below.calls, steps - 1);
    EXPECT_EQ(to_json(cut), Json({{"timeout", true}}));
}

TEST(Runner, IllegalAnswerReturnsAtOnceWithIt) {
    Action bogus("play");
    bogus.card = "garra";
    bogus.target = 9;
    for (const int at : {1, 5}) {
        int calls = 0;
        const Runner::Chooser chooser = [&](const View& v, const std::vector<Action>& acts,
                                            std::string_view style, Rng& rng) {
            return ++calls == at ? bogus : Bot::choose(v, acts, style, rng);
        };
        const RunnerResult r = Runner::play(2, 77, EQ, Json::object(), chooser, Runner::MAX_STEPS);
        const auto* i = std::get_if<RunnerIllegal>(&r);
        ASSERT_TRUE(i) << to_json(r).dump();
        EXPECT_EQ(i->action, bogus);
        EXPECT_EQ(calls, at);
        EXPECT_EQ(to_json(r), Json({{"illegal", true}, {"action", bogus.to_json()}}));
    }
}

TEST(Runner, SeatGeneratorsAndStylesBySeat) {
    const std::vector<std::string> styles = {"agresivo", "prudente"};
    const int64_t seed = 4321;
    std::vector<bool> seen(3, false);
    bool ok = true;
    const Runner::Chooser chooser = [&](const View& v, const std::vector<Action>& acts,
                                        std::string_view style, Rng& rng) {
        const int s = v.me;
        if (style != styles[std::size_t(s) % styles.size()]) ok = false;
        if (!seen[std::size_t(s)]) {
            seen[std::size_t(s)] = true;
            if (!(rng == Rng(seed * 7 + s + 1))) ok = false;  // untouched before its first decision
        }
        return Bot::choose(v, acts, style, rng);
    };
    const RunnerResult r = Runner::play(3, seed, styles, Json::object(), chooser, Runner::MAX_STEPS);
    EXPECT_TRUE(std::holds_alternative<RunnerFinished>(r));
    EXPECT_TRUE(ok);
    EXPECT_EQ(seen, std::vector<bool>(3, true));
}

TEST(Runner, OptionsReachTheMatch) {
    // Seat 0 starts without its eyes, and its own view says so at every decision.
    const Json opts = {{"lost", {{"0", {"ojos"}}}}};
    bool blind = true, asked = false;
    const Runner::Chooser chooser = [&](const View& v, const std::vector<Action>& acts,
                                        std::string_view style, Rng& rng) {
        if (v.me == 0) asked = true;
        if (v.me == 0 && v.senses[OJOS]) blind = false;
        return Bot::choose(v, acts, style, rng);
    };
    Runner::play(2, 5000, EQ, opts, chooser, Runner::MAX_STEPS);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(blind);
}

}  // namespace
}  // namespace vesko

// The six house games: their set-up draws, legal lists, stop and win rules, and
// where the luck penalty is asked (and where nothing is drawn).
#include <gtest/gtest.h>

#include "core/casino/nuevos.h"
#include "support/casino_driver.h"

using namespace vesko;
using namespace vesko::testing;

namespace {

// The value is dereferenced, so each legal action of these games must carry one. The order of
// legal_actions() is kept, so the comparisons below check the order of the options as well as
// their content.
std::vector<Json> values(const CasinoGame& g) {
    std::vector<Json> out;
    for (const Action& a : g.legal_actions()) out.push_back(*a.value);
    return out;
}

// Hands back what this one action recorded. In these games that is a casino_step, the end record,
// or a step followed by the end, which is why tests tell a finished game by a size of 2.
std::vector<Json> play(CasinoGame& g, const Json& v) {
    return g.apply(Action::choose(v));
}

// Each game gets its own generator built from the same seed, so all five begin at the same draw.
// The untouched copy in start lets DrawLog work out which draws a set-up consumed by comparing it
// with the advanced generator.
TEST(Nuevos, SetUpDrawsWhatEachGameNeedsInOrder) {
    for (int64_t seed = 1; seed <= 50; ++seed) {
        Rng r1(seed), r2(seed), r3(seed), r4(seed), r5(seed);
        const Rng start(seed);
        auto revolver = started("revolver", r1, {0});
        DrawLog d(start, r1);
        ASSERT_EQ(d.count(), 1u);
        EXPECT_EQ(revolver->peek("mala"), d.raw()[0] % 6);
        EXPECT_EQ(revolver->peek("pasos"), 0);
        EXPECT_EQ(revolver->peek("cortadas"), Json::array());

        // d still holds the revolver's draw. r2 began from the same seed, so the guillotine's
        // first draw is that same raw number and must give the same remainder.
        auto guillotina = started("guillotina", r2, {0});
        EXPECT_EQ(guillotina->peek("mala"), d.raw()[0] % 6);

        auto mm = started("mayor_menor", r3, {0});
        d = DrawLog(start, r3);
        ASSERT_EQ(d.count(), 4u);
        // The order of use matters: draw 0 is the card on show and draws 1 to 3 are the cards
        // still to come, each from 1 to 7. Swapping the two set-up steps would change every game
        // for a given seed.
        EXPECT_EQ(mm->peek("cartas"), Json({d.range(0, 1, 7)}));
        EXPECT_EQ(mm->peek("resto"), Json({d.range(1, 1, 7), d.range(2, 1, 7), d.range(3, 1, 7)}));

        auto ratas = started("ratas", r4, {0});
        d = DrawLog(start, r4);
        ASSERT_EQ(d.count(), 3u);
        std::vector<int> orden = {0, 1, 2, 3};
        // Rebuilds the shuffle from the back: k counts draws up while i counts positions down.
        // With remainders 1, 2 and 0, {0,1,2,3} becomes {0,3,2,1}, stays so when position 2 swaps
        // with itself, and ends as {3,0,2,1}.
        for (std::size_t i = 3, k = 0; i >= 1; --i, ++k) std::swap(orden[i], orden[d.raw()[k] % (i + 1)]);
        EXPECT_EQ(ratas->peek("orden"), Json(orden));

        auto ataudes = started("ataudes", r5, {0});
        d = DrawLog(start, r5);
        ASSERT_EQ(d.count(), 1u);
        EXPECT_EQ(ataudes->peek("alma"), d.raw()[0] % 3);
    }
}

// A row costs one draw for three skulls, two for another triple and four for a losing row, so
// three rows use between 3 and 12. The test replays that branching itself and must stay in step
// with the set-up.
TEST(Nuevos, TheScratchCardTakesThreeToTwelveDrawsAndNeverDealsALosingTriple) {
    int bumped = 0;  // losing rows whose three draws came out equal
    for (int64_t seed = 1; seed <= 2000; ++seed) {
        Rng rng(seed);
        // Copied before started() advances rng; taken afterwards it would leave DrawLog nothing to
        // recover.
        const Rng start = rng;
        auto g = started("rasca", rng, {0});
        const DrawLog d(start, rng);
        // Replay the rows from the recorded draws: a real per row, then none, one or three whole numbers.
        std::size_t k = 0;
        for (const Json& row : g->peek("filas")) {
            // k walks through all the draws of the card and is never reset between rows. The real
            // takes one place in the log like any whole number, so the next read starts right
            // behind it.
            const double r = d.real(k++);
            ASSERT_EQ(row.size(), 3u);
            if (r < 0.1) {
                EXPECT_EQ(row, Json({1, 1, 1}));
            } else if (r < 0.4) {
                // The value 1 is left out because a triple of 1 belongs to the branch above. A
                // remainder of 2, for example, gives a row of three 3s.
                const int s = std::array{0, 2, 3, 4}[d.raw()[k++] % 4];
                EXPECT_EQ(row, Json({s, s, s}));
            } else {
                int a = int(d.raw()[k] % 5), b = int(d.raw()[k + 1] % 5), c = int(d.raw()[k + 2] % 5);
                k += 3;
                if (a == b && b == c) {
                    // A losing row that came out equal is repaired without another draw: 2,2,2
                    // becomes 2,2,3 and 4,4,4 wraps to 4,4,0. Redrawing instead would shift every
                    // later row and break the count check.
                    c = (c + 1) % 5;
                    ++bumped;
                }
                EXPECT_EQ(row, Json({a, b, c}));
                EXPECT_FALSE(row[0] == row[1] && row[1] == row[2]);
            }
        }
        // Equality shows that no draw was made beyond the ones replayed. The two bounds after it
        // follow from three rows of one to four draws.
        ASSERT_EQ(d.count(), k) << "seed " << seed;
        EXPECT_GE(k, 3u);
        EXPECT_LE(k, 12u);
    }
    // Guards the test itself: without an equal losing row the repair would go unchecked. About 0.6
    // × 1/25 of the 6000 rows, some 144, should need it.
    EXPECT_GT(bumped, 0);
}

TEST(Nuevos, TheRevolverOffersStoppingAfterTwoSafePullsAndFiresChambersInOrder) {
    Rng rng(1);
    auto g = started("revolver", rng, {2});
    // Overwrites the drawn chamber so the outcome no longer depends on the seed. Chambers count
    // from 0, so with 5 the pulls 0 to 4 are all harmless.
    g->set_value("mala", 5);
    EXPECT_EQ(values(*g), std::vector<Json>{"gatillo"});
    auto steps = play(*g, "gatillo");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0], record("t", "casino_step", "kind", "revolver", "gatillo", 0, "bala", false));
    EXPECT_EQ(values(*g), std::vector<Json>{"gatillo"});
    play(*g, "gatillo");
    // The option to stop appears only now, after the second harmless pull, and is listed after the
    // trigger.
    EXPECT_EQ(values(*g), (std::vector<Json>{"gatillo", "plantarse"}));
    play(*g, "gatillo");
    play(*g, "gatillo");
    steps = play(*g, "gatillo");
    ASSERT_EQ(steps.size(), 2u) << "the fifth safe pull ends the game";
    EXPECT_EQ(steps[0]["gatillo"], 4);
    EXPECT_EQ(steps[1]["msg"], "Has llegado hasta el final. Te llevas el premio máximo.");
    // Five pulls less the two that earn nothing make 3 cards. The payout is keyed by seat number,
    // here 2, and not by position in the list of players.
    EXPECT_EQ(g->result().payout.at(2), (Payout{0, 3}));
}

TEST(Nuevos, StoppingPaysTheSafeStepsBeyondTwo) {
    for (const char* id : {"revolver", "guillotina"}) {
        // Four is the highest count that can still stop, since the fifth harmless step ends the
        // game by itself.
        for (int safe = 2; safe <= 4; ++safe) {
            Rng rng(1);
            auto g = started(id, rng, {0});
            g->set_value("mala", 5);
            // The revolver repeats one action, while the guillotine needs a different rope each
            // time. Cutting ropes 0 to safe - 1 stays below the fatal rope 5.
            for (int i = 0; i < safe; ++i)
                play(*g, std::string(id) == "revolver" ? Json("gatillo") : Json(i));
            const auto steps = play(*g, "plantarse");
            ASSERT_EQ(steps.size(), 1u) << "stopping has no step";
            EXPECT_EQ(steps[0]["msg"], "Te plantas y cobras.");
            EXPECT_EQ(g->result().winners, std::vector<int>{0});
            // Two steps pay 0 cards, three pay 1 and four pay 2, yet even the stop that pays
            // nothing counts as a win.
            EXPECT_EQ(g->result().payout.at(0).cards, safe - 2) << id;
        }
    }
}

TEST(Nuevos, TheFatalChamberOrRopeLoses) {
    Rng rng(1);
    auto revolver = started("revolver", rng, {1});
    // Chamber 2 is the third pull, so two pulls must pass before the bullet. The step of the fatal
    // pull is still recorded, ahead of the end.
    revolver->set_value("mala", 2);
    play(*revolver, "gatillo");
    play(*revolver, "gatillo");
    auto steps = play(*revolver, "gatillo");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0]["bala"], true);
    EXPECT_EQ(steps[1]["msg"], "¡BANG! Ahí estaba la bala.");
    EXPECT_EQ(revolver->result().losers, std::vector<int>{1});

    // Shares the generator the revolver has already advanced. That does no harm, because the fatal
    // rope is written over on the next line.
    auto guillotina = started("guillotina", rng, {1});
    guillotina->set_value("mala", 3);
    steps = play(*guillotina, 3);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0], record("t", "casino_step", "kind", "guillotina", "corte", 3, "cuchilla", true));
    EXPECT_EQ(steps[1]["msg"], "¡ZAS! Esa cuerda sujetaba la cuchilla.");
    // A loss is -1 in the first number and 0 cards in the second, and it can come on the very
    // first cut.
    EXPECT_EQ(guillotina->result().payout.at(1), (Payout{-1, 0}));
}

TEST(Nuevos, TheGuillotineOffersTheRopesStillUncut) {
    Rng rng(1);
    auto g = started("guillotina", rng, {0});
    g->set_value("mala", 4);
    EXPECT_EQ(values(*g), (std::vector<Json>{0, 1, 2, 3, 4, 5}));
    play(*g, 0);
    // The cuts skip ropes 1 and 2 on purpose: the legal list must drop exactly the cut ropes and
    // not merely shorten from the front.
    play(*g, 3);
    EXPECT_EQ(g->peek("cortadas"), Json({0, 3}));
    EXPECT_EQ(values(*g), (std::vector<Json>{1, 2, 4, 5, "plantarse"}));
    play(*g, 1);
    play(*g, 5);
    // Ropes 0, 3, 1, 5 and 2 are now cut and only the fatal rope 4 remains, so the game ends
    // without a call to stop.
    const auto steps = play(*g, 2);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1]["msg"], "Has llegado hasta el final. Te llevas el premio máximo.");
}

TEST(Nuevos, HigherOrLowerOffersWhatTheLastCardAllows) {
    // Cards run from 1 to 7, so nothing is higher than 7 or lower than 1 and that call is
    // withheld. Stopping is missing from all three lists because no call has been right yet.
    const struct {
        int first;
        std::vector<Json> legal;
    } cases[] = {
        {7, {"menor"}},
        {1, {"mayor"}},
        {4, {"mayor", "menor"}},
    };
    for (const auto& c : cases) {
        Rng rng(1);
        auto g = started("mayor_menor", rng, {0});
        g->set_value("cartas", {c.first});
        EXPECT_EQ(values(*g), c.legal) << c.first;
    }
}

TEST(Nuevos, HigherOrLowerPaysByHitsAndAnEqualCardMisses) {
    // The first card is 4 and resto is turned over from the front. With 6, 2, 5 the calls mayor,
    // menor, mayor are all right: 6 > 4, 2 < 6, 5 > 2. One hit pays 0 cards, two pay 1 and three
    // pay 3; a miss loses whatever was hit before.
    const struct {
        std::vector<int> resto;
        std::vector<Json> calls;
        const char* text;
        int cards;  // -1: lost
    } cases[] = {
        {{4, 6, 2}, {"mayor"}, "Sale un 4. Fallaste.", -1},  // equal to the first card 4
        {{1, 6, 2}, {"mayor"}, "Sale un As. Fallaste.", -1},
        {{6, 2, 5}, {"mayor", "plantarse"}, "Te plantas y cobras.", 0},
        {{6, 2, 5}, {"mayor", "menor", "plantarse"}, "Te plantas y cobras.", 1},
        {{6, 2, 5}, {"mayor", "menor", "mayor"}, "Tres aciertos seguidos. Premio máximo.", 3},
        {{6, 2, 1}, {"mayor", "menor", "mayor"}, "Sale un As. Fallaste.", -1},
    };
    for (const auto& c : cases) {
        Rng rng(1);
        auto g = started("mayor_menor", rng, {5});
        g->set_value("cartas", {4});
        g->set_value("resto", c.resto);
        std::vector<Json> last;
        for (const Json& call : c.calls) {
            // No call but the last may finish the game, so a row whose game ends early fails here
            // instead of applying calls to a finished game.
            ASSERT_FALSE(g->is_done());
            last = play(*g, call);
            ASSERT_FALSE(last.empty()) << call;
        }
        ASSERT_TRUE(g->is_done()) << c.text;
        EXPECT_EQ(last.back()["msg"], c.text);
        if (c.cards < 0) {
            // A miss still shows the card, so its step comes before the end record.
            EXPECT_EQ(last.size(), 2u);
            EXPECT_EQ(last[0]["acierto"], false);
            EXPECT_EQ(g->result().losers, std::vector<int>{5});
        } else {
            EXPECT_EQ(g->result().payout.at(5), (Payout{0, c.cards})) << c.text;
        }
    }
}

TEST(Nuevos, HigherOrLowerShowsEachRevealedCard) {
    Rng rng(1);
    auto g = started("mayor_menor", rng, {0});
    g->set_value("cartas", {4});
    g->set_value("resto", {6, 2, 5});
    const auto steps = play(*g, "mayor");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0], record("t", "casino_step", "kind", "mayor_menor", "carta", 6, "acierto", true));
    EXPECT_EQ(g->peek("cartas"), Json({4, 6}));
    // One hit is enough for stopping to be offered, unlike the two steps the revolver and the
    // guillotine ask for. The 6 now on show allows both directions.
    EXPECT_EQ(values(*g), (std::vector<Json>{"mayor", "menor", "plantarse"}));
}

TEST(Nuevos, TheRatRacePaysFirstReturnsSecondAndLosesTheRest) {
    const Json orden = {2, 0, 3, 1};  // verde first, roja second, amarilla third, azul last
    const struct {
        int rat;
        const char* text;
        int outcome;  // 1 win, 0 neither, -1 loss
    } cases[] = {
        {2, "¡Tu rata llega la primera!", 1},
        {0, "Gana la rata verde. La tuya llega 2ª. Segunda: recuperas tu alma, sin premio.", 0},
        {3, "Gana la rata verde. La tuya llega 3ª.", -1},
        {1, "Gana la rata verde. La tuya llega 4ª.", -1},
    };
    for (const auto& c : cases) {
        Rng rng(1);
        auto g = started("ratas", rng, {4}, Stake{"alma"});
        g->set_value("orden", orden);
        // All four rats can be backed whatever the order, so the legal list gives nothing away
        // about the result.
        EXPECT_EQ(values(*g), (std::vector<Json>{0, 1, 2, 3}));
        const auto steps = play(*g, c.rat);
        ASSERT_EQ(steps.size(), 2u);
        EXPECT_EQ(steps[0], record("t", "casino_step", "kind", "ratas", "carrera", orden, "rata", c.rat));
        EXPECT_EQ(steps[1]["msg"], c.text);
        const CasinoResult& r = g->result();
        // Second place leaves winners, losers and payout all empty. Code that reads the result
        // can't take the absence of a loser for a win.
        EXPECT_EQ(r.winners.size(), std::size_t(c.outcome == 1));
        EXPECT_EQ(r.losers.size(), std::size_t(c.outcome == -1));
        EXPECT_EQ(r.payout.size(), std::size_t(c.outcome != 0));
        if (c.outcome == 1) {
            EXPECT_EQ(r.payout.at(4), (Payout{0, 3}));
        }
    }
}

// The first seed whose generator, after the set-up of `id`, gives a real below 0.1.
int64_t unlucky_seed(const char* id) {
    // The lambda takes its generator by value, so each trial advances only a copy. Play must
    // repeat the same set-up from the returned seed; only then is the low real the next draw, on
    // which the tests below expect the penalty to strike.
    return seed_where([id](Rng r) {
        started(id, r, {0});
        return r.real() < 0.1;
    });
}

TEST(Nuevos, UnderTheLuckPenaltyTheLeadersWinningRatArrivesLast) {
    Rng rng(unlucky_seed("ratas"));
    auto g = started("ratas", rng, {0}, unlucky(0, "alma"));
    g->set_value("orden", {2, 0, 3, 1});
    // Taken after the set-up, so the count covers only the draws of the play itself.
    const Rng before = rng;
    const auto steps = play(*g, 2);
    EXPECT_EQ(DrawLog(before, rng).count(), 1u);
    // The backed rat trades places with the last one: {2,0,3,1} becomes {1,0,3,2}. The two in the
    // middle keep their places, so rat 1 is now the winner.
    EXPECT_EQ(steps.at(0)["carrera"], Json({1, 0, 3, 2}));
    EXPECT_EQ(steps.at(1)["msg"], "Gana la rata azul. La tuya llega 4ª.");
    EXPECT_EQ(g->result().losers, std::vector<int>{0});

    // The second place pays nothing but is asked too: on a hit that rat also arrives last.
    Rng rng3(unlucky_seed("ratas"));
    auto second = started("ratas", rng3, {0}, unlucky(0, "alma"));
    second->set_value("orden", {2, 0, 3, 1});
    const Rng before3 = rng3;
    const auto steps3 = play(*second, 0);
    EXPECT_EQ(DrawLog(before3, rng3).count(), 1u);
    // Rat 0 in second place trades with rat 1 in last, and the winner, rat 2, stays in front.
    EXPECT_EQ(steps3.at(0)["carrera"], Json({2, 1, 3, 0}));
    EXPECT_EQ(steps3.at(1)["msg"], "Gana la rata verde. La tuya llega 4ª.");
    EXPECT_EQ(second->result().losers, std::vector<int>{0});

    // A rat that already loses is not asked for the penalty.
    Rng rng2(unlucky_seed("ratas"));
    auto h = started("ratas", rng2, {0}, unlucky(0, "alma"));
    h->set_value("orden", {2, 0, 3, 1});
    const Rng before2 = rng2;
    play(*h, 3);
    // The next real would have been a hit, so a count of 0 proves that the penalty wasn't asked,
    // not that it missed.
    EXPECT_EQ(DrawLog(before2, rng2).count(), 0u);
}

TEST(Nuevos, CoffinsDrawOnlyWhenTheSoulIsFound) {
    const int64_t seed = unlucky_seed("ataudes");
    // The soul always starts in coffin 0. In the second row the player opens 0, the one draw hits
    // and the soul ends in coffin 1, which the text shows as 2 because it counts from 1. In the
    // last row the penalty names seat 3 while seat 0 plays, so nothing is drawn.
    const struct {
        int opened;
        Stake stake;
        std::size_t draws;
        int alma_after;
        const char* text;
    } cases[] = {
        {1, unlucky(0), 0, 0, "Vacío. El alma estaba en el ataúd 1."},  // empty coffin: nothing drawn
        {0, unlucky(0), 1, 1, "Vacío. El alma estaba en el ataúd 2."},  // found, but the soul moves on
        {0, {}, 0, 0, "Ahí estaba el alma. Es tuya."},
        {0, unlucky(3), 0, 0, "Ahí estaba el alma. Es tuya."},
    };
    for (const auto& c : cases) {
        Rng rng(seed);
        auto g = started("ataudes", rng, {0}, c.stake);
        g->set_value("alma", 0);
        const Rng before = rng;
        const auto steps = play(*g, c.opened);
        EXPECT_EQ(DrawLog(before, rng).count(), c.draws);
        EXPECT_EQ(steps.at(0),
                  record("t", "casino_step", "kind", "ataudes", "ataud", c.opened, "alma", c.alma_after));
        EXPECT_EQ(steps.at(1)["msg"], c.text);
        // The payout follows where the soul ends up, not where it was at the start: 2 cards if it
        // is still in the opened coffin, otherwise a loss.
        EXPECT_EQ(g->result().payout.at(0), (c.alma_after == c.opened ? Payout{0, 2} : Payout{-1, 0}));
    }
    Rng rng(1);
    auto g = started("ataudes", rng, {0});
    g->set_value("alma", 2);
    EXPECT_EQ(values(*g), (std::vector<Json>{0, 1, 2}));
    EXPECT_EQ(play(*g, 2).at(1)["msg"], "Ahí estaba el alma. Es tuya.");
}

TEST(Nuevos, TheScratchCardPaysTriplesAndSkullsMost) {
    // The last row holds a pair, so it shows that two equal seals pay nothing.
    const Json filas = {{1, 1, 1}, {3, 3, 3}, {0, 0, 2}};
    const struct {
        int row;
        const char* text;
        int cards;  // -1: lost
    } cases[] = {
        {0, "¡Tres calaveras! Premio máximo.", 3},
        {1, "¡Tres iguales!", 1},
        {2, "Los tres sellos no coinciden.", -1},
    };
    for (const auto& c : cases) {
        Rng rng(1);
        auto g = started("rasca", rng, {1});
        g->set_value("filas", filas);
        const auto steps = play(*g, c.row);
        ASSERT_EQ(steps.size(), 2u);
        // The step reveals the whole card and not just the chosen row.
        EXPECT_EQ(steps[0], record("t", "casino_step", "kind", "rasca", "rasca", c.row, "filas", filas));
        EXPECT_EQ(steps[1]["msg"], c.text);
        if (c.cards < 0) {
            EXPECT_EQ(g->result().losers, std::vector<int>{1});
        } else {
            EXPECT_EQ(g->result().payout.at(1), (Payout{0, c.cards}));
        }
    }
}

TEST(Nuevos, UnderTheLuckPenaltyAWinningRowIsScratchedAgainIntoALosingOne) {
    const Json filas = {{1, 1, 1}, {3, 3, 3}, {0, 0, 2}};
    Rng rng(unlucky_seed("rasca"));
    auto g = started("rasca", rng, {0}, unlucky(0, "alma"));
    g->set_value("filas", filas);
    const Rng before = rng;
    const auto steps = play(*g, 1);
    const DrawLog d(before, rng);
    ASSERT_EQ(d.count(), 4u) << "the real, then three whole numbers for the new row";
    const Json row = steps.at(0)["filas"][1];
    EXPECT_FALSE(row[0] == row[1] && row[1] == row[2]);
    // Draw 0 is the penalty's real, so the first number of the new row comes from draw 1.
    EXPECT_EQ(row[0], d.raw()[1] % 5);
    EXPECT_EQ(steps.at(0)["filas"][0], filas[0]) << "the other rows stay";
    // The new row is written into the game's state too, so what the step shows and what the game
    // holds agree.
    EXPECT_EQ(g->peek("filas")[1], row);
    EXPECT_EQ(steps.at(1)["msg"], "Los tres sellos no coinciden.");

    // A losing row asks for nothing.
    Rng rng2(unlucky_seed("rasca"));
    auto h = started("rasca", rng2, {0}, unlucky(0, "alma"));
    h->set_value("filas", filas);
    const Rng before2 = rng2;
    play(*h, 2);
    // Choosing the losing row leaves the generator untouched even though its next real would have
    // been a hit.
    EXPECT_EQ(DrawLog(before2, rng2).count(), 0u);
}

}  // namespace

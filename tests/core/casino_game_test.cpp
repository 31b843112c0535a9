// The factory and what every casino game shares: refused actions, equality by
// value, peek and set_value, the result before the end.
#include <gtest/gtest.h>

#include "core/casino/casino.h"
#include "core/casino/dados.h"
#include "core/casino/moneda.h"
#include "core/casino/nuevos.h"
#include "core/casino/ruleta.h"
#include "core/casino/veintiuno.h"
#include "support/casino_driver.h"

using namespace vesko;
using namespace vesko::testing;

namespace {

// Each instantiation is a plain function with the same signature, which lets the table below hold
// one per class.
template <class G>
bool is(const CasinoGame* g) {
    return dynamic_cast<const G*>(g) != nullptr;
}

// Six ids are served by the one class Nuevos, so the class alone does not tell them apart; the
// check of kind() does.
TEST(Casino, CreatesEachOfTheTenGamesByIdNotStarted) {
    const struct {
        const char* id;
        bool (*right_class)(const CasinoGame*);
    } cases[] = {
        {"moneda", is<Moneda>}, {"dados", is<Dados>},       {"veintiuno", is<Veintiuno>},
        {"ruleta", is<Ruleta>}, {"revolver", is<Nuevos>},   {"mayor_menor", is<Nuevos>},
        {"ratas", is<Nuevos>},  {"guillotina", is<Nuevos>}, {"ataudes", is<Nuevos>},
        {"rasca", is<Nuevos>},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        auto g = Casino::create(c.id);
        // Reading the output also ends the capture, so each pass has to open its own. A known id
        // must print nothing.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        ASSERT_TRUE(g) << c.id;
        EXPECT_TRUE(c.right_class(g.get())) << c.id;
        EXPECT_EQ(g->kind(), c.id);
        EXPECT_FALSE(g->is_done());
        EXPECT_EQ(g->waiting_for(), -1) << "no seat decides before start";
        EXPECT_TRUE(g->legal_actions().empty());
    }
}

TEST(Casino, AnUnknownIdGivesNoGameAndOneErrorLine) {
    // Ids are matched exactly: a capital letter or a trailing space makes them unknown.
    for (const char* id : {"poker", "", "Dados", "dados "}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Casino::create(id), nullptr) << id;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  std::string("Juego de casino desconocido: ") + id + "\n");
    }
}

TEST(CasinoGame, RefusedActionsAreReportedAndChangeNothing) {
    Rng rng(5);
    auto g = Casino::create("moneda");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(g->apply(Action::choose("cara")).empty()) << "before start";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Acción de casino ilegal: {\"type\":\"choose\",\"value\":\"cara\"}\n");

    g->start(rng, {2, 4}, {});
    const CasinoSnapshot before = snapshot(*g);
    // Same type and value as a legal call, but with an empty extra object. Legality compares the
    // whole action, so having that object is enough to be refused.
    Action extra = Action::choose("cara");
    extra.extra = Json::object();
    // The reverse case: the value is a legal one, under a type the game does not offer.
    Action other_type("react");
    other_type.value = "cara";
    for (const Action& bad :
         {Action::choose("canto"), Action::choose(0), extra, other_type, Action::decline()}) {
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(g->apply(bad).empty());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "Acción de casino ilegal: " + dump(bad.to_json()) + "\n");
        // The snapshot is compared after each bad action, so a partial change by one of them is
        // caught at once.
        EXPECT_TRUE(snapshot(*g) == before);
    }

    // An equal record built elsewhere is the same action.
    const auto parsed = Action::from_json(Json::parse(R"({"value":"cruz","type":"choose"})"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(g->apply(*parsed).size(), 2u);
    ASSERT_TRUE(g->is_done());

    const CasinoSnapshot after = snapshot(*g);
    // Held by value, so the comparison at the end is against the result as it was before the
    // refused action.
    const CasinoResult result = g->result();
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(g->apply(*parsed).empty()) << "nothing is legal once done";
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(snapshot(*g) == after);
    EXPECT_EQ(g->result().winners, result.winners);
}

TEST(CasinoGame, PeekGivesTheDefaultForAMissingKeyAndSetValueWrites) {
    Rng rng(1);
    auto g = started("ruleta", rng, {0});
    EXPECT_TRUE(g->peek("side").is_null());
    EXPECT_EQ(g->peek("side", Json::array()), Json::array());
    EXPECT_TRUE(g->peek("slot").is_number_integer());
    // The default of 3 in the next line is ignored because the key exists; a default serves only
    // missing keys such as "side".
    g->set_value("slot", 17);
    EXPECT_EQ(g->peek("slot", 3), 17);
    const auto steps = g->apply(Action::choose(record("num", 17)));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0]["slot"], 17) << "the game reads what a skill wrote";
}

TEST(CasinoGame, TheResultStaysEmptyUntilTheEnd) {
    Rng rng(3);
    auto g = started("revolver", rng, {1});
    // Fixes the value whatever the start drew. With 5 the first "gatillo" does not end the game,
    // which gives a started, half-played game whose result can be read.
    g->set_value("mala", 5);
    g->apply(Action::choose("gatillo"));
    EXPECT_FALSE(g->is_done());
    EXPECT_TRUE(g->result().winners.empty());
    EXPECT_TRUE(g->result().losers.empty());
    EXPECT_TRUE(g->result().payout.empty());
    EXPECT_EQ(g->result().text, "");
}

TEST(CasinoGame, StartCopiesSeatsAndStakeAndSharesTheGenerator) {
    Rng rng(8);
    auto g = Casino::create("ataudes");
    // The stake is passed as a temporary that is gone after this line, so the checks below also
    // show that the game keeps its own copy.
    EXPECT_TRUE(g->start(rng, {3}, unlucky(3, "alma")).empty());
    EXPECT_EQ(g->seats(), std::vector<int>{3});
    EXPECT_EQ(g->stake().kind, "alma");
    EXPECT_EQ(g->stake().luck_seat, 3);
    EXPECT_EQ(g->waiting_for(), 3);
    // Compares addresses, not states. Since the game refers to the caller's generator, that
    // generator has to outlive the game.
    EXPECT_EQ(&g->rng(), &rng) << "the match generator is shared, not copied";
}

}  // namespace

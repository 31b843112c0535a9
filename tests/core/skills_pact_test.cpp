// Pact skills: which pacts each may go on, what each does to the pact and the
// player, and whether a pact's rescue can still be met in its opening turn.
#include <gtest/gtest.h>

#include "core/card.h"
#include "core/game.h"
#include "core/skills.h"
#include "support/events.h"
#include "support/random_driver.h"

using namespace vesko;
using namespace vesko::testing;

namespace {

std::vector<std::string> strs(std::initializer_list<const char*> list) {
    return {list.begin(), list.end()};
}

const Json OPTS = {{"skills", true}, {"laws", false}, {"auto_pass", false}};

// A partner of -1 means none; the alliance in the options test names seat 1 instead.
Pact pact(std::string id, std::string part, int partner = -1) {
    Pact p;
    p.id = std::move(id);
    p.part = std::move(part);
    p.partner = partner;
    return p;
}

// Seat p holds the pacts with their senses mortgaged (won ones keep theirs intact).
void hold(Game& g, int p, std::vector<Pact> pacts) {
    // Runs before the move below takes the list away. It changes only the senses named here, so a
    // test that wants another state for a sense must write it after calling hold.
    for (const Pact& pk : pacts)
        if (!pk.won) g.players[p].parts[part_index(pk.part)] = PartState::Hipotecada;
    g.players[p].pacts = std::move(pacts);
}

std::vector<Json> parts_of(std::initializer_list<const char*> list) {
    std::vector<Json> out;
    for (const char* p : list) out.push_back(record("part", p));
    return out;
}

// One sustituto option: part is the sense now staked, extra.new the sense that would take its
// place.
Json swap_to(const char* part, const char* fresh) {
    return record("part", part, "extra", record("new", fresh));
}

TEST(Skills, PactOptionsSkipPactsWithASkillWonPactsAndWhatEachCardExcludes) {
    Game g(3, 1, OPTS);
    // Not won, so hold mortgages its sense too; the skill it already carries is what keeps it out
    // of the lists below.
    Pact used = pact("ecos", "oidos");
    used.skill = "prorroga";
    Pact won = pact("sangrefresca", "olfato");
    won.won = true;
    // The five pacts cover ojos, lengua, manos, olfato and oidos. Four of these end up mortgaged
    // and only olfato, held by the won pact, stays intact, which is why sustituto has a single
    // target.
    hold(g, 0, {pact("cuervo", "ojos"), pact("mordaza", "lengua"), pact("dosuno", "manos", 1), won, used});
    hold(g, 1, {pact("serpiente", "lengua")});

    // mordaza drops out of prorroga and fianza but stays open to sustituto and rescision; dosuno
    // does the reverse.
    EXPECT_EQ(Skills::pact_options(g, 0, "prorroga"), parts_of({"ojos", "manos"}));
    EXPECT_EQ(Skills::pact_options(g, 0, "fianza"), parts_of({"ojos", "manos"}));
    EXPECT_EQ(Skills::pact_options(g, 0, "sustituto"),
              (std::vector<Json>{swap_to("ojos", "olfato"), swap_to("lengua", "olfato")}))
        << "never for an alliance; only intact senses, and the won pact's sense is intact again";
    EXPECT_EQ(Skills::pact_options(g, 0, "rescision"), parts_of({"ojos", "lengua"}));
    EXPECT_TRUE(Skills::pact_options(g, 0, "testigomudo").empty());
    EXPECT_TRUE(Skills::pact_options(g, 0, "garra").empty());

    EXPECT_TRUE(Skills::pact_options(g, 1, "prorroga").empty());
    EXPECT_TRUE(Skills::pact_options(g, 1, "fianza").empty());
    // Seat 1 has four intact senses and the options come in the order of the senses; the vectors
    // are compared element by element, so that order is part of the check.
    EXPECT_EQ(Skills::pact_options(g, 1, "sustituto"),
              (std::vector<Json>{swap_to("lengua", "ojos"), swap_to("lengua", "oidos"),
                                 swap_to("lengua", "manos"), swap_to("lengua", "olfato")}));
    EXPECT_TRUE(Skills::pact_options(g, 2, "prorroga").empty()) << "no pacts";
    EXPECT_TRUE(Skills::pact_options(g, 7, "prorroga").empty()) << "no such seat";
}

TEST(Skills, SustitutoNeverOffersThePactsOwnSense) {
    // Llave del Infierno freed the stake: the sense is intact but the pact still names it.
    Game g(2, 1, OPTS);
    hold(g, 0, {pact("cuervo", "ojos")});
    g.players[0].parts[OJOS] = PartState::Intacta;
    g.players[0].parts[MANOS] = PartState::Perdida;
    // Of the five senses ojos is the pact's own and manos is lost, which leaves three.
    EXPECT_EQ(
        Skills::pact_options(g, 0, "sustituto"),
        (std::vector<Json>{swap_to("ojos", "oidos"), swap_to("ojos", "lengua"), swap_to("ojos", "olfato")}));
    // pact_apply gets a choice that pact_options would not offer, so the refusal has to come from
    // pact_apply itself.
    Skills::pact_apply(g, 0, "ojos", "sustituto", record("new", "ojos"), false);
    EXPECT_EQ(g.players[0].parts[OJOS], PartState::Intacta) << "the freed sense is not staked again";
}

TEST(Skills, FianzaAndRescisionNeedTwoSouls) {
    for (int souls : {1, 2, 3}) {
        Game g(2, 1, OPTS);
        hold(g, 0, {pact("cuervo", "ojos")});
        g.players[0].souls = souls;
        // Both cost one soul, so they are offered only when at least one is left after paying: at
        // 1 soul nothing, at 2 and 3 one option. prorroga costs no soul and ignores the count.
        const std::size_t expected = souls >= 2 ? 1 : 0;
        EXPECT_EQ(Skills::pact_options(g, 0, "fianza").size(), expected) << souls;
        EXPECT_EQ(Skills::pact_options(g, 0, "rescision").size(), expected) << souls;
        EXPECT_EQ(Skills::pact_options(g, 0, "prorroga").size(), 1u) << souls;
    }
}

// Needs a log with at least one event, since back on an empty log is undefined.
const Json& last_event(const Game& g) {
    return *g.log.back();
}

TEST(Skills, ProrrogaDefersTheRescueOnceOrTwice) {
    for (bool amp : {false, true}) {
        Game g(2, 1, OPTS);
        hold(g, 0, {pact("cuervo", "ojos")});
        // Log length before the skill; since(g, mark) then gives the types of the events added
        // after it.
        const std::size_t mark = g.log.size();
        Skills::pact_apply(g, 0, "ojos", "prorroga", Json::object(), amp);
        const Pact& pk = g.players[0].pacts.at(0);
        EXPECT_EQ(pk.defer, amp ? 2 : 1);
        EXPECT_EQ(pk.skill, "prorroga");
        EXPECT_EQ(since(g, mark), strs({"pact_mod"}));
        EXPECT_EQ(last_event(g), record("t", "pact_mod", "player", 0, "msg",
                                        "El pacto «Ojo del Cuervo» de Jugador 1 cambia de condiciones."));
    }
}

TEST(Skills, APactSkillGoesOnTheFirstPactOfTheSenseThatIsNotWon) {
    Game g(2, 1, OPTS);
    Pact won = pact("sangrefresca", "olfato");
    won.won = true;
    // Both pacts name olfato and the won one comes first, so a search by sense alone would stop at
    // the wrong entry.
    hold(g, 1, {won, pact("dragon", "olfato")});
    Skills::pact_apply(g, 1, "olfato", "prorroga", Json::object(), false);
    EXPECT_EQ(g.players[1].pacts[0].defer, 0);
    EXPECT_EQ(g.players[1].pacts[0].skill, "");
    EXPECT_EQ(g.players[1].pacts[1].defer, 1);
    EXPECT_EQ(g.players[1].pacts[1].skill, "prorroga");
    EXPECT_EQ(last_event(g)["msg"], "El pacto «Aliento del Dragón» de Jugador 2 cambia de condiciones.");

    // Nothing for a sense no open pact holds, nor for a card that is no pact skill.
    const std::size_t mark = g.log.size();
    // A copy, not a reference, so the comparison after the four refused calls has the old state to
    // set against the new.
    const auto players = g.players;
    Skills::pact_apply(g, 1, "ojos", "prorroga", Json::object(), false);
    Skills::pact_apply(g, 1, "olfato", "testigomudo", Json::object(), false);
    Skills::pact_apply(g, 1, "olfato", "garra", Json::object(), false);
    Skills::pact_apply(g, 4, "olfato", "prorroga", Json::object(), false);
    EXPECT_EQ(g.log.size(), mark);
    EXPECT_EQ(g.players, players);
}

TEST(Skills, FianzaCostsASoulAndForgivesFailures) {
    for (bool amp : {false, true}) {
        Game g(2, 1, OPTS);
        // Canto de Sirena serves as a witness: paying for the other pact is a loss of souls like
        // any other and breaks it.
        hold(g, 0, {pact("cuervo", "ojos"), pact("sirena", "oidos")});
        g.players[0].souls = 2;
        const std::size_t mark = g.log.size();
        Skills::pact_apply(g, 0, "ojos", "fianza", Json::object(), amp);
        EXPECT_EQ(g.players[0].souls, 1);
        EXPECT_EQ(since(g, mark), strs({"damage", "pact_mod"}));
        EXPECT_EQ((*g.log[mark])["msg"], "Jugador 1 pierde 1 alma(s).");
        EXPECT_EQ((*g.log[mark])["src"], -1);
        const Pact& pk = g.players[0].pacts.at(0);
        EXPECT_EQ(pk.fian, amp ? 2 : 1);
        EXPECT_EQ(pk.skill, "fianza");
        EXPECT_TRUE(g.players[0].pacts.at(1).broken) << "an ordinary loss for Canto de Sirena";
    }
}

TEST(Skills, FianzaLeavesSangreFrescaAsItWas) {
    for (bool breached : {false, true}) {
        Game g(2, 1, OPTS);
        Pact fresh = pact("sangrefresca", "olfato");
        // Both starting values are tried, so the payment is shown neither to set the flag nor to
        // clear it.
        fresh.broken = breached;
        hold(g, 0, {pact("cuervo", "ojos"), fresh});
        Skills::pact_apply(g, 0, "ojos", "fianza", Json::object(), false);
        EXPECT_EQ(g.players[0].pacts.at(1).broken, breached);
        // No souls were set, so 4 is the starting 5 less the one paid.
        EXPECT_EQ(g.players[0].souls, 4);
    }
}

TEST(Skills, AFianzaThatKillsItsPlayerChangesNoPact) {
    Game g(3, 1, OPTS);
    hold(g, 0, {pact("vision", "ojos"), pact("cuervo", "oidos")});
    // pact_options asks for two souls, but pact_apply charges without asking, so the last soul
    // goes. The fall empties the pact list in the middle of the skill, and the pact picked before
    // the payment must not be written to afterwards.
    g.players[0].souls = 1;
    const std::size_t mark = g.log.size();
    Skills::pact_apply(g, 0, "oidos", "fianza", Json::object(), true);
    EXPECT_FALSE(g.players[0].alive);
    EXPECT_TRUE(g.players[0].pacts.empty());
    EXPECT_EQ(since(g, mark), strs({"damage", "eliminated"}));
}

TEST(Skills, FianzaIntoTheGulagStillBailsThePact) {
    Game g(3, 1, {{"skills", true}, {"laws", false}, {"auto_pass", false}, {"gulag", true}});
    hold(g, 0, {pact("cuervo", "ojos")});
    g.players[0].souls = 1;
    Skills::pact_apply(g, 0, "ojos", "fianza", Json::object(), false);
    // Stops the test if the player fell outright, because the pact list could then be empty and
    // indexing it invalid.
    ASSERT_TRUE(g.players[0].gulag_wait);
    ASSERT_EQ(g.players[0].pacts.size(), 1u);
    EXPECT_EQ(g.players[0].pacts[0].fian, 1) << "waiting for the gulag counts as alive";
}

TEST(Skills, SustitutoMovesTheStakeToAnIntactSense) {
    Game g(2, 1, OPTS);
    hold(g, 0, {pact("cuervo", "ojos")});
    Skills::pact_apply(g, 0, "ojos", "sustituto", record("new", "olfato"), false);
    const Player& pl = g.players[0];
    EXPECT_EQ(pl.parts[OJOS], PartState::Intacta);
    EXPECT_EQ(pl.parts[OLFATO], PartState::Hipotecada);
    EXPECT_EQ(pl.pacts.at(0).part, "olfato");
    EXPECT_EQ(pl.pacts.at(0).skill, "sustituto");
    EXPECT_EQ(last_event(g)["msg"], "El pacto «Ojo del Cuervo» de Jugador 1 cambia de condiciones.");

    // A new sense that is no longer intact, or none at all: the stake stays.
    for (const Json& extra : {record("new", "manos"), Json::object(), record("new", "nariz")}) {
        // Each bad choice gets its own game, so a wrong change in one round cannot hide in the
        // next.
        Game h(2, 1, OPTS);
        hold(h, 0, {pact("cuervo", "ojos")});
        h.players[0].parts[MANOS] = PartState::Perdida;
        // Copied after manos is marked lost, so that the loss is part of the expected state.
        const auto parts = h.players[0].parts;
        const std::size_t mark = h.log.size();
        Skills::pact_apply(h, 0, "ojos", "sustituto", extra, false);
        EXPECT_EQ(h.players[0].parts, parts) << dump(extra);
        EXPECT_EQ(h.players[0].pacts.at(0).part, "ojos");
        EXPECT_EQ(h.log.size(), mark);
    }
}

TEST(Skills, RescisionCancelsThePactForASoul) {
    Game g(2, 1, OPTS);
    // Once cuervo is erased, vision slides into index 0, so a reference to pacts[0].part would
    // then read ojos and the wrong sense would be freed.
    hold(g, 0, {pact("cuervo", "oidos"), pact("vision", "ojos")});
    g.players[0].souls = 2;
    const std::size_t mark = g.log.size();
    // The sense named by the pact itself, as a caller may pass it: removing the
    // pact must not change which sense comes back.
    Skills::pact_apply(g, 0, g.players[0].pacts[0].part, "rescision", Json::object(), false);
    const Player& pl = g.players[0];
    EXPECT_EQ(pl.souls, 1);
    ASSERT_EQ(pl.pacts.size(), 1u);
    EXPECT_EQ(pl.pacts[0].id, "vision");
    EXPECT_EQ(pl.pacts[0].skill, "") << "no pact carries the skill";
    EXPECT_EQ(pl.parts[OIDOS], PartState::Intacta);
    EXPECT_EQ(pl.parts[OJOS], PartState::Hipotecada);
    // The soul is paid first, then the sense returns, then the pact closes.
    EXPECT_EQ(since(g, mark), strs({"damage", "part_back", "pact_resolve"}));
    EXPECT_EQ(last_event(g), record("t", "pact_resolve", "player", 0, "part", "oidos", "pact", "cuervo", "ok",
                                    false, "msg", "El pacto «Ojo del Cuervo» de Jugador 1 se cierra."));

    // Paid with the last soul: the player falls and nothing is cancelled.
    Game h(3, 1, OPTS);
    hold(h, 0, {pact("cuervo", "oidos")});
    h.players[0].souls = 1;
    const std::size_t mark2 = h.log.size();
    Skills::pact_apply(h, 0, "oidos", "rescision", Json::object(), false);
    // Neither part_back nor pact_resolve follows, so the skill stopped at the payment.
    EXPECT_EQ(since(h, mark2), strs({"damage", "eliminated"}));
}

// ---- rescue reachable ----

TEST(Skills, RescueReachableByCardActionPointsAndHand) {
    // serpiente needs a count of 0 or more, and a prisa adds one: -2 with two of them gives 0.
    // cuervo and vision need a point or an espejo, which works at 0. For cuervo a prisa helps only
    // if the hand also holds a fitting card for its point: at 0, garra and prisa succeed together
    // and each fails alone. ojoporojo accepts colmillo there, but not maldicion, rayo, juicio or
    // espejo. dragon and sangrefresca pass even at -1.
    const struct {
        const char* card;
        int pa;
        std::vector<Card> hand;
        bool ok;
    } cases[] = {
        {"serpiente", 0, {}, true},
        {"serpiente", 2, {}, true},
        {"serpiente", -1, {}, false},
        {"serpiente", -1, cards({"garra", "escudo"}), false},
        {"serpiente", -1, cards({"prisa"}), true},
        {"serpiente", -2, cards({"prisa"}), false},
        {"serpiente", -2, cards({"prisa", "prisa"}), true},
        {"cuervo", 1, {}, true},  // rescue dmg
        {"cuervo", 0, {}, false},
        {"cuervo", 0, cards({"espejo"}), true},
        {"cuervo", 0, cards({"prisa"}), false},
        {"cuervo", 0, cards({"garra"}), false},
        {"cuervo", 0, cards({"garra", "prisa"}), true},
        {"maldeojo", 0, {}, false},  // rescue foe
        {"maldeojo", 0, cards({"prisa", "maldicion"}), true},
        {"vision", 0, {}, false},
        {"vision", 0, cards({"espejo"}), true},
        {"vision", 1, {}, true},
        {"ojoporojo", 1, {}, true},
        {"ojoporojo", 0, cards({"espejo"}), false},
        {"ojoporojo", 0, cards({"prisa", "maldicion", "rayo", "juicio"}), false},
        {"ojoporojo", 0, cards({"prisa", "colmillo"}), true},
        {"ojoporojo", 0, cards({"colmillo"}), false},
        {"dragon", -1, {}, true},  // rescue safe
        {"sangrefresca", -1, {}, true},
        {"mordaza", 0, {}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Game::rescue_reachable(c.card, c.pa, c.hand), c.ok)
            << c.card << " pa " << c.pa << " hand " << ::testing::PrintToString(c.hand);
}

}  // namespace

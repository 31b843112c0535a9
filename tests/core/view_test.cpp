// The view-secrecy check itself: each leak it is meant to catch, shown on a
// hand-made bad view, so the check the random-legal driver runs is known to fail.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game.h"
#include "support/view_check.h"

using namespace vesko;
using vesko::testing::log_faults;
using vesko::testing::pending_faults;
using vesko::testing::secrecy_faults;
using vesko::testing::view_leaks;

namespace {

// Three seats; seat 2 has lost its eyes, ears and smell. Seat 1 played a skill
// and holds a pact with a pact skill; seat 0 holds a Confesor on seat 1.
struct Table {
    // Seats are named by their number as text, so "2" under "lost" is the third seat. Each Table
    // is built from the same seed and options, which lets the tests spoil one without affecting
    // the next.
    Game g{3, 12, {{"auto_pass", false}, {"laws", false}, {"lost", {{"2", {"ojos", "oidos", "olfato"}}}}}};
    Table() {
        // Because of this pact seat 0's view must carry seat 1's hand; the case that clears that
        // hand for viewer 0 depends on it.
        g.players[0].pacts.push_back(Pact{.id = "confesor", .part = "oidos", .target = 1});
        // The souls case leaks this exact number to seat 2, and the hint case needs a count whose
        // right hint is not "alto".
        g.players[1].souls = 2;
        // The cases reach this pact as pacts[0] of seat 1, so it has to stay the first one added
        // there.
        g.players[1].pacts.push_back(Pact{.id = "cuervo", .part = "ojos", .skill = "prorroga"});
        // This must remain the newest event: one case copies log.back() over the last entry of
        // seat 2's log_tail, which only leaks something if that event is a skill.
        g.log.push_back(std::make_shared<const Json>(Json{{"t", "skill"},
                                                          {"player", 1},
                                                          {"card", "prorroga"},
                                                          {"meta", ""},
                                                          {"msg", "Jugador 2 usa ..."}}));
    }
};

// Seat 1 decides, so viewers 0 and 2 are outsiders. Cards and options hold the same list under two
// keys, and each key has its own leak case.
const Json BOLA = {
    {"kind", "bola"}, {"player", 1}, {"cards", {"hoz", "garra"}}, {"options", {"hoz", "garra"}}};
// The record has no bell key; the view adds it for other seats that can hear. Here seat 0 must get
// it and seat 2, which lost "oidos", must not.
const Json PULSO = {{"kind", "pulso"}, {"player", 1},     {"challenger", 1},
                    {"target", 0},     {"stake", "ojos"}, {"options", {"garra"}}};
// The entries under "public" repeat from, card and target with equal values. Other seats must find
// them at the top level of their own pending record, and pending_faults reports a value that
// differs.
const Json DUDA = {{"kind", "duda"},
                   {"player", 2},
                   {"from", 0},
                   {"card", "garra"},
                   {"target", 1},
                   {"options", {"dudar", "creer"}},
                   {"public", {{"from", 0}, {"card", "garra"}, {"target", 1}}}};

// Matches a substring, so an expected text can be just the stable part of a fault. An empty list
// gives false, which is how a leak nobody noticed fails its test.
bool mentions(const std::vector<std::string>& faults, const std::string& what) {
    for (const std::string& f : faults)
        if (f.find(what) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(ViewSecrecy, TheEnginesViewsKeepEverySecret) {
    Table t;
    t.g.players[2].spy = {0};
    t.g.players[1].pacts.push_back(Pact{.id = "vision", .part = "ojos"});
    // The empty record stands for no decision. In the other three the decider is seat 1, 1 and 2,
    // so the seat without senses also gets a turn as the one who must see everything.
    for (const Json& pending : {Json::object(), BOLA, PULSO, DUDA}) {
        t.g.pending = pending;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(secrecy_faults(t.g), "") << pending;
        // Reading the capture also ends it, so each pass has to reach this line before the next
        // pass may start a new one.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the spectator's view stays quiet";
    }
}

TEST(ViewSecrecy, EachLeakOnAHandMadeViewIsCaught) {
    struct Case {
        const char* leak;
        Json pending;
        int viewer;
        // Gets the table as well as the view, so a case can copy in the true value, such as seat
        // 2's real hand, instead of an invented one.
        std::function<void(Table&, View&)> spoil;
        // Part of the one fault the case must raise; other faults may appear beside it.
        const char* fault;
    };
    // The cases work in both directions: some add what the viewer may not know, others remove or
    // falsify what it is entitled to. Viewer -1 is a spectator, and {} means no decision is
    // pending.
    const Case cases[] = {
        {"another seat's hand",
         {},
         1,
         [](Table& t, View& v) { v.players[2].hand = t.g.players[2].hand; },
         "seat 2: hand"},
        {"a Confesor's target withheld",
         {},
         0,
         [](Table&, View& v) { v.players[1].hand.clear(); },
         "seat 1: hand"},
        {"a hand to a spectator",
         {},
         -1,
         [](Table& t, View& v) { v.hand = t.g.players[0].hand; },
         "own hand"},
        {"options to another seat", BOLA, 0, [](Table&, View& v) { v.pending["options"] = BOLA["options"]; },
         "pending key options"},
        {"Bola's cards to another seat", BOLA, 2, [](Table&, View& v) { v.pending["cards"] = BOLA["cards"]; },
         "pending key cards"},
        {"a Pulso's stake to the other seat", PULSO, 0, [](Table&, View& v) { v.pending["stake"] = "ojos"; },
         "pending key stake"},
        {"the bell to a deaf seat", PULSO, 2, [](Table&, View& v) { v.pending["bell"] = true; },
         "pending key bell"},
        {"no bell to a hearing seat", PULSO, 0, [](Table&, View& v) { v.pending.erase("bell"); },
         "pending decision as another seat sees it"},
        {"a public part withheld", DUDA, 0, [](Table&, View& v) { v.pending.erase("target"); },
         "pending decision as another seat sees it"},
        {"the decider's options cut", DUDA, 2, [](Table&, View& v) { v.pending.erase("options"); },
         "not whole"},
        {"souls to a blind seat",
         {},
         2,
         [](Table&, View& v) { v.players[1].souls = 2; },
         "souls shown to a blind viewer"},
        {"a wrong hint",
         {},
         2,
         [](Table&, View& v) { v.players[1].souls_hint = "alto"; },
         "seat 1: souls_hint"},
        {"a pact skill to a blind seat",
         {},
         2,
         [](Table&, View& v) { v.players[1].pacts[0].skill = "prorroga"; },
         "pact skill"},
        {"a skill event to a blind seat",
         {},
         2,
         [](Table& t, View& v) { v.log_tail.back() = t.g.log.back(); },
         "log_tail event"},
        {"a hidden pact skill to a seeing seat",
         {},
         0,
         [](Table&, View& v) { v.players[1].pacts[0].skill = "?"; },
         "pact skill"},
        {"another seat's casino secret",
         {},
         0,
         [](Table&, View& v) { v.secret = {"Bajo el cubilete de Jugador 2 hay un 4."}; },
         "casino secrets"},
        {"the deck's attacks to a seat without smell",
         {},
         2,
         [](Table&, View& v) { v.marks_sulfur = 3; },
         "marks_sulfur"},
    };
    for (const Case& c : cases) {
        Table t;
        t.g.pending = c.pending;
        View v = t.g.view(c.viewer);
        // The untouched view has to pass first, or a fault found after spoiling could come from
        // the fixture. A failure here ends the whole test, while a missed leak below still lets
        // the remaining cases run.
        ASSERT_TRUE(view_leaks(t.g, c.viewer, v).empty()) << c.leak << ": the fixture itself leaks";
        c.spoil(t, v);
        EXPECT_TRUE(mentions(view_leaks(t.g, c.viewer, v), c.fault)) << c.leak;
    }
}

TEST(ViewSecrecy, DecisionsAndEventsThatGiveASecretAway) {
    Table t;
    Json pulso = PULSO;
    pulso["picks"] = {{"1", "garra"}};  // would reach the challenged seat when it decides
    t.g.pending = pulso;
    EXPECT_TRUE(mentions(pending_faults(t.g), "holds the key picks"));
    Json duda = DUDA;
    // The public part now names "cadena" while the claimed card is "garra", which would tell every
    // seat that the claim is false.
    duda["public"]["real"] = "cadena";
    t.g.pending = duda;
    EXPECT_TRUE(mentions(pending_faults(t.g), "shows real"));
    // Replaces the whole public part, dropping "real" as well, so the remaining difference is
    // from: 1 here against 0 in the decision.
    duda["public"] = {{"from", 1}, {"card", "garra"}, {"target", 1}};
    t.g.pending = duda;
    EXPECT_TRUE(mentions(pending_faults(t.g), "public from differs"));
    t.g.pending = {{"kind", "apuesta"}, {"player", 1}, {"options", {"si"}}};
    EXPECT_TRUE(mentions(pending_faults(t.g), "no known kind"));

    // Seat 0 claims "garra" face down, yet the event also carries the true card "mano". The log is
    // shared by all seats, so the key itself is the fault.
    t.g.log.push_back(std::make_shared<const Json>(Json{{"t", "play"},
                                                        {"player", 0},
                                                        {"card", "garra"},
                                                        {"target", 1},
                                                        {"facedown", true},
                                                        {"real", "mano"}}));
    t.g.log.push_back(std::make_shared<const Json>(
        Json{{"t", "skill"}, {"player", 0}, {"card", "cartafalsa"}, {"meta", ""}}));
    // One call covers both new events, so the two faults must be reported together, not just the
    // first.
    const auto faults = log_faults(t.g);
    EXPECT_TRUE(mentions(faults, "face-down play shows real"));
    EXPECT_TRUE(mentions(faults, "Carta Falsa"));
}

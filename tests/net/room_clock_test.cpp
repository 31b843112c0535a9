// The room's clocks, run on a fake one: the 90 s decision deadline, bot pace
// for a lost connection, the 120 s seat reserve and taking a seat back, and
// bots playing on when everyone has left. Every state sent is held against
// the engine as it goes out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/bot.h"
#include "core/game.h"
#include "net/protocol.h"
#include "net/room.h"
#include "support/room_fixture.h"

using namespace vesko;
using namespace vesko::testing;

namespace {

// Session ids, not seats. Ana joins first and gets seat 0, so session 1 and seat 0 are the same
// player.
constexpr int ANA = 1, BEA = 2, CAR = 3;

// The bot's choice for seat s of g from a generator in the given state.
Action bot_choice(const Game& g, int s, Rng rng) {
    // `rng` is a copy, so working out the expected move does not advance the caller's generator. A
    // choice outside the legal list falls back to the first legal action.
    const auto legal = g.legal_actions();
    Action a = Bot::choose(g.view(s), legal, "equilibrado", rng);
    if (std::find(legal.begin(), legal.end(), a) == legal.end()) a = legal[0];
    return a;
}

}  // namespace

TEST(RoomDeadline, TheBotDecidesOnceAtTheDeadlineThenANewOneRuns) {
    RoomFixture f(21);
    f.watch_states(false);
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.start(ANA);
    ASSERT_EQ(f.room.state(), "playing");
    const Game& g = *f.room.game();
    const int sid = f.decider();
    ASSERT_GE(sid, 0);
    // decider() gives a session id, while the bot's view and its generator's seed go by seat.
    const int seat = f.room.seat_of(sid);
    for (int s : {ANA, BEA}) EXPECT_EQ(f.last(s, "state")["deadline"], Proto::TURN_MS) << "the same for all";

    const auto headers = f.log_headers();
    ASSERT_EQ(headers.size(), 1u);
    // A second game built from the log header. It is given the action the test expects, and equal
    // logs then show that the room took the same one.
    auto shadow = shadow_of(headers[0]);
    expect_same_log(*shadow, g);

    // One millisecond short of the deadline nothing may have moved: the match is still at state 1,
    // and the two states counted are the one each player got at the start.
    f.advance(Proto::TURN_MS - 1);
    EXPECT_EQ(f.room.seq(), 1);
    EXPECT_EQ(f.count(ANA, "state") + f.count(BEA, "state"), 2u);

    // The seat's first bot decision draws from its fresh generator.
    const int64_t seed = headers[0]["seed"].get<int64_t>();
    // Each seat has its own generator, derived from the match seed. With seed 10, seat 0 starts
    // from 311 and seat 1 from 312. The room must use the same formula, or the two logs part here.
    const Action want = bot_choice(g, seat, Rng(seed * 31 + seat + 1));
    f.advance(1);
    EXPECT_EQ(f.room.seq(), 2) << "one decision, not more";
    shadow->apply(want);
    expect_same_log(*shadow, g);
    // Both seats are connected humans: whoever acts next has 90 s again.
    ASSERT_FALSE(g.is_over());
    for (int s : {ANA, BEA}) {
        EXPECT_EQ(f.last(s, "state")["seq"], 2);
        EXPECT_EQ(f.last(s, "state")["deadline"], Proto::TURN_MS);
    }
    // A second full round shows that the new deadline counts from the bot's decision and not from
    // the start of the match.
    f.advance(Proto::TURN_MS - 1);
    EXPECT_EQ(f.room.seq(), 2);
    f.advance(1);
    EXPECT_EQ(f.room.seq(), 3);
}

TEST(RoomDeadline, ComingBackWithoutALossKeepsTheRunningClock) {
    RoomFixture f(22);
    f.watch_states(false);
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.start(ANA);
    const int sid = f.decider();
    ASSERT_GE(sid, 0);
    const std::string name = sid == ANA ? "Ana" : "Bea";
    // 60 of the 90 seconds are used up, so 30 are left when the player is heard again.
    f.advance(60000);
    const auto seats = f.room.sids();
    f.clear();
    // The server hears a repeated hello or a join of the session's own room.
    f.room.reconnect(sid, f.now);
    // The same session joins twice, and it must neither take a second seat nor change the order of
    // the seats.
    f.join(sid, name);
    EXPECT_EQ(f.room.sids(), seats);
    // This does not require a state to be sent. It says that any state that is sent shows the 30 s
    // left and not a fresh 90 s.
    for (const Json& s : f.all(sid, "state")) EXPECT_EQ(s["deadline"], Proto::TURN_MS - 60000) << s.dump();
    f.advance(Proto::TURN_MS - 60000 - 1);
    EXPECT_EQ(f.room.seq(), 1);
    f.advance(1);
    EXPECT_EQ(f.room.seq(), 2) << "the first deadline still holds";
}

TEST(RoomDeadline, AnotherSeatComingBackLeavesTheDecidersClock) {
    RoomFixture f(27);
    f.watch_states(false);
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.join(CAR, "Car");
    f.start(ANA);
    const int sid = f.decider();
    ASSERT_GE(sid, 0);
    // With three players the decider may be Car, and then Ana is the one who drops. Either way
    // `other` is never the player the match waits for.
    const int other = sid == ANA ? BEA : ANA;
    // 10 s here and 40 s away make 50 s, so 40 s remain for the decider. The absence is well
    // within the 120 s reserve, so the seat is still its player's on return.
    f.advance(10000);
    f.room.conn_lost(other, f.now);
    f.advance(40000);
    f.room.reconnect(other, f.now);
    EXPECT_EQ(f.last(other, "state")["deadline"], Proto::TURN_MS - 50000);
    // It is not this player's turn, so the state offers no actions.
    EXPECT_EQ(f.last(other, "state")["legal"], Json::array());
    f.advance(Proto::TURN_MS - 50000 - 1);
    EXPECT_EQ(f.room.seq(), 1);
    f.advance(1);
    EXPECT_EQ(f.room.seq(), 2);
}

TEST(RoomDeadline, ALostSeatIsPlayedAtBotPaceAndGetsNinetySecondsBack) {
    RoomFixture f(23);
    f.watch_states(false);
    f.room.bot_delay_ms = 700;
    f.join(ANA, "Ana");
    f.add_bot(ANA, "azar");
    f.add_bot(ANA, "agresivo");
    f.start(ANA);
    const Game& g = *f.room.game();
    const auto seen = f.count(ANA, "state");
    f.room.conn_lost(ANA, f.now);
    // Steps of 100 ms: decisions at least 700 ms apart, some of them Ana's, until
    // the match waits for Ana again.
    std::vector<int64_t> times;
    int ana_decisions = 0;
    auto last_seq = f.room.seq();
    // The cap of 4000 steps stands for 400 s and only stops a match that never meets the condition
    // below.
    for (int k = 0; k < 4000 && f.room.state() == "playing"; ++k) {
        // Read before the clock moves, because the decision itself changes whom the game waits
        // for.
        const bool ana_turn = g.waiting_for == 0;
        f.advance(100);
        if (f.room.seq() != last_seq) {
            EXPECT_EQ(f.room.seq(), last_seq + 1) << "two decisions in one tick";
            last_seq = f.room.seq();
            times.push_back(f.now);
            ana_decisions += ana_turn;
        }
        // The loop must stop on Ana's turn, as the checks after it depend on the match waiting for
        // her when she comes back.
        if (times.size() >= 12 && ana_decisions > 0 && g.waiting_for == 0) break;
    }
    ASSERT_EQ(f.room.state(), "playing");
    ASSERT_EQ(g.waiting_for, 0);
    ASSERT_GE(times.size(), 12u);
    // The clock moves in steps of 100 ms, so a decision falls on a multiple of that, and 700 is
    // still the least gap allowed.
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 700) << i;
    EXPECT_EQ(f.count(ANA, "state"), seen) << "a lost connection gets nothing";

    // Back while the match waits for Ana: the state again, no events, 90 s.
    f.clear();
    f.room.reconnect(ANA, f.now);
    const auto states = f.all(ANA, "state");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]["events"], Json::array());
    EXPECT_EQ(states[0]["deadline"], Proto::TURN_MS);
    EXPECT_EQ(states[0]["view"], Json(g.view(0)));
    EXPECT_EQ(states[0]["legal"], legal_json(g));
    EXPECT_EQ(f.last(ANA, "room")["seats"][0]["connected"], true);
    // The number of decisions so far depends on the seed, so the checks compare with this value
    // instead of a fixed one.
    const auto seq = f.room.seq();
    f.advance(Proto::TURN_MS - 1);
    EXPECT_EQ(f.room.seq(), seq);
    f.advance(1);
    EXPECT_GT(f.room.seq(), seq) << "the bot decides for Ana, and the bots may follow at once";
}

TEST(RoomReserve, ALostSeatBecomesABotAndItsPlayerTakesItBack) {
    RoomFixture f(24);
    f.watch_states(false);
    f.room.bot_delay_ms = 700;
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.add_bot(ANA, "prudente");
    f.start(ANA);
    const Game& g = *f.room.game();
    const int64_t lost = f.now;
    f.room.conn_lost(BEA, lost);
    while (f.now < lost + Proto::RESERVE_MS - 1000) f.advance(1000);
    // The steps of 1000 end at 119000 ms after the loss, so this adds 999 and stands 1 ms before
    // the reserve runs out.
    f.advance(lost + Proto::RESERVE_MS - 1 - f.now);
    ASSERT_EQ(f.room.state(), "playing");
    EXPECT_EQ(f.room.room_msg(0)["seats"][1]["kind"], "human");
    EXPECT_EQ(f.room.room_msg(0)["seats"][1]["connected"], false);
    EXPECT_EQ(f.count(BEA, "left"), 0u);

    f.advance(1);
    // The message goes to the session that lost the seat, even though its connection is gone. It
    // must come exactly once.
    EXPECT_EQ(f.all(BEA, "left"), (std::vector<Json>{{{"t", "left"}, {"reason", "timeout"}}}));
    EXPECT_EQ(f.room.seat_of(BEA), -1);
    EXPECT_EQ(f.room.sids(), std::vector<int>{ANA});
    const Json seat = f.last(ANA, "room")["seats"][1];
    EXPECT_EQ(seat["kind"], "bot");
    EXPECT_EQ(seat["name"], "Bea") << "the seat keeps its player's name";
    EXPECT_EQ(seat["style"], "equilibrado");
    // A bot's seat counts as connected, so the seat no longer shows as absent.
    EXPECT_EQ(seat["connected"], true);
    // The old session is no longer heard.
    f.clear();
    f.send(BEA, {{"t", "chat"}, {"text", "hola"}});
    // The act carries the current sequence number, so it cannot be ignored merely for being old.
    // Not even an error goes back.
    f.send(BEA, {{"t", "act"}, {"seq", f.room.seq()}, {"i", 0}});
    EXPECT_TRUE(f.inbox.empty());

    // Only the same name with the same profile identity takes it back.
    EXPECT_EQ(f.join(20, "Bea", "pid-otra"), "started");
    EXPECT_EQ(f.join(21, "Beatriz", "pid-Bea"), "started");
    EXPECT_EQ(f.room.join(22, "Bea", "", f.now), "started");
    // A session without a seat gives -1, so three of them add up to -3.
    EXPECT_EQ(f.room.seat_of(20) + f.room.seat_of(21) + f.room.seat_of(22), -3);
    f.clear();
    // An empty answer from join means that the session is in.
    EXPECT_EQ(f.join(30, "Bea", "pid-Bea"), "");
    EXPECT_EQ(f.room.seat_of(30), 1);
    EXPECT_EQ(f.last(ANA, "room")["seats"][1]["kind"], "human");
    EXPECT_FALSE(f.last(ANA, "room")["seats"][1].contains("style"));
    const auto states = f.all(30, "state");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]["events"], Json::array());
    EXPECT_EQ(states[0]["you"], 1);
    EXPECT_EQ(states[0]["view"], Json(g.view(1)));
    EXPECT_EQ(states[0]["view"]["hand"], Json(g.players[1].hand)) << "with its cards";

    Rng pick(5);
    f.play_out(pick, 100);
    ASSERT_EQ(f.reports.size(), 1u);
    // The result goes to session 30, the one holding the seat at the end, and not to the session
    // that timed out. The false says that the player had not left.
    EXPECT_EQ(f.reports[0], expected_report(g, {{0, ANA, "Ana", false}, {1, 30, "Bea", false}}));
    EXPECT_EQ(f.last(30, "over"), expected_over(g, {"Ana", "Bea", "Azrael"}));
}

TEST(RoomReserve, BotsPlayOnWhenEveryoneLeftAndTheFirstBackHostsTheRematch) {
    RoomFixture f(25);
    f.watch_states(false);
    f.room.bot_delay_ms = 700;
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.add_bot(ANA);
    f.start(ANA);
    const int64_t gone = f.now;
    // Leaving on purpose frees the session at once with reason "leave", where a lost connection
    // would keep it for the reserve.
    f.room.leave(ANA, gone);
    f.room.leave(BEA, gone);
    EXPECT_EQ(f.all(ANA, "left"), (std::vector<Json>{{{"t", "left"}, {"reason", "leave"}}}));
    EXPECT_EQ(f.all(BEA, "left"), (std::vector<Json>{{{"t", "left"}, {"reason", "leave"}}}));
    EXPECT_TRUE(f.room.sids().empty());
    EXPECT_EQ(f.room.host_seat(), -1);
    EXPECT_EQ(f.room.state(), "playing");
    EXPECT_FALSE(f.room.is_dead(gone + Proto::RESERVE_MS - 1)) << "the players may come back";
    // With no human left the room outlives the last departure by exactly the reserve, even while
    // its bots are still playing.
    EXPECT_TRUE(f.room.is_dead(gone + Proto::RESERVE_MS));
    const auto seq = f.room.seq();
    // 5 s at one decision per 700 ms is room for several bot moves, and far from the 120 s after
    // which the room would count as dead.
    for (int k = 0; k < 50; ++k) f.advance(100);
    EXPECT_GT(f.room.seq(), seq) << "bots play on";
    ASSERT_EQ(f.room.state(), "playing");

    EXPECT_EQ(f.join(40, "Bea", "pid-Bea"), "");
    EXPECT_EQ(f.room.seat_of(40), 1);
    EXPECT_EQ(f.room.host_seat(), 1);
    EXPECT_EQ(f.last(40, "room")["host"], 1);
    Rng pick(6);
    f.play_out(pick, 100);
    ASSERT_EQ(f.room.state(), "over");
    ASSERT_EQ(f.reports.size(), 1u);
    // Ana stays in the report under her old session and marked as gone. Bea is listed under the
    // new session 40 and as present.
    EXPECT_EQ(f.reports[0], expected_report(*f.room.game(), {{0, ANA, "Ana", true}, {1, 40, "Bea", false}}));

    // Outside play too, the player who left takes the seat back rather than a new one.
    EXPECT_EQ(f.join(50, "Ana", "pid-Ana"), "");
    EXPECT_EQ(f.room.seat_of(50), 0);
    // The ids come in seat order: Ana's new session at seat 0 precedes Bea's at seat 1, though it
    // joined later.
    EXPECT_EQ(f.room.sids(), (std::vector<int>{50, 40}));
    EXPECT_EQ(f.all(50, "state").size(), 1u);
    EXPECT_EQ(f.all(50, "state")[0]["events"], Json::array());
    EXPECT_EQ(f.all(50, "over").size(), 1u) << "the ended match's over message comes with it";
    EXPECT_EQ(f.room.host_seat(), 1) << "the connected host stays";

    f.clear();
    // Only an accepted start puts the room back into play, so this also shows that Bea really has
    // the host's rights.
    f.start(40);
    EXPECT_EQ(f.count(40, "error"), 0u);
    EXPECT_EQ(f.room.state(), "playing");
    EXPECT_EQ(f.room.seq(), f.last(40, "state")["seq"]);
    // The bot may have moved already, so the first state is checked for 1, while the last one is
    // compared with the room's own counter.
    EXPECT_EQ(f.all(40, "state").front()["seq"], 1) << "a new match counts its states from 1";
}

TEST(RoomReserve, AfterASeatGoesInAnEndedMatchEachSessionKeepsItsOwn) {
    RoomFixture f(26);
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.join(CAR, "Car");
    f.start(ANA);
    Rng pick(7);
    f.play_out(pick);
    ASSERT_EQ(f.room.state(), "over");
    const Game& g = *f.room.game();
    f.room.leave(BEA, f.now);  // Car moves up to seat 1
    ASSERT_EQ(f.room.seat_of(CAR), 1);
    // Losing the connection and coming back makes the room send Car the ended match again, which
    // shows which seat's view it picks.
    f.room.conn_lost(CAR, f.now);
    f.clear();
    f.room.reconnect(CAR, f.now);
    const auto states = f.all(CAR, "state");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]["view"], Json(g.view(2))) << "Car played seat 2 of this match";
    EXPECT_EQ(states[0]["events"], Json::array());
    // The over message still names Bea, who has left the room, because it describes the match and
    // not the present seats.
    EXPECT_EQ(f.all(CAR, "over"), std::vector<Json>{expected_over(g, {"Ana", "Bea", "Car"})});

    // A newcomer in seat 2 held no seat of this match: it never gets Car's state.
    EXPECT_EQ(f.join(40, "Dan"), "");
    // Dan now has the number that Car had in the match. Looking up the match seat by room seat
    // would hand him Car's cards.
    ASSERT_EQ(f.room.seat_of(40), 2);
    f.room.conn_lost(40, f.now);
    f.room.reconnect(40, f.now);
    EXPECT_EQ(f.count(40, "state"), 0u);
    EXPECT_EQ(f.count(40, "over"), 0u);

    // The rematch seats Car at 1.
    f.clear();
    f.watch_states(true);
    f.start(ANA);
    ASSERT_EQ(f.room.state(), "playing");
    EXPECT_EQ(f.last(CAR, "state")["you"], 1);
    f.play_out(pick);
    // Guards against an empty pass: the watcher must have compared at least one state.
    EXPECT_GT(f.states_checked, 0);
}

// Seats outside the match: leaving, kicks and timeouts that move later seats
// up while every session keeps its own, the host passing on, and when an empty
// room may close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/protocol.h"
#include "net/room.h"
#include "support/room_fixture.h"

using namespace vesko;
using namespace vesko::testing;

namespace {

// Session ids, not seats: an id stays with its player for the whole test, while seats count from 0
// and shift when an earlier one goes.
constexpr int ANA = 1, BEA = 2, CAR = 3, DAN = 4;

}  // namespace

TEST(RoomSeats, LeavingMovesLaterSeatsUpAndPassesTheHost) {
    RoomFixture f;
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.add_bot(ANA);
    // Car joins behind the bot, so the seats are Ana 0, Bea 1, bot 2, Car 3, and Ana's going must
    // bring Car to 2.
    f.join(CAR, "Car");
    f.clear();
    f.room.leave(ANA, f.now);
    EXPECT_EQ(f.all(ANA, "left"), (std::vector<Json>{{{"t", "left"}, {"reason", "leave"}}}));
    EXPECT_EQ(f.room.seat_of(ANA), -1);
    EXPECT_EQ(f.room.host_seat(), 0);  // Bea, now seat 0
    EXPECT_EQ(f.room.seat_of(BEA), 0);
    EXPECT_EQ(f.room.seat_of(CAR), 2);
    const Json r = f.last(CAR, "room");
    EXPECT_EQ(r["host"], 0);
    EXPECT_EQ(r["you"], 2);
    EXPECT_EQ(seat_names(r), (std::vector<std::string>{"Bea", "Azrael", "Car", ""}));
    // The new host can act as one.
    f.send(BEA, {{"t", "kick"}, {"seat", 1}});
    EXPECT_EQ(f.count(BEA, "error"), 0u);
    // Kicking the bot at seat 1 moves Car from 2 to 1.
    EXPECT_EQ(f.room.seat_of(CAR), 1);
}

TEST(RoomSeats, EverySessionKeepsItsOwnSeatAfterRemovals) {
    RoomFixture f;
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.join(CAR, "Car");
    f.join(DAN, "Dan");
    f.send(ANA, {{"t", "kick"}, {"seat", 1}});  // Bea goes: Car and Dan move up
    // After the kick Car holds seat 1 and Dan seat 2. Losing the connection does not free Car's
    // seat yet.
    f.room.conn_lost(CAR, f.now);
    f.advance(Proto::RESERVE_MS);  // Car's seat is removed: Dan moves up again
    EXPECT_EQ(f.all(CAR, "left").back(), (Json{{"t", "left"}, {"reason", "timeout"}}));
    // Dan went from seat 3 to 2 with the kick and from 2 to 1 with the timeout. The messages below
    // carry no seat, so a stale link from session to seat would show here as another number or
    // name.
    ASSERT_EQ(f.room.seat_of(DAN), 1);
    EXPECT_EQ(f.last(DAN, "room")["you"], 1);
    f.clear();
    f.send(DAN, {{"t", "chat"}, {"text", "sigo aquí"}});
    EXPECT_EQ(f.last(ANA, "chat")["seat"], 1);
    EXPECT_EQ(f.last(ANA, "chat")["name"], "Dan");
    f.send(DAN, {{"t", "avatar"}, {"av", 7}});
    EXPECT_EQ(f.last(ANA, "room")["seats"][1]["av"], 7);
    EXPECT_EQ(f.last(ANA, "room")["seats"][1]["name"], "Dan");
    f.send(DAN, {{"t", "emote"}, {"id", 3}});
    EXPECT_EQ(f.last(ANA, "emote")["seat"], 1);
}

TEST(RoomSeats, TheHostPassesToAConnectedHumanAndStays) {
    RoomFixture f;
    f.join(ANA, "Ana");
    // The bot takes seat 1 between the two humans, so a host of 2 below proves that bots are
    // passed over.
    f.add_bot(ANA);
    f.join(BEA, "Bea");
    f.room.conn_lost(ANA, f.now);
    EXPECT_EQ(f.room.host_seat(), 2);
    EXPECT_EQ(f.last(BEA, "room")["host"], 2);
    EXPECT_EQ(f.last(BEA, "room")["seats"][0]["connected"], false);
    f.room.reconnect(ANA, f.now);
    EXPECT_EQ(f.room.host_seat(), 2) << "a connected host keeps the room";
    EXPECT_EQ(f.last(ANA, "room")["host"], 2);
    // With no human connected the host stays where it was.
    f.room.conn_lost(ANA, f.now);
    // Bea is host and the last human connected, so there is nobody to pass the room to.
    f.room.conn_lost(BEA, f.now);
    EXPECT_EQ(f.room.host_seat(), 2);
}

TEST(RoomSeats, LostSeatsAreRemovedAfterTheReserveOutsidePlay) {
    RoomFixture f;
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.add_bot(ANA);
    f.join(CAR, "Car");
    f.room.conn_lost(BEA, f.now);
    f.room.conn_lost(CAR, f.now);
    // The reserve ends exactly at RESERVE_MS: one millisecond earlier both seats are still held.
    f.advance(Proto::RESERVE_MS - 1);
    EXPECT_EQ(f.room.seat_of(BEA), 1);
    EXPECT_EQ(f.count(BEA, "left"), 0u);
    f.advance(1);
    // Seats 1 and 3 expire in the same step. Removing Bea's moves Car's, so a sweep that ignored
    // the shift could miss one of them.
    for (int sid : {BEA, CAR}) {
        EXPECT_EQ(f.all(sid, "left"), (std::vector<Json>{{{"t", "left"}, {"reason", "timeout"}}}));
        EXPECT_EQ(f.room.seat_of(sid), -1);
    }
    EXPECT_EQ(seat_names(f.last(ANA, "room")), (std::vector<std::string>{"Ana", "Azrael", "", ""}));
}

TEST(RoomClose, AnEmptyRoomClosesAfterAMinute) {
    RoomFixture f;
    EXPECT_TRUE(f.room.is_dead(f.now)) << "no human seat";
    f.join(ANA, "Ana");
    f.add_bot(ANA);
    EXPECT_FALSE(f.room.is_dead(f.now + 10 * Proto::EMPTY_ROOM_MS));
    const int64_t gone = f.now;
    f.room.conn_lost(ANA, gone);
    EXPECT_FALSE(f.room.is_dead(gone + Proto::EMPTY_ROOM_MS - 1));
    EXPECT_TRUE(f.room.is_dead(gone + Proto::EMPTY_ROOM_MS));
    // Coming back keeps it open.
    f.room.reconnect(ANA, gone + 30000);
    EXPECT_FALSE(f.room.is_dead(gone + 10 * Proto::EMPTY_ROOM_MS));
    // Leaving gives the seat up at once, so the room is dead with no empty time to wait for,
    // unlike after a lost connection.
    f.room.leave(ANA, gone + 40000);
    EXPECT_TRUE(f.room.is_dead(gone + 40000)) << "only a bot is left";
}

TEST(RoomClose, ANewcomerRenewsTheEmptyTime) {
    RoomFixture f;
    f.join(ANA, "Ana");
    f.room.conn_lost(ANA, 1000);
    f.now = 50000;
    ASSERT_EQ(f.join(BEA, "Bea"), "");
    f.room.tick(f.now);
    // 61000 is a minute after Ana's loss at 1000, when the room would have closed had Bea not
    // joined.
    EXPECT_FALSE(f.room.is_dead(61000)) << "closed under the newcomer";
    EXPECT_FALSE(f.room.is_dead(500000));
    // The empty time is counted afresh from Bea's loss, not from Ana's earlier one.
    f.room.conn_lost(BEA, 80000);
    EXPECT_FALSE(f.room.is_dead(80000 + Proto::EMPTY_ROOM_MS - 1));
    EXPECT_TRUE(f.room.is_dead(80000 + Proto::EMPTY_ROOM_MS));
}

TEST(RoomClose, DuringPlayARoomWithHumanSeatsStaysOpen) {
    RoomFixture f;
    f.room.bot_delay_ms = 700;
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.start(ANA);
    f.room.conn_lost(ANA, f.now);
    f.room.conn_lost(BEA, f.now);
    // With both humans gone the match must still be running here, or the next check would test the
    // rule for rooms outside play.
    ASSERT_EQ(f.room.state(), "playing");
    EXPECT_FALSE(f.room.is_dead(f.now + Proto::RESERVE_MS - 1));
}

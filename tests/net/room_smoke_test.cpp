// A seeded room played by bots from start to end: once after its only human
// leaves, once while the human sits and lets every deadline pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/paths.h"
#include "net/room.h"

using namespace vesko;

namespace {

struct Sent {
    int sid;
    Json msg;
};

struct Table {
    std::vector<Sent> sent;
    std::vector<Json> reports;
    Room room;

    explicit Table(uint64_t seed)
        : room(
              "ABCD",
              [this](int sid, const Json& m) {
                  sent.push_back({sid, m});
              },
              seed) {
        room.on_over = [this](const Json& r) { reports.push_back(r); };
        room.bot_delay_ms = 700;
    }
    // Host "Ana" (session 1) and three bots, started at time 0.
    void open() {
        EXPECT_EQ(room.join(1, "Ana", "pid-ana", 0), "");
        for (const char* style : {"azar", "agresivo", "prudente"})
            room.handle(1, {{"t", "add_bot"}, {"style", style}}, 0);
        room.handle(1, {{"t", "start"}}, 0);
        ASSERT_EQ(room.state(), "playing");
    }
    // Ticks every 700 ms until the match is over; the time it ended.
    int64_t run(int64_t now) {
        for (int k = 0; k < 200000 && room.state() == "playing"; ++k) room.tick(now += 700);
        return now;
    }
    std::vector<Json> of(int sid, const std::string& t) const {
        std::vector<Json> out;
        for (const Sent& s : sent)
            if (s.sid == sid && s.msg.value("t", "") == t) out.push_back(s.msg);
        return out;
    }
};

void expect_report(const Json& r, const Game& g, bool left) {
    EXPECT_EQ(r["rounds"], g.round);
    EXPECT_EQ(r["humans_started"], 1);
    ASSERT_EQ(r["players"].size(), 1u);
    const Json& p = r["players"][0];
    EXPECT_EQ(p["sid"], 1);
    EXPECT_EQ(p["name"], "Ana");
    EXPECT_EQ(p["char"], g.players[0].char_id);
    EXPECT_EQ(p["won"], g.winner() == 0);
    EXPECT_EQ(p["left"], left);
    for (const char* k : {"rescues", "pacts", "gulags", "senses_lost"})
        EXPECT_TRUE(p[k].is_number_integer()) << k;
}

}  // namespace

TEST(RoomSmoke, BotsFinishTheMatchAfterTheHostLeaves) {
    Table t(7);
    t.open();
    t.room.leave(1, 1000);
    t.run(1000);
    ASSERT_EQ(t.room.state(), "over");
    ASSERT_NE(t.room.game(), nullptr);
    EXPECT_TRUE(t.room.game()->is_over());
    ASSERT_EQ(t.reports.size(), 1u);
    expect_report(t.reports[0], *t.room.game(), true);
    EXPECT_EQ(t.reports[0], t.room.match_report());
    // Once gone, the session hears nothing more of the room.
    EXPECT_TRUE(t.of(1, "over").empty());
    ASSERT_EQ(t.of(1, "left").size(), 1u);
    EXPECT_EQ(t.of(1, "left")[0]["reason"], "leave");
    // The online match writes its log under the user folder.
    const auto dir = user_dir() / "partidas";
    EXPECT_TRUE(std::filesystem::exists(dir) && !std::filesystem::is_empty(dir));
}

TEST(RoomSmoke, DeadlinesHandEveryDecisionToTheBotAndTheHostSeesOnlyItsOwn) {
    Table t(11);
    t.open();
    const int64_t end = t.run(0);
    ASSERT_EQ(t.room.state(), "over");
    ASSERT_EQ(t.reports.size(), 1u);
    expect_report(t.reports[0], *t.room.game(), false);

    const auto states = t.of(1, "state");
    ASSERT_FALSE(states.empty());
    int64_t seq = 0;
    std::size_t events = 0;
    bool waited = false;
    for (const Json& s : states) {
        EXPECT_EQ(s["seq"], ++seq);
        EXPECT_EQ(s["you"], 0);
        const bool mine = s["waiting_for"] == 0 && s["over"] == false;
        EXPECT_EQ(!s["legal"].empty(), mine);
        if (mine) {
            waited = true;
            EXPECT_GT(s["deadline"].get<int64_t>(), 0);
            EXPECT_LE(s["deadline"].get<int64_t>(), Proto::TURN_MS);
        } else {
            EXPECT_EQ(s["deadline"], 0);
        }
        for (std::size_t j = 1; j < s["view"]["players"].size(); ++j)
            EXPECT_TRUE(s["view"]["players"][j]["hand"].empty()) << "seat " << j << " at seq " << s["seq"];
        events += s["events"].size();
    }
    EXPECT_TRUE(waited);
    EXPECT_TRUE(states.back()["over"].get<bool>());
    EXPECT_EQ(events, t.room.game()->log.size());  // every event reaches the seat exactly once

    const auto over = t.of(1, "over");
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0]["winner"], t.room.game()->winner());
    EXPECT_EQ(over[0]["names"].size(), 4u);
    EXPECT_EQ(over[0]["names"][0], "Ana");
    EXPECT_EQ(over[0]["stats"]["souls"].size(), 4u);

    // The same seed and the same (absent) human choices replay to the same messages.
    Table again(11);
    again.open();
    EXPECT_EQ(again.run(0), end);
    ASSERT_EQ(again.sent.size(), t.sent.size());
    for (std::size_t i = 0; i < t.sent.size(); ++i)
        ASSERT_EQ(again.sent[i].msg, t.sent[i].msg) << "message " << i;
}

// ---- the mended rules ----

namespace {

// The last message of kind `t` to `sid`.
Json last(const Table& t, int sid, const std::string& kind) {
    const auto all = t.of(sid, kind);
    return all.empty() ? Json() : all.back();
}

}  // namespace

namespace {

// Ana (seat 0) against one bot, started at 0. Ana answers every decision at
// once until a bot move hands her one, so the bot may not move again for
// 700 ms; the time of that move.
int64_t to_her_turn_after_a_bot(Table& t) {
    EXPECT_EQ(t.room.join(1, "Ana", "pid-ana", 0), "");
    t.room.handle(1, {{"t", "add_bot"}}, 0);
    t.room.handle(1, {{"t", "start"}}, 0);
    int64_t now = 0;
    for (int k = 0; k < 500 && t.room.state() == "playing"; ++k) {
        const Json s = last(t, 1, "state");
        if (s["waiting_for"] == 0) {
            t.room.handle(1, {{"t", "act"}, {"seq", s["seq"]}, {"i", 0}}, now);
            continue;
        }
        t.room.tick(now += 700);
        if (last(t, 1, "state")["waiting_for"] == 0) break;
    }
    EXPECT_EQ(t.room.state(), "playing");
    EXPECT_EQ(last(t, 1, "state")["waiting_for"], 0);
    return now;
}

}  // namespace

TEST(RoomMends, OnlyARealDisconnectionRenewsTheDeadline) {
    Table t(5);
    const int64_t now = to_her_turn_after_a_bot(t);
    const int64_t seq = t.room.seq();
    // A hello sent again, and a join of her own room, keep the running clock.
    t.room.reconnect(1, now + 100);
    EXPECT_EQ(last(t, 1, "state")["deadline"], Proto::TURN_MS - 100);
    EXPECT_EQ(t.room.join(1, "Ana", "pid-ana", now + 200), "");
    EXPECT_EQ(last(t, 1, "state")["deadline"], Proto::TURN_MS - 200);
    EXPECT_EQ(t.room.sids(), std::vector<int>{1});  // no second seat for the same session
    t.room.tick(now + Proto::TURN_MS - 1);
    EXPECT_EQ(t.room.seq(), seq);
    t.room.tick(now + Proto::TURN_MS);
    EXPECT_GT(t.room.seq(), seq);  // the bot decided for her on time

    // After a real loss of connection she gets the whole time again.
    Table u(5);
    ASSERT_EQ(to_her_turn_after_a_bot(u), now);
    u.room.conn_lost(1, now + 100);
    EXPECT_EQ(u.room.seq(), seq);  // the bot's pace holds it back meanwhile
    u.room.reconnect(1, now + 200);
    EXPECT_EQ(last(u, 1, "state")["deadline"], Proto::TURN_MS);
    u.room.tick(now + 200 + Proto::TURN_MS - 1);
    EXPECT_EQ(u.room.seq(), seq);
    u.room.tick(now + 200 + Proto::TURN_MS);
    EXPECT_GT(u.room.seq(), seq);
}

TEST(RoomMends, ANewcomerKeepsTheRoomOpen) {
    for (bool newcomer : {false, true}) {
        Table t(1);
        ASSERT_EQ(t.room.join(1, "Ana", "pid-ana", 0), "");
        t.room.conn_lost(1, 0);
        if (newcomer) {
            ASSERT_EQ(t.room.join(2, "Luz", "pid-luz", Proto::EMPTY_ROOM_MS - 1), "");
        }
        EXPECT_EQ(t.room.is_dead(Proto::EMPTY_ROOM_MS), !newcomer) << newcomer;
    }
}

TEST(RoomMends, AfterARemovalEverySessionGetsItsOwnMatchSeat) {
    // Three humans; every deadline is spent at once, so the match ends in the start's pump.
    Table t(3);
    t.room.turn_ms = 0;
    t.room.bot_delay_ms = 0;
    ASSERT_EQ(t.room.join(1, "Ana", "pid-ana", 0), "");
    ASSERT_EQ(t.room.join(2, "Bea", "pid-bea", 0), "");
    ASSERT_EQ(t.room.join(3, "Cid", "pid-cid", 0), "");
    t.room.handle(1, {{"t", "start"}}, 0);
    ASSERT_EQ(t.room.state(), "over");
    const Json report = t.room.match_report();
    const Json over = last(t, 3, "over");

    t.room.leave(2, 10);  // Bea's seat goes; Cid moves up to seat 1
    ASSERT_EQ(t.room.seat_of(3), 1);
    t.room.reconnect(3, 20);
    const Json s = last(t, 3, "state");
    EXPECT_EQ(s["you"], 2);
    EXPECT_EQ(s["view"]["me"], 2);
    EXPECT_EQ(last(t, 3, "over"), over);  // the names stay those of the match
    EXPECT_EQ(last(t, 3, "room")["you"], 1);
    EXPECT_EQ(t.room.match_report(), report);
}

TEST(RoomMends, RoomOptionsThatFailReachTheHost) {
    Table t(1);
    ASSERT_EQ(t.room.join(1, "Ana", "pid-ana", 0), "");
    EXPECT_EQ(t.room.configure({{"t", "create"}, {"name", "Mesa"}, {"public", "sí"}, {"password", "x"}}),
              "public inválido");
    EXPECT_EQ(last(t, 1, "error"), Proto::err(Proto::E_BAD_MSG, "public inválido"));
    EXPECT_EQ(t.room.room_msg(0)["name"], "");  // nothing applied
    EXPECT_EQ(t.room.room_msg(0)["locked"], false);

    EXPECT_EQ(t.room.configure({{"t", "create"}, {"name", ""}, {"public", false}, {"password", " x  y "}}),
              "");
    const Json r = last(t, 1, "room");
    EXPECT_EQ(r["name"], "Sala de Ana");
    EXPECT_EQ(r["public"], false);
    EXPECT_EQ(r["locked"], true);
}

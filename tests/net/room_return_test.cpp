// Players coming back to a running match: a seat taken back while the host is
// away makes its player host, and a returning player is never shown the clock
// of a human who has lost the connection since.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game.h"
#include "net/room.h"

using namespace vesko;

namespace {

// Ana (session 1, seat 0, host), Bea (session 2, seat 1) and one bot, started at time 0.
struct Trio {
    std::vector<std::pair<int, Json>> sent;
    Room room{"ABCD", [this](int sid, const Json& m) { sent.emplace_back(sid, m); }, 11};

    Trio() {
        room.bot_delay_ms = 700;
        EXPECT_EQ(room.join(1, "Ana", "pid-ana", 0), "");
        EXPECT_EQ(room.join(2, "Bea", "pid-bea", 0), "");
        room.handle(1, {{"t", "add_bot"}}, 0);
        room.handle(1, {{"t", "start"}}, 0);
    }
    Json last(int sid, const std::string& t) const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->first == sid && it->second.value("t", "") == t) return it->second;
        return Json();
    }
};

}  // namespace

TEST(RoomReturn, TakingASeatBackWhileTheHostIsAwayMakesOneHost) {
    Trio t;
    ASSERT_EQ(t.room.state(), "playing");
    t.room.leave(2, 10);
    t.room.conn_lost(1, 20);
    EXPECT_EQ(t.room.host_seat(), 0);  // nobody connected: the host stays
    EXPECT_EQ(t.room.join(3, "Bea", "pid-bea", 30), "");
    EXPECT_EQ(t.room.seat_of(3), 1);
    EXPECT_EQ(t.room.host_seat(), 1);
    EXPECT_EQ(t.last(3, "room")["host"], 1);
}

TEST(RoomReturn, AReturningPlayerSeesNoClockOfAnAbsentPlayer) {
    Trio t;
    ASSERT_EQ(t.room.state(), "playing");
    const Game& g = *t.room.game();
    // Find a moment just after the bot moved and a connected human must decide:
    // the bot's pace then keeps the pump from playing for that human at once.
    int64_t now = 0;
    int x = -1;
    for (int k = 0; k < 20000 && t.room.state() == "playing" && x < 0; ++k) {
        const std::size_t from = t.sent.size();
        t.room.tick(now += 700);
        bool bot_asked = false;  // a state of this tick waited for the bot, which then moved
        for (std::size_t i = from; i < t.sent.size(); ++i)
            if (t.sent[i].first == 1 && t.sent[i].second.value("t", "") == "state")
                bot_asked = bot_asked || t.sent[i].second["waiting_for"] == 2;
        if (bot_asked && t.room.state() == "playing" && g.waiting_for != 2) x = g.waiting_for;
    }
    ASSERT_GE(x, 0) << "no bot-to-human hand-over was seen";
    const int xs = x + 1, ys = x == 0 ? 2 : 1;
    ASSERT_GT(t.last(xs, "state")["deadline"].get<int64_t>(), 0);
    t.room.conn_lost(ys, now);
    t.room.conn_lost(xs, now);
    ASSERT_EQ(g.waiting_for, x);  // still waiting: the bot may not move yet
    t.room.reconnect(ys, now);
    const Json st = t.last(ys, "state");
    EXPECT_EQ(st["waiting_for"], x);
    EXPECT_EQ(st["deadline"], 0);
}

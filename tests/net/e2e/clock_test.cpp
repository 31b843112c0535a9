// The 90 s decision clock and the 120 s seat reserve of the real server, run
// in seconds through VESKO_TIME_SCALE.
#include "server_fixture.h"

namespace vesko::test {
namespace {

using Clock = ServerTest;

// Wide margins: on a loaded machine the seat reserve once went by unseen at 0.04.
constexpr double SCALE = 0.1;
constexpr int64_t TURN = int64_t(90000 * SCALE);      // 9 s
constexpr int64_t RESERVE = int64_t(120000 * SCALE);  // 12 s

const Json& seat(const Json& room, int s) {
    return room.at("seats").at(std::size_t(s));
}

TEST_F(Clock, ALateDecisionGoesToTheBotAndAnAbsentSeatToABot) {
    start_server(SCALE);
    auto ana = connect();
    ASSERT_TRUE(ana);
    const auto welcome = ana->hello("Ana", "", device_key(1));
    ASSERT_TRUE(welcome);
    auto bea = player("Bea", 2);
    ASSERT_TRUE(bea);
    ana->keep_alive(300);
    bea->keep_alive(300);
    const std::string code = create_room(*ana);
    ASSERT_TRUE(join_room(*bea, code));

    // Nobody acts: each decision waits for its clock, then the bot takes it.
    ASSERT_TRUE(start_match(*ana));
    const int64_t started = now_ms();
    const Json first = ana->all("state").back();
    const int64_t deadline = first.value("deadline", int64_t(0));
    EXPECT_GT(deadline, TURN / 2);
    EXPECT_LE(deadline, TURN);
    const auto second = ana->next(
        [&](const Json& m) {
            return kind_of(m) == "state" && m.value("seq", 0) == first.value("seq", 0) + 1;
        },
        int(TURN) + 4000);
    ASSERT_TRUE(second) << "the clock never ran out";
    EXPECT_GE(now_ms() - started, TURN * 8 / 10);
    EXPECT_EQ(ana->all("state").size(), 2u);

    // Ana's connection is lost: her seat waits for her, then passes to a bot under her name.
    const int ana_seat = first.value("you", -1);
    ana->socket().abort();
    const int64_t lost_at = now_ms();
    const auto away =
        room_where(*bea, [&](const Json& r) { return !seat(r, ana_seat).value("connected", true); });
    ASSERT_TRUE(away);
    EXPECT_EQ(seat(*away, ana_seat).value("kind", ""), "human");
    const auto taken = room_where(
        *bea, [&](const Json& r) { return seat(r, ana_seat).value("kind", "") == "bot"; },
        int(RESERVE) + 5000);
    ASSERT_TRUE(taken) << "the seat never passed to a bot";
    EXPECT_GE(now_ms() - lost_at, RESERVE * 8 / 10);
    EXPECT_EQ(seat(*taken, ana_seat).value("name", ""), "Ana");
    EXPECT_EQ(taken->value("host", -1), bea->all("room").back().value("you", -2));

    // The session was told "timeout" without a connection and is gone; Ana, by name
    // and device, takes her seat back from the bot.
    auto back = connect();
    ASSERT_TRUE(back);
    back->keep_alive(300);
    const auto fresh = back->hello("Ana", welcome->value("token", ""), device_key(1));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->value("resumed", true), false);
    back->idle(200);
    back->send(record("t", "join", "code", code));
    const auto seated = room_where(*back, [&](const Json& r) { return r.value("code", "") == code; });
    ASSERT_TRUE(seated);
    EXPECT_EQ(seated->value("you", -1), ana_seat);
    EXPECT_EQ(seat(*seated, ana_seat).value("kind", ""), "human");
    const auto state = back->next("state");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->value("you", -1), ana_seat);
    EXPECT_TRUE(back->all("error").empty()) << back->all("error").front().dump();
}

}  // namespace
}  // namespace vesko::test

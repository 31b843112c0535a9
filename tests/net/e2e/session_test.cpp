// Sessions of the real server: a second socket with the same token takes the
// session over, a session outside any room ends with its connection, and a
// seated player who drops mid-match comes back to the same state.
#include <fmt/format.h>

#include "server_fixture.h"

namespace vesko::test {
namespace {

using Session = ServerTest;

bool seat_connected(const Json& room, int seat) {
    const Json& seats = room.at("seats");
    return seat >= 0 && seat < int(seats.size()) && seats[std::size_t(seat)].value("connected", false);
}

TEST_F(Session, ASecondSocketWithTheTokenTakesTheSessionOver) {
    start_server();
    auto first = connect();
    ASSERT_TRUE(first);
    const auto welcome = first->hello("Ana", "", device_key(1));
    ASSERT_TRUE(welcome);
    const std::string token = welcome->value("token", "");
    const int id = welcome->value("id", 0);
    const std::string code = create_room(*first);
    ASSERT_FALSE(code.empty());
    auto other = player("Bea", 2);
    ASSERT_TRUE(other);
    ASSERT_TRUE(join_room(*other, code));
    other->idle(200);
    const std::size_t seen_before = other->messages().size();

    auto second = connect();
    ASSERT_TRUE(second);
    const auto resumed = second->hello("Otro nombre", token, device_key(1));
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->value("resumed", false), true);
    EXPECT_EQ(resumed->value("id", 0), id);
    EXPECT_EQ(resumed->value("token", ""), token);
    ASSERT_TRUE(first->wait_closed(3000));
    EXPECT_EQ(first->close_code(), 4000);
    EXPECT_TRUE(server().wait_line(fmt::format("[vesko] sesión {} reanudada", id), 3000));

    // Back in its seat under its own name, and the room never saw it gone.
    const auto room = room_where(*second, [&](const Json& r) { return r.value("code", "") == code; });
    ASSERT_TRUE(room);
    EXPECT_EQ(room->value("you", -1), 0);
    EXPECT_EQ(room->at("seats")[0].value("name", ""), "Ana");
    EXPECT_TRUE(seat_connected(*room, 0));
    other->idle(300);
    for (std::size_t k = seen_before; k < other->messages().size(); ++k) {
        const Json& m = other->messages()[k];
        if (kind_of(m) == "room") {
            EXPECT_TRUE(seat_connected(m, 0)) << m.dump();
        }
    }
    // The session works on the new socket.
    second->send(record("t", "chat", "text", "hola"));
    const auto chat = other->next("chat");
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->value("name", ""), "Ana");
    EXPECT_EQ(chat->value("seat", -1), 0);
}

TEST_F(Session, ASessionInNoRoomEndsWithItsConnection) {
    start_server();
    std::string token;
    {
        auto c = connect();
        ASSERT_TRUE(c);
        const auto w = c->hello("Ana", "", device_key(1));
        ASSERT_TRUE(w);
        token = w->value("token", "");
    }
    ASSERT_TRUE(server().wait_line("cerrada", 3000));
    auto again = connect();
    ASSERT_TRUE(again);
    const auto w = again->hello("Ana", token, device_key(1));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->value("resumed", true), false);
    EXPECT_NE(w->value("token", ""), token);
}

TEST_F(Session, APlayerWhoDropsMidMatchComesBackToTheSameState) {
    // Quicker bots; the clock of the other player's decision stays long (18 s).
    start_server(0.2);
    auto ana = connect();
    ASSERT_TRUE(ana);
    const auto welcome = ana->hello("Ana", "", device_key(1));
    ASSERT_TRUE(welcome);
    auto bea = player("Bea", 2);
    ASSERT_TRUE(bea);
    const std::string code = create_room(*ana);
    ASSERT_TRUE(join_room(*bea, code));
    ASSERT_TRUE(add_bots(*ana, 1, 3));
    ana->keep_alive(1000);
    bea->keep_alive(1000);

    // Ana plays; Bea holds her first decision, so nothing moves while Ana is away.
    Autoplay ana_plays(*ana, 7, 40);
    ana->send(record("t", "start"));
    const auto bea_turn = bea->next(
        [](const Json& m) { return kind_of(m) == "state" && !m.value("legal", Json::array()).empty(); },
        30000);
    ASSERT_TRUE(bea_turn) << "Bea never had to decide";
    const int64_t seq = bea_turn->value("seq", 0);
    const int bea_seat = bea_turn->value("you", -1);
    const auto ana_state =
        ana->next([&](const Json& m) { return kind_of(m) == "state" && m.value("seq", 0) == seq; });
    ASSERT_TRUE(ana_state);
    const int ana_seat = ana_state->value("you", -1);
    ana_plays.stop();

    ana->socket().abort();
    const auto lost = room_where(*bea, [&](const Json& r) { return !seat_connected(r, ana_seat); });
    ASSERT_TRUE(lost) << "the room did not show Ana's seat as away";

    auto back = connect();
    ASSERT_TRUE(back);
    const auto resumed = back->hello("Ana", welcome->value("token", ""), device_key(1));
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->value("resumed", false), true);
    const auto room = room_where(*back, [&](const Json&) { return true; });
    ASSERT_TRUE(room);
    EXPECT_EQ(room->value("you", -1), ana_seat);
    EXPECT_EQ(room->value("state", ""), "playing");
    const auto state = back->next("state");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->value("seq", 0), seq);
    EXPECT_EQ(state->value("you", -1), ana_seat);
    EXPECT_EQ(state->value("waiting_for", -1), bea_seat);
    EXPECT_TRUE(state->at("events").empty()) << state->at("events").dump();
    EXPECT_TRUE(state->at("legal").empty());
    EXPECT_EQ(state->at("view"), ana_state->at("view"));
    EXPECT_TRUE(room_where(*bea, [&](const Json& r) { return seat_connected(r, ana_seat); }));
    // A join of its own room sends the room record and the state again.
    back->idle(100);
    back->send(record("t", "join", "code", code));
    EXPECT_TRUE(room_where(*back, [&](const Json& r) { return r.value("you", -1) == ana_seat; }));
    const auto again = back->next("state");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->value("seq", 0), seq);
    EXPECT_TRUE(again->at("events").empty());

    // The match goes on from there for both.
    bea->send(record("t", "act", "seq", seq, "i", 0));
    const auto next_state = back->next("state");
    ASSERT_TRUE(next_state);
    EXPECT_EQ(next_state->value("seq", 0), seq + 1);
}

}  // namespace
}  // namespace vesko::test

// Rooms through the service on the real server: a create queued while idle,
// the list, a join by a typed code, chat, host commands and their refusals,
// leaving; and the chat log's cleaning, fed by a scripted server.
#include "fake_server.h"
#include "net_fixture.h"

namespace vesko::test {
namespace {

using NetRoom = NetTest;

TEST_F(NetRoom, CreateListJoinChatAndLeaveOnTheRealServer) {
    start_server();
    Net& ana = make_net("ana", server().port(), "Ana");
    Net& bea = make_net("bea", server().port(), "Bea");
    NetLog& alog = log_of(ana);
    NetLog& blog = log_of(bea);

    // A create while idle connects first and is sent after the welcome.
    EXPECT_TRUE(ana.send(record("t", "create", "name", "Mesa de Ana", "public", true, "password", "")));
    ASSERT_TRUE(wait_until([&] { return !ana.room().value("code", "").empty(); }, 10000))
        << ana.status().toStdString();
    EXPECT_EQ(alog.statuses(), (std::vector<std::string>{"connecting", "online"}));
    const Json room = ana.room();
    const std::string code = room.value("code", "");
    EXPECT_EQ(code.size(), 4u);
    EXPECT_EQ(room.value("name", ""), "Mesa de Ana");
    EXPECT_EQ(room.value("host", -2), 0);
    EXPECT_EQ(ana.you(), 0);
    EXPECT_EQ(room.value("state", ""), "lobby");
    EXPECT_TRUE(room.value("public", false));
    EXPECT_FALSE(room.value("locked", true));
    // Cleaned seats: every field, of its type, on every entry.
    ASSERT_EQ(room.at("seats").size(), 4u);
    for (const Json& s : room.at("seats")) {
        for (const char* k : {"seat", "name", "kind", "connected", "style", "av", "title", "color"})
            EXPECT_TRUE(s.contains(k)) << k << " in " << s.dump();
        EXPECT_TRUE(s.at("seat").is_number_integer());
        EXPECT_TRUE(s.at("av").is_number_integer());
    }
    EXPECT_EQ(room.at("seats")[0].value("name", ""), "Ana");
    EXPECT_EQ(room.at("seats")[0].value("kind", ""), "human");
    EXPECT_EQ(room.at("seats")[1].value("kind", ""), "empty");

    // Bea, not yet connected: a list is not a request that waits.
    EXPECT_FALSE(bea.send(record("t", "list")));
    ASSERT_TRUE(go_online(bea));
    bea.list_rooms();
    ASSERT_TRUE(wait_until([&] { return blog.count("rooms") == 1; }, 5000));
    const Json rooms = blog.all("rooms")[0].args;
    ASSERT_EQ(rooms.size(), 1u) << rooms.dump();
    EXPECT_EQ(rooms[0], record("code", code, "name", "Mesa de Ana", "count", 1, "max", 4));

    // A wrong code is an error; the typed code is trimmed and put in upper case.
    bea.join_room(QStringLiteral("zzzz"));
    ASSERT_TRUE(wait_until([&] { return blog.count("error") == 1; }, 5000));
    EXPECT_EQ(blog.all("error")[0].args[0], "no_room");
    EXPECT_EQ(bea.last_error().value("code", ""), "no_room");
    EXPECT_EQ(Net::error_text("no_room"), "Esa sala no existe. Revisa el código.");
    bea.join_room(QString::fromStdString("  " + QString::fromStdString(code).toLower().toStdString() + " "));
    ASSERT_TRUE(wait_until([&] { return bea.room().value("code", "") == code; }, 5000));
    EXPECT_EQ(bea.you(), 1);
    ASSERT_TRUE(wait_until([&] { return seats_taken(ana.room()) == 2; }, 5000));

    // Chat, trimmed and cut to 120 characters, reaches both, seat and name attached.
    ana.chat(QStringLiteral("   hola   "));
    ana.chat(QStringLiteral("     "));  // nothing to send
    bea.chat(QString(150, QChar('x')));
    ASSERT_TRUE(wait_until([&] { return alog.count("chat") == 2 && blog.count("chat") == 2; }, 5000));
    EXPECT_EQ(alog.all("chat")[0].args, Json::array({0, "Ana", "hola"}));
    EXPECT_EQ(blog.all("chat")[1].args, Json::array({1, "Bea", std::string(120, 'x')}));
    ASSERT_EQ(bea.chat_log().size(), 2u);
    EXPECT_EQ(bea.chat_log()[0], record("seat", 0, "name", "Ana", "text", "hola"));

    // Host commands: only the host, and a bot fills a seat.
    bea.add_bot();
    ASSERT_TRUE(wait_until([&] { return blog.count("error") == 2; }, 5000));
    EXPECT_EQ(blog.all("error")[1].args[0], "not_host");
    ana.add_bot(QStringLiteral("prudente"));
    ASSERT_TRUE(wait_until([&] { return seats_taken(ana.room()) == 3; }, 5000));
    const Json bot = ana.room().at("seats")[2];
    EXPECT_EQ(bot.value("kind", ""), "bot");
    EXPECT_EQ(bot.value("style", ""), "prudente");
    ana.set_opts(record("max_players", 3, "skills", false, "laws", true, "public", true));
    ASSERT_TRUE(wait_until([&] { return ana.room().at("opts").value("max_players", 0) == 3; }, 5000));
    EXPECT_FALSE(ana.room().at("opts").value("skills", true));
    ana.kick(2);
    ASSERT_TRUE(wait_until([&] { return seats_taken(ana.room()) == 2; }, 5000));

    // Kicked, Bea is told she has left: her room data go.
    ana.kick(1);
    ASSERT_TRUE(wait_until([&] { return bea.room().empty(); }, 5000));
    EXPECT_EQ(bea.you(), -1);
    EXPECT_TRUE(blog.all("room").back().args.empty());
    ASSERT_TRUE(wait_until([&] { return seats_taken(ana.room()) == 1; }, 5000));
    bea.join_room(QString::fromStdString(code));
    ASSERT_TRUE(wait_until([&] { return bea.room().value("code", "") == code; }, 5000));
    ASSERT_TRUE(wait_until([&] { return seats_taken(ana.room()) == 2; }, 5000));

    // Bea leaves: her room is gone at once; Ana sees the empty seat.
    const int rooms_signals = blog.count("room");
    bea.leave_room();
    EXPECT_TRUE(bea.room().empty());
    EXPECT_EQ(bea.you(), -1);
    ASSERT_GT(blog.count("room"), rooms_signals);
    EXPECT_TRUE(blog.all("room").back().args.empty());
    ASSERT_TRUE(wait_until([&] { return seats_taken(ana.room()) == 1; }, 5000));

    // Alone, a start is refused with its code and text.
    ana.start_game();
    ASSERT_TRUE(wait_until([&] { return alog.count("error") == 1; }, 5000)) << ana.room().dump();
    EXPECT_EQ(alog.all("error")[0].args[0], "min_players");
    EXPECT_EQ(Net::error_text("min_players"), "Hacen falta al menos 2 jugadores (personas o bots).");

    // Disconnecting forgets the room.
    ana.disconnect_server();
    EXPECT_EQ(ana.status(), "idle");
    EXPECT_TRUE(ana.room().empty());
    EXPECT_EQ(ana.you(), -1);
}

// The server cleans what it sends; the service cleans again what any server sends.
TEST_F(NetRoom, ChatLinesAreCleanedAndTheLogKeepsTheLastThirty) {
    set_scale(0.2);
    FakeServer fake;
    fake.on_message([](FakeServer& s, int conn, const Json& m) {
        if (kind_of(m) != "hello") return;
        // The second connection resumes the session, the third starts a new one.
        s.welcome(conn, conn == 2);
        if (conn != 1) return;
        s.send(conn,
               record("t", "chat", "seat", 2, "name", std::string(40, 'N'), "text", std::string(200, 't')));
        s.send(conn, record("t", "chat", "text", "sin nombre"));
        for (int k = 3; k <= 31; ++k)
            s.send(conn, record("t", "chat", "seat", 1, "name", "Bea", "text", "linea " + std::to_string(k)));
    });
    Net& net = make_net("a", fake.port(), "Ana");
    ASSERT_TRUE(go_online(net));
    NetLog& log = log_of(net);
    ASSERT_TRUE(wait_until([&] { return log.count("chat") == 31; }, 5000)) << log.count("chat");
    EXPECT_EQ(log.all("chat")[0].args, Json::array({2, std::string(16, 'N'), std::string(120, 't')}));
    EXPECT_EQ(log.all("chat")[1].args, Json::array({-1, "?", "sin nombre"}));
    // The 31st line pushed the first out.
    ASSERT_EQ(net.chat_log().size(), 30u);
    EXPECT_EQ(net.chat_log().front(), record("seat", -1, "name", "?", "text", "sin nombre"));
    EXPECT_EQ(net.chat_log().back(), record("seat", 1, "name", "Bea", "text", "linea 31"));
    // A resumed welcome keeps it; a fresh one empties it.
    fake.close(1, 1001);
    ASSERT_TRUE(wait_until([&] { return fake.connections() == 2 && net.is_online(); }, 5000));
    pump(100);
    EXPECT_EQ(net.chat_log().size(), 30u);
    fake.close(2, 1001);
    ASSERT_TRUE(wait_until([&] { return fake.connections() == 3 && net.is_online(); }, 5000));
    pump(100);
    EXPECT_TRUE(net.chat_log().empty());
}

// Records from any server are cleaned before the screens see them, and what is
// not a message at all is passed over without closing the connection.
TEST_F(NetRoom, WhatAServerSendsIsCleanedAndJunkIsIgnored) {
    FakeServer fake;
    fake.on_message([](FakeServer& s, int conn, const Json& m) {
        if (kind_of(m) == "ping") s.send(conn, record("t", "pong"));
        if (kind_of(m) != "hello") return;
        s.welcome(conn);
        for (const char* junk : {"no es json", "[1, 2]", "{\"x\": 1}", "{\"t\": 5}"})
            s.send_text(conn, QString::fromLatin1(junk));
        // Longer than any message the client handles.
        s.send(conn, record("t", "chat", "seat", 0, "name", "Larga", "text", std::string(70000, 'x')));
        s.send(conn,
               record("t", "room", "code", "abcdefghijk", "you", 1.0, "name", std::string(30, 'm'), "seats",
                      Json::array({record("kind", "human", "name", std::string(40, 'A'), "av", 3.0, "color",
                                          "ff00ff00"),
                                   7, Json::object()})));
        s.send(conn,
               record("t", "rooms", "rooms",
                      Json::array({record("code", "abcdefghijk", "name", std::string(30, 'r'), "count", 2.0),
                                   record("code", "WXYZ", "name", "Otra", "count", 1, "max", 4)})));
    });
    Net& net = make_net("a", fake.port(), "Ana");
    ASSERT_TRUE(go_online(net));
    NetLog& log = log_of(net);
    ASSERT_TRUE(wait_until([&] { return log.count("rooms") == 1; }, 5000));
    pump(100);
    EXPECT_EQ(log.count("chat"), 0);
    EXPECT_TRUE(net.chat_log().empty());
    EXPECT_TRUE(net.is_online());
    EXPECT_EQ(fake.connections(), 1);

    const Json room = net.room();
    EXPECT_EQ(room.value("code", ""), "ABCDEFGH");
    EXPECT_EQ(room.value("name", ""), std::string(24, 'm'));
    EXPECT_EQ(room.value("host", -2), -1);
    EXPECT_EQ(net.you(), 1);
    EXPECT_EQ(room.value("state", ""), "lobby");
    EXPECT_EQ(room.at("opts"), Json::object());
    EXPECT_FALSE(room.value("public", true));
    EXPECT_FALSE(room.value("locked", true));
    ASSERT_EQ(room.at("seats").size(), 2u) << room.dump();
    const Json& a = room.at("seats")[0];
    EXPECT_EQ(a, record("seat", 0, "name", std::string(16, 'A'), "kind", "human", "connected", true, "style",
                        "", "av", 3, "title", "", "color", "ff00ff"));
    const Json& b = room.at("seats")[1];
    EXPECT_EQ(b.value("kind", ""), "empty");
    EXPECT_TRUE(b.value("connected", false));
    EXPECT_EQ(b.value("av", 0), -1);

    const Json rooms = log.all("rooms")[0].args;
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0], record("code", "ABCDEFGH", "name", std::string(24, 'r'), "count", 2, "max", 0));
    EXPECT_EQ(rooms[1], record("code", "WXYZ", "name", "Otra", "count", 1, "max", 4));
}

}  // namespace
}  // namespace vesko::test

// Rooms through the real server: create, list, join with and without the
// password, the errors of the room routing, the 33rd room, and the errors of
// "act".
#include <fmt/format.h>

#include "net/protocol.h"
#include "server_fixture.h"

namespace vesko::test {
namespace {

using Rooms = ServerTest;

// Ana, Bea and Cris share one server, and each step relies on the membership left by the one
// before it. Ana stays in the open room, Cris hosts the locked one, and Bea goes from no room to
// the locked one, then to the open one, then out.
TEST_F(Rooms, CreateListJoinAndLeave) {
    start_server();
    auto ana = player("Ana", 1);
    auto bea = player("Bea", 2);
    auto cris = player("Cris", 3);
    ASSERT_TRUE(ana && bea && cris);

    // A room message and a join before any room.
    ana->send(record("t", "add_bot", "style", "azar"));
    auto e = ana->next("error");
    ASSERT_TRUE(e);
    EXPECT_TRUE(is_error(*e, "no_room", "no estás en una sala")) << e->dump();
    // The fresh server has no rooms yet, so the join must fail whatever the code is.
    ana->send(record("t", "join", "code", "IIII"));
    e = ana->next("error");
    ASSERT_TRUE(e);
    EXPECT_TRUE(is_error(*e, "no_room", "esa sala no existe")) << e->dump();

    // The name goes out with spaces at both ends and three in the middle, and has to come back as
    // "Mi mesa". The empty password has to leave the room unlocked.
    const std::string open_code =
        create_room(*ana, record("name", "  Mi   mesa ", "public", true, "password", ""));
    ASSERT_EQ(open_code.size(), 4u);
    for (char ch : open_code) EXPECT_NE(Proto::CODE_CHARS.find(ch), std::string_view::npos) << open_code;
    const auto& rooms = ana->all("room");
    // create_room returned only after a record with a title came, so the last record already has
    // the options applied.
    const Json& rec = rooms.back();
    EXPECT_EQ(rec.value("name", ""), "Mi mesa");
    EXPECT_EQ(rec.value("public", false), true);
    // The fallbacks given to value() differ from the expected results, here true against false, so
    // a field missing from the record fails the check instead of passing unnoticed.
    EXPECT_EQ(rec.value("locked", true), false);
    EXPECT_EQ(rec.value("host", -1), 0);
    EXPECT_EQ(rec.value("you", -1), 0);
    EXPECT_EQ(rec.value("state", ""), "lobby");
    // The create message carried no options of this kind, so these are the server's defaults. The
    // whole object is compared: adding an option on the server means changing this line.
    EXPECT_EQ(rec.at("opts"), record("max_players", 4, "skills", true, "laws", true));
    ASSERT_EQ(rec.at("seats").size(), 4u);
    EXPECT_EQ(rec.at("seats")[0].value("name", ""), "Ana");
    EXPECT_EQ(rec.at("seats")[0].value("kind", ""), "human");
    EXPECT_EQ(rec.at("seats")[1].value("kind", ""), "empty");
    EXPECT_TRUE(server().wait_line(fmt::format("[vesko] sala {} creada (1 salas)", open_code), 3000));

    // Creating is refused while the client sits in a room, whereas a join from inside a room,
    // further down, is accepted.
    ana->send(record("t", "create"));
    e = ana->next("error");
    ASSERT_TRUE(e);
    EXPECT_TRUE(is_error(*e, "bad_msg", "ya estás en una sala")) << e->dump();

    // A locked room, titled after its host, is not listed.
    const std::string locked_code = create_room(*cris, record("public", false, "password", "clave"));
    ASSERT_FALSE(locked_code.empty());
    const Json locked = cris->all("room").back();
    EXPECT_EQ(locked.value("name", ""), "Sala de Cris");
    EXPECT_EQ(locked.value("locked", false), true);
    EXPECT_EQ(locked.value("public", true), false);
    // The whole serialised record is searched, so the password may not show under any key, even to
    // the host.
    EXPECT_EQ(locked.dump().find("clave"), std::string::npos);

    bea->send(record("t", "list"));
    const auto list = bea->next("rooms");
    ASSERT_TRUE(list);
    // Equality with the whole array proves two things at once: the locked room is absent, and an
    // entry holds just these four fields.
    EXPECT_EQ(list->at("rooms"),
              Json::array({record("code", open_code, "name", "Mi mesa", "count", 1, "max", 4)}));

    bea->send(record("t", "join", "code", locked_code, "password", "otra"));
    e = bea->next("error");
    ASSERT_TRUE(e);
    EXPECT_TRUE(is_error(*e, "password")) << e->dump();
    // The code in lower case with spaces, the password with spaces at its ends.
    std::string typed = " " + locked_code + " ";
    // The cast matters because std::tolower is undefined for a negative char other than EOF.
    for (auto& ch : typed) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    bea->send(record("t", "join", "code", typed, "password", "  clave "));
    const auto joined = room_where(*bea, [&](const Json& r) { return r.value("code", "") == locked_code; });
    ASSERT_TRUE(joined);
    // Bea takes the second seat, index 1, and the host stays at seat 0.
    EXPECT_EQ(joined->value("you", -1), 1);
    EXPECT_EQ(joined->value("host", -1), 0);
    EXPECT_TRUE(room_where(*cris, [](const Json& r) { return seats_taken(r) == 2; }));

    // An in-room kind the room does not know, and host commands from a guest.
    bea->send(record("t", "bailar"));
    e = bea->next("error");
    ASSERT_TRUE(e);
    EXPECT_TRUE(is_error(*e, "bad_msg", "mensaje desconocido")) << e->dump();
    bea->send(record("t", "start"));
    e = bea->next("error");
    ASSERT_TRUE(e);
    EXPECT_TRUE(is_error(*e, "not_host", "solo el anfitrión")) << e->dump();

    // Joining another room leaves this one.
    bea->send(record("t", "join", "code", open_code));
    ASSERT_TRUE(room_where(*bea, [&](const Json& r) { return r.value("code", "") == open_code; }));
    EXPECT_TRUE(room_where(*cris, [](const Json& r) { return seats_taken(r) == 1; }));

    bea->send(record("t", "leave"));
    const auto left = bea->next("left");
    ASSERT_TRUE(left);
    EXPECT_EQ(left->value("reason", ""), "leave");
    EXPECT_TRUE(room_where(*ana, [](const Json& r) { return seats_taken(r) == 1; }));
}

// Fills the server up to Proto::MAX_ROOMS, with one client per room because a client already in a
// room may not create another. The log text "(32 salas)" repeats the limit as a literal, so the
// two have to change together.
TEST_F(Rooms, TheThirtyThirdRoomIsRefused) {
    start_server();
    std::vector<std::unique_ptr<WsClient>> hosts;
    for (int k = 0; k < Proto::MAX_ROOMS; ++k) {
        // The vector owns the clients, so every host stays connected for the whole test. Devices 0
        // to 31 are used here and 100 for the latecomer, which keeps the device keys distinct.
        hosts.push_back(player(fmt::format("H{}", k), k));
        ASSERT_TRUE(hosts.back());
        ASSERT_FALSE(create_room(*hosts.back()).empty()) << "room " << k + 1;
    }
    EXPECT_TRUE(server().wait_line("(32 salas)", 3000));
    auto late = player("Tarde", 100);
    ASSERT_TRUE(late);
    late->send(record("t", "create"));
    const auto e = late->next("error");
    ASSERT_TRUE(e);
    EXPECT_TRUE(is_error(*e, "room_full", "no caben más salas")) << e->dump();
    EXPECT_TRUE(late->all("room").empty());

    // A host leaves its lobby: the empty room closes, and there is space for one more.
    const std::string gone = hosts.front()->all("room").back().value("code", "");
    hosts.front()->send(record("t", "leave"));
    // The leave and the next create travel on different connections, so their order at the server
    // is not fixed. Waiting for the closing line makes sure the place is free before the create is
    // sent.
    EXPECT_TRUE(server().wait_line(fmt::format("[vesko] sala {} cerrada", gone), 3000)) << server().output();
    EXPECT_FALSE(create_room(*late).empty());
}

// Takes two people from the lobby into a match, sends acts that must each be refused without
// moving the game, and ends with one that is accepted. The case texts are built once from one seq,
// so a refused act that advanced the game would spoil the cases after it.
TEST_F(Rooms, ActsThatAreRefused) {
    // Slow bots do not matter: two people and no bot.
    start_server();
    auto ana = player("Ana", 1);
    auto bea = player("Bea", 2);
    ASSERT_TRUE(ana && bea);
    const std::string code = create_room(*ana);
    ASSERT_TRUE(join_room(*bea, code));

    ana->send(record("t", "act", "seq", 1, "i", 0));
    auto e = ana->next("error");
    ASSERT_TRUE(e);
    EXPECT_TRUE(is_error(*e, "bad_msg", "no hay partida")) << e->dump();

    ana->send(record("t", "start"));
    const auto first = ana->next("state");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value("seq", 0), 1);
    // Both clients need their first state before the roles are assigned, because the last state of
    // each is read below.
    ASSERT_TRUE(bea->next("state"));
    const int w = first->value("waiting_for", -1);
    ASSERT_TRUE(w == 0 || w == 1);
    // Either seat may begin. Ana created the room and holds seat 0, Bea holds seat 1, so
    // waiting_for 1 makes Bea the mover.
    WsClient& mover = w == 0 ? *ana : *bea;
    WsClient& other = w == 0 ? *bea : *ana;
    const Json mover_state = mover.all("state").back();
    const int64_t seq = mover_state.value("seq", int64_t(0));
    const auto legal = int64_t(mover_state.at("legal").size());
    ASSERT_GT(legal, 0);
    EXPECT_TRUE(other.all("state").back().at("legal").empty());

    // The messages are kept as raw text so that a case can spell out a quoted seq, a fraction or a
    // missing field. The client is held by reference and has to outlive the list.
    struct Case {
        const char* what;
        WsClient& from;
        std::string text;
        const char* code;
        const char* detail;
    };
    // Valid positions run from 0 to legal - 1, so `legal` and -1 are the nearest values outside. A
    // field that is missing or of the wrong type gets the bare "bad_msg" text, while a whole
    // number out of range gets its own message. In the format strings a doubled brace prints one:
    // seq 1 gives {"t":"act","seq":1,"i":0}.
    const std::vector<Case> cases = {
        {"from the seat that need not act", other, fmt::format(R"({{"t":"act","seq":{},"i":0}})", seq),
         "stale", "estado antiguo"},
        {"an old seq", mover, fmt::format(R"({{"t":"act","seq":{},"i":0}})", seq - 1), "stale",
         "estado antiguo"},
        {"a later seq", mover, fmt::format(R"({{"t":"act","seq":{},"i":0}})", seq + 5), "stale",
         "estado antiguo"},
        {"seq as text", mover, fmt::format(R"({{"t":"act","seq":"{}","i":0}})", seq), "bad_msg", "bad_msg"},
        {"no i", mover, fmt::format(R"({{"t":"act","seq":{}}})", seq), "bad_msg", "bad_msg"},
        {"i not whole", mover, fmt::format(R"({{"t":"act","seq":{},"i":0.5}})", seq), "bad_msg", "bad_msg"},
        {"i past the list", mover, fmt::format(R"({{"t":"act","seq":{},"i":{}}})", seq, legal), "bad_msg",
         "acción fuera de rango"},
        {"i below 0", mover, fmt::format(R"({{"t":"act","seq":{},"i":-1}})", seq), "bad_msg",
         "acción fuera de rango"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.from.send_text(QByteArray::fromStdString(k.text));
        const auto refused = k.from.next("error");
        ASSERT_TRUE(refused);
        EXPECT_TRUE(is_error(*refused, k.code, k.detail)) << refused->dump();
        k.from.idle(60);
    }
    // Nothing moved meanwhile.
    EXPECT_EQ(mover.all("state").size(), 1u);

    // Whole reals count as whole numbers: this act is taken.
    const std::size_t errors = mover.all("error").size();
    // With seq 1 and three legal actions this sends "seq":1.0 and "i":2.0, the last valid
    // position.
    mover.send_text(
        QByteArray::fromStdString(fmt::format(R"({{"t":"act","seq":{}.0,"i":{}.0}})", seq, legal - 1)));
    // The state is awaited at the other seat, which shows that an accepted act reaches both
    // players and raises seq by exactly one.
    const auto moved = other.next("state");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->value("seq", 0), seq + 1);
    EXPECT_EQ(mover.all("error").size(), errors);
}

}  // namespace
}  // namespace vesko::test

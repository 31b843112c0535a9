// Connections of the real server: the listening line and a port in use, what
// it does with bad or oversized messages, the hello and its refusals, the
// message rate, the connection limit, the close of a silent connection and the
// shutdown.
#include <fmt/format.h>

#include <regex>

#include "net/protocol.h"
#include "server_fixture.h"

namespace vesko::test {
namespace {

using Connection = ServerTest;

// Matches by plain substring and keeps duplicates in log order, so a caller can check how often a
// line was written and not just that it appeared.
std::vector<std::string> lines_with(ServerProcess& s, const std::string& needle) {
    std::vector<std::string> out;
    for (const auto& line : s.lines())
        if (line.find(needle) != std::string::npos) out.push_back(line);
    return out;
}

// Starts a second server process on the port the first one holds. The first must log its listening
// line before anything else; the second must exit with code 1 after naming the port it could not
// open.
TEST_F(Connection, ListensOnAFreePortAndExitsWhenThePortIsTaken) {
    ServerProcess& s = start_server();
    ASSERT_TRUE(s.running());
    const auto first = s.lines().front();
    EXPECT_EQ(first, fmt::format("[vesko] escuchando en el puerto {} (v{}, proto {})", s.port(),
                                 Proto::VERSION(), Proto::PROTO));
    ServerProcess::Options o;
    o.user_dir = (dir() / "second").string();
    o.port = s.port();
    o.perfil_port = 1;
    o.perfil_key = (dir() / "perfil" / "perfil.key").string();
    ServerProcess second(VESKO_EXE, o);
    EXPECT_FALSE(second.running());
    EXPECT_EQ(second.wait_exit(10000), 1);
    // The error number depends on the platform and may be negative, so only its form is checked.
    // regex_match needs the whole line to fit, so extra text around the message fails too.
    const std::regex refused(
        fmt::format(R"(\[vesko\] no se pudo abrir el puerto {} \(error -?\d+\))", s.port()));
    bool found = false;
    for (const auto& line : second.lines()) found = found || std::regex_match(line, refused);
    EXPECT_TRUE(found) << second.output();
}

TEST_F(Connection, MessagesThatAreNotMessagesGetAnErrorAndTheConnectionStays) {
    start_server();
    auto c = connect();
    ASSERT_TRUE(c);
    // Well-formed JSON with a valid type, so only its nesting of 100 arrays can be the reason it
    // is refused.
    std::string deep = R"({"t":"ping","x":)";
    for (int k = 0; k < 100; ++k) deep += "[";
    for (int k = 0; k < 100; ++k) deep += "]";
    deep += "}";
    // Three kinds of bad input: text that does not parse, JSON that is not an object, and objects
    // whose "t" is missing or not a string.
    const std::vector<std::string> bad = {
        "not json",   R"({"t":)",      "[1,2]", "42",   R"("ping")",         "{}",
        R"({"t":5})", R"({"t":null})", "",      "null", R"({"t":["ping"]})", deep};
    // Before the hello, and again within a session.
    for (int round = 0; round < 2; ++round) {
        // The same connection goes on to the second round, so the hello also shows that twelve bad
        // messages before it did not use up the chance to open a session.
        if (round == 1) {
            ASSERT_TRUE(c->hello("Ana"));
        }
        for (const auto& text : bad) {
            c->send_text(QByteArray::fromStdString(text));
            const auto e = c->next("error");
            ASSERT_TRUE(e) << text;
            EXPECT_TRUE(is_error(*e, "bad_msg", "JSON inválido")) << text << " -> " << e->dump();
            // Kept under the message rate.
            c->idle(60);
        }
        // Leaves time for a late close to arrive; without the wait, is_open() could still be true
        // for a connection about to end.
        c->idle(100);
        EXPECT_TRUE(c->is_open());
    }
    // A message that came as binary is read as text all the same.
    c->send_binary(R"({"t":"ping"})");
    EXPECT_TRUE(c->next("pong"));
    c->send(record("t", "ping"));
    EXPECT_TRUE(c->next("pong"));
    EXPECT_TRUE(c->is_open());
}

TEST_F(Connection, AConnectionWithoutAHelloIsClosed) {
    // The 5 s wait for a hello, scaled to 0.5 s.
    start_server(0.1);
    auto silent = connect();
    ASSERT_TRUE(silent);
    const int64_t opened = now_ms();
    const auto e = silent->next("error", 5000);
    ASSERT_TRUE(e);
    EXPECT_TRUE(is_error(*e, "bad_msg", "hello requerido")) << e->dump();
    // The scaled wait is 5 s x 0.1 = 500 ms. The clock here starts only once connect() has
    // returned, so the measured time can be a little shorter, and 400 leaves room for that.
    EXPECT_GE(now_ms() - opened, 400);
    ASSERT_TRUE(silent->wait_closed(3000));
    EXPECT_EQ(silent->close_code(), 1008);

    // A first message that is not a hello: the same error at once, and the same close.
    for (const Json& first : {record("t", "ping"), record("t", "create", "name", "x"), record("t", "list")}) {
        auto c = connect();
        ASSERT_TRUE(c);
        c->send(first);
        // Must stay below the 500 ms hello wait. The timeout sends the very same error, so only an
        // answer within 400 ms shows that the message itself was refused.
        const auto refused = c->next("error", 400);
        ASSERT_TRUE(refused) << first.dump();
        EXPECT_TRUE(is_error(*refused, "bad_msg", "hello requerido")) << refused->dump();
        ASSERT_TRUE(c->wait_closed(3000));
        EXPECT_EQ(c->close_code(), 1008);
        EXPECT_TRUE(c->all("pong").empty());
    }
}

// Each case changes one field of a good hello, so the refusal can only come from that field. All
// of them must end in an error with the exact code and detail, then close code 1008.
TEST_F(Connection, HellosThatAreRefusedCloseTheConnection) {
    start_server();
    const std::string version_detail = "versión " + Proto::VERSION() + " requerida";
    struct Case {
        const char* what;
        Json hello;
        const char* code;
        std::string detail;
    };
    Json base = WsClient::hello_msg("Ana");
    // Works on a copy of the base hello, so changes do not pile up from case to case. A discarded
    // Json value marks a key to be removed instead of set.
    auto with = [&](const char* key, Json value) {
        Json h = base;
        if (value.is_discarded())
            h.erase(key);
        else
            h[key] = value;
        return h;
    };
    // The protocol plus 0.5 catches a check that converts to int first: the fraction would be cut
    // off and the number would pass.
    const std::vector<Case> cases = {
        {"another version", with("v", "0.0.1"), "version", version_detail},
        {"version as a number", with("v", 1), "version", version_detail},
        {"no version", with("v", Json(Json::value_t::discarded)), "version", version_detail},
        {"another protocol", with("proto", Proto::PROTO - 1), "version", version_detail},
        {"protocol as text", with("proto", std::to_string(Proto::PROTO)), "version", version_detail},
        {"protocol not whole", with("proto", Proto::PROTO + 0.5), "version", version_detail},
        {"empty name", with("name", ""), "bad_name", "nombre inválido"},
        {"only spaces", with("name", "    "), "bad_name", "nombre inválido"},
        {"only invisible characters", with("name", "\a\u200b\u202e\ufeff\u0085"), "bad_name",
         "nombre inválido"},
        {"a number for a name", with("name", 42), "bad_name", "nombre inválido"},
        {"no name", with("name", Json(Json::value_t::discarded)), "bad_name", "nombre inválido"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto c = connect();
        ASSERT_TRUE(c);
        c->send(k.hello);
        // Also accepts a welcome, so a hello let in by mistake fails at once with its dump instead
        // of running into the timeout.
        const auto e =
            c->next([](const Json& m) { return kind_of(m) == "error" || kind_of(m) == "welcome"; });
        ASSERT_TRUE(e);
        EXPECT_TRUE(is_error(*e, k.code, k.detail)) << e->dump();
        ASSERT_TRUE(c->wait_closed(3000));
        EXPECT_EQ(c->close_code(), 1008);
    }

    // The protocol number as the real 2.0 passes, and a name is cleaned before it is used.
    auto c = connect();
    ASSERT_TRUE(c);
    std::string text = WsClient::hello_msg("  Ana\a  Bel   ").dump();
    const std::string proto_key = "\"proto\":" + std::to_string(Proto::PROTO);
    // Relies on dump() writing no space after the colon. If the key text were not found, replace()
    // would throw std::out_of_range.
    text.replace(text.find(proto_key), proto_key.size(), proto_key + ".0");
    c->send_text(QByteArray::fromStdString(text));
    const auto w = c->next("welcome");
    ASSERT_TRUE(w);
    // The default is the opposite of the expected value, so a welcome without the field fails as
    // well.
    EXPECT_EQ(w->value("resumed", true), false);
    EXPECT_EQ(w->value("version", ""), Proto::VERSION());
    EXPECT_EQ(w->value("proto", 0), Proto::PROTO);
    EXPECT_TRUE(std::regex_match(w->value("token", ""), std::regex("[0-9a-f]{32}"))) << w->dump();
    const int id = w->value("id", 0);
    EXPECT_TRUE(server().wait_line(fmt::format("[vesko] sesión {}: Ana Bel", id), 3000)) << server().output();
    // A second hello on the same connection opens no second session: outside a room it is a room message.
    c->send(WsClient::hello_msg("Otra"));
    const auto e = c->next("error");
    ASSERT_TRUE(e);
    EXPECT_TRUE(is_error(*e, "no_room", "no estás en una sala")) << e->dump();
    EXPECT_EQ(c->all("welcome").size(), 1u);
    EXPECT_TRUE(c->is_open());
}

TEST_F(Connection, MessagesAboveTheSizeLimitCloseTheConnection) {
    start_server();
    // Pads a ping with whole units up to, and never past, the given size. The bare text has 21
    // bytes: for 30 bytes, "x" fits nine times and gives exactly 30, while a two-byte unit fits
    // four times and gives 29.
    auto ping_of_size = [](std::size_t bytes, const std::string& unit) {
        std::string text = R"({"t":"ping","pad":""})";
        std::string pad;
        while (text.size() + pad.size() + unit.size() <= bytes) pad += unit;
        // The last two characters are the closing quote and brace, so the padding lands inside the
        // "pad" string and the JSON stays valid.
        text.insert(text.size() - 2, pad);
        return text;
    };
    const std::string fits = ping_of_size(Proto::MAX_MSG_BYTES, "x");
    ASSERT_EQ(fits.size(), std::size_t(Proto::MAX_MSG_BYTES));
    std::string over = fits;
    over.insert(over.size() - 2, "x");
    ASSERT_EQ(over.size(), std::size_t(Proto::MAX_MSG_BYTES) + 1);
    // Two-byte characters: far fewer characters than the limit, but more bytes.
    std::string wide = ping_of_size(Proto::MAX_MSG_BYTES, "\u00f1");
    // The padded text ends at the limit or one byte short of it, so one more two-byte unit goes
    // over in both cases.
    wide.insert(wide.size() - 2, "\u00f1");

    // Stays connected to the end of the test, to show that closing the oversized senders leaves
    // other connections alone.
    auto c = player("Ana", 1);
    ASSERT_TRUE(c);
    c->send_text(QByteArray::fromStdString(fits));
    EXPECT_TRUE(c->next("pong"));

    struct Case {
        const char* what;
        std::string text;
        bool binary;
    };
    for (const Case& k : {Case{"one byte over", over, false}, Case{"one byte over, binary", over, true},
                          Case{"two-byte characters", wide, false}}) {
        SCOPED_TRACE(k.what);
        auto big = player("Bea", 2);
        ASSERT_TRUE(big);
        if (k.binary)
            big->send_binary(QByteArray::fromStdString(k.text));
        else
            big->send_text(QByteArray::fromStdString(k.text));
        const auto e = big->next("error");
        ASSERT_TRUE(e);
        EXPECT_TRUE(is_error(*e, "bad_msg", "mensaje demasiado grande")) << e->dump();
        ASSERT_TRUE(big->wait_closed(3000));
        EXPECT_EQ(big->close_code(), 1009);
        EXPECT_TRUE(big->all("pong").empty());
    }
    // Far past what the inbound buffer holds: the connection ends the same way.
    auto huge = player("Cris", 3);
    ASSERT_TRUE(huge);
    // Only the close is checked here, not an error message before it.
    huge->send_text(QByteArray::fromStdString(ping_of_size(4 * Proto::MAX_MSG_BYTES, "x")));
    ASSERT_TRUE(huge->wait_closed(3000));
    EXPECT_EQ(huge->close_code(), 1009);
    EXPECT_TRUE(huge->all("pong").empty());
    EXPECT_TRUE(c->is_open());
}

TEST_F(Connection, TheTwentyFirstMessageOfABurstClosesTheConnection) {
    start_server();
    auto c = player("Ana", 1);
    ASSERT_TRUE(c);
    // The hello took one message of the bucket: let it fill up again.
    c->idle(1100);
    // Sent without a pause: at twenty a second the bucket gains a message about every 50 ms, and a
    // slower burst would let more through.
    for (int k = 0; k < Proto::MSG_PER_SEC + 1; ++k) c->send(record("t", "ping"));
    const auto e = c->next("error", 3000);
    ASSERT_TRUE(e);
    EXPECT_TRUE(is_error(*e, "rate", "demasiados mensajes")) << e->dump();
    ASSERT_TRUE(c->wait_closed(3000));
    EXPECT_EQ(c->close_code(), 1008);
    // The messages within the limit are still answered; only the one above it is not.
    EXPECT_EQ(c->all("pong").size(), std::size_t(Proto::MSG_PER_SEC));

    // Twenty a second, steadily, pass.
    auto steady = player("Bea", 2);
    ASSERT_TRUE(steady);
    for (int k = 0; k < 50; ++k) {
        steady->send(record("t", "ping"));
        // 55 ms apart is about 18 messages a second. Fifty of them are more than one full bucket
        // holds, so they pass only if it refills on the way.
        steady->idle(55);
    }
    steady->idle(200);
    EXPECT_TRUE(steady->is_open());
    EXPECT_EQ(steady->all("pong").size(), 50u);
    EXPECT_TRUE(steady->all("error").empty());
}

TEST_F(Connection, TheSixtyFifthConnectionIsDropped) {
    start_server();
    std::vector<std::unique_ptr<WsClient>> open;
    for (int k = 0; k < Proto::MAX_CONNS; ++k) {
        open.push_back(player(fmt::format("P{}", k), k));
        ASSERT_TRUE(open.back()) << "connection " << k + 1;
    }
    // The 64 is written out while the loop follows MAX_CONNS, so a change of the limit shows up
    // here.
    EXPECT_TRUE(server().wait_line(fmt::format("(64 en total)"), 3000));
    auto extra = connect();
    if (extra) {
        // The handshake may have finished before the drop: no session comes of it.
        extra->send(WsClient::hello_msg("Extra"));
        EXPECT_TRUE(extra->wait_closed(3000));
        EXPECT_TRUE(extra->all("welcome").empty());
    }
    EXPECT_TRUE(server().wait_line("[vesko] conexión rechazada: servidor lleno", 3000)) << server().output();
    EXPECT_EQ(lines_with(server(), "conexión rechazada").size(), 1u);
    // The newcomer is the one turned away; no earlier connection is dropped to make room.
    for (auto& c : open) EXPECT_TRUE(c->is_open());

    // One leaves: there is room for one again.
    open.front().reset();
    // Waits until the server has logged the close. A connection made sooner could still find all
    // 64 places counted as taken.
    EXPECT_TRUE(server().wait_line("cerrada", 3000));
    auto again = player("Otra", 99);
    EXPECT_TRUE(again);
}

TEST_F(Connection, ASilentConnectionIsClosedAfterAMinute) {
    // A minute, scaled to 3 s.
    start_server(0.05);
    auto silent = player("Ana", 1);
    auto talking = player("Bea", 2);
    ASSERT_TRUE(silent && talking);
    const int64_t start = now_ms();
    talking->keep_alive(500);
    ASSERT_TRUE(silent->wait_closed(10000));
    const int64_t after = silent->closed_at() - start;
    // The silence began before start was taken, while the second player was still connecting, so a
    // little less than 3000 ms is accepted. The upper bound leaves slack for a slow machine.
    EXPECT_GE(after, 2500);
    EXPECT_LE(after, 8000);
    // One more second takes the talking client well past the 3 s limit, so its keep-alive messages
    // must be what holds it open.
    talking->idle(1000);
    EXPECT_TRUE(talking->is_open());
    EXPECT_TRUE(talking->all("error").empty());
}

TEST_F(Connection, ShuttingDownClosesEveryConnectionWith1001) {
    start_server();
    auto ana = player("Ana", 1);
    // Never sends a hello, so the shutdown is also tested on a connection without a session.
    auto bare = connect();
    ASSERT_TRUE(ana && bare);
    ASSERT_FALSE(create_room(*ana).empty());
    server().stop();
    // A timeout of zero: the process must already have ended, with exit code 0, when stop()
    // returns.
    EXPECT_EQ(server().wait_exit(0), 0);
    for (WsClient* c : {ana.get(), bare.get()}) {
        ASSERT_TRUE(c->wait_closed(3000));
        EXPECT_EQ(c->close_code(), 1001);
    }
    EXPECT_TRUE(server().wait_line("[vesko] apagando", 0)) << server().output();
}

}  // namespace
}  // namespace vesko::test

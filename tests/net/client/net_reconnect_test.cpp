// Keeping the connection: the retry schedule after a loss, a welcome that
// starts the count again, silence that closes, and a match on the real server
// that survives a cut connection and resumes in its seat.
#include <numeric>

#include "fake_server.h"
#include "net_fixture.h"

namespace vesko::test {
namespace {

using NetReconnect = NetTest;

constexpr double RETRY_S[14] = {1, 2, 3, 5, 5, 8, 8, 10, 10, 10, 10, 10, 10, 10};

// Connection 1 and `welcomed_again` are welcomed and then closed by the server;
// every other attempt is closed as soon as it opens. After the first loss the
// service makes 14 attempts; the welcome on attempt 4 starts the count again,
// so 14 more follow it before the service gives up.
TEST_F(NetReconnect, RetriesFollowTheScheduleAndAWelcomeStartsTheCountAgain) {
    const double scale = 0.04;
    set_scale(scale);
    const int welcomed_again = 5;
    FakeServer fake;
    fake.on_open = [&](FakeServer& s, int conn) {
        if (conn != 1 && conn != welcomed_again) s.close(conn, 1000);
    };
    fake.on_message([&](FakeServer& s, int conn, const Json& m) {
        if (kind_of(m) != "hello") return;
        s.welcome(conn);
        s.close(conn, 1001);
    });
    Net& net = make_net("a", fake.port(), "Ana");
    net.connect_server();
    ASSERT_TRUE(wait_status(net, "failed", 30000))
        << net.status().toStdString() << " after " << fake.connections() << " connections";
    pump(500);
    EXPECT_EQ(fake.connections(), welcomed_again + 14);
    EXPECT_EQ(log_of(net).count("closed"), 1);
    EXPECT_EQ(net.status(), "failed");
    // Each retry hello carried the token of the welcome.
    for (const auto& h : fake.all("hello")) {
        if (h.conn > 1) {
            EXPECT_EQ(h.msg.value("token", ""), FakeServer::TOKEN) << "connection " << h.conn;
        }
    }

    // The gaps between attempts, against the schedule: each at least half its
    // wait, and the whole run of 14 neither much shorter nor far longer.
    auto gaps_from = [&](int first_lost) {
        std::vector<double> gaps;
        for (int k = first_lost + 1; k <= first_lost + 14 && k <= fake.connections(); ++k)
            gaps.push_back(double(fake.opened_at(k) - fake.opened_at(k - 1)));
        return gaps;
    };
    const auto second = gaps_from(welcomed_again);
    ASSERT_EQ(second.size(), 14u);
    double expected_total = 0;
    for (int k = 0; k < 14; ++k) {
        const double want = RETRY_S[k] * 1000 * scale;
        expected_total += want;
        EXPECT_GE(second[std::size_t(k)], 0.5 * want) << "gap before attempt " << k + 1;
    }
    const double total = std::accumulate(second.begin(), second.end(), 0.0);
    EXPECT_GE(total, 0.8 * expected_total);
    EXPECT_LE(total, 2.0 * expected_total + 3000);
    // The three retries before the second welcome waited 1, 2 and 3 s: the
    // fifth attempt came after 1 + 2 + 3 + 5 s, not after a fresh count.
    const double first_run = double(fake.opened_at(welcomed_again) - fake.opened_at(1));
    EXPECT_GE(first_run, 0.8 * (1 + 2 + 3 + 5) * 1000 * scale);
    std::cout << "[ figures  ] 14 retries took " << total << " ms for " << expected_total
              << " ms of scheduled waits\n";
}

// With pongs the connection stays; with none at all it is closed after 45 s
// of silence and the retries begin.
TEST_F(NetReconnect, FortyFiveSecondsOfSilenceCloseTheConnection) {
    const double scale = 0.05;  // pings every 0.75 s, silence limit 2.25 s
    set_scale(scale);
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "pongs" : "silence");
        FakeServer fake;
        int64_t welcomed_at = 0;
        fake.on_message([&](FakeServer& s, int conn, const Json& m) {
            if (kind_of(m) == "hello" && conn == 1) {
                s.welcome(conn);
                welcomed_at = now_ms();
            }
            if (kind_of(m) == "ping" && answers) s.send(conn, record("t", "pong"));
        });
        Net& net = make_net(answers ? "a" : "b", fake.port(), "Ana");
        ASSERT_TRUE(go_online(net));
        const int limit_ms = int(45 * 1000 * scale);
        if (answers) {
            pump(2 * limit_ms);
            EXPECT_EQ(net.status(), "online");
            EXPECT_EQ(fake.connections(), 1);
            EXPECT_GE(fake.all("ping").size(), 4u);
            continue;
        }
        ASSERT_TRUE(wait_until([&] { return fake.closed_at(1) != 0; }, 4 * limit_ms + 2000));
        const double silent_for = double(fake.closed_at(1) - welcomed_at);
        EXPECT_GE(silent_for, 0.8 * limit_ms);
        EXPECT_LE(silent_for, 2.0 * limit_ms + 1000);
        // It pinged every 15 s meanwhile.
        EXPECT_GE(fake.all("ping").size(), 2u);
        // And tries again.
        EXPECT_TRUE(wait_until([&] { return fake.connections() >= 2; }, 5000));
        const auto st = log_of(net).statuses();
        EXPECT_NE(std::find(st.begin(), st.end(), "reconnecting"), st.end());
    }
}

// A match on the real server through a proxy that the test cuts: the service
// reconnects on its own, the server takes the session up again, the seat and
// the room are kept, and a request queued during the loss is dropped.
TEST_F(NetReconnect, ALostConnectionMidMatchResumesInTheSameSeat) {
    set_scale(0.2);  // retry after 0.2 s
    start_server(0.2);
    CutProxy proxy(server().port());
    Net& net = make_net("a", proxy.port(), "Ana");
    ASSERT_TRUE(go_online(net));
    const QString token = net.token;
    NetLog& log = log_of(net);
    net.create_room(record("name", "Mesa", "public", false, "password", ""));
    ASSERT_TRUE(wait_until([&] { return !net.room().value("code", "").empty(); }, 5000));
    net.add_bot(QStringLiteral("azar"));
    net.add_bot(QStringLiteral("azar"));
    ASSERT_TRUE(wait_until([&] { return seats_taken(net.room()) == 3; }, 5000));
    const std::string code = net.room().value("code", "");
    const int seat = net.you();
    net.start_game();
    ASSERT_TRUE(wait_until([&] { return !net.last_state().empty(); }, 10000));
    ASSERT_EQ(net.room().value("state", ""), "playing");

    // The network goes, and stays away for a few attempts.
    proxy.set_refusing(true);
    const int before = proxy.accepted();
    proxy.cut();
    ASSERT_TRUE(wait_status(net, "reconnecting", 5000)) << net.status().toStdString();
    ASSERT_TRUE(wait_until([&] { return proxy.accepted() >= before + 2; }, 10000));
    // The room data outlive the loss.
    EXPECT_EQ(net.room().value("code", ""), code);
    EXPECT_EQ(net.you(), seat);
    // A create made now is queued; anything else is refused.
    EXPECT_TRUE(net.send(record("t", "create", "name", "Otra", "public", false, "password", "")));
    EXPECT_FALSE(net.send(record("t", "list")));

    const std::size_t states_before = log.all("state").size();
    proxy.set_refusing(false);
    ASSERT_TRUE(wait_status(net, "online", 10000)) << net.status().toStdString();
    EXPECT_EQ(net.token, token);
    EXPECT_TRUE(server().wait_line("reanudada", 3000));
    // The server sends the current state again; the seat is the same.
    ASSERT_TRUE(wait_until([&] { return log.all("state").size() > states_before; }, 5000));
    EXPECT_EQ(net.you(), seat);
    EXPECT_EQ(net.last_state().value("you", -1), seat);
    pump(500);
    // The queued create never reached the server: one room only, and still ours.
    int created = 0;
    for (const auto& line : server().lines())
        if (line.find("creada") != std::string::npos) ++created;
    EXPECT_EQ(created, 1);
    EXPECT_EQ(net.room().value("code", ""), code);
    // Statuses: online, then reconnecting through the loss, then online again.
    const auto st = log.statuses();
    ASSERT_GE(st.size(), 4u);
    EXPECT_EQ(st[0], "connecting");
    EXPECT_EQ(st[1], "online");
    EXPECT_EQ(st[2], "reconnecting");
    EXPECT_EQ(st.back(), "online");
    EXPECT_EQ(log.count("closed"), 0);
}

// The real server that goes away and comes back on the same port: the service
// keeps trying on the schedule and is welcomed as a new session.
TEST_F(NetReconnect, AServerThatRestartsIsFoundAgain) {
    set_scale(0.05);
    start_server();
    const int port = server().port();
    Net& net = make_net("a", port, "Ana");
    ASSERT_TRUE(go_online(net));
    net.create_room(record("name", "Mesa", "public", false, "password", ""));
    ASSERT_TRUE(wait_until([&] { return !net.room().empty(); }, 5000));
    _server.reset();
    ASSERT_TRUE(wait_status(net, "reconnecting", 5000));
    pump(300);  // a few attempts against nobody
    EXPECT_FALSE(net.room().empty());
    // The same server again on the same port (no profile service: port 1 refuses at once).
    ServerProcess::Options o;
    o.user_dir = (dir() / "server").string();
    o.port = port;
    o.perfil_port = 1;
    o.perfil_key = (dir() / "perfil" / "perfil.key").string();
    _server = std::make_unique<ServerProcess>(VESKO_EXE, o);
    ASSERT_TRUE(_server->running()) << _server->output();
    ASSERT_TRUE(wait_status(net, "online", 10000)) << net.status().toStdString();
    // The old token means nothing to the new process: a fresh session, the room data cleared.
    EXPECT_TRUE(server().wait_line(": Ana", 3000));
    EXPECT_TRUE(net.room().empty());
    EXPECT_EQ(net.you(), -1);
    ASSERT_FALSE(log_of(net).all("room").empty());
    EXPECT_TRUE(log_of(net).all("room").back().args.empty());
}

}  // namespace
}  // namespace vesko::test

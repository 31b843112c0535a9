// The connection service against a scripted WebSocket server in this process,
// which shows what the real server cannot be made to do on cue: late or
// missing answers, refusals, resumed sessions. Its settings file is checked on disk.
#include "net/net.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>
#include <functional>
#include <memory>

#include "core/utf8.h"
#include "spin.h"
#include "ui/kit/cfg_file.h"

namespace vesko {
namespace {

using testing::spin;

// Client and server share this thread, so nothing moves unless the event loop runs; a plain sleep
// would block both. The condition is tested before the time, so one that already holds returns
// true without handling a single event. After `ms` without success the result is false, which the
// callers turn into a test failure.
bool wait_until(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A server that records what each connection sends and answers only when told.
class FakeServer {
  public:
    // `got` and `at` grow together: at[i] is the arrival time of got[i].
    struct Conn {
        QWebSocket* ws;
        std::vector<Json> got;
        std::vector<qint64> at;  // arrival times, ms
    };

    FakeServer() : _server(QStringLiteral("fake"), QWebSocketServer::NonSecureMode) {
        _clock.start();
        // Port 0 lets the system pick a free port, so runs side by side do not collide. Tests read
        // the real one through port().
        _server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_server, &QWebSocketServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied here.
            while (QWebSocket* ws = _server.nextPendingConnection()) {
                // Held by both `conns` and the message handler. As `conns` stores pointers, a
                // Conn& taken from last() stays valid when later connections make the vector grow.
                auto c = std::make_shared<Conn>(Conn{ws, {}, {}});
                conns.push_back(c);
                QObject::connect(ws, &QWebSocket::textMessageReceived, [this, c](const QString& text) {
                    c->got.push_back(Json::parse(text.toStdString()));
                    c->at.push_back(_clock.elapsed());
                    // The hello is recorded before it is answered, so a test that sees the service
                    // online can count on finding it in `got`. Other kinds of message get no
                    // answer unless a test sends one.
                    if (auto_welcome && c->got.back()["t"] == "hello") welcome(*c, false);
                });
            }
        });
    }
    ~FakeServer() {
        // The sockets are children of `_server`. Deleted here first, they leave its list of
        // children and are not deleted a second time with it.
        for (auto& c : conns) delete c->ws;
    }
    int port() const { return _server.serverPort(); }

    void send(Conn& c, const Json& m) { c.ws->sendTextMessage(QString::fromStdString(m.dump())); }
    void welcome(Conn& c, bool resumed) {
        // The number counts welcomes over the server's whole life: the first gives "tok1", the
        // next "tok2". Tests use this to tell which session's token the service kept.
        send(c, record("t", "welcome", "version", "x", "proto", 2, "id", 1, "token",
                       "tok" + std::to_string(++_tokens), "resumed", resumed));
    }
    // Needs at least one connection. A test that may run earlier should poll kind(), which copes
    // with none.
    Conn& last() { return *conns.back(); }
    // Messages of kind `t` that the last connection sent.
    std::vector<Json> kind(const std::string& t) {
        std::vector<Json> out;
        // Lets a test wait for a message before the service has even connected.
        if (conns.empty()) return out;
        // Earlier connections are left out, so after a reconnect the count starts again from zero.
        for (const Json& m : last().got)
            if (m["t"] == t) out.push_back(m);
        return out;
    }
    // New connections are refused from here on, but those already open stay up until a test closes
    // them. Call port() before this, as a closed server has none to give.
    void stop_listening() { _server.close(); }

    std::vector<std::shared_ptr<Conn>> conns;
    // Turn it off before the connection that should stay unanswered, or that should be welcomed as
    // resumed.
    bool auto_welcome = true;

  private:
    QWebSocketServer _server;
    QElapsedTimer _clock;
    int _tokens = 0;
};

// Each test with its own user folder and time scale, both restored after.
class NetTest : public ::testing::Test {
  protected:
    // Runs before the test body, hence before a Net exists. That order is needed because the Net
    // constructor already reads and writes its settings file in the user folder.
    void SetUp() override {
        _old_dir = qgetenv("VESKO_USER_DIR");
        _old_scale = qgetenv("VESKO_TIME_SCALE");
        qputenv("VESKO_USER_DIR", _dir.path().toUtf8());
        // One second of the service's waits becomes 50 ms: a time-out of 10 s takes half a second,
        // the first retry after 1 s comes at 50 ms.
        qputenv("VESKO_TIME_SCALE", "0.05");
    }
    void TearDown() override {
        qputenv("VESKO_USER_DIR", _old_dir);
        // qgetenv returns an empty value for an unset variable, so an empty one is taken as unset.
        if (_old_scale.isEmpty())
            qunsetenv("VESKO_TIME_SCALE");
        else
            qputenv("VESKO_TIME_SCALE", _old_scale);
    }
    std::unique_ptr<Net> make_net() {
        auto net = std::make_unique<Net>();
        // Replaces the port read from the settings; the host stays at its default, this machine.
        net->port = server.port();
        return net;
    }
    // A service welcomed by the fake server.
    std::unique_ptr<Net> online() {
        auto net = make_net();
        net->connect_server();
        // An ASSERT cannot be used in a function that returns a value, so a failed wait is
        // reported but the service is still returned.
        EXPECT_TRUE(wait_until([&] { return net->is_online(); }));
        return net;
    }
    CfgFile cfg() const {
        // Loaded from disk at each call, so tests compare what was really saved and not what the
        // service holds in memory.
        auto f = CfgFile::load(QDir(_dir.path()).filePath(QStringLiteral("net.cfg")));
        EXPECT_TRUE(f);
        return f ? *f : CfgFile();
    }

    QTemporaryDir _dir;
    FakeServer server;

  private:
    QByteArray _old_dir, _old_scale;
};

// Collects the outcome of each profile request; an empty `error` means success. The connection
// keeps the spy's address, so a spy must not be copied or moved.
struct PerfilSpy {
    struct Answer {
        QString op;
        Json data;
        QString error;
    };
    std::vector<Answer> got;
    explicit PerfilSpy(Net& net) {
        QObject::connect(&net, &Net::perfil_received,
                         [this](const QString& op, const Json& d, const QString& e) {
                             got.push_back({op, d, e});
                         });
    }
};

TEST_F(NetTest, FirstRunMakesADeviceKeyInAPrivateFile) {
    // Building the service is enough to create the file; no connection is made yet.
    auto net = make_net();
    const QString path = net->cfg_path();
    ASSERT_TRUE(QFile::exists(path));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask keeps the permission bits and drops the file type, which st_mode holds as well.
    // 0600 is read and write for the owner and nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A file left open to others is closed again by the next save.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    net->save_cfg();
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const CfgFile f = cfg();
    std::vector<std::string> keys;
    for (const auto& [k, v] : f.sections().at(0).second) keys.push_back(k);
    // Compared as a list, so the order of the keys in the file counts too.
    EXPECT_EQ(keys, (std::vector<std::string>{"host", "port", "name", "token", "pid", "ticket", "tls"}));
    EXPECT_EQ(f.get_text("net", "host", ""), "127.0.0.1");
    const std::string pid = f.get_text("net", "pid", "");
    // 32 characters, all lower-case hex digits, which is 128 bits.
    EXPECT_EQ(pid.size(), 32u);
    EXPECT_EQ(pid.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(net->pid_key.toStdString(), pid);

    // A second start keeps the key; the first hello already carries it.
    Net again;
    EXPECT_EQ(again.pid_key, net->pid_key);
    net->connect_server();
    ASSERT_TRUE(wait_until([&] { return net->is_online(); }));
    EXPECT_EQ(server.kind("hello").at(0)["pid"], pid);
    // The token of the welcome is on disk as soon as the service is online, without a call to
    // save_cfg().
    EXPECT_EQ(cfg().get_text("net", "token", ""), "tok1");
}

TEST_F(NetTest, BadDeviceKeyIsReplacedAtStart) {
    QFile f(QDir(_dir.path()).filePath(QStringLiteral("net.cfg")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only `pid` is malformed. The other values must survive, which shows that one bad key does
    // not throw away the whole file.
    f.write("[net]\nhost=\"otro\"\nport=4000\nname=\"Eva\"\npid=\"xyz\"\ntls=true\n");
    f.close();
    Net net;
    EXPECT_EQ(net.host, QStringLiteral("otro"));
    EXPECT_EQ(net.port, 4000);
    EXPECT_EQ(net.player_name, QStringLiteral("Eva"));
    EXPECT_TRUE(net.tls);
    EXPECT_EQ(net.pid_key.size(), 32);
    // The new key is saved at once. Kept in memory alone, it would differ at each start.
    EXPECT_EQ(cfg().get_text("net", "pid", ""), net.pid_key.toStdString());
    // The name, host and port joined by bars, so changing one of them gives another key.
    EXPECT_EQ(net.current_key(), QStringLiteral("Eva|otro|4000"));
}

TEST_F(NetTest, SecretForIsTheRoundedHashOfTheLowerCaseUser) {
    // Reference values computed apart from this code.
    EXPECT_EQ(Net::secret_for(QStringLiteral("Ana"), QStringLiteral("clave secreta")),
              QStringLiteral("21794dd51921f090a2d50a99ffdce3075a53303c80c2cea24d7c410a896d43fb"));
    EXPECT_EQ(Net::secret_for(QStringLiteral("ANA"), QStringLiteral("clave secreta")),
              Net::secret_for(QStringLiteral("Ana"), QStringLiteral("clave secreta")));
    // Both texts hold letters outside ASCII. Lower-casing just A to Z would leave the É as it is
    // and give a different hash.
    EXPECT_EQ(Net::secret_for(QStringLiteral("JOSÉ"), QStringLiteral("ñandú")),
              QStringLiteral("1c482730e1f3ddb6b2551bb117fff533f047b733ebfe00319b34a3fa47619a24"));
    // The password keeps its case; only the user name is folded.
    EXPECT_NE(Net::secret_for(QStringLiteral("ana"), QStringLiteral("Clave secreta")),
              Net::secret_for(QStringLiteral("ana"), QStringLiteral("clave secreta")));
}

TEST_F(NetTest, ErrorTexts) {
    EXPECT_EQ(Net::error_text(QStringLiteral("room_full")), QStringLiteral("La sala está llena."));
    // A code without a text of its own shows the server's detail, and without a detail the general
    // sentence.
    EXPECT_EQ(Net::error_text(QStringLiteral("raro"), QStringLiteral("detalle")), QStringLiteral("detalle"));
    EXPECT_EQ(Net::error_text(QStringLiteral("raro")),
              QStringLiteral("Algo ha fallado. Inténtalo de nuevo."));
}

TEST_F(NetTest, RoomRecordsAreCleaned) {
    // Longer than the limit for player names, so both a seat and a chat line must cut it to 16.
    const std::string long_name(40, 'n');
    const Json raw = Json::parse(R"({"t": "room", "code": "abcdefghij", "you": 2.0, "state": "playing",
        "opts": {"max_players": 4}, "name": "una sala con un nombre larguísimo", "public": true,
        "seats": [{"seat": 0, "name": ")" +
                                 long_name + R"(", "kind": "human", "av": 4, "color": "ff00ff00"},
                  7, {"name": "sin número"}]})");
    const Json room = Net::clean_room(raw);
    // The code is cut from 10 letters to 8 and put in capitals, the room name cut to 24
    // characters, the colour to 6. The last seat has no number and takes its place in the raw
    // list: the 7 at index 1 is dropped but still counts, so the seat gets 2. The key "t" is not
    // carried over.
    const Json want = Json::parse(R"({"code": "ABCDEFGH", "host": -1, "you": 2, "state": "playing",
        "opts": {"max_players": 4}, "name": "una sala con un nombre l", "public": true, "locked": false,
        "seats": [{"seat": 0, "name": "nnnnnnnnnnnnnnnn", "kind": "human", "connected": true, "style": "",
                   "av": 4, "title": "", "color": "ff00ff"},
                  {"seat": 2, "name": "sin número", "kind": "empty", "connected": true, "style": "",
                   "av": -1, "title": "", "color": ""}]})");
    EXPECT_EQ(room, want);
    // Values of the wrong type are replaced, not passed on: `opts` becomes an empty object and
    // `seats` an empty list, so a screen can read the result without checking types.
    const Json empty = Net::clean_room(record("t", "room", "opts", 3, "seats", "x"));
    EXPECT_EQ(empty, Json::parse(R"({"code": "", "host": -1, "you": -1, "state": "lobby", "opts": {},
        "name": "", "public": false, "locked": false, "seats": []})"));

    EXPECT_EQ(Net::clean_summary(record("code", "ab12", "count", 3)),
              record("code", "AB12", "name", "", "count", 3, "max", 0));
    // Name and text have separate limits: 40 letters become 16, and 130 become 120.
    EXPECT_EQ(
        Net::clean_chat(record("t", "chat", "seat", 1, "name", long_name, "text", std::string(130, 'x'))),
        record("seat", 1, "name", std::string(16, 'n'), "text", std::string(120, 'x')));
    EXPECT_EQ(Net::clean_chat(record("t", "chat", "text", "hola")),
              record("seat", -1, "name", "?", "text", "hola"));
}

TEST_F(NetTest, ChatLogKeepsThirtyLines) {
    auto net = online();
    // 31 lines, l0 to l30, are one more than the log holds, so l0 has to go. Messages arrive in
    // order, so once l30 is there the others have been handled.
    for (int i = 0; i < 31; ++i)
        server.send(server.last(),
                    record("t", "chat", "seat", 0, "name", "Ana", "text", "l" + std::to_string(i)));
    ASSERT_TRUE(
        wait_until([&] { return !net->chat_log().empty() && net->chat_log().back()["text"] == "l30"; }));
    EXPECT_EQ(net->chat_log().size(), 30u);
    EXPECT_EQ(net->chat_log().front()["text"], "l1");
}

TEST_F(NetTest, RequestsQueuedWhileIdleGoOutAfterTheWelcome) {
    auto net = make_net();
    // A plain request made while idle is neither kept nor a reason to connect, and the result
    // false says so.
    EXPECT_FALSE(net->send(record("t", "list")));
    EXPECT_EQ(net->status(), QStringLiteral("idle"));
    // Login and join, in contrast, open the connection themselves and wait in the queue until the
    // welcome.
    net->login(QStringLiteral("Ana"), QStringLiteral("pw"));
    net->join_room(QStringLiteral(" ab2c "));
    EXPECT_EQ(net->status(), QStringLiteral("connecting"));
    ASSERT_TRUE(
        wait_until([&] { return server.kind("perfil").size() == 1 && server.kind("join").size() == 1; }));
    const auto& got = server.last().got;
    // The hello has to come first even though both requests were made before it.
    EXPECT_EQ(got.at(0)["t"], "hello");
    // Typed codes are trimmed and put in capitals: " ab2c " goes out as "AB2C".
    EXPECT_EQ(server.kind("join")[0], record("t", "join", "code", "AB2C"));
    const Json login = server.kind("perfil")[0];
    EXPECT_EQ(login["op"], "login");
    EXPECT_EQ(login["user"], "Ana");
    // The hash goes out in place of the password, computed from the user name and password given
    // to login().
    EXPECT_EQ(login["secret"], Net::secret_for(QStringLiteral("Ana"), QStringLiteral("pw")).toStdString());
    EXPECT_FALSE(login.contains("password"));
}

TEST_F(NetTest, ProfileRequestsAreSpacedApart) {
    // The server's gap is not scaled; the answers' deadline is, and must not end the queue first.
    qputenv("VESKO_TIME_SCALE", "1");
    // Connects after the scale was changed above, so this session runs with the full ten-second
    // deadline.
    auto net = online();
    for (const char* op : {"profile", "ranking", "profile", "ranking"}) net->perfil(QString::fromLatin1(op));
    ASSERT_TRUE(wait_until([&] { return server.kind("perfil").size() == 4; }));
    const auto& c = server.last();
    std::vector<qint64> at;
    // The hello is in the same list, so the times are picked by kind before the gaps are measured.
    for (std::size_t i = 0; i < c.got.size(); ++i)
        if (c.got[i]["t"] == "perfil") at.push_back(c.at[i]);
    // Four requests give three gaps. Without the spacing they would arrive almost together.
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], 150) << i;
}

TEST_F(NetTest, UnansweredProfileRequestEndsWithoutConnection) {
    auto net = online();
    PerfilSpy spy(*net);
    net->perfil(QStringLiteral("profile"));
    // Ten seconds at the scale of 0.05.
    spin(100);
    // 100 ms is well short of the 500 ms deadline, so an answer here would mean that the request
    // ended too soon.
    EXPECT_TRUE(spy.got.empty());
    ASSERT_TRUE(wait_until([&] { return !spy.got.empty(); }, 3000));
    EXPECT_EQ(spy.got[0].op, QStringLiteral("profile"));
    EXPECT_EQ(spy.got[0].error, QStringLiteral("sin_conexion"));
    EXPECT_TRUE(spy.got[0].data.empty());

    // The late answer no longer counts.
    server.send(server.last(), record("t", "perfil", "op", "profile", "data", record("name", "Ana")));
    // The answer is absorbed without a second signal and without filling last_profile(). The
    // caller has already been told that the request failed.
    spin(200);
    EXPECT_EQ(spy.got.size(), 1u);
    EXPECT_TRUE(net->last_profile().empty());
}

TEST_F(NetTest, ExpiredRequestsStillQueuedNeverGoOut) {
    auto net = online();
    PerfilSpy spy(*net);
    // Released one per gap, they outlast their half-second deadline at this scale.
    for (int i = 0; i < 6; ++i) net->perfil(QStringLiteral("profile"));
    // Each request ends with exactly one answer, whether it was sent or was still waiting.
    ASSERT_TRUE(wait_until([&] { return spy.got.size() == 6; }));
    spin(1500);
    // With at least 150 ms between sends the sixth could not leave before 750 ms, but the deadline
    // falls at 500 ms. So some go out and some do not; the exact number depends on timing and is
    // not checked.
    const std::size_t out = server.kind("perfil").size();
    EXPECT_GE(out, 1u);
    EXPECT_LT(out, 6u);
    for (const auto& a : spy.got) EXPECT_EQ(a.error, QStringLiteral("sin_conexion"));
}

TEST_F(NetTest, RequestsEndWhenTheServiceGivesUp) {
    auto net = make_net();
    // Comes after make_net(), which has to read the port while the server still listens.
    server.stop_listening();
    PerfilSpy spy(*net);
    QString reason;
    QObject::connect(net.get(), &Net::closed, [&](const QString& r) { reason = r; });
    net->perfil(QStringLiteral("profile"));
    // A first connection that fails is not retried.
    ASSERT_TRUE(wait_until([&] { return net->status() == QStringLiteral("failed"); }));
    EXPECT_FALSE(reason.isEmpty());
    // The request never left the queue, yet its caller is told once instead of being left waiting.
    ASSERT_EQ(spy.got.size(), 1u);
    EXPECT_EQ(spy.got[0].error, QStringLiteral("sin_conexion"));
}

TEST_F(NetTest, LateAnswerNeverOverwritesANewerIdentity) {
    auto net = online();
    PerfilSpy spy(*net);
    // Both logins are sent before either is answered, so their answers have to be matched to them
    // in the order of asking.
    net->login(QStringLiteral("uno"), QStringLiteral("a"));
    net->login(QStringLiteral("dos"), QStringLiteral("b"));
    ASSERT_TRUE(wait_until([&] { return server.kind("perfil").size() == 2; }));
    auto& c = server.last();
    server.send(c, record("t", "perfil", "op", "login", "data",
                          record("ticket", std::string(32, '1'), "name", "uno")));
    // The server's session holds the first login until the second is answered.
    ASSERT_TRUE(wait_until([&] { return spy.got.size() == 1; }));
    EXPECT_EQ(net->ticket, QString(32, u'1'));
    EXPECT_EQ(net->player_name, QStringLiteral("uno"));
    // The second answer replaces the first identity, as the server's session now belongs to "dos".
    server.send(c, record("t", "perfil", "op", "login", "data",
                          record("ticket", std::string(32, '2'), "name", "dos")));
    ASSERT_TRUE(wait_until([&] { return spy.got.size() == 2; }));
    EXPECT_EQ(net->ticket, QString(32, u'2'));
    EXPECT_EQ(net->player_name, QStringLiteral("dos"));
    // The refusal of the ticket the hello carried comes after the login.
    server.send(c, record("t", "perfil", "op", "ticket", "data", Json::object(), "error", "ticket_invalido"));
    // The refusal is reported like any other answer but clears nothing: it speaks of the ticket
    // sent with the hello, and the one held now came from a later login.
    ASSERT_TRUE(wait_until([&] { return spy.got.size() == 3; }));
    EXPECT_EQ(net->ticket, QString(32, u'2'));
    EXPECT_EQ(cfg().get_text("net", "ticket", ""), std::string(32, '2'));
}

TEST_F(NetTest, ARefusedOrUnrelatedNewerRequestLeavesAnEarlierLoginStanding) {
    auto net = online();
    PerfilSpy spy(*net);
    net->login(QStringLiteral("uno"), QStringLiteral("a"));
    net->login(QStringLiteral("dos"), QStringLiteral("b"));
    net->rename(QStringLiteral("Tres"));
    ASSERT_TRUE(wait_until([&] { return server.kind("perfil").size() == 3; }));
    auto& c = server.last();
    // Three answers in the order of the requests: a success, a refusal and a rename. The refused
    // login must not undo the first, and the rename must not make the first look out of date.
    server.send(c, record("t", "perfil", "op", "login", "data",
                          record("ticket", std::string(32, '1'), "name", "uno")));
    server.send(c,
                record("t", "perfil", "op", "login", "data", Json::object(), "error", "datos_incorrectos"));
    server.send(c, record("t", "perfil", "op", "rename", "data", record("name", "Tres")));
    ASSERT_TRUE(wait_until([&] { return spy.got.size() == 3; }));
    // The ticket is that of "uno", while the name comes from the later rename. The two are updated
    // separately.
    EXPECT_EQ(net->ticket, QString(32, u'1'));
    EXPECT_EQ(net->player_name, QStringLiteral("Tres"));
    EXPECT_EQ(cfg().get_text("net", "ticket", ""), std::string(32, '1'));
}

TEST_F(NetTest, AProfileRequestLeftUnansweredDoesNotSwallowTheNextAnswers) {
    auto net = online();
    PerfilSpy spy(*net);
    net->perfil(QStringLiteral("profile"));
    ASSERT_TRUE(wait_until([&] { return server.kind("perfil").size() == 1; }));
    // Never answered: it ends as "sin_conexion" after the (scaled) ten seconds.
    ASSERT_TRUE(wait_until([&] { return spy.got.size() == 1; }, 5000));
    EXPECT_EQ(spy.got[0].error, QStringLiteral("sin_conexion"));
    // Two rounds, because an answer credited to the wrong request could pass unseen in one. If the
    // timed-out request still took an answer for itself, the results would lag by one: round two
    // would show level 1 instead of 2. The + 2 in the counts covers the unanswered request plus
    // the one of this round.
    for (int k = 0; k < 2; ++k) {
        net->perfil(QStringLiteral("profile"));
        ASSERT_TRUE(wait_until([&] { return server.kind("perfil").size() == std::size_t(k) + 2; }));
        server.send(server.last(), record("t", "perfil", "op", "profile", "data", record("level", k + 1)));
        ASSERT_TRUE(wait_until([&] { return spy.got.size() == std::size_t(k) + 2; }));
        EXPECT_EQ(spy.got.back().error, QString()) << k;
        EXPECT_EQ(net->last_profile().value("level", 0), k + 1);
    }
}

TEST_F(NetTest, RefusedTicketIsForgotten) {
    auto net = make_net();
    // Set before connecting, so that the hello carries it and the refusal below applies to it.
    net->ticket = QString(32, u'a');
    net->connect_server();
    ASSERT_TRUE(wait_until([&] { return net->is_online(); }));
    server.send(server.last(),
                record("t", "perfil", "op", "ticket", "data", Json::object(), "error", "ticket_invalido"));
    ASSERT_TRUE(wait_until([&] { return net->ticket.isEmpty(); }));
    // Saved as well as cleared in memory, or the refused ticket would be sent again at the next
    // start.
    EXPECT_EQ(cfg().get_text("net", "ticket", "?"), "");
}

TEST_F(NetTest, FailedLoginKeepsThePlayerName) {
    auto net = online();
    net->player_name = QStringLiteral("Eva");
    // Puts "Eva" on disk first, so the check at the end would notice a name written by the failed
    // login.
    net->save_cfg();
    PerfilSpy spy(*net);
    net->login(QStringLiteral("intruso"), QStringLiteral("mal"));
    ASSERT_TRUE(wait_until([&] { return server.kind("perfil").size() == 1; }));
    server.send(server.last(),
                record("t", "perfil", "op", "login", "data", Json::object(), "error", "datos_incorrectos"));
    ASSERT_TRUE(wait_until([&] { return spy.got.size() == 1; }));
    EXPECT_EQ(spy.got[0].error, QStringLiteral("datos_incorrectos"));
    // The name must change on a successful answer, not when the login is asked for.
    EXPECT_EQ(net->player_name, QStringLiteral("Eva"));
    EXPECT_TRUE(net->ticket.isEmpty());
    EXPECT_EQ(cfg().get_text("net", "name", ""), "Eva");
}

TEST_F(NetTest, LogoutStartsTheDeviceAfresh) {
    auto net = make_net();
    net->ticket = QString(32, u'c');
    net->player_name = QStringLiteral("Ana");
    net->connect_server();
    ASSERT_TRUE(wait_until([&] { return net->is_online(); }));
    const QString old_pid = net->pid_key;
    EXPECT_FALSE(net->token.isEmpty());
    PerfilSpy spy(*net);
    QString status_at_answer;
    // Connected after the spy and reads the status at the moment of the signal. It must be "idle"
    // already, so a slot that reacts to the logout can connect again without meeting the old
    // session.
    QObject::connect(net.get(), &Net::perfil_received, [&] { status_at_answer = net->status(); });
    net->logout();
    ASSERT_TRUE(wait_until([&] { return server.kind("perfil").size() == 1; }));
    server.send(server.last(), record("t", "perfil", "op", "logout", "data", Json::object()));
    ASSERT_TRUE(wait_until([&] { return spy.got.size() == 1; }));
    EXPECT_EQ(status_at_answer, QStringLiteral("idle"));
    EXPECT_EQ(net->status(), QStringLiteral("idle"));
    EXPECT_TRUE(net->ticket.isEmpty());
    EXPECT_TRUE(net->player_name.isEmpty());
    EXPECT_TRUE(net->token.isEmpty());
    // A new key is needed as well as a cleared token and ticket, since the key alone would tie the
    // next guest to the old one.
    EXPECT_NE(net->pid_key, old_pid);
    const CfgFile f = cfg();
    EXPECT_EQ(f.get_text("net", "token", "?"), "");
    EXPECT_EQ(f.get_text("net", "ticket", "?"), "");
    EXPECT_EQ(f.get_text("net", "pid", ""), net->pid_key.toStdString());

    // The next connection is a new guest with the new key.
    net->connect_server();
    ASSERT_TRUE(wait_until([&] { return net->is_online(); }));
    // kind() looks at the last connection, so index 0 is the hello of the new one and not that of
    // the session just ended.
    const Json hello = server.kind("hello").at(0);
    EXPECT_EQ(hello["token"], "");
    EXPECT_EQ(hello["ticket"], "");
    EXPECT_EQ(hello["pid"], net->pid_key.toStdString());
}

TEST_F(NetTest, FirstConnectionsThatNeverComeUpFail) {
    // No host at all; a server that never welcomes (8 s at this scale).
    for (const bool no_host : {true, false}) {
        server.auto_welcome = false;
        auto net = make_net();
        // Without a host the service fails before the server sees anything. In the second case the
        // connection opens but the welcome never comes, and 8 s at this scale are 400 ms.
        if (no_host) net->host.clear();
        QString reason;
        QObject::connect(net.get(), &Net::closed, [&](const QString& r) { reason = r; });
        net->connect_server();
        ASSERT_TRUE(wait_until([&] { return net->status() == QStringLiteral("failed"); })) << no_host;
        // The exact text is fixed for the first case only; in the second it is enough that some
        // reason is given.
        if (no_host) {
            EXPECT_EQ(reason, QStringLiteral("No se pudo abrir la conexión."));
        }
        EXPECT_FALSE(reason.isEmpty());
    }
    spin(300);
    // The one connection belongs to the second case. The first retry would come after 50 ms, so
    // 300 ms are enough to show that neither case tries again.
    EXPECT_EQ(server.conns.size(), 1u);
}

TEST_F(NetTest, VersionRefusalIsNotRetried) {
    server.auto_welcome = false;
    auto net = make_net();
    QString code, reason;
    QObject::connect(net.get(), &Net::error, [&](const QString& c, const QString&) { code = c; });
    QObject::connect(net.get(), &Net::closed, [&](const QString& r) { reason = r; });
    net->connect_server();
    // The refusal is sent after the hello has arrived, as an answer to it.
    ASSERT_TRUE(wait_until([&] { return server.kind("hello").size() == 1; }));
    server.send(server.last(), record("t", "error", "code", "version", "msg", "versión 9.9.9 requerida"));
    // The text in the closing frame is what `closed` reports, apart from the code and message of
    // the error just before it.
    server.last().ws->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("versión"));
    ASSERT_TRUE(wait_until([&] { return net->status() == QStringLiteral("failed"); }));
    EXPECT_EQ(code, QStringLiteral("version"));
    EXPECT_EQ(net->last_error(), record("code", "version", "msg", "versión 9.9.9 requerida"));
    EXPECT_EQ(reason, QStringLiteral("versión"));
    spin(300);
    // A retry would meet the same refusal, so the service stops at once instead of following its
    // schedule.
    EXPECT_EQ(server.conns.size(), 1u);
}

TEST_F(NetTest, LostConnectionIsRetriedAndResumeDropsTheQueue) {
    auto net = online();
    server.send(server.last(), record("t", "room", "code", "ABCD", "you", 0, "state", "lobby"));
    // The room has to be in place before the line is cut, or keeping it would prove nothing.
    ASSERT_TRUE(wait_until([&] { return !net->room().empty(); }));
    PerfilSpy spy(*net);
    // Leaves the second hello unanswered, so the test can send a welcome marked as resumed.
    server.auto_welcome = false;
    server.last().ws->close();
    ASSERT_TRUE(wait_until([&] { return net->status() == QStringLiteral("reconnecting"); }));
    // The room outlives a lost connection.
    EXPECT_EQ(net->room()["code"], "ABCD");
    EXPECT_FALSE(net->send(record("t", "chat", "text", "hola")));
    // A chat line is refused while the connection is down, but a profile request is accepted into
    // the queue. true means that it was kept, not that it was sent.
    EXPECT_TRUE(net->send(record("t", "perfil", "op", "profile")));
    // The number of connections is tested first, because the old connection holds a hello too.
    ASSERT_TRUE(wait_until([&] { return server.conns.size() == 2 && server.kind("hello").size() == 1; }));
    // The token of the lost session goes with the hello, which is how the server can find that
    // session again.
    EXPECT_EQ(server.kind("hello")[0]["token"], "tok1");
    // On a resumed session the waiting request is dropped, and its caller is told "sin_conexion".
    // On a new session the queue is sent instead.
    server.welcome(server.last(), true);
    ASSERT_TRUE(wait_until([&] { return net->is_online(); }));
    ASSERT_TRUE(wait_until([&] { return spy.got.size() == 1; }));
    EXPECT_EQ(spy.got[0].error, QStringLiteral("sin_conexion"));
    spin(300);
    EXPECT_TRUE(server.kind("perfil").empty());
    EXPECT_EQ(net->room()["code"], "ABCD");
}

TEST_F(NetTest, RequestsSentOnALostConnectionEndAtTheNextWelcome) {
    // A second of time-out, a tenth of a second before the first retry.
    qputenv("VESKO_TIME_SCALE", "0.1");
    struct Case {
        const char* name;
        bool timed_out;  // told "sin_conexion" before the loss, and kept to absorb its late answer
        bool resumed;
    };
    // The two conditions are combined in full. All four cases must end alike: one "sin_conexion"
    // for the login on the lost connection, then one success for the login on the new one.
    const std::vector<Case> cases = {{"unanswered, new session", false, false},
                                     {"unanswered, resumed", false, true},
                                     {"timed out, new session", true, false},
                                     {"timed out, resumed", true, true}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(k.name);
        // Each case's own ticket, so that one left by an earlier case proves nothing.
        const std::string ticket(32, char('a' + i));
        // The case before turned it off, and online() cannot succeed without a welcome.
        server.auto_welcome = true;
        auto net = online();
        PerfilSpy spy(*net);
        net->login(QStringLiteral("uno"), QStringLiteral("a"));
        ASSERT_TRUE(wait_until([&] { return server.kind("perfil").size() == 1; }));
        // Ten seconds at this scale are one second. Without this wait the request is still open
        // when the connection drops.
        if (k.timed_out) {
            ASSERT_TRUE(wait_until([&] { return spy.got.size() == 1; }));
        }
        // The server is shared by the cases, so a new connection is recognised by growth over this
        // count and not by a fixed number.
        const std::size_t before = server.conns.size();
        server.auto_welcome = false;
        server.last().ws->close();
        ASSERT_TRUE(
            wait_until([&] { return server.conns.size() > before && server.kind("hello").size() == 1; }));
        server.welcome(server.last(), k.resumed);
        ASSERT_TRUE(wait_until([&] { return net->is_online(); }));

        // The next login is answered on the new connection and counts.
        net->login(QStringLiteral("dos"), QStringLiteral("b"));
        // Only "dos" may appear here. If the login of the lost connection were sent again, the
        // count would pass 1 or the answer would go to the wrong request.
        ASSERT_TRUE(wait_until([&] { return server.kind("perfil").size() == 1; }));
        server.send(server.last(),
                    record("t", "perfil", "op", "login", "data", record("ticket", ticket, "name", "dos")));
        ASSERT_TRUE(wait_until([&] { return spy.got.size() == 2; }));
        // Past both time-outs: nothing more.
        spin(1500);
        // 1500 ms is longer than the one-second time-out, so a trace of the old request that was
        // still kept would have produced a third answer by now.
        ASSERT_EQ(spy.got.size(), 2u);
        EXPECT_EQ(spy.got[0].error, QStringLiteral("sin_conexion"));
        EXPECT_EQ(spy.got[1].op, QStringLiteral("login"));
        EXPECT_EQ(spy.got[1].error, QString());
        EXPECT_EQ(spy.got[1].data.value("ticket", ""), ticket);
        EXPECT_EQ(net->ticket.toStdString(), ticket);
        EXPECT_EQ(cfg().get_text("net", "ticket", ""), ticket);
    }
}

TEST_F(NetTest, RetriesFollowTheScheduleThenGiveUp) {
    auto net = online();
    int closes = 0;
    QObject::connect(net.get(), &Net::closed, [&] { ++closes; });
    // Stops the server before cutting the line, so that each retry finds nobody.
    server.stop_listening();
    server.last().ws->close();
    // 1+2+3+5+5+8+8+70 = 102 s at the scale of 0.05: about 5 s.
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(wait_until([&] { return net->status() == QStringLiteral("failed"); }, 20000));
    // Well below the planned 5.1 s to allow for timers, yet long enough to show that the service
    // did not give up after the first few tries.
    EXPECT_GT(t.elapsed(), 3000);
    // Reported once at the end, not for each failed try.
    EXPECT_EQ(closes, 1);
}

TEST_F(NetTest, ConnectingAgainAfterAGiveUpThatFollowedAWelcomeEndsAgain) {
    // The whole schedule in about a second.
    qputenv("VESKO_TIME_SCALE", "0.01");
    auto net = online();
    int closes = 0;
    QObject::connect(net.get(), &Net::closed, [&] { ++closes; });
    server.stop_listening();
    server.last().ws->close();
    // The first round has to be over, retries included, before connecting again.
    ASSERT_TRUE(wait_until([&] { return closes == 1; }, 20000));
    // Welcomed before, so a host that cannot even be opened is retried on the schedule.
    net->host.clear();
    net->connect_server();
    // The same empty host ends in "failed" at once for a service that was never welcomed. The
    // earlier welcome makes the difference here.
    EXPECT_EQ(net->status(), QStringLiteral("reconnecting"));
    // The second round has to run the schedule afresh and end with its own signal. 102 s at 0.01
    // is about one second.
    ASSERT_TRUE(wait_until([&] { return closes == 2; }, 20000));
    EXPECT_EQ(net->status(), QStringLiteral("failed"));
}

TEST_F(NetTest, ARequestMadeWhenTheConnectionEndsGoesOut) {
    for (const bool failed : {true, false}) {
        SCOPED_TRACE(failed ? "failed" : "idle");
        auto net = make_net();
        PerfilSpy spy(*net);
        bool asked = false;
        QObject::connect(net.get(), &Net::status_changed, [&](const QString& s) {
            if (asked || s != QLatin1String(failed ? "failed" : "idle")) return;
            // Set before the request is made: the request starts a connection, which changes the
            // status and enters this slot again.
            asked = true;
            // The "failed" case has emptied the host, and the request could not connect without
            // one.
            net->host = QString::fromLatin1(Net::DEFAULT_HOST);
            net->perfil(QStringLiteral("profile"));
        });
        const std::size_t conns = server.conns.size();
        if (failed) {
            // A first connection that cannot be opened gives up at once.
            net->host.clear();
            net->connect_server();
        } else {
            net->connect_server();
            ASSERT_TRUE(wait_until([&] { return net->is_online(); }));
            net->disconnect_server();
        }
        // Checked without a wait, so the status change has to be signalled inside connect_server()
        // or disconnect_server() itself. The request is thus made while that call is still
        // running, and the rest of the call must not wipe it out.
        ASSERT_TRUE(asked);
        ASSERT_TRUE(wait_until([&] {
            // In the failed case the first try never reached the server, so one connection is
            // added. In the idle case there are two: the one that was closed and the one opened by
            // the request.
            return server.conns.size() == conns + (failed ? 1 : 2) && server.kind("perfil").size() == 1;
        }));
        EXPECT_TRUE(net->is_online());
        // An entry here would mean that ending the old connection also ended the new request.
        EXPECT_TRUE(spy.got.empty());
    }
}

TEST_F(NetTest, ASlotReactingToOnlineSeesTheNewSession) {
    auto net = online();
    server.send(server.last(), record("t", "room", "code", "ABCD", "you", 0, "state", "lobby"));
    ASSERT_TRUE(wait_until([&] { return !net->room().empty(); }));
    PerfilSpy spy(*net);
    bool reacted = false;
    Json room_seen;
    QObject::connect(net.get(), &Net::status_changed, [&](const QString& s) {
        if (reacted || s != QStringLiteral("online")) return;
        reacted = true;
        // Copied inside the slot, because what counts is the state at the moment of the signal,
        // not what it becomes later.
        room_seen = net->room();
        net->perfil(QStringLiteral("profile"));
    });
    server.auto_welcome = false;
    server.last().ws->close();
    ASSERT_TRUE(wait_until([&] { return net->status() == QStringLiteral("reconnecting"); }));
    // Made while there is no connection, so it waits in the queue for the next welcome.
    net->join_room(QStringLiteral("WXYZ"));
    ASSERT_TRUE(wait_until([&] { return server.conns.size() == 2 && server.kind("hello").size() == 1; }));
    // Not resumed, so the old room is gone. It has to be cleared before "online" is announced, or
    // the slot would see ABCD.
    server.welcome(server.last(), false);
    ASSERT_TRUE(wait_until([&] { return server.kind("perfil").size() == 1; }));
    ASSERT_TRUE(reacted);
    EXPECT_TRUE(room_seen.empty());
    // What waited for the welcome goes first; the new request is not one of the lost connection's.
    std::vector<std::string> kinds;
    for (const Json& m : server.last().got) kinds.push_back(m["t"]);
    // The join was queued before the welcome and the profile request made during the signal, so
    // they must leave in this order.
    EXPECT_EQ(kinds, (std::vector<std::string>{"hello", "join", "perfil"}));
    EXPECT_TRUE(spy.got.empty());
}

TEST_F(NetTest, ConnectingFromTheReconnectingSignalIsNotUndoneByTheRetry) {
    auto net = online();
    std::vector<std::string> seen;
    QObject::connect(net.get(), &Net::status_changed, [&](const QString& s) {
        seen.push_back(s.toStdString());
        // Reacts to the first signal alone, from inside the service's own handling of the lost
        // connection. The retry must then not be started, or must be cancelled.
        if (seen.size() == 1) net->connect_server();
    });
    server.last().ws->close();
    ASSERT_TRUE(wait_until([&] { return net->is_online(); }));
    // Past the first retry's wait.
    spin(300);
    // A retry that still fired would add further entries here and a third connection below.
    EXPECT_EQ(seen, (std::vector<std::string>{"reconnecting", "connecting", "online"}));
    EXPECT_EQ(server.conns.size(), 2u);
}

TEST_F(NetTest, SilenceClosesTheConnection) {
    auto net = online();
    // 45 s of silence at the scale of 0.05; pings go out every 0.75 s meanwhile.
    ASSERT_TRUE(wait_until([&] { return net->status() == QStringLiteral("reconnecting"); }, 6000));
    // The hello and at least two pings: at 0.75 s apart they fit in the 2.25 s before the service
    // closes. The pings it sends itself do not count as signs of life from the server, which stays
    // silent here.
    EXPECT_GE(server.conns.front()->got.size(), 3u);
    EXPECT_EQ(server.conns.front()->got.at(1), record("t", "ping"));
}

TEST_F(NetTest, MessagesAreHandledByKind) {
    auto net = online();
    std::vector<std::string> seen;
    // Every signal under test writes to one list, so the check covers the order and the absence of
    // extra signals together.
    QObject::connect(net.get(), &Net::room_changed,
                     [&](const Json& r) { seen.push_back("room " + r.dump()); });
    QObject::connect(net.get(), &Net::state_received, [&](const Json&) { seen.push_back("state"); });
    QObject::connect(net.get(), &Net::emote_received, [&](int s, int id) {
        seen.push_back("emote " + std::to_string(s) + " " + std::to_string(id));
    });
    QObject::connect(net.get(), &Net::error,
                     [&](const QString& c, const QString&) { seen.push_back("error " + c.toStdString()); });
    QObject::connect(net.get(), &Net::rooms_received,
                     [&](const Json& r) { seen.push_back("rooms " + r.dump()); });
    auto& c = server.last();
    server.send(c, record("t", "room", "code", "wxyz", "you", 1, "state", "playing"));
    server.send(c, record("t", "state", "seq", 1, "view", 3));  // not taken
    server.send(c, record("t", "state", "seq", 2, "view", Json::object(), "legal", Json::array()));
    // A "stale" error is swallowed: it gives no signal and does not become last_error().
    server.send(c, record("t", "error", "code", "stale", "msg", "estado antiguo"));
    server.send(c, record("t", "error", "code", "not_host", "msg", "solo el anfitrión"));
    // A whole number written as a real is accepted as a seat: 2.0 arrives as 2.
    server.send(c, record("t", "emote", "seat", 2.0, "id", 4));
    server.send(c, record("t", "rooms", "rooms",
                          Json::array({record("code", "ab", "name", "S", "count", 1, "max", 4)})));
    server.send(c, record("t", "left", "reason", "kicked"));
    // The second notice finds no room to leave, so there is one "room {}" and not two.
    server.send(c, record("t", "left", "reason", "kicked"));
    // One character over the limit. It must add nothing to the list, and neither must the pong
    // after it.
    c.ws->sendTextMessage(QString(Net::MAX_MSG + 1, u' '));
    server.send(c, record("t", "pong"));
    // Six signals are expected. The short spin afterwards gives an unwanted seventh the time to
    // show up.
    ASSERT_TRUE(wait_until([&] { return seen.size() >= 6; }));
    spin(100);
    // dump() writes object keys in alphabetical order, which is why `count` and `max` stand before
    // `name` in the text below.
    const std::vector<std::string> want = {
        "room " + Net::clean_room(record("code", "wxyz", "you", 1, "state", "playing")).dump(),
        "state",
        "error not_host",
        "emote 2 4",
        "rooms [{\"code\":\"AB\",\"count\":1,\"max\":4,\"name\":\"S\"}]",
        "room {}",
    };
    ASSERT_EQ(seen.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(seen[i], want[i]) << i;
    EXPECT_EQ(net->last_error(), record("code", "not_host", "msg", "solo el anfitrión"));
    // Leaving the room also clears the seat and the last game state, so nothing of the old match
    // is left for the next room.
    EXPECT_EQ(net->you(), -1);
    EXPECT_TRUE(net->last_state().empty());
}

}  // namespace
}  // namespace vesko

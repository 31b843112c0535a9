/*
 * Gives each test an empty folder, starts the processes under test inside it and drives clients
 * against them. start_perfil has to come before start_server, which looks for a running service to
 * decide which port and key to hand to the server. The client helpers build on each other: player
 * opens a connection through connect, and the room helpers send a message and then wait for the
 * record that proves its effect. They report failure through a null, empty or false result, which
 * the test has to check.
 */
#include "server_fixture.h"

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <fstream>

namespace vesko::test {

namespace fs = std::filesystem;

// Eight digits plus twenty-four make 32, and the buffer has one more for the terminator. Device 1
// gives decafe01, then 23 zeros and a 1.
std::string device_key(int n) {
    char buf[33];
    std::snprintf(buf, sizeof buf, "%08x%024x", 0xdecafe00u + unsigned(n), n);
    return buf;
}

// Hashes the key's text, not the bytes its digits stand for, and returns 64 lower-case hexadecimal
// digits.
std::string device_pid(const std::string& key) {
    return QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Without `detail` any text passes; with it the text must match exactly.
bool is_error(const Json& msg, std::string_view code, std::optional<std::string_view> detail) {
    if (kind_of(msg) != "error" || msg.value("code", "") != code) return false;
    return !detail || msg.value("msg", "") == *detail;
}

// A record without seats counts as 0, while a seat without a kind counts as taken.
int seats_taken(const Json& room) {
    int n = 0;
    for (const Json& s : room.value("seats", Json::array()))
        if (s.value("kind", "") != "empty") ++n;
    return n;
}

// The folder is named after suite and test, as in Rooms.ActsThatAreRefused, so parallel cases stay
// apart. It is emptied here and not in TearDown, so the files of a finished run remain for
// inspection.
void ServerTest::SetUp() {
    const char* base = std::getenv("VESKO_USER_DIR");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    _dir = fs::path(base ? base : fs::temp_directory_path().string()) /
           (std::string(info->test_suite_name()) + "." + info->name());
    std::error_code ec;
    fs::remove_all(_dir, ec);
    fs::create_directories(_dir / "server");
    fs::create_directories(_dir / "perfil");
}

// The server stops before the service it talks to.
void ServerTest::TearDown() {
    _server.reset();
    _perfil.reset();
}

PerfilProcess& ServerTest::start_perfil() {
    _perfil = std::make_unique<PerfilProcess>(VESKO_PERFIL_EXE, (_dir / "perfil" / "perfil.db").string(),
                                              std::vector<std::string>{"--fast-hash"});
    EXPECT_TRUE(_perfil->running()) << "vesko-perfil did not start";
    return *_perfil;
}

ServerProcess& ServerTest::start_server(double scale, std::vector<std::string> extra) {
    ServerProcess::Options o;
    o.user_dir = (_dir / "server").string();
    o.time_scale = scale;
    o.extra = std::move(extra);
    if (_perfil && _perfil->running()) {
        o.perfil_port = _perfil->port();
        o.perfil_key = (_dir / "perfil" / "perfil.key").string();
    } else {
        // No service: a port nobody listens on, and a key of the right form.
        if (_dead_port == 0) {
            // Listening on port 0 makes the system pick a free port. The probe closes at the end
            // of the block, and the number is kept so that later starts in the same test use it
            // again.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            _dead_port = probe.serverPort();
        }
        _dummy_key = (_dir / "perfil" / "perfil.key").string();
        // This is the same path the real service's key is read from, so a file already there is
        // kept.
        if (!fs::exists(_dummy_key)) {
            std::ofstream(_dummy_key) << std::string(64, 'a') << "\n";
            ::chmod(_dummy_key.c_str(), 0600);
        }
        o.perfil_port = _fake_port ? _fake_port : _dead_port;
        o.perfil_key = _dummy_key;
    }
    _server = std::make_unique<ServerProcess>(VESKO_EXE, o);
    EXPECT_TRUE(_server->running()) << "vesko --server did not start:\n" << _server->output();
    return *_server;
}

// Only the port is taken, so the caller keeps `fake` alive. It stays in force for later starts in
// the test, but a running profile service takes precedence over it.
ServerProcess& ServerTest::start_server_for(const FakePerfil& fake, double scale) {
    _fake_port = fake.port();
    return start_server(scale);
}

std::string ServerTest::url() const {
    return "ws://127.0.0.1:" + std::to_string(_server ? _server->port() : 0);
}

std::unique_ptr<WsClient> ServerTest::connect() {
    auto c = std::make_unique<WsClient>(QUrl(QString::fromStdString(url())));
    if (!c->open()) return nullptr;
    return c;
}

std::unique_ptr<WsClient> ServerTest::player(const Json& name, int device, const std::string& ticket) {
    auto c = connect();
    if (!c || !c->hello(name, "", device_key(device), ticket)) return nullptr;
    return c;
}

std::optional<Json> ServerTest::room_where(WsClient& c, const WsClient::Match& match, int timeout_ms) {
    return c.next([&](const Json& m) { return kind_of(m) == "room" && match(m); }, timeout_ms);
}

// "t" is set last, so an entry of that name in `opts` cannot change the kind of message.
std::string ServerTest::create_room(WsClient& c, const Json& opts) {
    Json msg = opts;
    msg["t"] = "create";
    c.send(msg);
    // The record sent after the options were applied always has a title.
    const auto room = room_where(c, [](const Json& r) { return !r.value("name", "").empty(); });
    return room ? room->value("code", "") : "";
}

// The code is compared exactly, so pass it as create_room returned it. A refused join shows up
// only as false once the wait runs out.
bool ServerTest::join_room(WsClient& c, const std::string& code) {
    c.send(record("t", "join", "code", code));
    return room_where(c, [&](const Json& r) { return r.value("code", "") == code; }).has_value();
}

// `taken` is the total including people: a host alone who adds two bots waits for 3.
bool ServerTest::add_bots(WsClient& host, int n, int taken) {
    for (int k = 0; k < n; ++k) host.send(record("t", "add_bot", "style", "azar"));
    return room_where(host, [&](const Json& r) { return seats_taken(r) == taken; }).has_value();
}

bool ServerTest::start_match(WsClient& host) {
    host.send(record("t", "start"));
    return host.next([](const Json& m) { return kind_of(m) == "state" && m.value("seq", 0) >= 1; })
        .has_value();
}

std::optional<Json> ServerTest::perfil_op(WsClient& c, Json request, int timeout_ms) {
    // Requests closer than 150 ms to the previous one are dropped by the server.
    c.idle(170);
    // Answers are matched by operation, so one that belongs to a different operation is not
    // returned.
    const std::string op = request.value("op", "");
    request["t"] = "perfil";
    c.send(request);
    return c.next([&](const Json& m) { return kind_of(m) == "perfil" && m.value("op", "") == op; },
                  timeout_ms);
}

// The arguments go to openssl without a shell, so a subject with spaces needs no quoting. The
// paths are filled in even on failure; callers have to look at `error`, which its prefix keeps
// from being empty in that case.
ServerTest::Certificate ServerTest::make_certificate(const std::string& openssl,
                                                     const std::vector<std::string>& subject) {
    Certificate made{(_dir / "cert.pem").string(), (_dir / "key.pem").string(), ""};
    QStringList args = {"req", "-x509", "-newkey", "rsa:2048", "-nodes"};
    for (const std::string& a : subject) args << QString::fromStdString(a);
    args << "-days"
         << "1"
         << "-keyout" << QString::fromStdString(made.key) << "-out" << QString::fromStdString(made.cert);
    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(QString::fromStdString(openssl), args);
    if (!make.waitForFinished(30000) || make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0)
        made.error = "openssl: " + make.readAll().toStdString();
    return made;
}

}  // namespace vesko::test

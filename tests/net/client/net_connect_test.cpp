// Opening a connection: the settings file of a first run, the hello the real
// server welcomes, a first attempt that fails, a refused version, and wss://.
#include <sys/stat.h>

#include <QFile>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <fstream>
#include <sstream>

#include "fake_server.h"
#include "net/protocol.h"
#include "net_fixture.h"

namespace vesko::test {
namespace {

using NetConnect = NetTest;

bool is_hex32(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{32}$"));
    return re.match(s).hasMatch();
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST_F(NetConnect, FirstRunMakesADeviceKeyAndAnOwnerOnlySettingsFile) {
    Net& net = make_net("a", 1);
    const auto cfg = user_dir("a") / "net.cfg";
    ASSERT_TRUE(std::filesystem::exists(cfg)) << "no net.cfg written at start";
    EXPECT_TRUE(is_hex32(net.pid_key)) << net.pid_key.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(cfg.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << std::oct << (st.st_mode & 0777);
    EXPECT_EQ(net.status(), "idle");

    // Every key, in its order, and the key that was made.
    const std::string text = read_file(cfg);
    std::vector<std::string> keys;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (!line.empty() && line[0] != '[' && eq != std::string::npos)
            keys.push_back(QString::fromStdString(line.substr(0, eq)).trimmed().toStdString());
    }
    ASSERT_GE(keys.size(), 6u) << text;
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 6),
              (std::vector<std::string>{"host", "port", "name", "token", "pid", "ticket"}))
        << text;
    EXPECT_NE(text.find(net.pid_key.toStdString()), std::string::npos);

    // The next start on this device keeps that key.
    const QString key = net.pid_key;
    Net& again = make_net("a", 1);
    EXPECT_EQ(again.pid_key, key);

    // A key that is not 32 hexadecimal digits is replaced, and the file written.
    std::string broken = text;
    broken.replace(broken.find(key.toStdString()), 32, "not-a-key");
    std::ofstream(cfg) << broken;
    Net& fixed = make_net("a", 1);
    EXPECT_TRUE(is_hex32(fixed.pid_key));
    EXPECT_NE(fixed.pid_key, key);
    EXPECT_NE(read_file(cfg).find(fixed.pid_key.toStdString()), std::string::npos);
}

TEST_F(NetConnect, TheRealServerWelcomesTheHelloAndTheTokenIsKept) {
    start_server();
    Net& net = make_net("a", server().port(), "Ana");
    EXPECT_TRUE(net.token.isEmpty());
    ASSERT_TRUE(go_online(net));
    EXPECT_EQ(log_of(net).statuses(), (std::vector<std::string>{"connecting", "online"}));
    EXPECT_TRUE(is_hex32(net.token)) << net.token.toStdString();
    EXPECT_TRUE(net.last_error().empty());
    EXPECT_EQ(net.hello_key(), QString("Ana|127.0.0.1|%1").arg(server().port()));
    EXPECT_EQ(net.current_key(), net.hello_key());
    EXPECT_TRUE(server().wait_line(": Ana", 3000));
    // The welcome wrote the token.
    EXPECT_NE(read_file(user_dir("a") / "net.cfg").find(net.token.toStdString()), std::string::npos);
    // Connecting again while online changes nothing.
    net.connect_server();
    pump(300);
    EXPECT_EQ(log_of(net).count("status"), 2);

    // The hello carried the device key: the server's profile identity is its hash
    // (the service is down here, so "profile" is relayed and fails, not refused).
    net.perfil(QStringLiteral("profile"));
    const auto answer = perfil_answer(net, 0);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value("error", ""), "sin_conexion") << answer->dump();

    // The next start resumes that session with the saved token.
    const QString token = net.token;
    net.disconnect_server();
    EXPECT_EQ(net.status(), "idle");
    Net& later = make_net("a", server().port());
    EXPECT_EQ(later.token, token);
    EXPECT_EQ(later.player_name, "Ana");
}

// A first attempt that fails is never retried, whatever the failure.
TEST_F(NetConnect, AFirstConnectionThatFailsEndsFailedWithoutRetry) {
    set_scale(0.05);  // the 8 s wait for a welcome in 0.4 s
    FakeServer closing;
    closing.on_open = [](FakeServer& s, int conn) { s.close(conn, 1000); };
    FakeServer silent;
    int dead_port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        dead_port = probe.serverPort();
    }
    struct Case {
        const char* what;
        int port;
        FakeServer* fake;
    };
    for (const Case& c :
         {Case{"nobody listens", dead_port, nullptr}, Case{"closed at once", closing.port(), &closing},
          Case{"never welcomed", silent.port(), &silent}}) {
        SCOPED_TRACE(c.what);
        Net& net = make_net(c.what, c.port, "Ana");
        net.connect_server();
        ASSERT_TRUE(wait_status(net, "failed", 8000)) << net.status().toStdString();
        pump(400);  // time for a retry that must not come
        EXPECT_EQ(log_of(net).statuses(), (std::vector<std::string>{"connecting", "failed"}));
        EXPECT_EQ(log_of(net).count("closed"), 1);
        if (c.fake) {
            EXPECT_EQ(c.fake->connections(), 1);
        }
    }
    // The silent server got the hello with a valid device key.
    ASSERT_FALSE(silent.all("hello").empty());
    const Json hello = silent.all("hello").front().msg;
    EXPECT_EQ(hello.value("name", ""), "Ana");
    EXPECT_EQ(hello.value("proto", 0), Proto::PROTO);
    EXPECT_EQ(hello.value("v", ""), Proto::VERSION());
    EXPECT_TRUE(is_hex32(QString::fromStdString(hello.value("pid", ""))));
}

// "version" (like "bad_name" and "rate") stops the retries: on a first attempt
// and on a retry after the session had been welcomed.
TEST_F(NetConnect, AVersionRefusalIsNeverRetried) {
    set_scale(0.05);
    for (const bool after_welcome : {false, true}) {
        SCOPED_TRACE(after_welcome ? "on a retry" : "on the first attempt");
        FakeServer fake;
        fake.on_message([&](FakeServer& s, int conn, const Json& m) {
            if (kind_of(m) != "hello") return;
            if (after_welcome && conn == 1) {
                s.welcome(conn);
                s.close(conn, 1001);
                return;
            }
            s.send(conn, record("t", "error", "code", "version", "msg", "versión 9.9.9 requerida"));
            s.close(conn, 1008);
        });
        Net& net = make_net(after_welcome ? "b" : "a", fake.port(), "Ana");
        net.connect_server();
        ASSERT_TRUE(wait_status(net, "failed", 8000)) << net.status().toStdString();
        pump(1000);  // longer than the first retry wait
        EXPECT_EQ(fake.connections(), after_welcome ? 2 : 1);
        EXPECT_EQ(net.status(), "failed");
        EXPECT_EQ(net.last_error().value("code", ""), "version");
        ASSERT_EQ(log_of(net).count("error"), 1);
        EXPECT_EQ(log_of(net).all("error")[0].args, Json::array({"version", "versión 9.9.9 requerida"}));
        EXPECT_EQ(log_of(net).count("closed"), 1);
        // A request that may wait starts again from the first attempt, the last error forgotten.
        EXPECT_TRUE(net.send(record("t", "create", "name", "Mesa", "public", false, "password", "")));
        EXPECT_TRUE(net.last_error().empty());
        EXPECT_EQ(net.status(), "connecting");
        ASSERT_TRUE(wait_status(net, "failed", 8000));
        EXPECT_EQ(fake.connections(), after_welcome ? 3 : 2);
        // The player reads the update text.
        EXPECT_EQ(
            Net::error_text("version"),
            "Hay una versión nueva del juego. Se está actualizando; si no, ciérralo y vuelve a abrirlo.");
    }
}

TEST_F(NetConnect, TlsConnectsWithWssToTheRealServer) {
    const QString openssl = QStandardPaths::findExecutable("openssl");
    if (openssl.isEmpty()) GTEST_SKIP() << "openssl is not installed";
    const Certificate made = make_certificate(
        openssl.toStdString(), {"-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    ASSERT_TRUE(made.error.empty()) << made.error;
    start_server(1.0, {"--tls-cert", made.cert, "--tls-key", made.key});
    ASSERT_TRUE(server().running());

    // Plain ws:// to a TLS port gets no welcome, and that first failure is final.
    Net& plain = make_net("plain", server().port(), "Ana");
    plain.connect_server();
    EXPECT_TRUE(wait_status(plain, "failed", 15000)) << plain.status().toStdString();

    // This process trusts the throwaway certificate, as a machine would trust a real one.
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates(QSslCertificate::fromPath(QString::fromStdString(made.cert)));
    QSslConfiguration::setDefaultConfiguration(conf);
    Net& net = make_net("tls", server().port(), "Ana");
    net.tls = true;
    ASSERT_TRUE(go_online(net, 15000)) << net.status().toStdString();
    EXPECT_TRUE(is_hex32(net.token));
    // The setting is kept.
    net.save_cfg();
    Net& later = make_net("tls", server().port());
    EXPECT_TRUE(later.tls);
}

}  // namespace
}  // namespace vesko::test

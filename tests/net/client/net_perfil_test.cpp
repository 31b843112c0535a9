// Profile operations through the service: every op against the real server
// and profile service, a login queued while idle, a failed login, logging out;
// and, against a scripted server, the spacing of requests, the answer a
// request gets when none comes, and late replies that must not win.
#include <QCryptographicHash>
#include <QRegularExpression>
#include <fstream>
#include <sstream>

#include "fake_server.h"
#include "net_fixture.h"

namespace vesko::test {
namespace {

using NetPerfil = NetTest;

bool is_hex(const QString& s, int digits) {
    return QRegularExpression(QString("^[0-9a-f]{%1}$").arg(digits)).match(s).hasMatch();
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST(NetSecret, IsTwoThousandRoundsOfSha256AndIgnoresTheUserNamesCase) {
    // The same rounds, written out here on their own.
    QByteArray text = QByteArray("qorun:ana:clave secreta");
    for (int k = 0; k < 2000; ++k) text = QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
    const QString secret = Net::secret_for(QStringLiteral("Ana"), QStringLiteral("clave secreta"));
    EXPECT_EQ(secret, QString::fromLatin1(text));
    EXPECT_TRUE(is_hex(secret, 64));
    EXPECT_EQ(Net::secret_for(QStringLiteral("ANA"), QStringLiteral("clave secreta")), secret);
    // The password is taken as typed.
    EXPECT_NE(Net::secret_for(QStringLiteral("Ana"), QStringLiteral("Clave secreta")), secret);
    // Non-ASCII text goes in as UTF-8.
    QByteArray n = QString("qorun:ñu:contraseña").toUtf8();
    for (int k = 0; k < 2000; ++k) n = QCryptographicHash::hash(n, QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(Net::secret_for(QStringLiteral("Ñu"), QStringLiteral("contraseña")), QString::fromLatin1(n));
}

TEST_F(NetPerfil, EveryOperationAgainstTheRealService) {
    start_perfil();
    start_server();
    const int port = server().port();
    Net& ana = make_net("ana", port, "Ana");
    ASSERT_TRUE(go_online(ana));

    // Four requests in one go: the service spaces them, so the server drops none.
    ana.perfil(QStringLiteral("profile"));
    ana.perfil(QStringLiteral("ranking"));
    ana.perfil(QStringLiteral("buy"), record("item", "color_rojo"));
    ana.perfil(QStringLiteral("equip"), record("kind", "color", "value", ""));
    ASSERT_TRUE(perfil_answer(ana, 3)) << log_of(ana).perfils().size() << " answers";
    const auto a = log_of(ana).perfils();
    EXPECT_EQ(a[0].value("op", ""), "profile");
    EXPECT_EQ(a[0].value("error", "?"), "");
    EXPECT_EQ(a[0].at("data").value("name", ""), "Ana");
    EXPECT_TRUE(a[0].at("data").contains("chips"));
    EXPECT_EQ(a[1].value("op", ""), "ranking");
    EXPECT_TRUE(a[1].at("data").contains("top")) << a[1].dump();
    EXPECT_EQ(a[2].value("op", ""), "buy");
    EXPECT_EQ(a[2].value("error", ""), "sin_fichas");
    EXPECT_EQ(Net::error_text("sin_fichas"), "No tienes fichas suficientes.");
    EXPECT_EQ(a[3].value("op", ""), "equip");
    EXPECT_EQ(a[3].value("error", "?"), "");
    // The last profile record is the last one that came (the ranking and the refusal are not one).
    EXPECT_EQ(ana.last_profile(), a[3].at("data"));

    // Register: a ticket, saved, and the profile forgotten until asked again.
    ana.register_account(QStringLiteral("ana_01"), QStringLiteral("clave secreta"));
    const auto reg = perfil_answer(ana, 4);
    ASSERT_TRUE(reg);
    ASSERT_EQ(reg->value("error", "?"), "") << reg->dump();
    EXPECT_TRUE(is_hex(ana.ticket, 32)) << ana.ticket.toStdString();
    EXPECT_TRUE(ana.is_account());
    EXPECT_TRUE(ana.last_profile().empty());
    EXPECT_NE(read_file(user_dir("ana") / "net.cfg").find(ana.ticket.toStdString()), std::string::npos);
    ana.register_account(QStringLiteral("ana_02"), QStringLiteral("otra"));
    const auto twice = perfil_answer(ana, 5);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->value("error", ""), "ya_tienes_cuenta");

    // Rename: the new name is the player's, and saved.
    ana.rename(QStringLiteral("Pirata"));
    const auto ren = perfil_answer(ana, 6);
    ASSERT_TRUE(ren);
    ASSERT_EQ(ren->value("error", "?"), "") << ren->dump();
    EXPECT_EQ(ana.player_name, "Pirata");
    EXPECT_EQ(ana.last_profile().value("name", ""), "Pirata");
    EXPECT_NE(read_file(user_dir("ana") / "net.cfg").find("\"Pirata\""), std::string::npos);

    // Logout: ticket, name and token forgotten, a new device key, and the
    // connection closed, so the next person on this device starts clean.
    const QString old_key = ana.pid_key;
    const QString old_token = ana.token;
    ana.logout();
    const auto out = perfil_answer(ana, 7);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->value("error", "?"), "");
    ASSERT_TRUE(wait_status(ana, "idle", 3000)) << ana.status().toStdString();
    EXPECT_TRUE(ana.ticket.isEmpty());
    EXPECT_TRUE(ana.player_name.isEmpty());
    EXPECT_TRUE(ana.token.isEmpty());
    EXPECT_TRUE(is_hex(ana.pid_key, 32));
    EXPECT_NE(ana.pid_key, old_key);
    const std::string cfg = read_file(user_dir("ana") / "net.cfg");
    EXPECT_NE(cfg.find(ana.pid_key.toStdString()), std::string::npos);
    EXPECT_EQ(cfg.find(old_token.toStdString()), std::string::npos);
    // The next guest on this device is a new profile, not the account.
    ana.player_name = QStringLiteral("Invitada");
    ana.perfil(QStringLiteral("profile"));
    const auto guest = perfil_answer(ana, 8, 15000);
    ASSERT_TRUE(guest);
    ASSERT_EQ(guest->value("error", "?"), "") << guest->dump();
    EXPECT_EQ(guest->at("data").value("name", ""), "Invitada");
    EXPECT_FALSE(guest->at("data").value("account", false)) << guest->dump();

    // Another device: a wrong password fails and leaves the name as it was.
    Net& bea = make_net("bea", port, "Bea");
    ASSERT_TRUE(go_online(bea));
    bea.login(QStringLiteral("ana_01"), QStringLiteral("mala"));
    const auto bad = perfil_answer(bea, 0);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->value("error", ""), "datos_incorrectos");
    EXPECT_EQ(bea.player_name, "Bea");
    EXPECT_TRUE(bea.ticket.isEmpty());
    EXPECT_EQ(read_file(user_dir("bea") / "net.cfg").find("ana_01"), std::string::npos);
    EXPECT_EQ(Net::error_text("datos_incorrectos"), "Usuario o contraseña incorrectos.");

    // A login asked while idle connects, and goes out after the welcome.
    Net& cris = make_net("cris", port, "Cris");
    ASSERT_EQ(cris.status(), "idle");
    cris.login(QStringLiteral("ANA_01"), QStringLiteral("clave secreta"));
    const auto in = perfil_answer(cris, 0, 15000);
    ASSERT_TRUE(in);
    EXPECT_EQ(log_of(cris).statuses(), (std::vector<std::string>{"connecting", "online"}));
    ASSERT_EQ(in->value("error", "?"), "") << in->dump();
    EXPECT_TRUE(is_hex(cris.ticket, 32));
    EXPECT_EQ(cris.player_name, "Pirata");
    cris.perfil(QStringLiteral("profile"));
    const auto prof = perfil_answer(cris, 1);
    ASSERT_TRUE(prof);
    EXPECT_EQ(prof->at("data").value("name", ""), "Pirata");
    EXPECT_TRUE(prof->at("data").value("account", false)) << prof->dump();
}

// The service's own guards, seen from a server that records and never answers profile requests.
TEST_F(NetPerfil, RequestsAreSpacedAndOneWithoutAnAnswerEndsAsSinConexion) {
    const double scale = 0.1;  // the 10 s wait in 1 s; the server's 150 ms gap is not scaled
    set_scale(scale);
    FakeServer fake;
    fake.on_message([](FakeServer& s, int conn, const Json& m) {
        if (kind_of(m) == "hello") s.welcome(conn);
        if (kind_of(m) == "ping") s.send(conn, record("t", "pong"));
    });
    Net& net = make_net("a", fake.port(), "Ana");
    ASSERT_TRUE(go_online(net));
    const int64_t asked = now_ms();
    net.perfil(QStringLiteral("profile"));
    net.perfil(QStringLiteral("ranking"));
    net.register_account(QStringLiteral("Ana"), QStringLiteral("clave secreta"));
    ASSERT_TRUE(perfil_answer(net, 2, 10000)) << log_of(net).perfils().size() << " answers";
    const auto received = fake.all("perfil");
    ASSERT_EQ(received.size(), 3u);
    for (std::size_t k = 1; k < received.size(); ++k)
        EXPECT_GE(received[k].at_ms - received[k - 1].at_ms, 150) << "request " << k;
    // What went out: the op, and for an account the secret, never the password.
    EXPECT_EQ(received[0].msg.value("op", ""), "profile");
    EXPECT_EQ(received[2].msg.value("op", ""), "register");
    EXPECT_EQ(received[2].msg.value("user", ""), "Ana");
    EXPECT_EQ(received[2].msg.value("secret", ""),
              Net::secret_for(QStringLiteral("Ana"), QStringLiteral("clave secreta")).toStdString());
    for (const auto& r : fake.received()) EXPECT_EQ(r.msg.dump().find("clave"), std::string::npos);

    // Each ended as "sin_conexion", in order, after about the scaled 10 s.
    const auto entries = log_of(net).all("perfil");
    ASSERT_EQ(entries.size(), 3u);
    const char* ops[] = {"profile", "ranking", "register"};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(entries[k].args, record("op", ops[k], "data", Json::object(), "error", "sin_conexion"));
        EXPECT_GE(entries[k].at_ms - asked, int64_t(0.8 * 10000 * scale));
    }
    EXPECT_LE(entries[2].at_ms - asked, 10000);
    // Nothing about the player changed; the connection stays.
    EXPECT_TRUE(net.ticket.isEmpty());
    EXPECT_EQ(net.player_name, "Ana");
    EXPECT_EQ(net.status(), "online");
    EXPECT_EQ(Net::error_text("sin_conexion"), "No se pudo conectar con el servidor.");
}

// Replies that come late must not undo a newer identity: the refusal of the
// hello's ticket after a login, and a timed-out login's reply that comes just before the next one's.
TEST_F(NetPerfil, ALateReplyNeverOverwritesANewerTicket) {
    set_scale(0.1);
    const std::string old_ticket(32, 'a'), t1(32, '1'), t2(32, '2'), t_late(32, '9');
    int logins = 0;
    FakeServer fake;
    fake.on_message([&](FakeServer& s, int conn, const Json& m) {
        if (kind_of(m) == "hello") {
            s.welcome(conn);
            // Connection 2 carries a ticket nobody replaced: its refusal counts.
            if (conn == 2)
                s.send(conn, record("t", "perfil", "op", "ticket", "data", Json::object(), "error",
                                    "ticket_invalido"));
        }
        if (kind_of(m) == "ping") s.send(conn, record("t", "pong"));
        if (kind_of(m) != "perfil" || m.value("op", "") != "login") return;
        ++logins;
        auto ok = [&](const std::string& ticket, const std::string& name) {
            s.send(conn,
                   record("t", "perfil", "op", "login", "data", record("ticket", ticket, "name", name)));
        };
        if (logins == 1) {
            // The first login, then the refusal of the hello's ticket, which was asked before it.
            ok(t1, "Uno");
            s.send(conn,
                   record("t", "perfil", "op", "ticket", "data", Json::object(), "error", "ticket_invalido"));
        }
        // The second login's answer is held past the service's 10 s, as on a stuck
        // line; it comes when the line moves again, in order, before the third's.
        if (logins == 3) {
            ok(t_late, "Tarde");
            ok(t2, "Dos");
        }
    });
    Net& net = make_net("a", fake.port(), "Ana");
    net.ticket = QString::fromStdString(old_ticket);
    ASSERT_TRUE(go_online(net));
    net.login(QStringLiteral("uno"), QStringLiteral("x"));
    ASSERT_TRUE(perfil_answer(net, 1, 5000));
    pump(200);
    EXPECT_EQ(net.ticket.toStdString(), t1);
    EXPECT_EQ(net.player_name, "Uno");

    net.login(QStringLiteral("tarde"), QStringLiteral("x"));
    const auto timed_out = perfil_answer(net, 2, 5000);
    ASSERT_TRUE(timed_out);
    EXPECT_EQ(timed_out->value("error", ""), "sin_conexion");
    EXPECT_EQ(net.ticket.toStdString(), t1);  // a login that failed changes nothing
    net.login(QStringLiteral("dos"), QStringLiteral("x"));
    const auto answer = perfil_answer(net, 3, 5000);
    ASSERT_TRUE(answer);
    pump(300);
    EXPECT_EQ(answer->at("data").value("ticket", ""), t2) << answer->dump();
    EXPECT_EQ(net.ticket.toStdString(), t2);
    EXPECT_EQ(net.player_name.toStdString(), "Dos");
    EXPECT_EQ(log_of(net).perfils().size(), 4u);
    EXPECT_NE(read_file(user_dir("a") / "net.cfg").find(t2), std::string::npos);

    // Without a newer login the refusal does clear the ticket, and saves that.
    Net& other = make_net("b", fake.port(), "Bea");
    other.ticket = QString::fromStdString(old_ticket);
    ASSERT_TRUE(go_online(other));
    ASSERT_TRUE(perfil_answer(other, 0, 5000));
    EXPECT_EQ(log_of(other).perfils()[0].value("op", ""), "ticket");
    EXPECT_TRUE(other.ticket.isEmpty());
    EXPECT_FALSE(other.is_account());
    EXPECT_EQ(read_file(user_dir("b") / "net.cfg").find(old_ticket), std::string::npos);
}

// A login that ended as "sin_conexion" while the line was down, then a second
// one: when the line comes back only the second may decide who the player is.
TEST_F(NetPerfil, ALoginThatEndedWithoutAnswerNeverWinsOverTheNextOne) {
    set_scale(0.1);
    bool refusing = false;
    FakeServer fake;
    fake.on_open = [&](FakeServer& s, int conn) {
        if (refusing) s.close(conn, 1000);
    };
    fake.on_message([](FakeServer& s, int conn, const Json& m) {
        if (kind_of(m) == "hello") s.welcome(conn);
        if (kind_of(m) == "ping") s.send(conn, record("t", "pong"));
        if (kind_of(m) != "perfil" || m.value("op", "") != "login") return;
        // Each login is answered with its own account.
        const std::string user = m.value("user", "");
        s.send(conn, record("t", "perfil", "op", "login", "data",
                            record("ticket", std::string(32, user == "ana" ? 'a' : 'b'), "name", user)));
    });
    Net& net = make_net("a", fake.port(), "Cris");
    ASSERT_TRUE(go_online(net));
    refusing = true;
    fake.close(1, 1001);
    ASSERT_TRUE(wait_status(net, "reconnecting", 3000));
    net.login(QStringLiteral("ana"), QStringLiteral("x"));
    const auto ended = perfil_answer(net, 0, 5000);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->value("error", ""), "sin_conexion");
    net.login(QStringLiteral("bea"), QStringLiteral("x"));
    refusing = false;
    ASSERT_TRUE(wait_until([&] { return log_of(net).perfils().size() >= 2; }, 8000))
        << net.status().toStdString();
    pump(600);
    // The login that had ended never went out; the player is the account of the last one.
    const auto sent = fake.all("perfil");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].msg.value("user", ""), "bea");
    EXPECT_EQ(net.ticket.toStdString(), std::string(32, 'b'));
    EXPECT_EQ(net.player_name.toStdString(), "bea");
    const auto answers = log_of(net).perfils();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].at("data").value("name", ""), "bea") << answers[1].dump();
}

}  // namespace
}  // namespace vesko::test

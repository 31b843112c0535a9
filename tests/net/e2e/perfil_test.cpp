// The profile relay of the real server with the real profile service: accounts
// answer only to their ticket, a login then works on the account, a logout
// goes back to the device's guest profile, the log holds no ticket, token or
// secret; the service's own refusals pass on, and when the service is down or
// silent the answer is "sin_conexion". Against a stand-in service: what each
// request carries, the refusals in a room, a session whose ticket is still
// being resolved, and an answer that goes only to the connection that asked.
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <fstream>
#include <regex>

#include "server_fixture.h"

namespace vesko::test {
namespace {

using Perfil = ServerTest;

const std::string SECRET = "5ec4e7" + std::string(58, 'b');

std::string error_of(const std::optional<Json>& answer) {
    return answer ? answer->value("error", "") : "<no answer>";
}

TEST_F(Perfil, AnAccountAnswersOnlyToItsTicket) {
    start_perfil();
    start_server();
    std::vector<std::string> tokens;
    auto hello = [&](const char* name, int device, const std::string& ticket = "") {
        auto c = connect();
        if (!c) return c;
        const auto w = c->hello(name, "", device_key(device), ticket);
        if (!w) return std::unique_ptr<WsClient>();
        tokens.push_back(w->value("token", ""));
        return c;
    };

    // A guest on device 1 registers.
    auto ana = hello("Ana", 1);
    ASSERT_TRUE(ana);
    auto p = perfil_op(*ana, record("op", "profile"));
    ASSERT_TRUE(p);
    EXPECT_EQ(error_of(p), "");
    EXPECT_EQ(p->at("data").value("account", true), false);
    EXPECT_EQ(p->at("data").value("name", ""), "Ana");
    p = perfil_op(*ana, record("op", "register", "user", "ana_01", "secret", SECRET));
    ASSERT_EQ(error_of(p), "");
    const std::string ticket1 = p->at("data").value("ticket", "");
    EXPECT_TRUE(std::regex_match(ticket1, std::regex("[0-9a-f]{32}"))) << p->dump();
    EXPECT_EQ(p->at("data").value("name", ""), "ana_01");
    // The account's own session carries its ticket.
    p = perfil_op(*ana, record("op", "profile"));
    ASSERT_EQ(error_of(p), "");
    EXPECT_EQ(p->at("data").value("account", false), true);

    // The same device without the ticket is no longer that account's owner.
    auto bare = hello("Ana", 1);
    ASSERT_TRUE(bare);
    for (const Json& op :
         {record("op", "rename", "new", "pirata"), record("op", "logout"), record("op", "profile")}) {
        const auto refused = perfil_op(*bare, op);
        ASSERT_TRUE(refused) << op.dump();
        EXPECT_NE(error_of(refused), "") << op.dump() << " -> " << refused->dump();
    }
    // What a request carries reaches the service: the item of a purchase too dear for a new profile.
    EXPECT_EQ(error_of(perfil_op(*ana, record("op", "buy", "item", "color_rojo"))), "sin_fichas");
    // Another device acts on its own guest profile only; its logout ends no one's ticket.
    auto other = hello("Otro", 2);
    ASSERT_TRUE(other);
    p = perfil_op(*other, record("op", "rename", "new", "Pirata"));
    EXPECT_EQ(error_of(p), "");
    EXPECT_NE(error_of(perfil_op(*other, record("op", "logout"))), "");
    p = perfil_op(*ana, record("op", "profile"));
    ASSERT_EQ(error_of(p), "");
    EXPECT_EQ(p->at("data").value("name", ""), "ana_01");

    // A login from device 3 works on the account, renames it, and logs out.
    auto bea = hello("Bea", 3);
    ASSERT_TRUE(bea);
    p = perfil_op(*bea, record("op", "login", "user", "ana_01", "secret", SECRET));
    ASSERT_EQ(error_of(p), "");
    const std::string ticket2 = p->at("data").value("ticket", "");
    EXPECT_EQ(p->at("data").value("name", ""), "ana_01");
    EXPECT_NE(ticket2, ticket1);
    p = perfil_op(*bea, record("op", "profile"));
    ASSERT_EQ(error_of(p), "");
    EXPECT_EQ(p->at("data").value("account", false), true);
    p = perfil_op(*bea, record("op", "rename", "new", "ana_02"));
    ASSERT_EQ(error_of(p), "");
    EXPECT_EQ(p->at("data").value("name", ""), "ana_02");
    p = perfil_op(*bea, record("op", "logout"));
    ASSERT_TRUE(p);
    EXPECT_EQ(error_of(p), "");
    // Back to the guest profile of device 3.
    p = perfil_op(*bea, record("op", "profile"));
    ASSERT_EQ(error_of(p), "");
    EXPECT_EQ(p->at("data").value("account", true), false);
    // The logout ended only its own ticket.
    p = perfil_op(*ana, record("op", "profile"));
    ASSERT_EQ(error_of(p), "");
    EXPECT_EQ(p->at("data").value("name", ""), "ana_02");

    // A hello with the account's ticket resolves to the account.
    auto cris = hello("Cris", 4, ticket1);
    ASSERT_TRUE(cris);
    for (int tries = 0; tries < 10; ++tries) {
        p = perfil_op(*cris, record("op", "profile"));
        if (error_of(p) != "no_disponible") break;
    }
    ASSERT_EQ(error_of(p), "");
    EXPECT_EQ(p->at("data").value("account", false), true);
    EXPECT_EQ(p->at("data").value("name", ""), "ana_02");
    // A ticket that no longer counts is refused in the hello's wake.
    auto dan = hello("Dan", 5, ticket2);
    ASSERT_TRUE(dan);
    const auto refused =
        dan->next([](const Json& m) { return kind_of(m) == "perfil" && m.value("op", "") == "ticket"; });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->value("error", ""), "ticket_invalido");
    EXPECT_EQ(refused->at("data"), Json::object());

    // Ops that are not offered, and a second request within 150 ms.
    EXPECT_EQ(error_of(perfil_op(*cris, record("op", "resolve", "ticket", ticket1))), "no_disponible");
    EXPECT_EQ(error_of(perfil_op(*cris, record("op", "match"))), "no_disponible");
    cris->idle(200);
    const std::size_t answers = cris->all("perfil").size();
    cris->send(record("t", "perfil", "op", "ranking"));
    cris->send(record("t", "perfil", "op", "ranking"));
    cris->idle(1500);
    EXPECT_EQ(cris->all("perfil").size(), answers + 1);

    // Nothing secret reached the log.
    std::string key;
    std::ifstream((dir() / "perfil" / "perfil.key").string()) >> key;
    const std::string log = server().output();
    ASSERT_NE(log.find("sesión"), std::string::npos);
    std::vector<std::string> secrets = {ticket1, ticket2, SECRET, key};
    secrets.insert(secrets.end(), tokens.begin(), tokens.end());
    for (const auto& s : secrets) {
        ASSERT_GE(s.size(), 32u);
        EXPECT_EQ(log.find(s), std::string::npos) << "the log holds " << s;
        // Half of one is already too much.
        EXPECT_EQ(log.find(s.substr(0, 16)), std::string::npos) << "the log holds part of " << s;
    }
}

TEST_F(Perfil, AServiceThatIsDownGivesSinConexion) {
    // No service at all: the relay fails at once, and a ticket is refused.
    start_server();
    auto ana = player("Ana", 1);
    ASSERT_TRUE(ana);
    const int64_t asked = now_ms();
    const auto p = perfil_op(*ana, record("op", "profile"), 6000);
    ASSERT_TRUE(p);
    EXPECT_LE(now_ms() - asked, 5500);
    EXPECT_EQ(error_of(p), "sin_conexion");
    EXPECT_EQ(p->at("data"), Json::object());

    auto bea = connect();
    ASSERT_TRUE(bea);
    ASSERT_TRUE(bea->hello("Bea", "", device_key(2), std::string(32, 'c')));
    const auto refused = bea->next(
        [](const Json& m) { return kind_of(m) == "perfil" && m.value("op", "") == "ticket"; }, 6000);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->value("error", ""), "ticket_invalido");
    // Without the service the session still plays: it can open a room.
    EXPECT_FALSE(create_room(*bea).empty());
}

TEST_F(Perfil, TheServicesOwnRefusalPassesWhateverItsHttpStatus) {
    // A server with the wrong key: the service answers every call with its
    // refusal (an HTTP error status and a JSON body), which is not a lost connection.
    start_perfil();
    ServerProcess::Options o;
    o.user_dir = (dir() / "server").string();
    o.perfil_port = perfil().port();
    o.perfil_key = (dir() / "wrong.key").string();
    std::ofstream(o.perfil_key) << std::string(64, 'e') << "\n";
    _server = std::make_unique<ServerProcess>(VESKO_EXE, o);
    ASSERT_TRUE(_server->running());
    auto ana = player("Ana", 1);
    ASSERT_TRUE(ana);
    EXPECT_EQ(error_of(perfil_op(*ana, record("op", "profile"))), "no_autorizado");
}

TEST_F(Perfil, AServiceThatNeverAnswersGivesSinConexionAfterFiveSeconds) {
    // Takes the connection and the request, and says nothing.
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    std::vector<QTcpSocket*> held;
    QObject::connect(&mute, &QTcpServer::newConnection, &mute, [&] {
        while (QTcpSocket* s = mute.nextPendingConnection()) held.push_back(s);
    });
    ServerProcess::Options o;
    o.user_dir = (dir() / "server").string();
    o.perfil_port = mute.serverPort();
    o.perfil_key = (dir() / "perfil" / "perfil.key").string();
    std::ofstream(o.perfil_key) << std::string(64, 'a') << "\n";
    _server = std::make_unique<ServerProcess>(VESKO_EXE, o);
    ASSERT_TRUE(_server->running());

    auto ana = player("Ana", 1);
    ASSERT_TRUE(ana);
    ana->keep_alive(2000);
    const int64_t asked = now_ms();
    const auto p = perfil_op(*ana, record("op", "ranking"), 9000);
    const int64_t took = now_ms() - asked;
    ASSERT_TRUE(p);
    EXPECT_EQ(error_of(p), "sin_conexion");
    EXPECT_GE(took, 4500);
    EXPECT_LE(took, 6500);
    EXPECT_FALSE(held.empty());
}

TEST_F(Perfil, AccountChangesWaitOutsideARoomAndARenameShowsInTheRoom) {
    FakePerfil fake([](const Json& req) {
        if (req.value("op", "") == "rename")
            return record("ok", true, "profile", record("name", "  Ana   Nueva "));
        return record("ok", true, "profile", Json::object());
    });
    start_server_for(fake);
    auto ana = player("Ana", 1);
    auto bea = player("Bea", 2);
    ASSERT_TRUE(ana && bea);
    const std::string code = create_room(*ana);
    ASSERT_FALSE(code.empty());

    for (const char* op : {"register", "login", "rename"}) {
        SCOPED_TRACE(op);
        const auto p = perfil_op(*ana, record("op", op, "user", "ana_01", "secret", SECRET, "new", "Otra"));
        ASSERT_TRUE(p);
        EXPECT_EQ(error_of(p), "en_sala");
        EXPECT_EQ(p->at("data"), Json::object());
        EXPECT_TRUE(fake.requests_of(op).empty());
    }
    // Looking at the profile is fine in a room.
    EXPECT_EQ(error_of(perfil_op(*ana, record("op", "profile"))), "");
    EXPECT_EQ(fake.requests_of("profile").size(), 1u);

    // Outside the room the rename goes through, and the others see the new name.
    ASSERT_TRUE(join_room(*bea, code));
    ana->send(record("t", "leave"));
    ASSERT_TRUE(room_where(*bea, [](const Json& r) { return seats_taken(r) == 1; }));
    const auto renamed = perfil_op(*ana, record("op", "rename", "new", "Ana Nueva"));
    ASSERT_EQ(error_of(renamed), "");
    ASSERT_EQ(fake.requests_of("rename").size(), 1u);
    EXPECT_EQ(fake.requests_of("rename")[0].value("new", ""), "Ana Nueva");
    ASSERT_TRUE(join_room(*ana, code));
    const auto seen = room_where(*bea, [](const Json& r) { return seats_taken(r) == 2; });
    ASSERT_TRUE(seen);
    const Json& seats = seen->at("seats");
    EXPECT_TRUE(std::any_of(seats.begin(), seats.end(), [](const Json& s) {
        return s.value("name", "") == "Ana Nueva";
    })) << seen->dump();
}

TEST_F(Perfil, ASessionWhoseTicketIsStillResolvingHasNoProfileYet) {
    FakePerfil fake([](const Json& req) {
        const std::string op = req.value("op", "");
        if (op == "resolve") return record("ok", true, "pid", "cuenta-7", "name", "  Cuenta   Siete ");
        if (op == "login") return record("ok", false, "error", "credenciales");
        return record("ok", true, "profile", Json::object());
    });
    fake.hold("resolve");
    start_server_for(fake);
    auto ana = connect();
    ASSERT_TRUE(ana);
    ASSERT_TRUE(ana->hello("Ana", "", device_key(1), std::string(32, 'd')));
    // Both at once: the first needs a profile, the second is how one gets one.
    ana->send(record("t", "perfil", "op", "profile"));
    ana->send(record("t", "perfil", "op", "login", "user", "ana_01", "secret", SECRET));
    const auto refused =
        ana->next([](const Json& m) { return kind_of(m) == "perfil" && m.value("op", "") == "profile"; });
    ASSERT_TRUE(refused);
    EXPECT_EQ(error_of(refused), "no_disponible");
    EXPECT_EQ(refused->at("data"), Json::object());
    const auto login =
        ana->next([](const Json& m) { return kind_of(m) == "perfil" && m.value("op", "") == "login"; });
    ASSERT_TRUE(login);
    EXPECT_EQ(error_of(login), "credenciales");
    EXPECT_EQ(fake.requests_of("login").size(), 1u);
    EXPECT_TRUE(fake.requests_of("profile").empty());
    ASSERT_EQ(fake.requests_of("resolve").size(), 1u);

    // Once resolved, the session is the account, under the account's name.
    fake.release();
    for (int k = 0; k < 100 && fake.requests_of("cosmetics").empty(); ++k) ana->idle(30);
    ASSERT_EQ(fake.requests_of("cosmetics").size(), 1u);
    EXPECT_EQ(fake.requests_of("cosmetics")[0].value("pid", ""), "cuenta-7");
    EXPECT_EQ(error_of(perfil_op(*ana, record("op", "profile"))), "");
    ASSERT_EQ(fake.requests_of("profile").size(), 1u);
    const Json asked = fake.requests_of("profile")[0];
    EXPECT_EQ(asked.value("pid", ""), "cuenta-7");
    EXPECT_EQ(asked.value("name", ""), "Cuenta Siete");
    ASSERT_FALSE(create_room(*ana).empty());
    EXPECT_EQ(ana->all("room").back().at("seats")[0].value("name", ""), "Cuenta Siete");
}

TEST_F(Perfil, ALateTicketAnswerNeverUndoesANewerLogin) {
    FakePerfil fake([](const Json& req) {
        const std::string op = req.value("op", "");
        if (op == "resolve") return record("ok", true, "pid", "cuenta-vieja", "name", "Vieja");
        if (op == "login")
            return record("ok", true, "pid", "cuenta-nueva", "name", "Nueva", "ticket", std::string(32, 'e'));
        return record("ok", true, "profile", Json::object());
    });
    fake.hold("resolve");
    start_server_for(fake);
    auto ana = connect();
    ASSERT_TRUE(ana);
    ASSERT_TRUE(ana->hello("Ana", "", device_key(1), std::string(32, 'd')));
    const auto login = perfil_op(*ana, record("op", "login", "user", "ana_01", "secret", SECRET));
    ASSERT_TRUE(login);
    EXPECT_EQ(error_of(login), "");
    // The hello's ticket is answered only now, after the login.
    fake.release();
    ana->idle(300);
    EXPECT_EQ(error_of(perfil_op(*ana, record("op", "profile"))), "");
    const std::vector<Json> asked = fake.requests_of("profile");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].value("pid", ""), "cuenta-nueva");
    EXPECT_EQ(asked[0].value("ticket", ""), std::string(32, 'e'));
    EXPECT_EQ(asked[0].value("name", ""), "Nueva");
}

TEST_F(Perfil, AnAnswerGoesOnlyToTheConnectionThatAsked) {
    FakePerfil fake([](const Json& req) {
        if (req.value("op", "") == "login")
            return record("ok", true, "pid", "cuenta-1", "name", "Cuenta", "ticket", std::string(32, 'e'));
        return record("ok", true, "profile", record("name", "Ana"));
    });
    start_server_for(fake);
    auto first = connect();
    ASSERT_TRUE(first);
    const auto welcome = first->hello("Ana", "", device_key(1));
    ASSERT_TRUE(welcome);
    fake.hold("login");
    first->send(record("t", "perfil", "op", "login", "user", "ana_01", "secret", SECRET));
    for (int k = 0; k < 100 && fake.requests_of("login").empty(); ++k) first->idle(30);
    ASSERT_EQ(fake.requests_of("login").size(), 1u);

    // Another socket takes the session over before the service answers.
    auto second = connect();
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->hello("Ana", welcome->value("token", ""), device_key(1)));
    fake.release();
    second->idle(500);
    EXPECT_TRUE(second->all("perfil").empty()) << second->all("perfil").front().dump();

    // The session is still the one the newer hello bound: the device's guest.
    const auto p = perfil_op(*second, record("op", "profile"));
    ASSERT_TRUE(p);
    EXPECT_EQ(error_of(p), "");
    second->idle(200);
    EXPECT_EQ(second->all("perfil").size(), 1u);
    const std::vector<Json> asked = fake.requests_of("profile");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].value("pid", ""), device_pid(device_key(1)));
    EXPECT_EQ(asked[0].value("ticket", "?"), "");
    EXPECT_EQ(asked[0].value("name", ""), "Ana");
}

TEST_F(Perfil, RelayedFieldsAreCutToTheirLength) {
    // Every request is refused, so that no session state changes between cases.
    FakePerfil fake([](const Json&) { return record("ok", false, "error", "no"); });
    start_server_for(fake);
    auto ana = player("Ana", 1);
    ASSERT_TRUE(ana);
    struct Case {
        const char* op;
        const char* key;
        std::size_t limit;
    };
    // Code points, not bytes: two-byte characters one past the limit.
    auto run = [](std::size_t n) {
        std::string s;
        for (std::size_t k = 0; k < n; ++k) s += "\u00f1";
        return s;
    };
    for (const Case& k :
         {Case{"buy", "item", 40}, Case{"equip", "kind", 12}, Case{"equip", "value", 40},
          Case{"rename", "new", 40}, Case{"login", "user", 40}, Case{"login", "secret", 64}}) {
        SCOPED_TRACE(std::string(k.op) + " " + k.key);
        const std::size_t before = fake.requests_of(k.op).size();
        ASSERT_EQ(error_of(perfil_op(*ana, record("op", k.op, k.key, run(k.limit + 1)))), "no");
        const auto seen = fake.requests_of(k.op);
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.back().value(k.key, ""), run(k.limit));
    }
}

}  // namespace
}  // namespace vesko::test

// The server in this process, for what a client of the real program cannot see:
// a player who stops reading is cut off once the server holds too much for it,
// while the others in the same room talk on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWebSocket>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/protocol.h"
#include "net/room.h"
#include "net/vesko_server.h"

namespace vesko {
namespace {

void spin_until(const std::function<bool()>& done, int timeout_ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeout_ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void send(QWebSocket& ws, const Json& msg) {
    ws.sendTextMessage(QString::fromStdString(Proto::encode(msg)));
}

struct Player {
    QWebSocket ws;
    int rooms = 0;   // room records received
    int voices = 0;  // voice messages received
};

std::unique_ptr<Player> player(int port, const std::string& name) {
    auto p = std::make_unique<Player>();
    Player* raw = p.get();
    QObject::connect(&p->ws, &QWebSocket::textMessageReceived, [raw](const QString& text) {
        if (text.contains(QStringLiteral("\"t\":\"room\""))) ++raw->rooms;
        if (text.contains(QStringLiteral("\"t\":\"voice\""))) ++raw->voices;
    });
    p->ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
    spin_until([&] { return p->ws.state() == QAbstractSocket::ConnectedState; }, 5000);
    send(p->ws, record("t", "hello", "v", Proto::VERSION(), "proto", Proto::PROTO, "name", name, "token", "",
                       "pid", "", "ticket", ""));
    return p;
}

TEST(VeskoServer, AReaderThatFallsBehindIsCutOffWhileTheRoomTalksOn) {
    VeskoServer::Options options;
    options.port = 0;
    options.perfil_url = QString();
    options.max_unsent = 256 * 1024;
    VeskoServer server(options);
    ASSERT_TRUE(server.start());

    std::vector<std::unique_ptr<Player>> talkers;
    talkers.push_back(player(server.port(), "Anfitrion"));
    Player& host = *talkers.front();
    send(host.ws, record("t", "create", "name", "Charla", "public", true, "password", ""));
    send(host.ws, record("t", "opts", "max_players", 6, "skills", true, "laws", true, "public", true));
    spin_until([&] { return host.rooms >= 3; }, 5000);
    std::string code;
    {
        // The code is in the room list.
        auto lister = player(server.port(), "Mira");
        QObject::connect(&lister->ws, &QWebSocket::textMessageReceived, [&code](const QString& text) {
            const auto m = Proto::decode(text.toStdString());
            if (m && (*m)["t"] == "rooms" && !(*m)["rooms"].empty()) code = (*m)["rooms"][0]["code"];
        });
        send(lister->ws, record("t", "list"));
        spin_until([&] { return !code.empty(); }, 5000);
    }
    ASSERT_FALSE(code.empty());
    for (int k = 0; k < 4; ++k) {
        talkers.push_back(player(server.port(), "Voz" + std::to_string(k)));
        send(talkers.back()->ws, record("t", "join", "code", code));
    }
    auto slow = player(server.port(), "Lento");
    send(slow->ws, record("t", "join", "code", code));
    spin_until([&] { return slow->rooms > 0 && server.connections() == 6; }, 5000);
    ASSERT_EQ(server.connections(), 6);
    // From now on the slow player takes in no more than a few bytes.
    slow->ws.setReadBufferSize(16);

    // Everybody else talks, at most 20 messages a second each, each message the largest voice frame.
    const Json voice = record("t", "voice", "d", std::string(Room::MAX_VOICE, 'A'));
    QElapsedTimer t;
    t.start();
    qint64 last = -1000;
    while (server.connections() == 6 && t.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (t.elapsed() - last < 60) continue;
        last = t.elapsed();
        for (auto& p : talkers) send(p->ws, voice);
        send(slow->ws, record("t", "ping"));
    }
    ASSERT_EQ(server.connections(), 5) << "the slow reader was never cut off";
    const int before = host.voices;
    for (auto& p : talkers)
        if (p.get() != &host) send(p->ws, voice);
    spin_until([&] { return host.voices >= before + 4; }, 5000);
    EXPECT_GE(host.voices, before + 4);
    for (auto& p : talkers) EXPECT_EQ(p->ws.state(), QAbstractSocket::ConnectedState);
}

}  // namespace
}  // namespace vesko

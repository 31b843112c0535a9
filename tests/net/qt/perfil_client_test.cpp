// The profile client against a fake service on a loopback port: what it sends,
// and which answers reach the caller as they are and which as "sin_conexion".
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <optional>
#include <string>

#include "net/perfil.h"

namespace vesko {
namespace {

// One HTTP request as the fake service read it.
struct Seen {
    QByteArray head;
    QByteArray body;
};

// Answers every request with `status` and `body`, or never when `silent`.
class FakeService {
  public:
    // Port 0 lets the system pick a free port, which port() reports as soon as the object is
    // built. Each socket is also the context of its own readyRead connection, so that connection
    // ends with the socket.
    FakeService() {
        _server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = _server.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { _read(s); });
        });
    }
    int port() const { return _server.serverPort(); }

    int status = 200;
    QByteArray body = R"({"ok":true})";
    bool silent = false;
    // Set before the `silent` check in _read, so a test can tell a request that got no answer from
    // one that never arrived.
    std::optional<Seen> seen;

  private:
    // A request may arrive in several pieces, so the bytes gather per socket and nothing is
    // answered until the header block and the whole announced body are there.
    void _read(QTcpSocket* s) {
        _buf[s] += s->readAll();
        const QByteArray& buf = _buf[s];
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray head = buf.left(end);
        qsizetype length = 0;
        // Splitting at '\n' leaves a '\r' on each line, which trimmed() drops. 15 is the length of
        // "content-length:", and without that header the length stays 0.
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        // The 4 is the blank line's "\r\n\r\n". With a head of 100 bytes and a length of 20, the
        // request is complete at 124 bytes.
        if (buf.size() < end + 4 + length) return;
        seen = Seen{head, buf.mid(end + 4, length)};
        if (silent) return;
        s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n" +
                 "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                 body);
        // Qt sends what is still waiting to be written before it closes, so the answer is not cut
        // short.
        s->disconnectFromHost();
    }

    QTcpServer _server;
    std::map<QTcpSocket*, QByteArray> _buf;
};

// The reply of one ask, and how long it took; nothing after 10 s.
std::optional<Json> ask(Perfil& p, const Json& request, qint64* took = nullptr) {
    std::optional<Json> got;
    QElapsedTimer t;
    t.start();
    // The reply may come inside this call or later from the event loop. The loop below handles
    // both, as it tests `got` before it first processes events.
    p.ask(request, [&](const Json& reply) { got = reply; });
    while (!got && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (took) *took = t.elapsed();
    return got;
}

// Truncates an earlier key in the same folder. The file is closed when `f` goes out of scope, so
// the text is on disk before the caller uses the path.
QString key_file(const QTemporaryDir& dir, const QByteArray& text) {
    const QString path = dir.filePath("perfil.key");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

const Json NO_CONNECTION = record("ok", false, "error", "sin_conexion");

TEST(PerfilClient, PostsTheRequestWithTheSharedKey) {
    QTemporaryDir dir;
    FakeService service;
    // The spaces and the newline around the key must not reach the header.
    Perfil p(Perfil::url_for(service.port()), key_file(dir, "  " + QByteArray(64, 'a') + "\n"));
    const Json request = record("op", "profile", "pid", std::string(64, 'b'), "name", "Ñu", "ticket", "");
    ASSERT_EQ(ask(p, request), record("ok", true));
    ASSERT_TRUE(service.seen);
    const QByteArray head = service.seen->head.toLower();
    EXPECT_TRUE(head.startsWith("post /rpc http/1.1")) << head.toStdString();
    EXPECT_TRUE(head.contains("content-type: application/json")) << head.toStdString();
    // The "\r" right after the 64 letters fixes the end of the value: anything left over from the
    // key file would fail here.
    EXPECT_TRUE(head.contains("x-vesko-key: " + QByteArray(64, 'a') + "\r")) << head.toStdString();
    // Compared as parsed JSON, so spacing and the way "Ñ" is escaped do not matter.
    EXPECT_EQ(Json::parse(service.seen->body.toStdString()), request);
}

TEST(PerfilClient, AKeyFileMadeLaterIsReadAtTheNextRequest) {
    QTemporaryDir dir;
    FakeService service;
    const QString path = dir.filePath("perfil.key");
    // The path names a file that does not exist yet, and the same client serves both requests.
    Perfil p(Perfil::url_for(service.port()), path);
    ASSERT_TRUE(ask(p, record("op", "ranking")));
    // Without a key the header is absent, not empty.
    EXPECT_FALSE(service.seen->head.toLower().contains("x-vesko-key"));
    key_file(dir, QByteArray(64, 'c'));
    ASSERT_TRUE(ask(p, record("op", "ranking")));
    EXPECT_TRUE(service.seen->head.toLower().contains("x-vesko-key: " + QByteArray(64, 'c')));
}

TEST(PerfilClient, AnyJsonObjectIsTheReplyWhateverTheStatusAndAnythingElseIsNoConnection) {
    struct Case {
        int status;
        QByteArray body;
        Json want;
    };
    // A 403 with a JSON object keeps its own error, so the caller can tell a refusal from a lost
    // connection.
    const Json refused = record("ok", false, "error", "no_autorizado");
    const Case cases[] = {
        {200, R"({"ok":true,"profile":{"chips":3.0}})", record("ok", true, "profile", record("chips", 3.0))},
        {403, R"({"ok":false,"error":"no_autorizado"})", refused},
        {500, R"({"ok":false})", record("ok", false)},
        {200, "[1,2]", NO_CONNECTION},
        {200, "hola", NO_CONNECTION},
        {200, "", NO_CONNECTION},
        {502, "<html></html>", NO_CONNECTION},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        FakeService service;
        service.status = c.status;
        service.body = c.body;
        Perfil p(Perfil::url_for(service.port()), key_file(dir, "k"));
        EXPECT_EQ(ask(p, record("op", "profile")), c.want) << c.status << " " << c.body.toStdString();
    }
}

TEST(PerfilClient, ASilentServiceOrNoneAtAllIsNoConnection) {
    QTemporaryDir dir;
    {
        FakeService service;
        service.silent = true;
        Perfil p(Perfil::url_for(service.port()), key_file(dir, "k"));
        p.timeout_ms = 400;
        qint64 took = 0;
        EXPECT_EQ(ask(p, record("op", "profile"), &took), NO_CONNECTION);
        EXPECT_TRUE(service.seen);  // it was asked, and the answer did not come in time
        // Slightly under the 400 ms timeout, to allow for a timer that fires a little early. It
        // rules out a client that gave up at once.
        EXPECT_GE(took, 350);
    }
    int closed_port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        // The probe stops listening at the end of this block, which leaves a port number that
        // nobody answers on.
        closed_port = probe.serverPort();
    }
    Perfil p(Perfil::url_for(closed_port), key_file(dir, "k"));
    EXPECT_EQ(ask(p, record("op", "profile")), NO_CONNECTION);
    // An empty URL turns the client off, yet ask must still call back, or the caller would wait
    // for nothing.
    Perfil none(QString(), key_file(dir, "k"));
    EXPECT_FALSE(none.enabled());
    EXPECT_EQ(ask(none, record("op", "profile")), NO_CONNECTION);
}

}  // namespace
}  // namespace vesko

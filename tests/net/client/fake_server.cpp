#include "fake_server.h"

#include <QHostAddress>

#include "net/protocol.h"
#include "ws_client.h"

namespace vesko::test {

FakeServer::FakeServer() : _server(QStringLiteral("fake"), QWebSocketServer::NonSecureMode) {
    // Port 0 lets the system choose a free port, which port() then reports.
    _server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&_server, &QWebSocketServer::newConnection, &_server, [this] {
        while (QWebSocket* raw = _server.nextPendingConnection()) {
            const int id = int(_conns.size()) + 1;
            // The entry is stored before any callback can run, since send() and close() look the
            // number up here.
            _conns.push_back({std::unique_ptr<QWebSocket>(raw), now_ms(), 0});
            QObject::connect(raw, &QWebSocket::textMessageReceived, raw, [this, id](const QString& text) {
                // With exceptions off, malformed text yields a discarded value, which is still
                // recorded and passed on.
                const Json msg = Json::parse(text.toStdString(), nullptr, false);
                _received.push_back({id, now_ms(), msg});
                if (_handler) _handler(*this, id, msg);
            });
            QObject::connect(raw, &QWebSocket::disconnected, raw, [this, id] {
                if (_conns[std::size_t(id - 1)].closed == 0) _conns[std::size_t(id - 1)].closed = now_ms();
            });
            // Runs after the handlers are attached, so a script that closes the connection right
            // here still gets its closing time recorded.
            if (on_open) on_open(*this, id);
        }
    });
}

FakeServer::~FakeServer() {
    for (auto& c : _conns) {
        // Aborting can emit disconnected, so the handlers that write into this object go first.
        QObject::disconnect(c.ws.get(), nullptr, nullptr, nullptr);
        c.ws->abort();
    }
    _server.close();
}

void FakeServer::send(int conn, const Json& msg) {
    // Numbers start at 1 and places at 0; an unknown number makes at() throw.
    _conns.at(std::size_t(conn - 1)).ws->sendTextMessage(QString::fromStdString(msg.dump()));
}

void FakeServer::send_text(int conn, const QString& text) {
    _conns.at(std::size_t(conn - 1)).ws->sendTextMessage(text);
}

void FakeServer::welcome(int conn, bool resumed) {
    send(conn, record("t", "welcome", "version", Proto::VERSION(), "proto", Proto::PROTO, "id", conn, "token",
                      TOKEN, "resumed", resumed));
}

void FakeServer::close(int conn, int code) {
    _conns.at(std::size_t(conn - 1)).ws->close(QWebSocketProtocol::CloseCode(code));
}

bool FakeServer::is_open(int conn) const {
    return _conns.at(std::size_t(conn - 1)).ws->state() == QAbstractSocket::ConnectedState;
}

std::vector<FakeServer::Received> FakeServer::all(const std::string& t) const {
    std::vector<Received> out;
    for (const auto& r : _received)
        if (kind_of(r.msg) == t) out.push_back(r);
    return out;
}

CutProxy::CutProxy(int target) : _target(target) {
    _server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
        while (QTcpSocket* raw = _server.nextPendingConnection()) {
            // Noted before the refusal check, so refused attempts count too.
            _accepted_at.push_back(now_ms());
            if (_refusing) {
                raw->abort();
                raw->deleteLater();
                continue;
            }
            auto pair = std::make_shared<Pair>();
            pair->in.reset(raw);
            pair->out = std::make_unique<QTcpSocket>();
            QTcpSocket* in = pair->in.get();
            QTcpSocket* out = pair->out.get();
            // Bytes that arrive before the server side is connected wait in the socket's buffer.
            QObject::connect(in, &QTcpSocket::readyRead, in, [in, out] {
                if (out->state() == QAbstractSocket::ConnectedState) out->write(in->readAll());
            });
            // Sends what the client wrote while this side was still connecting; readyRead may not
            // fire again for those bytes.
            QObject::connect(out, &QTcpSocket::connected, out, [in, out] { out->write(in->readAll()); });
            QObject::connect(out, &QTcpSocket::readyRead, out, [in, out] { in->write(out->readAll()); });
            QObject::connect(in, &QTcpSocket::disconnected, out, [out] { out->disconnectFromHost(); });
            QObject::connect(out, &QTcpSocket::disconnected, in, [in] { in->disconnectFromHost(); });
            out->connectToHost(QHostAddress::LocalHost, quint16(_target));
            _pairs.push_back(pair);
        }
    });
}

CutProxy::~CutProxy() {
    cut();
    _server.close();
}

void CutProxy::cut() {
    for (auto& p : _pairs) {
        // Detached first, or aborting one socket would start an orderly close of the other instead
        // of a sudden loss.
        QObject::disconnect(p->in.get(), nullptr, nullptr, nullptr);
        QObject::disconnect(p->out.get(), nullptr, nullptr, nullptr);
        p->in->abort();
        p->out->abort();
    }
    _pairs.clear();
}

}  // namespace vesko::test

/*
 * Turns the bytes of each socket into JSON requests and answers them over HTTP. Incoming data
 * gathers in a buffer per socket until a whole request is there; it is then recorded, passed to
 * the handler, and its reply is written or kept back. The handler runs on arrival even for a held
 * op, so release() only sends replies already made.
 */
#include "fake_perfil.h"

#include <QHostAddress>

namespace vesko::test {

FakePerfil::FakePerfil(Handler handler) : _handler(std::move(handler)) {
    _server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
        while (QTcpSocket* s = _server.nextPendingConnection()) {
            _buffers[s];
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { _read(s); });
            QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
                _buffers.erase(s);
                s->deleteLater();
            });
        }
    });
}

FakePerfil::~FakePerfil() {
    // The sockets are children of _server, which is destroyed after _buffers. A disconnected
    // signal at that point would run the lambda on a map that is gone.
    for (auto& [s, buf] : _buffers) QObject::disconnect(s, nullptr, nullptr, nullptr);
    _server.close();
}

std::vector<Json> FakePerfil::requests_of(const std::string& op) const {
    std::vector<Json> out;
    for (const Json& r : _requests)
        if (r.is_object() && r.value("op", "") == op) out.push_back(r);
    return out;
}

void FakePerfil::release() {
    _held_ops.clear();
    for (auto& [s, body] : _held)
        if (s) _reply(s, body);
    _held.clear();
}

void FakePerfil::_read(QTcpSocket* s) {
    QByteArray& buf = _buffers[s];
    buf += s->readAll();
    // One request after the other on a kept-alive connection.
    for (;;) {
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0) return;
        qsizetype length = 0;
        for (const QByteArray& line : buf.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        // The body may arrive in pieces; the next readyRead continues from the same buffer.
        if (buf.size() < end + 4 + length) return;
        Json request = Json::parse(buf.mid(end + 4, length).toStdString(), nullptr, false);
        if (!request.is_object()) request = Json::object();
        buf.remove(0, end + 4 + length);
        _requests.push_back(request);
        const Json reply = _handler(request);
        if (_held_ops.count(request.value("op", "")))
            _held.emplace_back(s, reply);
        else
            _reply(s, reply);
    }
}

void FakePerfil::_reply(QTcpSocket* s, const Json& body) {
    const QByteArray text = QByteArray::fromStdString(body.dump());
    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
             QByteArray::number(text.size()) + "\r\n\r\n" + text);
}

}  // namespace vesko::test

// A stand-in for the profile service: a tiny HTTP server on a free loopback
// port that keeps every request the game server sends and answers each with
// what the test's handler returns. Answers to the ops put on hold stay unsent
// until released, so a test can act while the game server is still waiting.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/json.h"

namespace vesko::test {

class FakePerfil {
  public:
    using Handler = std::function<Json(const Json& request)>;

    // Listens at once; `handler` makes the reply to each request.
    explicit FakePerfil(Handler handler);
    ~FakePerfil();
    FakePerfil(const FakePerfil&) = delete;
    FakePerfil& operator=(const FakePerfil&) = delete;

    int port() const { return int(_server.serverPort()); }
    // Every request received so far, in order.
    const std::vector<Json>& requests() const { return _requests; }
    // Those with `op`.
    std::vector<Json> requests_of(const std::string& op) const;

    // Replies to `op` wait until release().
    void hold(const std::string& op) { _held_ops.insert(op); }
    // Sends every held reply and holds nothing more.
    void release();

  private:
    void _read(QTcpSocket* s);
    void _reply(QTcpSocket* s, const Json& body);

    Handler _handler;
    QTcpServer _server;
    std::map<QTcpSocket*, QByteArray> _buffers;
    std::vector<Json> _requests;
    std::set<std::string> _held_ops;
    std::vector<std::pair<QPointer<QTcpSocket>, Json>> _held;
};

}  // namespace vesko::test

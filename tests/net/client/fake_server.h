// Stand-ins on loopback ports for the cases the real server cannot show on
// demand: `FakeServer` is a WebSocket server whose answers each test scripts
// (silence, a refused version, late replies, crafted chat lines), and
// `CutProxy` sits between a client and the real server so that a test can cut
// the connection, refuse new ones for a while, and count the attempts.
#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/json.h"

namespace vesko::test {

class FakeServer {
  public:
    struct Received {
        int conn;  // 1 for the first connection accepted, 2 for the next...
        int64_t at_ms;
        Json msg;
    };
    // Called with every text message (parsed) and the connection it came on.
    using Handler = std::function<void(FakeServer&, int conn, const Json& msg)>;

    FakeServer();
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    int port() const { return int(_server.serverPort()); }
    // Replaces the script; by default nothing is answered.
    void on_message(Handler h) { _handler = std::move(h); }
    // Called once each connection has opened (its number).
    std::function<void(FakeServer&, int conn)> on_open;

    void send(int conn, const Json& msg);
    void send_text(int conn, const QString& text);
    // The welcome of a valid hello, with a fixed token.
    void welcome(int conn, bool resumed = false);
    // Closes one connection with a close code.
    void close(int conn, int code = 1000);
    bool is_open(int conn) const;

    // Connections accepted so far, and when each opened and closed (0 while open).
    int connections() const { return int(_conns.size()); }
    int64_t opened_at(int conn) const { return _conns.at(std::size_t(conn - 1)).opened; }
    int64_t closed_at(int conn) const { return _conns.at(std::size_t(conn - 1)).closed; }
    const std::vector<Received>& received() const { return _received; }
    // The messages of kind `t` received so far.
    std::vector<Received> all(const std::string& t) const;

    static constexpr const char* TOKEN = "0123456789abcdef0123456789abcdef";

  private:
    struct Conn {
        std::unique_ptr<QWebSocket> ws;
        int64_t opened = 0;
        int64_t closed = 0;
    };
    QWebSocketServer _server;
    std::vector<Conn> _conns;
    std::vector<Received> _received;
    Handler _handler;
};

class CutProxy {
  public:
    // Forwards every accepted connection to 127.0.0.1:`target`.
    explicit CutProxy(int target);
    ~CutProxy();
    CutProxy(const CutProxy&) = delete;
    CutProxy& operator=(const CutProxy&) = delete;

    int port() const { return int(_server.serverPort()); }
    // Drops every forwarded connection at once, as a lost network does.
    void cut();
    // While refusing, new connections are accepted and dropped at once.
    void set_refusing(bool refusing) { _refusing = refusing; }
    // Connections accepted so far (forwarded or refused), and when each came.
    int accepted() const { return int(_accepted_at.size()); }
    const std::vector<int64_t>& accepted_at() const { return _accepted_at; }

  private:
    struct Pair {
        std::unique_ptr<QTcpSocket> in;
        std::unique_ptr<QTcpSocket> out;
    };
    QTcpServer _server;
    int _target;
    bool _refusing = false;
    std::vector<std::shared_ptr<Pair>> _pairs;
    std::vector<int64_t> _accepted_at;
};

}  // namespace vesko::test

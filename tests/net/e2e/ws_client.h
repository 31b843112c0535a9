// A WebSocket client of the game server for tests: it keeps every message it
// receives, in order, and waits for the next one that matches a predicate with a
// local event loop and a time-out. Optionally it pings on a timer, as the game
// client does, so that long waits do not count as silence.
#pragma once

#include <QList>
#include <QSslError>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace vesko::test {

class WsClient {
  public:
    using Match = std::function<bool(const Json&)>;

    // A client of `url`; `ignore` lists the only TLS errors it accepts (for a test certificate).
    explicit WsClient(const QUrl& url, const QList<QSslError>& ignore = {});
    ~WsClient();
    WsClient(const WsClient&) = delete;
    WsClient& operator=(const WsClient&) = delete;

    // Connects and waits for the handshake: false when it did not open in time.
    bool open(int timeout_ms = 5000);
    // Sends a record as one text message; `send_text` and `send_binary` send raw bytes.
    void send(const Json& msg);
    void send_text(const QByteArray& utf8);
    void send_binary(const QByteArray& bytes);

    // The next message after the last one taken that satisfies `match`, waiting up
    // to `timeout_ms`; every message before it is passed over.
    std::optional<Json> next(const Match& match, int timeout_ms = 5000);
    // The next message of kind `t`.
    std::optional<Json> next(std::string_view t, int timeout_ms = 5000);
    // Runs the event loop for `ms`, receiving whatever comes.
    void idle(int ms);
    // Waits until the connection is closed: false when it still is open.
    bool wait_closed(int timeout_ms = 5000);

    // Says hello: the welcome, or nothing (an error or no answer in time).
    std::optional<Json> hello(const Json& name, const std::string& token = "",
                              const std::string& pid_key = "", const std::string& ticket = "",
                              int timeout_ms = 5000);
    // A hello record with the program's version and protocol.
    static Json hello_msg(const Json& name, const std::string& token = "", const std::string& pid_key = "",
                          const std::string& ticket = "");

    // Pings every `every_ms` from now on.
    void keep_alive(int every_ms);
    // Called with every message as it arrives, after it is kept.
    std::function<void(const Json&)> on_message;

    bool is_open() const { return _open; }
    bool closed() const { return _closed; }
    // The close code the server sent (QWebSocketProtocol::CloseCode), 0 before a close.
    int close_code() const { return _close_code; }
    // The milliseconds of the monotonic clock when the connection closed.
    int64_t closed_at() const { return _closed_at; }
    bool tls_refused() const { return _tls_refused; }
    const std::vector<Json>& messages() const { return _messages; }
    // The messages of kind `t` received so far.
    std::vector<Json> all(std::string_view t) const;
    QWebSocket& socket() { return _ws; }

  private:
    bool _wait(const std::function<bool()>& done, int timeout_ms);

    QUrl _url;
    QWebSocket _ws;
    QTimer _ping;
    std::vector<Json> _messages;
    std::size_t _cursor = 0;
    bool _open = false;
    bool _closed = false;
    bool _tls_refused = false;
    int _close_code = 0;
    int64_t _closed_at = 0;
};

// Milliseconds of the monotonic clock.
int64_t now_ms();
// The kind `t` of a message; "" when it has none.
std::string kind_of(const Json& msg);

}  // namespace vesko::test

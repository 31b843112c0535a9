/*
 * Turns a signal-driven QWebSocket into calls that tests can make in sequence. The handlers set in
 * the constructor store each message and record opening, closing and TLS errors; the waiting calls
 * run a local event loop in `_wait` until that stored state satisfies them or time runs out.
 * `hello` is a send followed by `next`, which reads the list through a cursor that only moves
 * forward, while `all` ignores the cursor. Messages come in only while an event loop runs, so a
 * test has to wait or idle to receive.
 */
#include "ws_client.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <chrono>

#include "net/protocol.h"

namespace vesko::test {

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string kind_of(const Json& msg) {
    if (!msg.is_object()) return "";
    // A "t" that is not a text, as in {"t":3}, gives "" instead of an exception.
    const auto it = msg.find("t");
    return it != msg.end() && it->is_string() ? it->get<std::string>() : "";
}

WsClient::WsClient(const QUrl& url, const QList<QSslError>& ignore) : _url(url) {
    // The server must be able to send a whole state, whatever its size.
    _ws.setMaxAllowedIncomingMessageSize(16 * 1024 * 1024);
    QObject::connect(&_ws, &QWebSocket::connected, &_ws, [this] { _open = true; });
    QObject::connect(&_ws, &QWebSocket::disconnected, &_ws, [this] {
        _open = false;
        _closed = true;
        _close_code = int(_ws.closeCode());
        _closed_at = now_ms();
        _ping.stop();
    });
    // Parsing reports failure by value and does not throw inside the slot. Text that is not JSON
    // still takes its place in the list, under a kind of its own.
    QObject::connect(&_ws, &QWebSocket::textMessageReceived, &_ws, [this](const QString& text) {
        Json msg = Json::parse(text.toStdString(), nullptr, false);
        if (msg.is_discarded()) msg = record("t", "<not json>", "text", text.toStdString());
        _messages.push_back(msg);
        // The callback gets a reference into the vector, valid only until the next message is
        // appended.
        if (on_message) on_message(_messages.back());
    });
    // Only records the refusal: one error outside the list is enough. Accepting the listed ones is
    // the work of `ignoreSslErrors` below.
    QObject::connect(&_ws, &QWebSocket::sslErrors, &_ws, [this, ignore](const QList<QSslError>& errors) {
        for (const QSslError& e : errors)
            if (!ignore.contains(e)) _tls_refused = true;
    });
    if (!ignore.isEmpty()) _ws.ignoreSslErrors(ignore);
    QObject::connect(&_ping, &QTimer::timeout, &_ws, [this] { send(record("t", "ping")); });
}

WsClient::~WsClient() {
    _ping.stop();
    on_message = nullptr;
    // Cut the signals before `abort`, which can emit `disconnected`: no handler may run on a
    // client that is being destroyed.
    QObject::disconnect(&_ws, nullptr, nullptr, nullptr);
    _ws.abort();
}

// `done` is asked many times, and once more at the end, so it must give the same answer after it
// has succeeded.
bool WsClient::_wait(const std::function<bool()>& done, int timeout_ms) {
    if (done()) return true;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Every event can change what `done` sees: look again after each one.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    auto check = [&] {
        if (done()) loop.quit();
    };
    // Queued, so `check` runs from the loop, after the constructor's handlers have stored the
    // message or set the flag.
    const auto a =
        QObject::connect(&_ws, &QWebSocket::textMessageReceived, &loop, check, Qt::QueuedConnection);
    const auto b = QObject::connect(&_ws, &QWebSocket::disconnected, &loop, check, Qt::QueuedConnection);
    const auto c = QObject::connect(&_ws, &QWebSocket::connected, &loop, check, Qt::QueuedConnection);
    limit.start(timeout_ms);
    poll.start(20);
    loop.exec();
    QObject::disconnect(a);
    QObject::disconnect(b);
    QObject::disconnect(c);
    return done();
}

bool WsClient::open(int timeout_ms) {
    _ws.open(_url);
    // A close ends the wait early. Neither flag is reset here, so each client serves a single
    // connection.
    return _wait([this] { return _open || _closed; }, timeout_ms) && _open;
}

void WsClient::send(const Json& msg) {
    _ws.sendTextMessage(QString::fromStdString(msg.dump()));
}

void WsClient::send_text(const QByteArray& utf8) {
    _ws.sendTextMessage(QString::fromUtf8(utf8));
}

void WsClient::send_binary(const QByteArray& bytes) {
    _ws.sendBinaryMessage(bytes);
}

std::optional<Json> WsClient::next(const Match& match, int timeout_ms) {
    std::optional<Json> found;
    _wait(
        [&] {
            // Asked again after a find, it must not pass over later messages.
            if (found) return true;
            // With room, state, chat received, asking for "state" returns the second and leaves
            // the cursor on chat; the room can then be found only through `messages` or `all`. A
            // time-out also passes over everything it looked at.
            for (; _cursor < _messages.size(); ++_cursor) {
                if (match(_messages[_cursor])) {
                    found = _messages[_cursor++];
                    return true;
                }
            }
            return false;
        },
        timeout_ms);
    return found;
}

std::optional<Json> WsClient::next(std::string_view t, int timeout_ms) {
    return next([t](const Json& m) { return kind_of(m) == t; }, timeout_ms);
}

void WsClient::idle(int ms) {
    // The condition never holds, so the loop runs for the whole time.
    _wait([] { return false; }, ms);
}

bool WsClient::wait_closed(int timeout_ms) {
    return _wait([this] { return _closed; }, timeout_ms);
}

Json WsClient::hello_msg(const Json& name, const std::string& token, const std::string& pid_key,
                         const std::string& ticket) {
    return record("t", "hello", "v", Proto::VERSION(), "proto", Proto::PROTO, "name", name, "token", token,
                  "pid", pid_key, "ticket", ticket);
}

std::optional<Json> WsClient::hello(const Json& name, const std::string& token, const std::string& pid_key,
                                    const std::string& ticket, int timeout_ms) {
    send(hello_msg(name, token, pid_key, ticket));
    // Waiting for either kind lets a refusal return at once instead of after the time-out. The
    // error stays in `messages`.
    const auto answer = next(
        [](const Json& m) {
            const std::string t = kind_of(m);
            return t == "welcome" || t == "error";
        },
        timeout_ms);
    if (!answer || kind_of(*answer) != "welcome") return std::nullopt;
    return answer;
}

void WsClient::keep_alive(int every_ms) {
    _ping.start(every_ms);
}

std::vector<Json> WsClient::all(std::string_view t) const {
    std::vector<Json> out;
    for (const Json& m : _messages)
        if (kind_of(m) == t) out.push_back(m);
    return out;
}

}  // namespace vesko::test

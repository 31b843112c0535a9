/*
 * Keeps one WebSocket connection to the game server and turns its messages into Qt signals.
 * Incoming text is only queued by the socket; the timer-driven _frame sends the hello, hands each
 * message to _handle, paces profile requests, pings, and notices silence or closure. A lost
 * connection goes through _lose, which either waits to retry or gives up. Messages sent before the
 * welcome wait in _outbox, and each profile request is tracked as an ask until its answer, its
 * timeout or the end of the connection. Received records are cached before their signal is
 * emitted.
 */
#include "net/net.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>
#include <QWebSocket>
#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/utf8.h"
#include "net/protocol.h"
#include "ui/kit/cfg_file.h"
#include "ui/shell/paths.h"

namespace vesko {

namespace {

constexpr const char* SECTION = "net";

// A whole number, or a whole-valued real; `def` for anything else.
int whole(const Json& v, int def) {
    if (v.is_number_integer()) return whole_number(v, def);
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Takes 2.0 but gives def for 2.5. The finite test comes first because an infinity equals
        // its own floor.
        return std::isfinite(d) && d == std::floor(d) ? whole_number(v, def) : def;
    }
    return def;
}

int whole_at(const Json& rec, const char* key, int def) {
    const auto it = rec.find(key);
    return it == rec.end() ? def : whole(*it, def);
}

// The text under `key`, cut to `n` code points; `def` when absent or not text.
std::string cut_at(const Json& rec, const char* key, std::size_t n, const std::string& def = {}) {
    const auto it = rec.find(key);
    if (it == rec.end() || !it->is_string()) return def;
    return utf8::cut(it->get_ref<const std::string&>(), n);
}

bool bool_at(const Json& rec, const char* key, bool def) {
    const auto it = rec.find(key);
    return it != rec.end() && it->is_boolean() ? it->get<bool>() : def;
}

std::string upper(std::string s) {
    // Only ASCII letters change, so the bytes of longer UTF-8 characters stay intact and the
    // locale plays no part.
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

bool is_pid(const QString& s) {
    // The length of what new_pid makes: 16 bytes as hex.
    if (s.size() != 32) return false;
    for (const QChar c : s)
        if (!(c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
    return true;
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

std::string ss(const QString& s) {
    return s.toStdString();
}

// The answers that change who this device is (ticket, account, name).
bool changes_identity(const std::string& op) {
    return op == "register" || op == "login" || op == "logout";
}

}  // namespace

// The path must be set before _load_cfg, which reads the file and may write it at once. The ticker
// is only prepared here; _open starts it.
Net::Net(QObject* parent) : QObject(parent) {
    _clock.start();
    _cfg_path = QDir(Paths::user()).filePath(QStringLiteral("net.cfg"));
    _ticker.setTimerType(Qt::PreciseTimer);
    _ticker.setInterval(16);
    connect(&_ticker, &QTimer::timeout, this, &Net::_frame);
    _load_cfg();
}

Net::~Net() {
    _drop_socket();
}

Net& Net::instance() {
    static Net* net = new Net();  // lives for the whole run
    return *net;
}

void Net::_load_cfg() {
    // Without a file the members keep their initial values; with one, each missing key takes the
    // default given here.
    if (const auto f = CfgFile::load(_cfg_path)) {
        host = qs(f->get_text(SECTION, "host", DEFAULT_HOST));
        port = f->get_int(SECTION, "port", DEFAULT_PORT);
        player_name = qs(f->get_text(SECTION, "name", ""));
        token = qs(f->get_text(SECTION, "token", ""));
        pid_key = qs(f->get_text(SECTION, "pid", ""));
        ticket = qs(f->get_text(SECTION, "ticket", ""));
        tls = f->get_bool(SECTION, "tls", false);
    }
    // The first hello must already carry a valid device key.
    if (!is_pid(pid_key)) {
        pid_key = new_pid();
        save_cfg();
    }
}

void Net::save_cfg() {
    // Built from scratch out of the members, so a new setting has to be added both here and in
    // _load_cfg to survive a restart.
    CfgFile f;
    f.set(SECTION, "host", ss(host));
    f.set(SECTION, "port", port);
    f.set(SECTION, "name", ss(player_name));
    f.set(SECTION, "token", ss(token));
    f.set(SECTION, "pid", ss(pid_key));
    f.set(SECTION, "ticket", ss(ticket));
    f.set(SECTION, "tls", tls);
    // On a first run the folder may not exist yet; mkpath also succeeds when it does.
    QDir().mkpath(QFileInfo(_cfg_path).absolutePath());
    // The token and the ticket let anyone act as this player.
    f.save(_cfg_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString Net::new_pid() {
    // Four words of 4 bytes are 16 bytes, or 32 hex digits, the length is_pid asks for. The system
    // generator is used because the key identifies the device.
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words.data()), 16).toHex());
}

QString Net::secret_for(const QString& user, const QString& password) {
    // The user name is lowercased, so "Ana" and "ana" give the same secret. Each round hashes the
    // hex text of the one before, not its raw bytes. Changing the prefix, the case rule, the hex
    // step or the number of rounds gives another secret for the same password, and existing
    // accounts would no longer match.
    QByteArray text = QStringLiteral("qorun:%1:%2").arg(user.toLower(), password).toUtf8();
    for (int i = 0; i < 2000; ++i) text = QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(text);
}

QString Net::error_text(const QString& code, const QString& detail) {
    return qs(Proto::error_text(ss(code), ss(detail)));
}

QString Net::current_key() const {
    return QStringLiteral("%1|%2|%3").arg(player_name, host).arg(port);
}

void Net::_set_status(const QString& s) {
    // Setting the same status again emits nothing, so callers need not test it first.
    if (_status == s) return;
    _status = s;
    emit status_changed(_status);
}

// ---- connection -------------------------------------------------------------

void Net::connect_server() {
    // While "reconnecting" the call goes on: it cuts the wait short, starts the retry count again
    // and opens at once.
    if (_socket && (_status == QStringLiteral("connecting") || _status == QStringLiteral("online"))) return;
    _wanted = true;
    _retries = 0;
    _retry_waiting = false;
    _retry_left_ms = 0;
    _open();
}

// Starts one attempt, either for connect_server or for _frame when a retry wait is over.
// Everything that belongs to a single connection is reset here; _retries is not, as it counts
// across attempts.
void Net::_open() {
    _drop_socket();
    _welcomed = false;
    _hello_sent = false;
    _hello_at_ms = 0;
    _silence_ms = 0;
    // Before the check below: a retry wait it begins needs the frames.
    if (!_ticker.isActive()) {
        // The ticker may have stood still for long; without this the first dt would cover all that
        // time.
        _last_frame_ms = _now();
        _ticker.start();
    }
    const QUrl url(
        QStringLiteral("%1://%2:%3").arg(tls ? QStringLiteral("wss") : QStringLiteral("ws"), host).arg(port));
    if (host.trimmed().isEmpty() || !url.isValid() || port <= 0 || port > 65535) {
        // On a first attempt this gives up at once, because _lose retries only after an earlier
        // welcome.
        _lose(QStringLiteral("No se pudo abrir la conexión."));
        return;
    }
    auto* sock = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    sock->setMaxAllowedIncomingMessageSize(INBOUND_BYTES);
    sock->setReadBufferSize(INBOUND_BYTES);
    _socket = sock;
    // Messages are queued and not handled here, so handlers run from _frame alone. The comparison
    // ignores a socket that has since been replaced.
    connect(sock, &QWebSocket::textMessageReceived, this, [this, sock](const QString& text) {
        if (sock == _socket) _inbox.push_back(text);
    });
    // Binary messages only prove the line is alive.
    connect(sock, &QWebSocket::binaryMessageReceived, this, [this, sock](const QByteArray&) {
        if (sock == _socket) _silence_ms = 0;
    });
    // _retries is above zero only when _lose has scheduled this attempt.
    _set_status(_retries > 0 ? QStringLiteral("reconnecting") : QStringLiteral("connecting"));
    sock->open(url);
}

void Net::_drop_socket() {
    // Text left over from the old connection must not be read as if it came from the next one.
    _inbox.clear();
    if (!_socket) return;
    QWebSocket* sock = _socket;
    // Cleared and disconnected before closing, so that close() cannot call back into this object.
    // Deletion is deferred because the caller may still be inside a call on this socket.
    _socket = nullptr;
    sock->disconnect(this);
    if (sock->state() != QAbstractSocket::UnconnectedState) sock->close();
    sock->deleteLater();
}

void Net::disconnect_server() {
    // Ends the session on request. The ids are noted first because the status signal runs slots,
    // and a request made there must not be ended with the old ones. Neither closed nor
    // room_changed is emitted.
    const std::vector<uint64_t> asks = _ask_ids();
    _wanted = false;
    _welcomed = false;
    // Without this a failure of the next connection would count as a drop to retry.
    _welcomed_since = false;
    _outbox.clear();
    _perfil_out.clear();
    _drop_socket();
    _retry_waiting = false;
    _clear_room();
    _ticker.stop();
    _set_status(QStringLiteral("idle"));
    _end_asks(asks);
}

void Net::_frame() {
    const int64_t now = _now();
    // The timers use the time really elapsed, not the nominal interval, since ticks can come late.
    const int64_t dt = now - _last_frame_ms;
    _last_frame_ms = now;
    // Comes before the early returns, so requests also time out during a retry wait or without a
    // socket. Its slots may change the connection, which is why the state is read only afterwards.
    _expire_asks();
    if (_retry_waiting) {
        _retry_left_ms -= dt;
        if (_retry_left_ms <= 0) {
            _retry_waiting = false;
            _open();
        }
        return;
    }
    if (!_socket) return;
    QWebSocket* sock = _socket;
    const auto state = sock->state();
    // Sent once for each socket, as soon as it is connected.
    if (state == QAbstractSocket::ConnectedState && !_hello_sent) {
        _hello_sent = true;
        _hello_at_ms = now;
        _hello_key = current_key();
        // Remembered so that a refusal of this ticket is not applied to a newer one; see
        // _on_perfil.
        _hello_ticket = ticket;
        _write(record("t", "hello", "v", Proto::VERSION(), "proto", Proto::PROTO, "name", ss(player_name),
                      "token", ss(token), "pid", ss(pid_key), "ticket", ss(ticket)));
    }
    // What arrived before a close is still read: a refusal comes just before it.
    while (!_inbox.empty() && _socket == sock) {
        // Taken out of the queue before it is handled, because a handler may drop the socket and
        // clear _inbox. The loop condition then stops the reading.
        const QString text = std::move(_inbox.front());
        _inbox.pop_front();
        _silence_ms = 0;
        _handle(text);
    }
    // A handler has disconnected or opened another socket; the rest of this frame concerns only
    // the one it began with.
    if (_socket != sock) return;
    switch (sock->state()) {
        case QAbstractSocket::ConnectedState:
            if (_welcomed) {
                _release_perfil();
                // Grows by dt on each tick and returns to 0 with any message, so it measures the
                // time since the server was last heard.
                _silence_ms += dt;
                _ping_left_ms -= dt;
                if (_ping_left_ms <= 0) {
                    _ping_left_ms = Clock::ms(PING_S);
                    _write(record("t", "ping"));
                }
                // Only aborts; the loss itself is handled by the unconnected case once the socket
                // reports that state.
                if (_silence_ms > Clock::ms(SILENCE_S)) sock->abort();
            } else if (now - _hello_at_ms > Clock::ms(WELCOME_S)) {
                // Connected, but the hello has had no welcome in time.
                sock->abort();
            }
            break;
        case QAbstractSocket::UnconnectedState: {
            QString reason = sock->closeReason();
            if (reason.isEmpty()) reason = QStringLiteral("Conexión cerrada.");
            // Dropped before _lose, whose closed signal may lead a slot to connect again; a later
            // drop would destroy that new socket.
            _drop_socket();
            _lose(reason);
            break;
        }
        default:
            if (!_welcomed) {
                // Before the connection stands, the same counter serves as the limit for
                // connecting; _open has set it to 0.
                _silence_ms += dt;
                if (_silence_ms > Clock::ms(CONNECT_S)) {
                    sock->abort();
                    _drop_socket();
                    _lose(QStringLiteral("Se perdió la conexión."));
                }
            }
            break;
    }
}

bool Net::_is_fatal(const Json& error) const {
    const std::string code = text_of(error, "code");
    return std::any_of(FATAL.begin(), FATAL.end(), [&](const char* f) { return code == f; });
}

void Net::_lose(const QString& reason) {
    _welcomed = false;
    _hello_at_ms = 0;
    // Gives up when the connection is no longer wanted, when this session never had a welcome,
    // when the delays are used up or when the last error is fatal.
    if (!_wanted || !_welcomed_since || _retries >= int(RETRY_DELAYS.size()) || _is_fatal(_last_error)) {
        _give_up(reason);
        return;
    }
    // _retries is the index of the delay, then counts it as used. With three delays, losses in a
    // row wait for entries 0, 1 and 2, and the fourth gives up. A welcome sets the count back to
    // 0.
    _retry_left_ms = Clock::ms(RETRY_DELAYS[std::size_t(_retries)]);
    _retry_waiting = true;
    ++_retries;
    _set_status(QStringLiteral("reconnecting"));
}

void Net::_give_up(const QString& reason) {
    _wanted = false;
    _retry_waiting = false;
    _ticker.stop();
    // Noted before the status signal, so a request made by one of its slots is not ended here.
    // closed comes last, when the asks have been settled.
    const std::vector<uint64_t> asks = _ask_ids();
    _set_status(QStringLiteral("failed"));
    _end_asks(asks);
    emit closed(reason);
}

// ---- sending ----------------------------------------------------------------

bool Net::send(const Json& message) {
    // Returns true when the message was written or queued, which does not mean it arrived. Before
    // the welcome only create, join and perfil may wait; anything else needs a session and is
    // refused with false.
    const std::string t = text_of(message, "t");
    const bool perfil = t == "perfil";
    if (_welcomed) {
        _transmit({message, perfil ? _track(message) : 0});
        return true;
    }
    if (t != "create" && t != "join" && !perfil) return false;
    // Queued before connecting, because _open can fail at once; the request is then ended and
    // reported like the others.
    _outbox.push_back({message, perfil ? _track(message) : 0});
    if (_status == QStringLiteral("idle") || _status == QStringLiteral("failed")) {
        // An old fatal error would otherwise keep _lose from retrying in the new session.
        _last_error = Json::object();
        connect_server();
    }
    return true;
}

uint64_t Net::_track(const Json& message) {
    const std::string op = text_of(message, "op");
    // The ids rise, so they also tell which of two requests is newer. The deadline runs from now
    // and includes the time spent waiting in a queue.
    _asks.push_back({++_next_ask, op, _now() + Clock::ms(PERFIL_TIMEOUT_S), false});
    return _next_ask;
}

void Net::_transmit(Queued q) {
    // A message without an ask has id 0 and goes out at once; profile requests line up to be
    // spaced.
    if (q.ask) {
        _perfil_out.push_back(std::move(q));
        _release_perfil();
    } else {
        _write(q.message);
    }
}

void Net::_write(const Json& message) {
    if (_socket) _socket->sendTextMessage(qs(dump(message)));
}

void Net::_release_perfil() {
    // Sends at most one request on each call. Called again from _frame, it empties the queue at
    // intervals of at least PERFIL_GAP_MS; a negative _perfil_sent_at stands for no earlier
    // request.
    if (!_welcomed || _perfil_out.empty()) return;
    const int64_t now = _now();
    if (_perfil_sent_at >= 0 && now - _perfil_sent_at < PERFIL_GAP_MS) return;
    _perfil_sent_at = now;
    const Queued q = std::move(_perfil_out.front());
    _perfil_out.pop_front();
    // Only a sent ask can be matched with an answer in _on_perfil.
    for (Ask& a : _asks)
        if (a.id == q.ask) a.sent = true;
    _write(q.message);
}

void Net::_expire_asks() {
    const int64_t now = _now();
    std::vector<uint64_t> late;
    std::vector<std::string> told;
    for (Ask& a : _asks) {
        if (a.deadline_ms > now) continue;
        // With a timeout of T, a sent login is reported as failed at T and removed at 2T. A
        // request that was not sent, or is no login, register or logout, is removed and reported
        // at T.
        if (!a.sent || a.ended || !changes_identity(a.op)) {
            late.push_back(a.id);
            continue;
        }
        // A login's answer may still come, ahead of a newer request's of the same
        // op: the ask stays a while longer to take it, and that answer then counts
        // for nothing. Other answers are harmless to take for a newer request's.
        a.ended = true;
        a.deadline_ms = now + Clock::ms(PERFIL_TIMEOUT_S);
        told.push_back(a.op);
    }
    // Emitted once the list is settled: a slot may ask again or disconnect.
    if (!late.empty()) _end_asks(late);
    for (const auto& op : told) emit perfil_received(qs(op), Json::object(), QStringLiteral("sin_conexion"));
}

std::vector<uint64_t> Net::_ask_ids() const {
    std::vector<uint64_t> all;
    for (const Ask& a : _asks) all.push_back(a.id);
    return all;
}

void Net::_end_asks(const std::vector<uint64_t>& ids) {
    const auto named = [&](uint64_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    // Names are collected and all lists trimmed before the first signal, since a slot may add new
    // requests. An ask already marked as ended was reported earlier and is removed silently.
    std::vector<std::string> ops;
    for (const Ask& a : _asks)
        if (named(a.id) && !a.ended) ops.push_back(a.op);
    std::erase_if(_asks, [&](const Ask& a) { return named(a.id); });
    // A request the screen was told had failed must not go out later.
    std::erase_if(_outbox, [&](const Queued& q) { return q.ask && named(q.ask); });
    std::erase_if(_perfil_out, [&](const Queued& q) { return named(q.ask); });
    for (const auto& op : ops) emit perfil_received(qs(op), Json::object(), QStringLiteral("sin_conexion"));
}

void Net::create_room(const Json& options) {
    Json m = options.is_object() ? options : Json::object();
    // Set after the copy, so a "t" among the options cannot change the kind of message.
    m["t"] = "create";
    send(m);
}

void Net::join_room(const QString& code, const QString& password) {
    Json m = record("t", "join", "code", ss(code.trimmed().toUpper()));
    if (!password.isEmpty()) m["password"] = ss(password);
    send(m);
}

void Net::list_rooms() {
    send(record("t", "list"));
}

void Net::leave_room() {
    send(record("t", "leave"));
    // The room is left locally without waiting for the server. When its "left" arrives, _on_left
    // finds no room and emits no second signal.
    _clear_room();
    emit room_changed(Json::object());
}

void Net::add_bot(const QString& style) {
    send(record("t", "add_bot", "style", ss(style)));
}

void Net::kick(int seat) {
    send(record("t", "kick", "seat", seat));
}

void Net::set_opts(const Json& options) {
    Json m = options.is_object() ? options : Json::object();
    m["t"] = "opts";
    send(m);
}

void Net::start_game() {
    send(record("t", "start"));
}

void Net::chat(const QString& text) {
    // Trimmed before it is cut, so outer spaces do not use up the limit, and a line of spaces
    // alone is not sent.
    const std::string line = utf8::cut(ss(text.trimmed()), Proto::MAX_CHAT);
    if (!line.empty()) send(record("t", "chat", "text", line));
}

void Net::perfil(const QString& op, const Json& keys) {
    // The keys are copied first, so "t" and "op" always have the values set here.
    Json m = keys.is_object() ? keys : Json::object();
    m["t"] = "perfil";
    m["op"] = ss(op);
    send(m);
}

void Net::register_account(const QString& user, const QString& password) {
    // The message carries the result of secret_for, not the password.
    perfil(QStringLiteral("register"), record("user", ss(user), "secret", ss(secret_for(user, password))));
}

void Net::login(const QString& user, const QString& password) {
    perfil(QStringLiteral("login"), record("user", ss(user), "secret", ss(secret_for(user, password))));
}

void Net::logout() {
    perfil(QStringLiteral("logout"));
}

void Net::rename(const QString& new_name) {
    perfil(QStringLiteral("rename"), record("new", ss(new_name)));
}

// ---- receiving --------------------------------------------------------------

void Net::_handle(const QString& text) {
    const std::string bytes = ss(text);
    // size() counts UTF-16 units, which are never fewer than the code points, so the exact count
    // is needed only above the limit. An emoji outside the basic plane is two units but one code
    // point.
    if (text.size() > MAX_MSG && utf8::length(bytes) > std::size_t(MAX_MSG)) return;
    // With exceptions turned off, bad JSON gives a discarded value, which is ignored like any
    // message without a text "t".
    const Json m = Json::parse(bytes, nullptr, false);
    if (m.is_discarded() || !m.is_object()) return;
    const auto t_it = m.find("t");
    if (t_it == m.end() || !t_it->is_string()) return;
    const std::string& t = t_it->get_ref<const std::string&>();
    if (t == "welcome") {
        _on_welcome(m);
    } else if (t == "error") {
        _on_error(m);
    } else if (t == "room") {
        _on_room(m);
    } else if (t == "state") {
        _on_state(m);
    } else if (t == "over") {
        // Stored before the signal, so a slot that asks for the last result sees this one.
        _last_over = m;
        emit over(m);
    } else if (t == "chat") {
        _on_chat(m);
    } else if (t == "rooms") {
        _on_rooms(m);
    } else if (t == "perfil") {
        _on_perfil(m);
    } else if (t == "reward") {
        _last_reward = m;
        emit reward_received(m);
    } else if (t == "voice") {
        emit voice_received(whole_at(m, "seat", -1), qs(text_of(m, "d")));
    } else if (t == "emote") {
        emit emote_received(whole_at(m, "seat", -1), whole_at(m, "id", -1));
    } else if (t == "left") {
        _on_left();
    }
}

void Net::_on_welcome(const Json& m) {
    token = qs(text_of(m, "token"));
    _welcomed = true;
    // From here on a drop is worth retrying.
    _welcomed_since = true;
    _retries = 0;
    _ping_left_ms = Clock::ms(PING_S);
    _last_error = Json::object();
    save_cfg();
    // The server answers a request only on the connection that carried it: whatever
    // went out before this welcome ends now, so no later answer is taken for it.
    std::vector<uint64_t> ended;
    // Must run before the outbox is transmitted below: that marks asks as sent on this connection,
    // and they would be ended too.
    for (const Ask& a : _asks)
        if (a.sent) ended.push_back(a.id);
    const bool resumed = bool_at(m, "resumed", false);
    if (resumed) {
        // Requests queued while the line was down are dropped; their answers end now.
        for (const Queued& q : _outbox)
            if (q.ask) ended.push_back(q.ask);
        _outbox.clear();
    } else {
        // A new session has no room on the server, so the local one goes, and room_changed tells
        // the screens further down.
        _clear_room();
    }
    // Out before the signals, so that a slot's own request comes after them.
    std::vector<Queued> out;
    // Sent in the order queued; profile requests move on to their own spaced queue.
    out.swap(_outbox);
    for (Queued& q : out) _transmit(std::move(q));
    _set_status(QStringLiteral("online"));
    if (!resumed) emit room_changed(Json::object());
    _end_asks(ended);
}

void Net::_on_error(const Json& m) {
    const std::string code = text_of(m, "code"), msg = text_of(m, "msg");
    // Neither stored nor reported, so the last real error stays in place.
    if (code == Proto::E_STALE) return;
    _last_error = record("code", code, "msg", msg);
    // The server usually closes next; _lose then gives up instead of retrying.
    if (_is_fatal(_last_error)) _wanted = false;
    emit error(qs(code), qs(msg));
}

void Net::_on_room(const Json& m) {
    const Json cleaned = clean_room(m);
    // Read before _room is replaced, as the comparison below needs the old state.
    const std::string before = text_of(_room, "state");
    _room = cleaned;
    // get cannot throw here, because clean_room gives "you" as a number and "state" as text
    // whatever came in.
    _you = cleaned["you"].get<int>();
    const std::string state = cleaned["state"].get<std::string>();
    if (state == "lobby") _last_over = Json::object();
    // Only the step into play clears the last match. Room messages during play keep its state.
    if (state == "playing" && before != "playing") {
        _last_over = Json::object();
        _last_state = Json::object();
        _last_reward = Json::object();
    }
    emit room_changed(cleaned);
}

void Net::_on_state(const Json& m) {
    const auto view = m.find("view");
    const auto legal = m.find("legal");
    const auto seq = m.find("seq");
    if (view == m.end() || !view->is_object()) return;
    // "legal" may be missing, but if present it must be a list; "view" and "seq" are required. A
    // message that fails is dropped and the last good state stays.
    if (legal != m.end() && !legal->is_array()) return;
    if (seq == m.end() || !seq->is_number()) return;
    _last_state = m;
    emit state_received(m);
}

void Net::_on_chat(const Json& m) {
    const Json line = clean_chat(m);
    // Only cleaned lines enter the log, which loses its oldest ones beyond CHAT_LINES.
    _chat_log.push_back(line);
    while (int(_chat_log.size()) > CHAT_LINES) _chat_log.pop_front();
    emit chat_received(line["seat"].get<int>(), qs(line["name"].get<std::string>()),
                       qs(line["text"].get<std::string>()));
}

void Net::_on_rooms(const Json& m) {
    // A missing or malformed list still emits an empty one, so a waiting screen gets its answer.
    Json list = Json::array();
    const auto rooms = m.find("rooms");
    if (rooms != m.end() && rooms->is_array())
        for (const Json& r : *rooms)
            if (r.is_object()) list.push_back(clean_summary(r));
    emit rooms_received(list);
}

void Net::_on_perfil(const Json& m) {
    const auto data_it = m.find("data");
    // Missing data counts as an empty object; data of another kind drops the message, and its ask
    // is left to time out.
    const Json data = data_it == m.end() ? Json::object() : *data_it;
    if (!data.is_object()) return;
    const std::string op = text_of(m, "op"), err = text_of(m, "error");
    const bool ok = err.empty();
    // Not matched with an ask, because the hello carried the ticket and no request was made.
    if (op == "ticket") {
        // The refusal of the ticket the hello carried; a newer login stands.
        if (ticket == _hello_ticket) {
            ticket.clear();
            save_cfg();
        }
        emit perfil_received(qs(op), data, qs(err));
        return;
    }
    const auto ask =
        std::find_if(_asks.begin(), _asks.end(), [&](const Ask& a) { return a.sent && a.op == op; });
    // An answer to a request that has already ended as "sin_conexion".
    if (ask == _asks.end()) return;
    // Its failure was already reported, so the late answer is used up without a signal or any
    // change of identity.
    if (ask->ended) {
        _asks.erase(ask);
        return;
    }
    // The server answers in the order it was asked: an answer is about the
    // identity in force unless the identity answer of a newer request came first.
    const bool current = ask->id > _identity_ask;
    // Copied because the erase invalidates the iterator.
    const uint64_t ask_id = ask->id;
    _asks.erase(ask);
    if (current && ok && changes_identity(op)) _identity_ask = ask_id;
    bool logged_out = false;
    if (current && ok) {
        if ((op == "profile" || op == "buy" || op == "equip" || op == "rename") && !data.empty()) {
            _last_profile = data;
            if (op == "rename") {
                player_name = qs(text_of(data, "name", ss(player_name)));
                save_cfg();
            }
        } else if (op == "register" || op == "login") {
            ticket = qs(text_of(data, "ticket"));
            // The old name is kept when the answer brings none. The profile is emptied since it
            // belonged to the previous identity.
            if (data.contains("name")) player_name = qs(text_of(data, "name"));
            _last_profile = Json::object();
            save_cfg();
        } else if (op == "logout") {
            ticket.clear();
            player_name.clear();
            // With a new device key, the next hello does not present the one used by the account
            // just left.
            pid_key = new_pid();
            // The next person on this device starts a session of their own.
            token.clear();
            _last_profile = Json::object();
            save_cfg();
            logged_out = true;
        }
    }
    // The open connection still belongs to the old identity. This request's ask is already erased,
    // so disconnect_server does not report it as failed and its true answer follows below.
    if (logged_out) disconnect_server();
    emit perfil_received(qs(op), data, qs(err));
}

void Net::_on_left() {
    if (_room.empty()) return;
    _clear_room();
    emit room_changed(Json::object());
}

void Net::_clear_room() {
    // Leaves _last_reward alone and emits nothing; callers that need room_changed emit it
    // themselves.
    _room = Json::object();
    _you = -1;
    _last_state = Json::object();
    _last_over = Json::object();
    _chat_log.clear();
}

// ---- record cleaning --------------------------------------------------------

Json Net::clean_room(const Json& rec) {
    // The result has each key with the right kind, whatever arrived, so readers can use get
    // without tests.
    const Json r = rec.is_object() ? rec : Json::object();
    Json seats = Json::array();
    if (const auto it = r.find("seats"); it != r.end() && it->is_array()) {
        // Counts skipped entries too, so a seat without a number gets its index in the list: in
        // [null, {}] the second entry becomes seat 1.
        int pos = 0;
        for (const Json& s : *it) {
            if (s.is_object())
                seats.push_back(
                    record("seat", whole_at(s, "seat", pos), "name", cut_at(s, "name", Proto::MAX_NAME),
                           "kind", text_of(s, "kind", "empty"), "connected", bool_at(s, "connected", true),
                           "style", text_of(s, "style"), "av", whole_at(s, "av", -1), "title",
                           cut_at(s, "title", Proto::MAX_TITLE), "color", cut_at(s, "color", 6)));
            ++pos;
        }
    }
    const auto opts = r.find("opts");
    // Texts for display are cut to their limits, and the code is made upper case as join_room
    // sends it. "opts" is only checked to be an object; its contents pass unchanged.
    return record("seats", std::move(seats), "code", upper(cut_at(r, "code", 8)), "host",
                  whole_at(r, "host", -1), "you", whole_at(r, "you", -1), "state",
                  text_of(r, "state", "lobby"), "opts",
                  opts != r.end() && opts->is_object() ? *opts : Json::object(), "name",
                  cut_at(r, "name", Proto::MAX_TITLE), "public", bool_at(r, "public", false), "locked",
                  bool_at(r, "locked", false));
}

Json Net::clean_summary(const Json& r) {
    // Uses the same limits as clean_room, so a room reads alike in the list and from inside.
    return record("code", upper(cut_at(r, "code", 8)), "name", cut_at(r, "name", Proto::MAX_TITLE), "count",
                  whole_at(r, "count", 0), "max", whole_at(r, "max", 0));
}

Json Net::clean_chat(const Json& m) {
    // The "?" stands in for a name that is missing or not text; an empty name stays empty.
    return record("seat", whole_at(m, "seat", -1), "name", cut_at(m, "name", Proto::MAX_NAME, "?"), "text",
                  cut_at(m, "text", Proto::MAX_CHAT));
}

}  // namespace vesko

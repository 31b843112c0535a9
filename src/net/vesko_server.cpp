// Listening, connections and their limits, sessions, and the routing of messages.
#include "net/vesko_server.h"

#include <fmt/printf.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "core/clock.h"
#include "net/room.h"

namespace vesko {

namespace {

// A listening socket on every interface of one family; `port` 0 picks a free
// one. The descriptor, or -errno.
int listen_on(int family, int port) {
    // Failures come back as a negative errno, which cannot be confused with a descriptor. The
    // descriptor is closed on exec, so a child program does not inherit the port.
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -errno;
    int one = 1, zero = 0;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    int rc;
    if (family == AF_INET6) {
        // IPv4 clients too, as mapped addresses.
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(uint16_t(port));
        a.sin6_addr = in6addr_any;
        rc = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        rc = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    if (rc != 0 || ::listen(fd, SOMAXCONN) != 0) {
        // Copied first, because close() may overwrite errno.
        const int e = errno;
        ::close(fd);
        return -e;
    }
    return fd;
}

// IPv6 with IPv4 mapped; IPv4 alone on a machine without IPv6.
int listen_socket(int port) {
    const int fd = listen_on(AF_INET6, port);
    // Just these two errors mean that IPv6 is not there. Any other, such as a port in use, is
    // returned as it is, since IPv4 would not cure it.
    if (fd == -EAFNOSUPPORT || fd == -EADDRNOTAVAIL) return listen_on(AF_INET, port);
    return fd;
}

// Asks the kernel for the port, which is the one way to learn it after binding to port 0. A failed
// query gives 0.
int bound_port(int fd) {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    // listen_socket may have fallen back to IPv4, so the address family decides which structure is
    // read.
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
}

// Wants exactly `n` hex digits. The lambda takes an unsigned char because isxdigit is undefined
// for negative values, which a plain char can hold for non-ASCII bytes.
bool hex_text(const Json& v, std::size_t n) {
    if (!v.is_string()) return false;
    const auto& s = v.get_ref<const std::string&>();
    return s.size() == n && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// Works byte by byte; the cast to unsigned char keeps tolower defined for bytes above 127.
std::string lower(std::string s) {
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// The device hash of a hello's `pid`: SHA-256 of its lower-case form, or "".
std::string device_hash(const Json& pid) {
    // 32 hex digits are 16 bytes. Anything else gives "", so a hello without a usable `pid` goes
    // on without a device. Lower-casing makes "AB…" and "ab…" the same device.
    if (!hex_text(pid, 32)) return "";
    const std::string key = lower(pid.get<std::string>());
    return QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string text_or_empty(const Json& msg, const char* key) {
    return text_of(msg, key);
}

}  // namespace

// The time limits are scaled once here, and _create copies the room ones into each new room. The
// frame timer is connected but does not run until start().
VeskoServer::VeskoServer(Options options, QObject* parent)
    : QObject(parent),
      _options(std::move(options)),
      _hello_ms(Clock::scaled_ms(Proto::HELLO_TIMEOUT_MS)),
      _idle_ms(Clock::scaled_ms(IDLE_MS)),
      _bot_delay_ms(Clock::scaled_ms(BOT_DELAY_MS)),
      _turn_ms(Clock::scaled_ms(Proto::TURN_MS)),
      _reserve_ms(Clock::scaled_ms(Proto::RESERVE_MS)),
      _perfil_client(_options.perfil_url, _options.perfil_key_file) {
    _clock.start();
    // Qt's default coarse timer may be off by about 5 percent; the precise type keeps the frames
    // even.
    _frame_timer.setTimerType(Qt::PreciseTimer);
    connect(&_frame_timer, &QTimer::timeout, this, &VeskoServer::frame);
}

VeskoServer::~VeskoServer() {
    stop();
    // The sockets are children of this object and would outlive the records their signals reach.
    for (auto& c : _conns) {
        // The message handlers hold raw Conn pointers, so they are cut off before the delete can
        // raise one more signal.
        c->ws->disconnect(this);
        delete c->ws;
    }
}

// Flushed at every line, so the log also appears at once when stdout is a pipe or a file.
void VeskoServer::_log(const std::string& line) {
    std::fputs("[vesko] ", stdout);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// listen() returns 0 on success, so any other value is a failure and the frames do not start.
bool VeskoServer::start() {
    _rng = Rng(int64_t(QRandomGenerator::system()->generate64()));
    if (listen(_options.port) != 0) return false;
    _frame_timer.start(FRAME_MS);
    return true;
}

// Returns 0 or a positive errno. It does not start the frame timer: after listen() alone, frames
// come from _step_soon or from direct calls to frame().
int VeskoServer::listen(int port) {
    _rng = Rng(int64_t(QRandomGenerator::system()->generate64()));
    const int fd = listen_socket(port);
    if (fd < 0) {
        _log(fmt::sprintf("no se pudo abrir el puerto %d (error %d)", port, -fd));
        return -fd;
    }
    const auto mode = _options.tls ? QWebSocketServer::SecureMode : QWebSocketServer::NonSecureMode;
    _server = std::make_unique<QWebSocketServer>(QStringLiteral("vesko"), mode);
    // The TLS configuration has to be in place before the first handshake, so it is set before the
    // descriptor is handed over.
    if (_options.tls) _server->setSslConfiguration(*_options.tls);
    // Handshaken sockets are taken as they come; the connection limit is ours.
    _server->setMaxPendingConnections(Proto::MAX_CONNS * 2);
    // Sockets still in the upgrade count against no limit: give them no longer than a hello gets.
    _server->setHandshakeTimeout(std::chrono::seconds(5));
    connect(_server.get(), &QWebSocketServer::newConnection, this, &VeskoServer::_accept);
    // The call answers just true or false, so EBADF stands for any refusal, in the log as well as
    // in the return value.
    if (!_server->setSocketDescriptor(fd)) {
        ::close(fd);
        _server.reset();
        _log(fmt::sprintf("no se pudo abrir el puerto %d (error %d)", port, EBADF));
        return EBADF;
    }
    // Read back from the socket, because with `port` 0 the kernel picked the number.
    _port = bound_port(fd);
    _listening = true;
    _stopped = false;
    _log(fmt::sprintf("escuchando en el puerto %d (v%s, proto %d)", _port, Proto::VERSION(), Proto::PROTO));
    return 0;
}

// Gives 0 before listen() has succeeded and again after stop().
int VeskoServer::port() const {
    return _listening ? _port : 0;
}

// A second call does nothing, so the destructor may call it after an explicit stop. Frames end
// here, so the connection records stay in _conns until the destructor deletes their sockets.
void VeskoServer::stop() {
    if (!_listening || _stopped) return;
    _stopped = true;
    _log("apagando");
    for (auto& c : _conns)
        if (c->ws->state() == QAbstractSocket::ConnectedState) {
            // Messages that still arrive during the closing handshake are then dropped by
            // _inbound.
            c->closing = true;
            c->ws->close(QWebSocketProtocol::CloseCodeGoingAway);
            c->ws->flush();
        }
    _server->close();
    _listening = false;
    _frame_timer.stop();
}

void VeskoServer::_step_soon() {
    // A message waiting is handled at once, not at the next tick of the frame timer.
    if (_step_queued) return;
    // Ten messages that arrive before the queued step runs cause one frame, not ten.
    _step_queued = true;
    // The step runs from the event loop after the socket's signal handler has returned, so a
    // connection is not taken apart inside its own signal. The flag is cleared before frame(), so
    // anything that arrives during the frame can queue another step.
    QTimer::singleShot(0, this, [this] {
        _step_queued = false;
        frame();
    });
}

// One round of the server: take new sockets, read each connection, then tick the rooms, so that a
// room's bots and deadlines see the messages that have just come in.
void VeskoServer::frame() {
    if (!_listening) return;
    const int64_t now = _now();
    _accept();
    // Polling can erase entries of _conns, so the loop walks over copied ids and _poll looks each
    // one up again.
    std::vector<int> ids;
    ids.reserve(_conns.size());
    for (const auto& c : _conns) ids.push_back(c->id);
    for (const int id : ids) _poll(id, now);
    std::vector<std::string> codes;
    for (const auto& r : _rooms) codes.push_back(r->code());
    for (const std::string& code : codes) {
        Room* room = _room(code);
        // Looked up by code for the same reason: an earlier step of this frame may have removed
        // the room.
        if (!room) continue;
        room->tick(now);
        // Asked after the tick, which may have changed the seats that the answer depends on.
        if (room->is_dead(now)) _close_room(code);
    }
}

// ---- connections ----

VeskoServer::Conn* VeskoServer::_conn(int cid) {
    // Returns a pointer that stays good when _conns grows, because the vector holds unique_ptrs
    // and the Conn itself does not move.
    for (auto& c : _conns)
        if (c->id == cid) return c.get();
    return nullptr;
}

// Called by the newConnection signal and again in every frame; the loop empties the whole queue,
// so either call may find nothing to do.
void VeskoServer::_accept() {
    if (!_server) return;
    while (_server->hasPendingConnections()) {
        QWebSocket* ws = _server->nextPendingConnection();
        if (!ws) break;
        // Connections without a hello and those still closing count too, since both hold a socket.
        // The one refused is aborted without a closing handshake and gets no record.
        if (int(_conns.size()) >= Proto::MAX_CONNS) {
            _log("conexión rechazada: servidor lleno");
            ws->abort();
            ws->deleteLater();
            continue;
        }
        const int64_t now = _now();
        auto c = std::make_unique<Conn>();
        c->id = _next_conn++;
        c->ws = ws;
        // `born` limits the wait for a hello and stays fixed, while `last_in` moves with every
        // message and limits idleness.
        c->born = now;
        c->last_in = now;
        c->bucket = Proto::Bucket(Proto::MSG_PER_SEC, now);
        // Qt makes the socket a child of the QWebSocketServer; with the new parent its life no
        // longer depends on that object.
        ws->setParent(this);
        ws->setMaxAllowedIncomingFrameSize(MAX_INBOUND);
        ws->setMaxAllowedIncomingMessageSize(MAX_INBOUND);
        // The handlers may keep this pointer, because moving the unique_ptr leaves the Conn in
        // place and _closed disconnects the signals before it drops the record.
        Conn* raw = c.get();
        connect(ws, &QWebSocket::textMessageReceived, this,
                [this, raw](const QString& text) { _inbound(raw, text.toUtf8()); });
        connect(ws, &QWebSocket::binaryMessageReceived, this,
                [this, raw](const QByteArray& data) { _inbound(raw, data); });
        // The signal just asks for a frame. _poll then finds the socket unconnected and does the
        // cleanup through _closed.
        connect(ws, &QWebSocket::disconnected, this, &VeskoServer::_step_soon);
        _conns.push_back(std::move(c));
        _log(fmt::sprintf("conexión %d abierta (%d en total)", raw->id, int(_conns.size())));
    }
}

// Text and binary messages end up in the same queue, and nothing is handled here: decoding and
// routing wait for _poll.
void VeskoServer::_inbound(Conn* c, QByteArray bytes) {
    if (c->closing) return;
    // Set even when the full inbox drops the message, because the peer has shown that it is alive.
    c->last_in = _now();
    // More than a frame's worth waiting means the sender is over its rate anyway.
    if (int(c->inbox.size()) < MAX_QUEUED) c->inbox.push_back(std::move(bytes));
    _step_soon();
}

// Looks at the connection from worst to best: gone, too slow, closing, no hello in time, idle.
// Messages are read just when none of these holds.
void VeskoServer::_poll(int cid, int64_t now) {
    Conn* c = _conn(cid);
    if (!c) return;
    QWebSocket& ws = *c->ws;
    if (ws.state() == QAbstractSocket::UnconnectedState) return _closed(cid, now);
    if (ws.bytesToWrite() > _options.max_unsent) {
        // A reader this slow would make the server hold its messages without end.
        c->closing = true;
        ws.abort();
        return _closed(cid, now);
    }
    if (ws.state() != QAbstractSocket::ConnectedState || c->closing) {
        c->inbox.clear();
        // A delayed close has two steps. _close at 1000 sets close_at to 1000 + CLOSE_DELAY_MS;
        // the first poll at or after that time sends the close frame and sets close_at to 0. Later
        // polls come to the branch below, which aborts the socket once CLOSE_GRACE_MS has passed.
        if (c->close_at > 0 && now >= c->close_at) {
            c->close_at = 0;
            c->close_started = now;
            ws.close(QWebSocketProtocol::CloseCode(c->close_code));
        } else if (c->close_at == 0) {
            // Also a close the peer began: one it never finishes must not hold the slot.
            if (c->close_started < 0) c->close_started = now;
            if (now - c->close_started > CLOSE_GRACE_MS) ws.abort();
        }
        // An abort can leave the socket unconnected at once, and the record then goes in this same
        // frame.
        if (ws.state() == QAbstractSocket::UnconnectedState) _closed(cid, now);
        return;
    }
    // Messages do not extend this limit: it counts from `born` until a hello has given the
    // connection a session.
    if (c->sid < 0 && now - c->born > _hello_ms) {
        _error(*c, Proto::E_BAD_MSG, "hello requerido");
        return _close(*c, 1008, now);
    }
    // Any message moves `last_in`, a "ping" included, so a client with nothing to say keeps its
    // seat by pinging within the limit.
    if (now - c->last_in > _idle_ms) {
        // Nothing heard for a minute: a half-open socket must not keep a seat or a slot.
        c->closing = true;
        c->close_started = now;
        ws.close(QWebSocketProtocol::CloseCode(CLOSE_IDLE));
        return;
    }
    _read(*c, now);
}

// Handles a limited number of messages per poll and leaves the rest queued, so one busy sender
// cannot hold up the other connections. `closing` is checked on every round because a handled
// message may itself close the connection.
void VeskoServer::_read(Conn& c, int64_t now) {
    for (int n = 0; n < READS_PER_POLL && !c.inbox.empty() && !c.closing; ++n) {
        const QByteArray bytes = std::move(c.inbox.front());
        c.inbox.pop_front();
        // The token is taken before size and content are looked at, so messages that turn out to
        // be invalid count against the rate too.
        if (!c.bucket.take(now)) {
            _error(c, Proto::E_RATE, "demasiados mensajes");
            _close(c, 1008, now);
            break;
        }
        if (bytes.size() > Proto::MAX_MSG_BYTES) {
            _error(c, Proto::E_BAD_MSG, "mensaje demasiado grande");
            // 1009 is the WebSocket code for a message too big to process; 1008 above means a
            // policy violation.
            _close(c, 1009, now);
            break;
        }
        _handle(c, bytes.toStdString(), now);
    }
}

// Starts a close but does not remove the connection: the record and its session link stay until
// _poll sees the socket unconnected.
void VeskoServer::_close(Conn& c, int code, int64_t now) {
    c.closing = true;
    c.close_code = code;
    // Whatever was queued behind the offending message is discarded unread.
    c.inbox.clear();
    if (code != 1000 && code != 1001 && c.ws->state() == QAbstractSocket::ConnectedState) {
        // The error message goes out first; the poll closes the socket after the delay.
        c.close_at = now + CLOSE_DELAY_MS;
        return;
    }
    // Starts the grace period after which _poll aborts a peer that does not complete the close.
    c.close_started = now;
    c.ws->close(QWebSocketProtocol::CloseCode(code));
}

// The final step for a connection: drop its record, then decide what becomes of its session.
void VeskoServer::_closed(int cid, int64_t now) {
    const auto it = std::find_if(_conns.begin(), _conns.end(), [cid](const auto& c) { return c->id == cid; });
    if (it == _conns.end()) return;
    // Taken out of the list but kept alive to the end of the function, because the socket still
    // has to be disconnected and released through it.
    std::unique_ptr<Conn> c = std::move(*it);
    _conns.erase(it);
    c->ws->disconnect(this);
    c->ws->deleteLater();
    _log(fmt::sprintf("conexión %d cerrada", cid));
    Session* s = _session(c->sid);
    // No session means that no hello succeeded or that another connection took it over. A session
    // whose `conn` is a different id has already moved on, and the end of this old socket must not
    // mark it as lost.
    if (!s || s->conn != cid) return;
    s->conn = 0;
    // In a room the session lives on so that its seat can wait for a reconnect. Outside a room
    // nothing is worth keeping, and its token is dropped with it.
    if (Room* room = _room(s->room))
        room->conn_lost(s->id, now);
    else
        _forget(s->id);
}

// Drops the message without a word when the socket is not open or too much is unsent; callers get
// no result to check.
void VeskoServer::_send_conn(Conn& c, const Json& msg) {
    // Past the bound nothing more is queued; the next poll cuts the reader off.
    if (c.ws->state() != QAbstractSocket::ConnectedState || c.ws->bytesToWrite() > _options.max_unsent)
        return;
    c.ws->sendTextMessage(QString::fromStdString(Proto::encode(msg)));
}

void VeskoServer::_error(Conn& c, std::string_view code, std::string_view detail) {
    _send_conn(c, Proto::err(code, detail));
}

// ---- sessions ----

VeskoServer::Session* VeskoServer::_session(int sid) {
    // The pointer is good until the session is forgotten, so callers look it up again after any
    // step that can end in _forget.
    const auto it = _sessions.find(sid);
    return it == _sessions.end() ? nullptr : &it->second;
}

Room* VeskoServer::_room(const std::string& code) {
    // An empty code is how a session says that it is in no room.
    if (code.empty()) return nullptr;
    for (auto& r : _rooms)
        if (r->code() == code) return r.get();
    return nullptr;
}

void VeskoServer::_forget(int sid) {
    const auto it = _sessions.find(sid);
    if (it == _sessions.end()) return;
    // The token is read from the session record, so it goes first. Both maps must change together:
    // _hello calls _sessions.at() with the id it finds in _tokens, and that throws when the
    // session is missing.
    _tokens.erase(it->second.token);
    _sessions.erase(it);
}

// The way from a room to its players, passed to each Room as its send callback. It also watches
// for "left", which ends the session's tie to the room.
void VeskoServer::_send(int sid, const Json& msg) {
    Session* s = _session(sid);
    if (!s) return;
    const bool left = text_of(msg, "t") == "left";
    // Cleared before the message goes out, so the session is free to create or join another room.
    if (left) s->room.clear();
    if (Conn* c = _conn(s->conn)) _send_conn(*c, msg);
    // With neither a room nor a connection nothing could end this session later, so it goes now.
    // Session pointers held across a room call may be stale for this reason.
    if (left && s->conn == 0) _forget(sid);
}

// Unties every seated session from the room before removing it and sends the players nothing.
// `code` must not refer to the room's own string, since it is logged after the erase.
void VeskoServer::_close_room(const std::string& code) {
    const auto it =
        std::find_if(_rooms.begin(), _rooms.end(), [&](const auto& r) { return r->code() == code; });
    if (it == _rooms.end()) return;
    for (const int sid : (*it)->sids()) {
        Session* s = _session(sid);
        if (!s) continue;
        s->room.clear();
        // A session that was waiting for a reconnect loses its token here and has to start anew
        // with a name.
        if (s->conn == 0) _forget(sid);
    }
    _rooms.erase(it);
    _log(fmt::sprintf("sala %s cerrada", code));
}

// Four 32-bit words from the system generator give 128 bits, written as 32 hex digits. A token
// already in use is drawn again, because the token is the key that finds the session.
std::string VeskoServer::_new_token() {
    for (;;) {
        quint32 words[4];
        QRandomGenerator::system()->fillRange(words);
        const QByteArray raw(reinterpret_cast<const char*>(words), sizeof words);
        std::string token = raw.toHex().toStdString();
        if (!_tokens.count(token)) return token;
    }
}

// ---- routing ----

void VeskoServer::_handle(Conn& c, const std::string& text, int64_t now) {
    const auto decoded = Proto::decode(text);
    if (!decoded) return _error(c, Proto::E_BAD_MSG, "JSON inválido");
    const Json& msg = *decoded;
    // Relies on decode() letting through just messages with a text `t`.
    const std::string t = msg["t"].get<std::string>();
    Session* s = _session(c.sid);
    // Before a hello any other type closes the connection, while text that cannot be decoded just
    // gets an error.
    if (!s) {
        if (t == "hello") return _hello(c, msg, now);
        _error(c, Proto::E_BAD_MSG, "hello requerido");
        return _close(c, 1008, now);
    }
    if (t == "ping") return _send_conn(c, record("t", "pong"));
    if (t == "create") return _create(*s, c, msg, now);
    if (t == "join") return _join(*s, c, msg, now);
    if (t == "perfil") return _perfil(*s, msg, now);
    if (t == "list") {
        Json rooms = Json::array();
        // Rooms in play, finished or not public are left out of the list; a player who knows the
        // code can still ask to join them.
        for (const auto& r : _rooms)
            if (r->is_public() && r->state() == "lobby") rooms.push_back(r->summary());
        return _send_conn(c, record("t", "rooms", "rooms", std::move(rooms)));
    }
    if (t == "leave") {
        // The id is copied and the session looked up again, because leaving can send "left" back
        // through _send, which edits or forgets the session.
        const int sid = s->id;
        if (Room* room = _room(s->room)) room->leave(sid, now);
        if (Session* again = _session(sid)) again->room.clear();
        return;
    }
    // Every type not handled above goes to the room, so a new server-level message needs its own
    // branch before this line.
    Room* room = _room(s->room);
    if (!room) return _error(c, Proto::E_NO_ROOM, "no estás en una sala");
    room->handle(s->id, msg, now);
}

void VeskoServer::_hello(Conn& c, const Json& msg, int64_t now) {
    const Json& v = msg.value("v", Json());
    const Json& proto = msg.value("proto", Json());
    // The version text must match exactly and `proto` must be the same whole number; there is no
    // range of compatible clients.
    if (!v.is_string() || v.get<std::string>() != Proto::VERSION() || !proto.is_number_integer() ||
        proto.get<int64_t>() != Proto::PROTO) {
        _error(c, Proto::E_VERSION, fmt::sprintf("versión %s requerida", Proto::VERSION()));
        return _close(c, 1008, now);
    }
    const std::string device = device_hash(msg.value("pid", Json()));
    const Json ticket = msg.value("ticket", Json());
    const Json token = msg.value("token", Json());
    if (token.is_string()) {
        const auto known = _tokens.find(token.get<std::string>());
        // An unknown token is not an error: the hello goes on below as a new session, for which it
        // needs a valid name.
        if (known != _tokens.end()) {
            Session& s = _sessions.at(known->second);
            if (Conn* old = _conn(s.conn); old && old != &c) {
                // Cutting the old connection's link first means that its later _closed finds no
                // session, so the seat is not reported as lost after the new connection has taken
                // it.
                old->sid = -1;
                _close(*old, 4000, now);
            }
            s.conn = c.id;
            c.sid = s.id;
            // The welcome goes out before reconnect(), so the client knows its session id before
            // room messages arrive.
            _send_conn(c, record("t", "welcome", "version", Proto::VERSION(), "proto", Proto::PROTO, "id",
                                 s.id, "token", s.token, "resumed", true));
            _log(fmt::sprintf("sesión %d reanudada", s.id));
            const int sid = s.id;
            _bind(sid, device, ticket);
            // Looked up again after _bind instead of trusting the reference from before the call.
            Session* again = _session(sid);
            if (again)
                if (Room* room = _room(again->room)) room->reconnect(sid, now);
            return;
        }
    }
    const std::string name = Proto::sanitize_name(msg.value("name", Json()));
    if (name.empty()) {
        _error(c, Proto::E_BAD_NAME, "nombre inválido");
        return _close(c, 1008, now);
    }
    Session s;
    s.id = _next_session++;
    s.name = name;
    s.token = _new_token();
    s.conn = c.id;
    // Entered together with the _sessions record below, so that a later hello with this token
    // finds a session.
    _tokens[s.token] = s.id;
    c.sid = s.id;
    // Copied out because the session is moved into the map on the next line.
    const int sid = s.id;
    _sessions.emplace(sid, std::move(s));
    const Session& made = _sessions.at(sid);
    _send_conn(c, record("t", "welcome", "version", Proto::VERSION(), "proto", Proto::PROTO, "id", sid,
                         "token", made.token, "resumed", false));
    _log(fmt::sprintf("sesión %d: %s", sid, name));
    _bind(sid, device, ticket);
}

void VeskoServer::_create(Session& s, Conn& c, const Json& msg, int64_t now) {
    if (!s.room.empty()) return _error(c, Proto::E_BAD_MSG, "ya estás en una sala");
    if (int(_rooms.size()) >= Proto::MAX_ROOMS) return _error(c, Proto::E_ROOM_FULL, "no caben más salas");
    std::string code;
    // Draws codes until one is unused, since rooms are found by their code alone.
    do code = Proto::new_code(_rng);
    while (_room(code));
    auto room = std::make_unique<Room>(code, [this](int sid, const Json& m) { _send(sid, m); });
    // The scaled times and on_over are set before anyone sits down, so they hold from the first
    // message on.
    room->bot_delay_ms = _bot_delay_ms;
    room->turn_ms = _turn_ms;
    room->reserve_ms = _reserve_ms;
    room->on_over = [this](const Json& report) { _match_over(report); };
    Room& r = *room;
    // Listed and tied to the session before join(), whose messages come back through the send
    // callback.
    _rooms.push_back(std::move(room));
    s.room = code;
    r.join(s.id, s.name, s.pid, now);
    // Applied after join(), so the creator is not asked for the password that this same message
    // sets.
    r.configure(msg);
    _apply_cosmetics(s.id);
    _log(fmt::sprintf("sala %s creada (%d salas)", code, int(_rooms.size())));
}

void VeskoServer::_join(Session& s, Conn& c, const Json& msg, int64_t now) {
    // Typed codes may carry spaces or small letters: " ab12 " finds room "AB12".
    std::string code = QString::fromStdString(text_or_empty(msg, "code")).trimmed().toUpper().toStdString();
    Room* room = _room(code);
    if (!room) return _error(c, Proto::E_NO_ROOM, "esa sala no existe");
    // Joining one's own room again counts as a reconnect and keeps the seat.
    if (code == s.room) return room->reconnect(s.id, now);
    const int sid = s.id;
    // The old room is left before the new one has accepted. An unknown code was refused above with
    // the old seat intact, but a wrong password or a full room leaves the session in no room.
    if (Room* current = _room(s.room)) current->leave(sid, now);
    Session* again = _session(sid);
    if (!again) return;
    again->room.clear();
    // A missing password or one that is not text counts as empty.
    const Json password = msg.value("password", Json(""));
    const std::string refused =
        room->join(sid, again->name, again->pid, now, password.is_string() ? password : Json(""));
    if (!refused.empty()) return _error(c, refused, refused);
    // `room` is set just after a successful join, and the cosmetics follow because they apply to
    // the seat that join() gave.
    if ((again = _session(sid))) {
        again->room = code;
        _apply_cosmetics(sid);
    }
}

}  // namespace vesko

// The client's one door to the game server: a process-wide service that keeps a
// WebSocket connection, says hello, keeps it alive, reconnects after a loss,
// queues the few requests that may wait for the connection, and tells the
// screens about everything that arrives. Idle until a screen asks it to connect.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/json.h"
#include "net/protocol.h"

class QWebSocket;

namespace vesko {

class Net : public QObject {
    Q_OBJECT
  public:
    static constexpr int DEFAULT_PORT = Proto::DEFAULT_PORT;
    // The server on this machine, until a player sets another.
    static constexpr const char* DEFAULT_HOST = "127.0.0.1";
    // Longest text handled, in characters.
    static constexpr int MAX_MSG = 65536;
    static constexpr int INBOUND_BYTES = 131072;
    static constexpr int CHAT_LINES = 30;
    // Seconds before each reconnection attempt.
    static constexpr std::array<double, 14> RETRY_DELAYS = {1, 2, 3, 5, 5, 8, 8, 10, 10, 10, 10, 10, 10, 10};
    // Error codes after which the server will refuse again, so retrying is pointless.
    static constexpr std::array<const char*, 3> FATAL = {"version", "bad_name", "rate"};
    static constexpr double PING_S = 15;
    static constexpr double SILENCE_S = 45;
    static constexpr double WELCOME_S = 8;
    static constexpr double CONNECT_S = 10;
    // The server drops a profile request that comes within 150 ms of the last
    // one, timed by its own frame loop; the extra margin covers its frame and
    // the network's jitter.
    static constexpr int64_t PERFIL_GAP_MS = 200;
    // A profile request that has had no answer by then ends as "sin_conexion".
    static constexpr double PERFIL_TIMEOUT_S = 10;

    // A service reading "net.cfg" of the user data folder now; idle.
    explicit Net(QObject* parent = nullptr);
    ~Net() override;

    // The process-wide service (made on first use; the client makes it at start).
    static Net& instance();

    // Settings, written whole by save_cfg. Screens may change name and ticket.
    QString host = QString::fromLatin1(DEFAULT_HOST);
    int port = DEFAULT_PORT;
    QString player_name;
    QString token;
    QString pid_key;
    QString ticket;
    // Connect with wss:// (a server behind a TLS front).
    bool tls = false;

    // "idle", "connecting", "online", "reconnecting" or "failed".
    const QString& status() const { return _status; }
    // The cleaned room record; empty outside a room.
    const Json& room() const { return _room; }
    // Own seat, -1 outside a room.
    int you() const { return _you; }
    const Json& last_state() const { return _last_state; }
    const Json& last_over() const { return _last_over; }
    const Json& last_reward() const { return _last_reward; }
    const Json& last_profile() const { return _last_profile; }
    // The last 30 chat lines {seat, name, text}, oldest first.
    const std::deque<Json>& chat_log() const { return _chat_log; }
    // {code, msg} of the last error message; empty after a welcome.
    const Json& last_error() const { return _last_error; }
    // "name|host|port" at the last hello.
    const QString& hello_key() const { return _hello_key; }

    // Opens a connection unless one is being made or is up.
    void connect_server();
    // Closes the connection, forgets the queue and the room; status "idle".
    void disconnect_server();
    bool is_online() const { return _status == QStringLiteral("online"); }
    bool is_account() const { return !ticket.isEmpty(); }

    // True when sent, or queued for the welcome ("create", "join" and "perfil"
    // only; these connect from "idle" or "failed"). Anything else while not
    // welcomed is dropped.
    bool send(const Json& message);

    void create_room(const Json& options);
    void join_room(const QString& code, const QString& password = QString());
    void list_rooms();
    void leave_room();
    void add_bot(const QString& style = QStringLiteral("equilibrado"));
    void kick(int seat);
    void set_opts(const Json& options);
    void start_game();
    // The text trimmed and cut to 120 characters; nothing when empty.
    void chat(const QString& text);
    void perfil(const QString& op, const Json& keys = Json::object());
    // The password never leaves the client: only its secret.
    void register_account(const QString& user, const QString& password);
    void login(const QString& user, const QString& password);
    void logout();
    void rename(const QString& new_name);

    // "name|host|port" now; differs from hello_key() when the player changed them.
    QString current_key() const;
    // Writes "net.cfg" whole, readable by its owner only.
    void save_cfg();
    QString cfg_path() const { return _cfg_path; }

    // The account secret: 2,000 rounds of SHA-256 over "qorun:user:password",
    // the user in lower case, as 64 lowercase hexadecimal digits.
    static QString secret_for(const QString& user, const QString& password);
    // The player text of an error or profile code.
    static QString error_text(const QString& code, const QString& detail = QString());
    // A room record as the screens read it: every field present and of its type.
    static Json clean_room(const Json& record);
    // A room summary of a "rooms" answer, cleaned the same way.
    static Json clean_summary(const Json& record);
    // A chat line {seat, name, text} of a "chat" message.
    static Json clean_chat(const Json& message);
    // A new device key: 16 secure random bytes as 32 lowercase hexadecimal digits.
    static QString new_pid();

  signals:
    void status_changed(const QString& status);
    void closed(const QString& reason);
    void error(const QString& code, const QString& detail);
    void room_changed(const vesko::Json& room);
    void state_received(const vesko::Json& state);
    void over(const vesko::Json& message);
    void chat_received(int seat, const QString& name, const QString& text);
    void emote_received(int seat, int id);
    void voice_received(int seat, const QString& data);
    void rooms_received(const vesko::Json& rooms);
    void perfil_received(const QString& op, const vesko::Json& data, const QString& error);
    void reward_received(const vesko::Json& reward);

  private:
    // A profile request on its way: answered in order per op, or ended at its deadline.
    struct Ask {
        uint64_t id = 0;
        std::string op;
        int64_t deadline_ms = 0;  // on the service's own clock
        bool sent = false;
        bool ended = false;  // a login told "sin_conexion" after it went out; its answer is not used
    };
    // A request waiting to go out; `ask` names its profile request, 0 for none.
    struct Queued {
        Json message;
        uint64_t ask = 0;
    };

    void _load_cfg();
    void _set_status(const QString& s);
    void _open();
    void _frame();
    void _lose(const QString& reason);
    void _give_up(const QString& reason);
    void _drop_socket();
    void _clear_room();
    uint64_t _track(const Json& message);
    void _transmit(Queued q);
    void _write(const Json& message);
    void _release_perfil();
    void _expire_asks();
    // The profile requests on their way now, to end after a signal a slot may ask again from.
    std::vector<uint64_t> _ask_ids() const;
    // Ends these profile requests as "sin_conexion", and unsent ones stay unsent.
    void _end_asks(const std::vector<uint64_t>& ids);
    void _handle(const QString& text);
    void _on_welcome(const Json& m);
    void _on_error(const Json& m);
    void _on_room(const Json& m);
    void _on_state(const Json& m);
    void _on_chat(const Json& m);
    void _on_rooms(const Json& m);
    void _on_perfil(const Json& m);
    void _on_left();
    bool _is_fatal(const Json& error) const;
    int64_t _now() const { return _clock.elapsed(); }

    QString _cfg_path;
    QString _status = QStringLiteral("idle");
    Json _room = Json::object();
    int _you = -1;
    Json _last_state = Json::object();
    Json _last_over = Json::object();
    Json _last_reward = Json::object();
    Json _last_profile = Json::object();
    std::deque<Json> _chat_log;
    Json _last_error = Json::object();
    QString _hello_key;

    QWebSocket* _socket = nullptr;
    std::deque<QString> _inbox;
    bool _wanted = false;
    bool _welcomed = false;
    bool _welcomed_since = false;
    bool _hello_sent = false;
    bool _was_open = false;
    std::vector<Queued> _outbox;
    int _retries = 0;
    int64_t _retry_left_ms = 0;
    bool _retry_waiting = false;
    int64_t _ping_left_ms = 0;
    int64_t _silence_ms = 0;
    int64_t _hello_at_ms = 0;

    // Profile requests held back for the server's gap, and those awaiting an answer.
    std::deque<Queued> _perfil_out;
    int64_t _perfil_sent_at = -1;
    std::deque<Ask> _asks;
    // Bumped by every request that changes who the player is; an answer made
    // under an older generation must not overwrite the newer identity.
    uint64_t _identity_ask = 0;  // the request whose identity answer was taken last
    uint64_t _next_ask = 0;
    // The ticket the last hello carried: only its refusal may clear the ticket.
    QString _hello_ticket;

    QTimer _ticker;
    QElapsedTimer _clock;
    int64_t _last_frame_ms = 0;
};

}  // namespace vesko

// The dedicated game server: it listens for WebSocket connections, turns each
// client's hello into a session that outlives a lost connection, routes the
// messages to the session's room or answers them itself, keeps the room list,
// relays profile operations to the profile service, loads each player's
// cosmetics into the room, and after every match stores the report and hands
// each player its reward. One log line per event on standard output.
//
// Sockets are signal-driven; their messages wait in a small per-connection
// queue and are handled by the frame step, which also runs the rooms' clocks.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/json.h"
#include "core/rng.h"
#include "net/perfil.h"
#include "net/protocol.h"

class QWebSocket;
class QWebSocketServer;

namespace vesko {

class Room;

class VeskoServer : public QObject {
  public:
    static constexpr int64_t BOT_DELAY_MS = 700;
    // Messages handled from one connection per frame, and queued at most.
    static constexpr int READS_PER_POLL = 64;
    static constexpr int MAX_QUEUED = 64;
    // Largest message the socket takes in: a little over the limit, so that the
    // sender of a message that is too large still learns why it is closed.
    static constexpr int MAX_INBOUND = Proto::MAX_MSG_BYTES + 1024;
    static constexpr int64_t CLOSE_DELAY_MS = 300;
    // A connection that sends nothing for this long is closed with CLOSE_IDLE.
    static constexpr int64_t IDLE_MS = 60000;
    static constexpr int CLOSE_IDLE = 4001;
    // A closing handshake the peer never answers is cut after this.
    static constexpr int64_t CLOSE_GRACE_MS = 5000;
    // Unsent bytes beyond which a slow reader is cut off.
    static constexpr int64_t MAX_UNSENT = int64_t(4) << 20;
    // Least time between two accepted profile requests of one session.
    static constexpr int64_t PERFIL_GAP_MS = 150;
    static constexpr int FRAME_MS = 16;

    struct Options {
        int port = Proto::DEFAULT_PORT;
        QString perfil_url = Perfil::DEFAULT_URL();
        QString perfil_key_file;               // the shared key of the profile service
        std::optional<QSslConfiguration> tls;  // wss:// when set
        int64_t max_unsent = MAX_UNSENT;       // tests lower it
    };

    explicit VeskoServer(Options options, QObject* parent = nullptr);
    ~VeskoServer() override;

    // Seeds the room-code generator and listens on the configured port; false
    // when it cannot listen. The frame loop runs from then on.
    bool start();
    // Listens on every interface of the machine: 0, or the platform's error
    // number. Logs the listening line or the cannot-listen line.
    int listen(int port);
    // Closes every connection with 1001 and stops listening, after "apagando".
    void stop();
    // One frame: new connections, every connection's queue, every room's clock.
    void frame();
    // The bound port while listening, else 0.
    int port() const;
    // Open connections, for tests.
    int connections() const { return int(_conns.size()); }

  private:
    struct Conn {
        int id = 0;
        QWebSocket* ws = nullptr;  // deleted in the closed procedure
        int64_t born = 0;
        int64_t last_in = 0;  // last message received
        int sid = -1;
        Proto::Bucket bucket{double(Proto::MSG_PER_SEC), 0};
        bool closing = false;
        int64_t close_at = 0;  // time of a delayed close, 0 for none
        int close_code = 1000;
        int64_t close_started = -1;  // when the closing handshake began, -1 before
        std::deque<QByteArray> inbox;
    };

    struct Session {
        int id = 0;
        std::string name;
        std::string token;
        int conn = 0;  // connection id, 0 while lost
        std::string room;
        std::string pid;
        std::string ticket;
        std::string device;     // the device hash the session last presented
        uint64_t identity = 0;  // counts identity changes, so a late "resolve" knows it was overtaken
        Json cos = Json::object();
        std::optional<int64_t> last_ask;
    };

    int64_t _now() const { return _clock.elapsed(); }
    static void _log(const std::string& line);
    void _step_soon();

    // ---- connections ----
    void _accept();
    void _inbound(Conn* c, QByteArray bytes);
    void _poll(int cid, int64_t now);
    void _read(Conn& c, int64_t now);
    void _close(Conn& c, int code, int64_t now);
    void _closed(int cid, int64_t now);
    void _send_conn(Conn& c, const Json& msg);
    void _error(Conn& c, std::string_view code, std::string_view detail);
    Conn* _conn(int cid);

    // ---- sessions and routing ----
    void _handle(Conn& c, const std::string& text, int64_t now);
    void _hello(Conn& c, const Json& msg, int64_t now);
    void _create(Session& s, Conn& c, const Json& msg, int64_t now);
    void _join(Session& s, Conn& c, const Json& msg, int64_t now);
    void _send(int sid, const Json& msg);
    void _forget(int sid);
    Session* _session(int sid);
    Room* _room(const std::string& code);
    void _close_room(const std::string& code);
    std::string _new_token();

    // ---- the profile service ----
    void _bind(int sid, const std::string& device, const Json& ticket);
    void _load_cosmetics(int sid);
    void _apply_cosmetics(int sid);
    void _perfil(Session& s, const Json& msg, int64_t now);
    // The service's answer to a request that connection `cid` of session `sid` made.
    void _perfil_reply(int sid, int cid, const std::string& op, const Json& reply);
    void _match_over(const Json& report);

    Options _options;
    std::unique_ptr<QWebSocketServer> _server;
    int _port = 0;
    bool _listening = false;
    bool _stopped = false;
    QElapsedTimer _clock;
    QTimer _frame_timer;
    bool _step_queued = false;
    Rng _rng;

    // Delays, scaled by the program's time scale.
    int64_t _hello_ms;
    int64_t _idle_ms;
    int64_t _bot_delay_ms;
    int64_t _turn_ms;
    int64_t _reserve_ms;
    int64_t _empty_ms;

    std::vector<std::unique_ptr<Conn>> _conns;  // in accept order
    int _next_conn = 1;
    std::map<int, Session> _sessions;
    std::unordered_map<std::string, int> _tokens;
    int _next_session = 1;
    std::vector<std::unique_ptr<Room>> _rooms;  // in the order they were opened
    // Last, so that it goes first: no answer can arrive for sessions already gone.
    Perfil _perfil_client;
};

// The server mode of the program: `vesko --server [--port N] [--perfil-port N]
// [--perfil-key FILE] [--tls-cert FILE --tls-key FILE]`. Returns the exit status.
int run_server(int argc, char** argv);

}  // namespace vesko

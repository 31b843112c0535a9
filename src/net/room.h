// One table of the game server: up to six seats held by humans or bots, the
// host, the room options and the running match. It checks and carries out the
// in-room messages, plays bots and absent humans, and sends every connected
// human only what its seat may know. No sockets and no clock: time comes in as
// monotonic milliseconds and messages go out through the send callback, so the
// server's frame loop drives it and tests drive it with a fake clock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/action.h"
#include "core/json.h"
#include "core/rng.h"
#include "net/protocol.h"

namespace vesko {

class Game;

using RoomSend = std::function<void(int sid, const Json& msg)>;

class Room {
  public:
    // Bot names, given in this order to added bots; "Bot" when all are taken.
    static constexpr std::array<std::string_view, 8> BOT_NAMES = {"Azrael", "Belial", "Mammon",   "Asmodeo",
                                                                  "Lilith", "Baal",   "Astaroth", "Mefisto"};
    // Pacts counted as rescues in the match report: every pact but the two duels.
    static constexpr std::array<std::string_view, 23> RESCUE_PACTS = {
        "vision",     "ojoporojo", "serpiente",   "sangrefresca", "dosuno",  "juramento",
        "mercado",    "mordaza",   "maldeojo",    "cuervo",       "vigilia", "confesor",
        "sirena",     "ecos",      "intercambio", "testimonio",   "ultima",  "midas",
        "titiritero", "puno",      "dragon",      "rastro",       "flor"};
    // Most decisions one pump applies.
    static constexpr int PUMP_LIMIT = 20000;
    // Longest voice data relayed, in characters.
    static constexpr std::size_t MAX_VOICE = 8192;

    // A new room in state "lobby". `seed` seeds the room's own generator (the one
    // that draws match seeds); without one it is seeded from std::random_device.
    Room(std::string code, RoomSend send, std::optional<uint64_t> seed = std::nullopt);
    ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    // Seats session `sid` (or gives it back its seat during play): "" or the
    // error code "password", "started" or "room_full".
    std::string join(int sid, const std::string& name, const std::string& pid, int64_t now,
                     const Json& password = "");
    // The session leaves: during play its seat passes to a bot, else it is removed.
    void leave(int sid, int64_t now);
    // The session's connection is lost; its seat waits for it.
    void conn_lost(int sid, int64_t now);
    // The session's connection is back: room record, and its state when it holds a match seat.
    void reconnect(int sid, int64_t now);
    // One in-room message of a seated session; a session without a seat is ignored.
    void handle(int sid, const Json& msg, int64_t now);
    // Once per frame: the seat reserve and the match's bots and deadlines.
    void tick(int64_t now);
    // Applies `name`, `password` and `public` of a create or opts message: "" or "public inválido".
    std::string configure(const Json& msg);
    // The player's title, colour and taunt pack; room records then go to all.
    void set_cosmetics(int sid, const Json& cosmetics);
    // Whether the server may close the room at `now`.
    bool is_dead(int64_t now) const;
    // The room summary {code, name, count, max}.
    Json summary() const;
    // The session ids of the human seats, in seat order.
    std::vector<int> sids() const;
    // The seat held by session `sid`, or -1.
    int seat_of(int sid) const;
    // The host's seat, or -1 when there is no host.
    int host_seat() const;
    // The room record as the holder of seat `seat` receives it.
    Json room_msg(int seat) const;
    // The events as seat `viewer` receives them (another seat's skills hidden from the eyeless).
    Json filter_events(const std::vector<Json>& events, int viewer) const;
    // The match report of the current or last match.
    Json match_report() const;

    // Read-only access for the server and tests.
    const std::string& code() const { return _code; }
    std::string_view state() const { return _state; }  // "lobby", "playing", "over"
    const Json& opts() const { return _opts; }
    const Game* game() const { return _game.get(); }  // nullptr before the first start
    int64_t seq() const { return _seq; }
    bool is_public() const { return _public; }  // listed in the room list

    // Settings the server (and tests) set after construction.
    std::function<void(const Json& report)> on_over;
    int64_t bot_delay_ms = 0;  // the server sets 700
    int64_t turn_ms = Proto::TURN_MS;
    int64_t reserve_ms = Proto::RESERVE_MS;

  private:
    struct Seat {
        int sid = -1;
        std::string name;
        std::string kind = "human";  // "human" or "bot"
        bool connected = true;
        std::string style = "equilibrado";
        int64_t away = 0;  // when the connection was lost
        Rng rng;
        int av = -1;        // wished character, -1 none
        std::string pid;    // profile identity of the session that took the seat
        std::string owner;  // on a bot that took over a human's seat: that human's name
        std::string title;
        std::string color;
        bool emotes_pack = false;
        std::optional<int64_t> last_emote;
        int mseat = -1;  // the seat's index in the current or last match, -1 none
        bool human() const { return kind == "human"; }
    };

    // The whole number under `key` of a message; nothing when absent or not whole.
    static std::optional<int64_t> _whole(const Json& msg, const char* key);

    void _send(int sid, const Json& msg) const;
    void _send_err(int sid, std::string_view code, std::string_view detail = {}) const;
    void _to_all(const Json& msg) const;
    void _rooms_to_all() const;
    bool _any_connected() const;
    void _choose_host();
    void _roster_change(int64_t now);
    void _to_bot(int seat);
    void _remove_seat(int seat);
    std::vector<int> _assignment() const;
    std::string _bot_name() const;
    bool _is_host(int sid) const;
    void _come_back(int seat, int64_t now, bool host_again = false);
    // The match waits for a connected human, whose decision is on the clock.
    bool _clock_runs() const;

    void _add_bot(int sid, const Json& msg);
    void _kick(int sid, const Json& msg);
    void _set_opts(int sid, const Json& msg);
    void _start(int sid, int64_t now);
    void _act(int sid, const Json& msg, int64_t now);
    void _avatar(int sid, const Json& msg);
    void _emote(int sid, const Json& msg, int64_t now);
    void _voice(int sid, const Json& msg) const;
    void _chat(int sid, const Json& msg) const;

    void _begin_match(int64_t now);
    void _apply(const Action& action, int64_t now);
    void _pump(int64_t now);
    void _states_out(int64_t now);
    Json _state_msg(int seat, const std::vector<Json>& events, int64_t now) const;
    Json _over_msg() const;
    void _finish();
    Json _build_report() const;

    std::string _code;
    RoomSend _sendfn;
    std::string _state = "lobby";
    Json _opts;
    std::vector<Seat> _seats;
    int _host = -1;  // host session id
    std::string _title;
    bool _public = false;
    std::string _password;
    std::unique_ptr<Game> _game;
    int64_t _seq = 0;
    std::optional<int64_t> _deadline;  // none: nobody's clock runs (a time of 0 is a real time)
    Rng _rng;
    std::vector<Action> _legal;
    std::size_t _sent_events = 0;
    int64_t _next_bot = 0;
    int64_t _empty_since = -1;
    std::vector<int> _match_sids;  // by match seat: the session that holds it for the match report
    Json _report;                  // the last finished match's report
    Json _over_record;             // and its over message, both fixed while the seats are the match's
};

}  // namespace vesko

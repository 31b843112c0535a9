// A room on a fake clock for the room tests: a recording send (every message
// each session received, in order), the match reports, the user folder pointed
// at a fresh temporary folder (match logs land there), and helpers to seat
// humans and bots, start, read the last message of a kind and act for the
// deciding seat from its last state.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/bot.h"
#include "core/game.h"
#include "core/rng.h"
#include "net/protocol.h"
#include "net/room.h"

namespace vesko::testing {

// VESKO_USER_DIR points at a fresh folder for the life of the object.
class TempUserDir {
  public:
    TempUserDir() {
        if (const char* v = std::getenv("VESKO_USER_DIR")) _old = v;
        std::string tmpl = (std::filesystem::temp_directory_path() / "vesko-room-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir = tmpl;
        setenv("VESKO_USER_DIR", dir.c_str(), 1);
    }
    ~TempUserDir() {
        if (_old.empty())
            unsetenv("VESKO_USER_DIR");
        else
            setenv("VESKO_USER_DIR", _old.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    TempUserDir(const TempUserDir&) = delete;
    TempUserDir& operator=(const TempUserDir&) = delete;

    std::filesystem::path dir;

  private:
    std::string _old;
};

// The events `log[from..]` as viewer `seat` of `g` must receive them now.
inline Json filtered_events(const Game& g, std::size_t from, int seat) {
    const bool blind = g.players[seat].parts[OJOS] == PartState::Perdida;
    Json out = Json::array();
    for (std::size_t i = from; i < g.log.size(); ++i) {
        const Json& e = *g.log[i];
        if (blind && e["t"] == "skill" && e["player"] != seat) {
            const int p = e["player"].get<int>();
            out.push_back({{"t", "skill"},
                           {"player", p},
                           {"flash", true},
                           {"msg", "Un destello: algo se añade a la jugada de Jugador " +
                                       std::to_string(p + 1) + "."}});
        } else {
            out.push_back(e);
        }
    }
    return out;
}

inline Json legal_json(const Game& g) {
    Json out = Json::array();
    for (const Action& a : g.legal_actions()) out.push_back(a.to_json());
    return out;
}

// Everything a room shows of itself: each seat's room record, the summary and the options.
inline Json snapshot(const Room& r) {
    Json out = Json::array();
    for (int s = 0; s < 6; ++s) out.push_back(r.room_msg(s));
    out.push_back(r.summary());
    out.push_back(r.opts());
    return out;
}

// The names of a room record's seat entries, empty ones included.
inline std::vector<std::string> seat_names(const Json& room_msg) {
    std::vector<std::string> out;
    for (const Json& s : room_msg["seats"]) out.push_back(s["name"].get<std::string>());
    return out;
}

// The names of a room record's taken seats.
inline std::vector<std::string> taken_names(const Json& room_msg) {
    std::vector<std::string> out;
    for (const Json& s : room_msg["seats"])
        if (s["kind"] != "empty") out.push_back(s["name"].get<std::string>());
    return out;
}

// A copy of a room's match made from its match-log header, writing no log of its own.
inline std::unique_ptr<Game> shadow_of(const Json& header) {
    Json opts = header["opts"];
    opts.erase("logdir");
    return std::make_unique<Game>(header["players"].get<int>(), header["seed"].get<int64_t>(), opts);
}

// Plays `g` on as the room's bots play it: seat s in `styles[s]`, drawing from
// the generator seeded with seed x 31 + s + 1.
inline void bot_play(Game& g, int64_t seed, const std::vector<std::string>& styles) {
    std::vector<Rng> rngs;
    for (int s = 0; s < g.n; ++s) rngs.emplace_back(seed * 31 + s + 1);
    for (int k = 0; !g.is_over() && k < 20000; ++k) {
        const int s = g.waiting_for;
        const auto legal = g.legal_actions();
        Action a = Bot::choose(g.view(s), legal, styles[s], rngs[s]);
        if (std::find(legal.begin(), legal.end(), a) == legal.end()) a = legal[0];
        g.apply(a);
    }
}

// Both matches recorded the same events.
inline void expect_same_log(const Game& a, const Game& b) {
    ASSERT_EQ(a.log.size(), b.log.size());
    for (std::size_t i = 0; i < a.log.size(); ++i) ASSERT_EQ(*a.log[i], *b.log[i]) << "event " << i;
}

inline int senses_lost(const Player& p) {
    return int(std::count(p.parts.begin(), p.parts.end(), PartState::Perdida));
}

// The over message of an ended match, worked out from the engine.
inline Json expected_over(const Game& g, const std::vector<std::string>& names) {
    Json souls = Json::array(), lost = Json::array();
    for (const Player& p : g.players) {
        souls.push_back(p.souls);
        lost.push_back(senses_lost(p));
    }
    return {{"t", "over"},
            {"winner", g.winner()},
            {"rounds", g.round},
            {"names", names},
            {"stats", {{"souls", souls}, {"parts_lost", lost}}}};
}

// One seat's entry of the match report (every pact but the two duels counts as a rescue), counted from the
// match's events.
struct ReportSeat {
    int seat;
    int sid;
    std::string name;
    bool left;
};
inline Json expected_report(const Game& g, const std::vector<ReportSeat>& seats) {
    Json players = Json::array();
    for (const ReportSeat& r : seats) {
        int rescues = 0, pacts = 0, gulags = 0;
        for (const Event& e : g.log) {
            if ((*e).value("player", -1) != r.seat) continue;
            const std::string t = (*e)["t"];
            const bool ok = (*e).value("ok", false);
            if (t == "pact_resolve" && ok && (*e).value("pact", std::string()) != "pulso" &&
                (*e).value("pact", std::string()) != "moneda")
                ++rescues;
            if (t == "pact_open") ++pacts;
            if (t == "gulag" && ok) ++gulags;
        }
        players.push_back({{"sid", r.sid},
                           {"name", r.name},
                           {"char", g.players[r.seat].char_id},
                           {"won", g.winner() == r.seat},
                           {"left", r.left},
                           {"rescues", rescues},
                           {"pacts", pacts},
                           {"gulags", gulags},
                           {"senses_lost", senses_lost(g.players[r.seat])}});
    }
    return {{"rounds", g.round}, {"humans_started", int(seats.size())}, {"players", players}};
}

struct RoomFixture {
    TempUserDir user;
    int64_t now = 1000;
    std::map<int, std::vector<Json>> inbox;
    std::vector<Json> reports;
    // Called with every message as it is sent, while the room is in the state it describes.
    std::function<void(int sid, const Json& msg)> on_send;
    Room room;

    explicit RoomFixture(std::optional<uint64_t> seed = 7, std::string code = "ABCD")
        : room(
              std::move(code), [this](int sid, const Json& m) { record(sid, m); }, seed) {
        room.on_over = [this](const Json& r) { reports.push_back(r); };
    }
    RoomFixture(const RoomFixture&) = delete;
    RoomFixture& operator=(const RoomFixture&) = delete;

    void record(int sid, const Json& m) {
        EXPECT_GE(sid, 0) << "sent to no session: " << m.dump();
        EXPECT_TRUE(m.is_object() && m.contains("t") && m["t"].is_string()) << m.dump();
        inbox[sid].push_back(m);
        if (on_send) on_send(sid, m);
    }

    // Seats a human whose profile identity is "pid-" + name unless one is given.
    std::string join(int sid, const std::string& name, std::string pid = {}, const Json& pass = "") {
        if (pid.empty()) pid = "pid-" + name;
        return room.join(sid, name, pid, now, pass);
    }
    void send(int sid, const Json& msg) { room.handle(sid, msg, now); }
    void add_bot(int host, const std::string& style = "equilibrado") {
        send(host, {{"t", "add_bot"}, {"style", style}});
    }
    void start(int host) { send(host, {{"t", "start"}}); }
    // Moves the clock on by `ms` and ticks.
    void advance(int64_t ms) {
        now += ms;
        room.tick(now);
    }

    std::vector<Json> all(int sid, std::string_view t) const {
        std::vector<Json> out;
        if (auto it = inbox.find(sid); it != inbox.end())
            for (const Json& m : it->second)
                if (m.value("t", "") == t) out.push_back(m);
        return out;
    }
    std::size_t count(int sid, std::string_view t) const { return all(sid, t).size(); }
    std::size_t total(int sid) const {
        auto it = inbox.find(sid);
        return it == inbox.end() ? 0 : it->second.size();
    }
    // The last message of kind `t` the session received; null when none.
    Json last(int sid, std::string_view t) const {
        if (auto it = inbox.find(sid); it != inbox.end())
            for (auto m = it->second.rbegin(); m != it->second.rend(); ++m)
                if (m->value("t", "") == t) return *m;
        return Json();
    }
    void clear() { inbox.clear(); }

    // The session whose last state offers it a decision of the current state; -1 none.
    int decider() const {
        for (int sid : room.sids()) {
            Json s = last(sid, "state");
            if (s.is_object() && s["seq"] == room.seq() && !s["legal"].empty()) return sid;
        }
        return -1;
    }
    // Acts with position `i` of the session's last state.
    void act(int sid, int i) { send(sid, {{"t", "act"}, {"seq", last(sid, "state")["seq"]}, {"i", i}}); }

    // Plays the match to its end: humans who must act choose at random, and the
    // clock moves on by `step` whenever no connected human must act.
    void play_out(Rng& pick, int64_t step = 1, int max_steps = 200000) {
        for (int k = 0; room.state() == "playing" && k < max_steps; ++k) {
            const int sid = decider();
            if (sid < 0) {
                advance(step);
                continue;
            }
            const auto n = last(sid, "state")["legal"].size();
            const auto seq = room.seq();
            act(sid, int(pick.index(n)));
            if (room.seq() == seq) {
                ADD_FAILURE() << "an act from the offered list was refused: " << last(sid, "error").dump();
                return;
            }
        }
        ASSERT_NE(room.state(), "playing") << "the match did not end";
    }

    // Checks every state message against the engine as it is sent (see check_state);
    // with `events`, also that each session gets every event of the match once, in order.
    void watch_states(bool events) {
        track_events = events;
        on_send = [this](int sid, const Json& m) {
            if (m.value("t", "") == "state") check_state(sid, m);
        };
    }
    bool track_events = false;
    std::map<int, std::size_t> cursor;  // per session: match events received so far
    int states_checked = 0;
    int flashes = 0;  // events that reached an eyeless viewer as a flash

    // A state message holds the receiver's own view as the engine gives it, no
    // other seat's hand the engine hides from it, and the legal list only when
    // the receiver must act.
    void check_state(int sid, Json m) {
        const Game* g = room.game();
        ASSERT_NE(g, nullptr);
        const int seat = room.seat_of(sid);
        ASSERT_GE(seat, 0) << "state to a session without a seat";
        ++states_checked;
        EXPECT_EQ(m["seq"], room.seq());
        EXPECT_EQ(m["you"], seat);
        EXPECT_EQ(m["n"], g->n);
        EXPECT_EQ(m["waiting_for"], g->waiting_for);
        EXPECT_EQ(m["round"], g->round);
        EXPECT_EQ(m["pa"], g->pa);
        EXPECT_EQ(m["over"], g->is_over());
        EXPECT_EQ(m["winner"], g->winner());
        const Json want = g->view(seat);
        ASSERT_TRUE(m["view"].is_object());
        ASSERT_EQ(m["view"]["players"].size(), want["players"].size());
        for (int i = 0; i < g->n; ++i) {
            if (i != seat && want["players"][i]["hand"].empty()) {
                EXPECT_TRUE(m["view"]["players"][i]["hand"].empty())
                    << "seat " << seat << " sees seat " << i << "'s hand";
            }
        }
        EXPECT_EQ(m["view"], want) << "seat " << seat << " seq " << m["seq"];
        if (!g->is_over() && g->waiting_for == seat)
            EXPECT_EQ(m["legal"], legal_json(*g));
        else
            EXPECT_EQ(m["legal"], Json::array()) << "legal list to seat " << seat << " that need not act";
        ASSERT_TRUE(m["deadline"].is_number_integer());
        EXPECT_GE(m["deadline"].get<int64_t>(), 0);
        EXPECT_LE(m["deadline"].get<int64_t>(), room.turn_ms);
        if (track_events) {
            if (m["seq"] == 1) cursor[sid] = 0;
            EXPECT_EQ(m["events"], filtered_events(*g, cursor[sid], seat)) << "seq " << m["seq"];
            for (const Json& e : m["events"]) flashes += e.value("flash", false);
            cursor[sid] = g->log.size();
        }
    }

    // The first lines of the match logs written so far, oldest file first.
    std::vector<Json> log_headers() const {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(user.dir / "partidas", ec))
            files.push_back(e.path());
        std::sort(files.begin(), files.end());
        std::vector<Json> out;
        for (const auto& f : files) {
            std::ifstream in(f);
            std::string line;
            std::getline(in, line);
            out.push_back(Json::parse(line, nullptr, false));
        }
        return out;
    }
};

}  // namespace vesko::testing

/*
 * Keeps the latest server state of an online match as a snapshot that the match accessors read.
 * `ingest` replaces that snapshot, appends new events to a bounded log and notes the arrival time
 * from which `ms_left` counts down. `apply` looks a choice up in the stored legal list and hands
 * its position to the sender, leaving the snapshot untouched until another state arrives. One
 * choice goes out per state: `_sent` blocks a second until a higher sequence number or
 * `clear_sent` lowers it.
 */
#include "net/net_game.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

#include "ui/kit/cfg_file.h"

namespace vesko {

namespace {

// A steady clock keeps the countdown unaffected by changes to the system's wall time.
int64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A whole number under `key` of `a`, else of `b`, else `def`.
int first_int(const Json& a, const Json& b, const char* key, int def) {
    return int_of(a, key, int_of(b, key, def));
}

}  // namespace

NetGame::NetGame(Sender sender, Now now)
    : _sender(std::move(sender)), _now(now ? std::move(now) : Now(steady_ms)) {}

Json NetGame::norm(const Json& value) {
    // The client's limit: whole reals below 10^15 in magnitude.
    return normalized(value, 1e15);
}

std::vector<Event> NetGame::ingest(const Json& state) {
    if (!state.is_object()) return {};
    const auto view_it = state.find("view");
    const auto legal_it = state.find("legal");
    const auto seq_it = state.find("seq");
    if (view_it == state.end() || !view_it->is_object()) return {};
    if (legal_it != state.end() && !legal_it->is_array()) return {};
    if (seq_it == state.end() || !seq_it->is_number()) return {};
    // A number no whole number can hold is as good as none.
    constexpr int NO_SEQ = std::numeric_limits<int>::min();
    const int64_t seq = whole_number(*seq_it, NO_SEQ);
    // An equal number passes on purpose: with `_seq` at 7, a 6 is ignored, another 7 refreshes the
    // snapshot, and an 8 also brings events.
    if (seq == NO_SEQ || seq < _seq) return {};
    const bool fresh = seq != _seq;
    _seq = seq;

    const Json m = norm(state);
    const Json& view = m["view"];
    _you = int_of(m, "you", int_of(view, "me", -1));
    const auto players = view.find("players");
    _n = int_of(m, "n", players != view.end() && players->is_array() ? int(players->size()) : 0);
    _waiting_for = first_int(m, view, "waiting_for", -1);
    const auto pending = view.find("pending");
    _pending = pending != view.end() ? *pending : Json::object();
    _pa = first_int(m, view, "pa", 0);
    _round = first_int(m, view, "round", 1);
    const auto over = m.find("over");
    _over = over != m.end() && over->is_boolean() && over->get<bool>();
    _winner = int_of(m, "winner", -1);
    if (auto parsed = view_from_json(view)) {
        _view = std::move(*parsed);
    } else {
        // An unreadable view leaves an empty one holding just the own seat, so players from the
        // previous state don't linger.
        _view = View{};
        _view.me = _you;
    }

    const auto legal = m.find("legal");
    // Keep the received order, because `apply` answers with a position in this array.
    _legal = _waiting_for == _you && legal != m.end() ? *legal : Json::array();
    const auto deadline = m.find("deadline");
    _deadline_ms = deadline != m.end() && deadline->is_number() ? whole_number(*deadline, 0) : 0;
    // The deadline counts from arrival: 20000 read 3000 ms later leaves 17000. A repeat restarts
    // the count with its own value.
    _arrived_ms = _now();
    // A repeat stops here, so its events aren't logged twice and a choice already sent stays sent.
    if (!fresh) return {};

    _sent = false;
    std::vector<Event> added;
    if (const auto events = m.find("events"); events != m.end() && events->is_array())
        for (const Json& e : *events)
            if (e.is_object()) added.push_back(std::make_shared<const Json>(e));
    _log.insert(_log.end(), added.begin(), added.end());
    // Drops the oldest entries: 395 logged plus 10 new loses 5. The caller still gets all 10.
    if (_log.size() > LOG_MAX) _log.erase(_log.begin(), _log.end() - std::ptrdiff_t(LOG_MAX));
    return added;
}

// Entries that don't parse are skipped, so an index here may differ from the server's; `apply`
// therefore searches `_legal` by value.
std::vector<Action> NetGame::legal_actions() const {
    std::vector<Action> out;
    if (_over) return out;  // nothing more is sent once the match has ended
    for (const Json& a : _legal)
        if (auto action = Action::from_json(a)) out.push_back(std::move(*action));
    return out;
}

ApplyResult NetGame::apply(const Action& action) {
    if (_sent || _over) return {};
    const Json want = norm(action.to_json());
    const auto it = std::find(_legal.begin(), _legal.end(), want);
    if (it == _legal.end()) {
        std::fprintf(stderr, "%s\n",
                     fmt::format("NetGame.apply: acción fuera de legal {}", dump(want)).c_str());
        return {};
    }
    // Set before the sender runs, so a nested call to `apply` is refused.
    _sent = true;
    if (_sender) _sender(record("t", "act", "seq", _seq, "i", int64_t(it - _legal.begin())));
    return {true, {}};
}

View NetGame::view(int seat) const {
    View v = _view;
    if (seat >= 0 && seat != _you) {
        v.me = seat;
        v.hand.clear();
        v.secret.clear();
        v.pending = Json::object();
    }
    return v;
}

int64_t NetGame::ms_left() const {
    if (_deadline_ms <= 0) return 0;
    return std::max<int64_t>(0, _deadline_ms - (_now() - _arrived_ms));
}

// Empty seats are left out, so an index in the result isn't a seat number: human, empty, bot gives
// two records, with the bot at 1.
Json NetGame::seats_from_room(const Json& room) {
    Json out = Json::array();
    if (!room.is_object()) return out;
    const auto seats = room.find("seats");
    if (seats == room.end() || !seats->is_array()) return out;
    for (const Json& s : *seats) {
        if (!s.is_object()) continue;
        const std::string kind = text_of(s, "kind", "empty");
        if (kind == "empty") continue;
        const auto connected = s.find("connected");
        // Normalizing first lets 3.0 pass the integer test below as 3, while 2.5 or text becomes
        // -1.
        const Json av = norm(s.value("av", Json(-1)));
        out.push_back(record("human", kind == "human", "style", text_of(s, "style", "equilibrado"), "name",
                             text_of(s, "name"), "connected",
                             connected != s.end() && connected->is_boolean() ? connected->get<bool>() : true,
                             "av", av.is_number_integer() ? av.get<int>() : -1, "title", text_of(s, "title"),
                             "color", text_of(s, "color")));
    }
    return out;
}

}  // namespace vesko

// The room's match: the start with its seeds, acts, the pump that plays bots
// and absent or late humans, the state each seat may see, the end and the
// match report.
#include <fmt/printf.h>

#include <algorithm>
#include <limits>

#include "ai/bot.h"
#include "core/game.h"
#include "net/room.h"

namespace vesko {

namespace {

// Used by both the over message and the match report, so the two give the same count.
int senses_lost(const Player& p) {
    return int(std::count(p.parts.begin(), p.parts.end(), PartState::Perdida));
}

}  // namespace

// Turns an untrusted message field into an int64_t without throwing: a non-object message, a
// missing key, text, or a fraction such as 2.0 all give nothing.
std::optional<int64_t> Room::_whole(const Json& msg, const char* key) {
    if (!msg.is_object()) return std::nullopt;
    const auto it = msg.find(key);
    if (it == msg.end()) return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto u = it->get<uint64_t>();
        // An unsigned value above the int64_t maximum would turn negative in the cast below, so it
        // counts as absent.
        if (u > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return int64_t(u);
    }
    if (it->is_number_integer()) return it->get<int64_t>();
    return std::nullopt;
}

// Seats and match players share one numbering: seat i becomes player i. The last steps keep their
// order, because _states_out fills _legal and sets the deadline, and _pump reads both.
void Room::_begin_match(int64_t now) {
    const int64_t seed = _rng.range(0, 4294967295LL);
    // Taken before the loop below overwrites each seat's wished character with the one assigned.
    const std::vector<int> chars = _assignment();
    Json manual = Json::array();
    for (std::size_t i = 0; i < _seats.size(); ++i)
        if (_seats[i].human()) manual.push_back(int(i));
    const Json opts = record("skills", _opts["skills"], "laws", _opts["laws"], "chars", chars, "gulag", true,
                             "logdir", Game::default_logdir(), "manual", std::move(manual));
    _game = std::make_unique<Game>(int(_seats.size()), seed, opts);
    // Bots keep -1 here, and _build_report skips those entries.
    _match_sids.assign(_seats.size(), -1);
    for (std::size_t i = 0; i < _seats.size(); ++i) {
        Seat& s = _seats[i];
        if (s.human()) _match_sids[i] = s.sid;
        s.av = chars[i];
        s.mseat = int(i);
        // Each seat gets its own generator, derived from the match seed, so one bot's draws do not
        // shift another's. With seed 10, seat 0 gets 311 and seat 1 gets 312. The largest seed
        // times 31 still fits easily in 64 bits.
        s.rng = Rng(seed * 31 + int64_t(i) + 1);
    }
    _state = "playing";
    _seq = 0;
    _sent_events = 0;
    // The first bot decision is due at once; the delay counts from the second on.
    _next_bot = now;
    _deadline.reset();
    _report = Json();
    _over_record = Json();
    _rooms_to_all();
    _states_out(now);
    _pump(now);
}

// The client answers with an index into the legal list of the state it was sent, and `seq` proves
// that both sides mean the same list.
void Room::_act(int sid, const Json& msg, int64_t now) {
    if (!_game) return _send_err(sid, Proto::E_BAD_MSG, "no hay partida");
    if (_state != "playing") return _send_err(sid, Proto::E_STALE, "la partida ha terminado");
    const auto seq = _whole(msg, "seq");
    const auto i = _whole(msg, "i");
    if (!seq || !i) return _send_err(sid, Proto::E_BAD_MSG, "bad_msg");
    // If the clock ran out and the pump already played for this human, _seq has moved from, say, 7
    // to 8, and the late answer with 7 is refused instead of picking from a new list.
    if (*seq != _seq || _game->waiting_for != seat_of(sid))
        return _send_err(sid, Proto::E_STALE, "estado antiguo");
    // Checked while still signed: a negative index would become a huge one in the cast below.
    if (*i < 0 || *i >= int64_t(_legal.size()))
        return _send_err(sid, Proto::E_BAD_MSG, "acción fuera de rango");
    _apply(_legal[std::size_t(*i)], now);
    _pump(now);
}

// Every action is followed by its own state message, so _legal, _seq and _deadline belong to the
// current position when the next decision is taken.
void Room::_apply(const Action& action, int64_t now) {
    _game->apply(action);
    _states_out(now);
}

// Plays on until a connected human still has time, a bot has to wait for its delay, or the match
// ends. It also closes a finished match, which is why _act calls it after a human's move.
void Room::_pump(int64_t now) {
    for (int k = 0; k < PUMP_LIMIT && _state == "playing" && !_game->is_over(); ++k) {
        const int w = _game->waiting_for;
        Seat& s = _seats[std::size_t(w)];
        if (s.human() && s.connected) {
            // A connected human whose deadline has passed falls through, and the bot code below
            // decides for that seat.
            if (!_deadline || now < *_deadline) break;
        } else {
            if (now < _next_bot) break;
            // With a delay of 700 and now at 1000, the next bot move is due at 1700; `now` is
            // fixed during this call, so the loop breaks on the next bot. With a delay of 0 a
            // whole run of bots plays in one call.
            _next_bot = now + bot_delay_ms;
        }
        Action a = Bot::choose(_game->view(w), _legal, s.style, s.rng);
        // A choice outside the legal list is replaced by the first legal action, or by a pass when
        // the list is empty.
        if (std::find(_legal.begin(), _legal.end(), a) == _legal.end())
            a = _legal.empty() ? Action::pass() : _legal[0];
        _apply(a, now);
    }
    // _finish changes the state, so this condition cannot hold a second time for the same match.
    if (_state == "playing" && _game->is_over()) _finish();
}

void Room::_states_out(int64_t now) {
    std::vector<Json> events;
    // Just the events logged since the last send go out; _sent_events marks where the next batch
    // starts.
    for (std::size_t i = _sent_events; i < _game->log.size(); ++i) events.push_back(*_game->log[i]);
    _sent_events = _game->log.size();
    ++_seq;
    _legal = _game->is_over() ? std::vector<Action>{} : _game->legal_actions();
    const int w = _game->waiting_for;
    const bool human_turn = !_game->is_over() && w >= 0 && w < int(_seats.size()) &&
                            _seats[std::size_t(w)].human() && _seats[std::size_t(w)].connected;
    // The clock starts afresh with each state, so a human with two decisions in a row gets the
    // full turn_ms for both. For a bot or an absent human there is no deadline.
    _deadline = human_turn ? std::optional<int64_t>(now + turn_ms) : std::nullopt;
    for (const Seat& s : _seats)
        if (s.human() && s.connected && s.mseat >= 0) _send(s.sid, _state_msg(s.mseat, events, now));
}

// The legal actions go just to the seat that must act; the others get an empty list. The deadline
// is sent as milliseconds left, not below 0, since the room's monotonic time means nothing to a
// client.
Json Room::_state_msg(int seat, const std::vector<Json>& events, int64_t now) const {
    const bool acts = !_game->is_over() && _game->waiting_for == seat;
    Json legal = Json::array();
    if (acts)
        for (const Action& a : _legal) legal.push_back(a.to_json());
    const int64_t left = _deadline ? std::max<int64_t>(0, *_deadline - now) : 0;
    return record("t", "state", "seq", _seq, "you", seat, "n", _game->n, "waiting_for", _game->waiting_for,
                  "round", _game->round, "pa", _game->pa, "over", _game->is_over(), "winner", _game->winner(),
                  "view", Json(_game->view(seat)), "legal", std::move(legal), "events",
                  filter_events(events, seat), "deadline", left);
}

// Yields one event for each one given, in the same order. A viewer outside the match's seats does
// not count as blind and receives the events unchanged.
Json Room::filter_events(const std::vector<Json>& events, int viewer) const {
    const bool blind =
        _game && viewer >= 0 && viewer < _game->n && !_game->players[std::size_t(viewer)].has(OJOS);
    Json out = Json::array();
    for (const Json& e : events) {
        const int who = e.is_object() ? int_of(e, "player", -1) : -1;
        // A blind viewer still learns that a seat acted, but not which skill it was. Its own skill
        // events stay whole. Player index 2 reads as "Jugador 3" in the text.
        if (blind && who != viewer && text_of(e, "t") == "skill")
            out.push_back(
                record("t", "skill", "player", who, "flash", true, "msg",
                       fmt::sprintf("Un destello: algo se añade a la jugada de Jugador %d.", who + 1)));
        else
            out.push_back(e);
    }
    return out;
}

// Names come from the seats and souls from the players, so the lists line up just while the seats
// are still the match's. That is why _finish stores the result.
Json Room::_over_msg() const {
    Json names = Json::array();
    for (const Seat& s : _seats) names.push_back(s.name);
    Json souls = Json::array();
    Json parts = Json::array();
    for (const Player& p : _game->players) {
        souls.push_back(p.souls);
        parts.push_back(senses_lost(p));
    }
    return record("t", "over", "winner", _game->winner(), "rounds", _game->round, "names", std::move(names),
                  "stats", record("souls", std::move(souls), "parts_lost", std::move(parts)));
}

void Room::_finish() {
    _state = "over";
    _deadline.reset();
    // Report and over message are both built before anything is sent or on_over runs, so later
    // seat changes cannot alter them.
    _report = _build_report();
    _over_record = _over_msg();
    _rooms_to_all();
    _to_all(_over_record);
    if (on_over) on_over(_report);
}

Json Room::match_report() const {
    // Built at the end, while the seats are still those of the match.
    if (_state == "over" && !_report.is_null()) return _report;
    // Reached during play, for a report of the match so far, and before the first match, for an
    // empty one.
    return _build_report();
}

Json Room::_build_report() const {
    Json players = Json::array();
    if (!_game) return record("rounds", 0, "humans_started", 0, "players", std::move(players));
    // The seat list can be shorter or longer than the match, so the smallest of the three sizes
    // bounds every index below.
    const std::size_t n = std::min(_match_sids.size(), std::min(_seats.size(), _game->players.size()));
    for (std::size_t i = 0; i < n; ++i) {
        const int sid = _match_sids[i];
        if (sid < 0) continue;
        const Seat& s = _seats[i];
        int rescues = 0, pacts = 0, gulags = 0;
        for (const Event& ev : _game->log) {
            const Json& e = *ev;
            if (int_of(e, "player", -1) != int(i)) continue;
            const std::string t = text_of(e, "t");
            // A missing `ok`, or one that is not the boolean true, counts as a failure.
            const bool ok = e.value("ok", Json(false)) == true;
            if (t == "pact_open") ++pacts;
            if (t == "gulag" && ok) ++gulags;
            // Opening a pact raises `pacts`; a rescue needs a successful resolution and a name in
            // RESCUE_PACTS. A won duel therefore adds to `pacts` but not to `rescues`.
            if (t == "pact_resolve" && ok) {
                const std::string pact = text_of(e, "pact");
                if (std::find(RESCUE_PACTS.begin(), RESCUE_PACTS.end(), pact) != RESCUE_PACTS.end())
                    ++rescues;
            }
        }
        const Player& p = _game->players[i];
        // A bot that took over reports under its former human's name, and `left` is true because
        // the seat no longer holds that session.
        players.push_back(record("sid", sid, "name", !s.human() && !s.owner.empty() ? s.owner : s.name,
                                 "char", p.char_id, "won", _game->winner() == int(i), "left", s.sid != sid,
                                 "rescues", rescues, "pacts", pacts, "gulags", gulags, "senses_lost",
                                 senses_lost(p)));
    }
    const int humans = int(players.size());
    return record("rounds", _game->round, "humans_started", humans, "players", std::move(players));
}

}  // namespace vesko

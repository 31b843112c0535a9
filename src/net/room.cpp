// The room outside the match: seats and host, joining and leaving, the seat
// reserve, host commands, characters, taunts, voice, chat and the room record.
#include "net/room.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <random>
#include <utility>

#include "core/avatar.h"
#include "core/game.h"
#include "core/utf8.h"

namespace vesko {

namespace {

// Each draw of the device gives 32 bits, so two of them fill the high and low halves of the seed.
uint64_t unseeded() {
    std::random_device rd;
    return (uint64_t(rd()) << 32) ^ uint64_t(rd());
}

// Exactly six digits with no leading "#". The unsigned char matters: isxdigit is undefined for
// negative values, which plain char can give for non-ASCII bytes.
bool six_hex(const std::string& s) {
    return s.size() == 6 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

}  // namespace

// A given seed makes the room's draws repeatable. The option keys must exist from the start,
// because const methods read max_players with operator[], which does not add a missing key.
Room::Room(std::string code, RoomSend send, std::optional<uint64_t> seed)
    : _code(std::move(code)),
      _sendfn(std::move(send)),
      _opts(record("max_players", 4, "skills", true, "laws", true)),
      _rng(int64_t(seed ? *seed : unseeded())) {}

Room::~Room() = default;

// ---- sending ----

void Room::_send(int sid, const Json& msg) const {
    // A seat turned into a bot has sid -1, so messages addressed to it end here.
    if (sid >= 0 && _sendfn) _sendfn(sid, msg);
}

void Room::_send_err(int sid, std::string_view code, std::string_view detail) const {
    _send(sid, Proto::err(code, detail));
}

void Room::_to_all(const Json& msg) const {
    for (const Seat& s : _seats)
        if (s.human() && s.connected) _send(s.sid, msg);
}

// Builds a separate record for each recipient, since "you" holds that recipient's own seat.
void Room::_rooms_to_all() const {
    for (std::size_t i = 0; i < _seats.size(); ++i)
        if (_seats[i].human() && _seats[i].connected) _send(_seats[i].sid, room_msg(int(i)));
}

// ---- seats and host ----

int Room::seat_of(int sid) const {
    // Several bots can share sid -1; without this guard a lookup of -1 would find the first of
    // them.
    if (sid < 0) return -1;
    for (std::size_t i = 0; i < _seats.size(); ++i)
        if (_seats[i].sid == sid) return int(i);
    return -1;
}

// `_host` holds a session id, not a seat index, so the role survives seats moving down after a
// removal.
int Room::host_seat() const {
    const int s = seat_of(_host);
    return s >= 0 && _seats[std::size_t(s)].human() ? s : -1;
}

bool Room::_is_host(int sid) const {
    return sid >= 0 && sid == _host && host_seat() >= 0;
}

// Includes people who are disconnected but still have their seat reserved.
std::vector<int> Room::sids() const {
    std::vector<int> out;
    for (const Seat& s : _seats)
        if (s.human()) out.push_back(s.sid);
    return out;
}

bool Room::_any_connected() const {
    return std::any_of(_seats.begin(), _seats.end(), [](const Seat& s) { return s.human() && s.connected; });
}

void Room::_choose_host() {
    const int hs = host_seat();
    // An away host keeps the role while nobody else is connected. Otherwise it passes to the first
    // connected person, and a returning former host does not get it back while the new one is
    // connected.
    if (hs >= 0 && (_seats[std::size_t(hs)].connected || !_any_connected())) return;
    _host = -1;
    for (const Seat& s : _seats)
        if (s.human() && s.connected) {
            _host = s.sid;
            return;
        }
    for (const Seat& s : _seats)
        if (s.human()) {
            _host = s.sid;
            return;
        }
}

// Call after any change in who is seated or connected. `_empty_since` is -1 while somebody is
// connected and otherwise keeps the moment the room emptied, so repeated calls do not extend its
// life. The host is chosen before the records go out because they name the host, and the match is
// pumped last, on settled seats.
void Room::_roster_change(int64_t now) {
    if (_any_connected())
        _empty_since = -1;
    else if (_empty_since < 0)
        _empty_since = now;
    _choose_host();
    _rooms_to_all();
    if (_state == "playing") _pump(now);
}

// The match seat and `pid` stay as they are, and `owner` keeps the name: join needs both name and
// pid to hand the seat back to its player.
void Room::_to_bot(int seat) {
    Seat& s = _seats[std::size_t(seat)];
    s.owner = s.name;
    s.kind = "bot";
    s.sid = -1;
    s.connected = true;
    s.style = "equilibrado";
}

// Later seats move down by one, so indexes and references to them taken before this call no longer
// hold.
void Room::_remove_seat(int seat) {
    _seats.erase(_seats.begin() + seat);
}

// The lists run parallel to `_seats`, and callers index the result by room seat.
std::vector<int> Room::_assignment() const {
    std::vector<int> wants;
    std::vector<bool> humans;
    for (const Seat& s : _seats) {
        wants.push_back(s.av);
        humans.push_back(s.human());
    }
    return Avatar::assign(wants, humans);
}

// Takes the first listed name that no seat uses, people included. Once the list is used up, "Bot"
// can repeat.
std::string Room::_bot_name() const {
    for (std::string_view name : BOT_NAMES)
        if (std::none_of(_seats.begin(), _seats.end(), [&](const Seat& s) { return s.name == name; }))
            return std::string(name);
    return "Bot";
}

// ---- entry operations ----

std::string Room::join(int sid, const std::string& name, const std::string& pid, int64_t now,
                       const Json& password) {
    // A session already seated here is coming back, never a second seat.
    if (seat_of(sid) >= 0) {
        reconnect(sid, now);
        return "";
    }
    // Outside the lobby, a player whose seat went to a bot can take it back with the same name and
    // the same non-empty pid. This comes before the refusals below, which would otherwise turn the
    // player away during a match.
    if (_state != "lobby" && !pid.empty())
        for (std::size_t i = 0; i < _seats.size(); ++i) {
            Seat& s = _seats[i];
            if (s.human() || s.owner.empty() || s.owner != name || s.pid != pid) continue;
            s.kind = "human";
            s.sid = sid;
            s.owner.clear();
            s.connected = false;  // comes back below, as a reconnect
            // The match seat must carry the new session before `_come_back`, which sends the match
            // state only when the two agree.
            if (s.mseat >= 0 && s.mseat < int(_match_sids.size())) _match_sids[std::size_t(s.mseat)] = sid;
            _come_back(int(i), now, true);
            return "";
        }
    // From here on the newcomer needs a new seat. A finished match does not keep newcomers out;
    // only one in play does.
    if (_state == "playing") return std::string(Proto::E_STARTED);
    if (!_public && !_password.empty() && Proto::sanitize_pass(password) != _password)
        return std::string(Proto::E_BAD_PASSWORD);
    // Bots and people who are away count towards the limit.
    if (int(_seats.size()) >= _opts["max_players"].get<int>()) return std::string(Proto::E_ROOM_FULL);
    Seat s;
    s.sid = sid;
    s.name = name;
    s.pid = pid;
    _seats.push_back(std::move(s));
    // The newcomer is connected: the room must not close under it.
    _empty_since = -1;
    // The first person to enter a room without a host becomes its host here.
    _choose_host();
    _rooms_to_all();
    return "";
}

void Room::leave(int sid, int64_t now) {
    const int seat = seat_of(sid);
    if (seat < 0) return;
    _send(sid, record("t", "left", "reason", "leave"));
    // During a match the seat stays and a bot plays it, so the other seats keep their indexes;
    // otherwise it is erased.
    if (_state == "playing")
        _to_bot(seat);
    else
        _remove_seat(seat);
    _roster_change(now);
}

// The seat is kept for its owner; tick gives it up once `reserve_ms` have passed since `away`. The
// host role may move at once if somebody else is connected.
void Room::conn_lost(int sid, int64_t now) {
    const int seat = seat_of(sid);
    if (seat < 0) return;
    Seat& s = _seats[std::size_t(seat)];
    // A second notice must not restart the reserve.
    if (s.connected) {
        s.connected = false;
        s.away = now;
    }
    _roster_change(now);
}

void Room::reconnect(int sid, int64_t now) {
    const int seat = seat_of(sid);
    if (seat < 0) return;
    _come_back(seat, now);
}

void Room::_come_back(int seat, int64_t now, bool host_again) {
    Seat& s = _seats[std::size_t(seat)];
    // Must be read before `connected` is set, as it decides whether the deadline is renewed.
    const bool was_away = !s.connected;
    s.connected = true;
    _empty_since = -1;
    // Chosen with the seat connected, so a player taking a seat back can become host.
    if (host_again) _choose_host();
    // Only a real disconnection earns a fresh clock: a repeated join or hello
    // must not let a player stall the match by restarting its deadline.
    if (was_away && _state == "playing" && _game && !_game->is_over() && _game->waiting_for == s.mseat)
        _deadline = now + turn_ms;
    _rooms_to_all();
    // The match seat is the session's own, wherever removals in the lobby moved its room seat.
    const int ms = s.mseat;
    // A finished match can still be held here. Sessions that did not play in it get the room
    // record alone.
    if (!_game || ms < 0 || ms >= int(_match_sids.size()) || _match_sids[std::size_t(ms)] != s.sid) return;
    _send(s.sid, _state_msg(ms, {}, now));
    // Sent after the state, so someone returning to a finished match gets the final position first
    // and then the result.
    if (_game->is_over() && !_over_record.is_null()) _send(s.sid, _over_record);
}

void Room::tick(int64_t now) {
    bool changed = false;
    // Runs from the last seat down, because removing one shifts those after it and a forward loop
    // would skip a seat.
    for (int i = int(_seats.size()) - 1; i >= 0; --i) {
        const Seat& s = _seats[std::size_t(i)];
        // Someone away since 10,000 with a reserve of 120,000 loses the seat at 130,000 exactly,
        // not before.
        if (!s.human() || s.connected || now - s.away < reserve_ms) continue;
        _send(s.sid, record("t", "left", "reason", "timeout"));
        if (_state == "playing")
            _to_bot(i);
        else
            _remove_seat(i);
        changed = true;
    }
    // One roster change serves all the seats given up in this pass. It pumps a running match
    // itself, hence the else.
    if (changed)
        _roster_change(now);
    else if (_state == "playing")
        _pump(now);
}

void Room::handle(int sid, const Json& msg, int64_t now) {
    // The command handlers rely on this check: they index `_seats` with the sender's seat without
    // testing it again. Senders without a seat get no answer.
    if (seat_of(sid) < 0 || !msg.is_object()) return;
    const std::string t = text_of(msg, "t");
    if (t == "add_bot")
        _add_bot(sid, msg);
    else if (t == "kick")
        _kick(sid, msg);
    else if (t == "opts")
        _set_opts(sid, msg);
    else if (t == "start")
        _start(sid, now);
    else if (t == "act")
        _act(sid, msg, now);
    else if (t == "avatar")
        _avatar(sid, msg);
    else if (t == "emote")
        _emote(sid, msg, now);
    else if (t == "voice")
        _voice(sid, msg);
    else if (t == "chat")
        _chat(sid, msg);
    else
        _send_err(sid, Proto::E_BAD_MSG, "mensaje desconocido");
}

// ---- host commands ----

void Room::_add_bot(int sid, const Json& msg) {
    if (!_is_host(sid)) return _send_err(sid, Proto::E_NOT_HOST, "solo el anfitrión");
    if (_state == "playing") return _send_err(sid, Proto::E_STARTED, "started");
    if (int(_seats.size()) >= _opts["max_players"].get<int>())
        return _send_err(sid, Proto::E_ROOM_FULL, "room_full");
    const std::string style = text_of(msg, "style");
    Seat s;
    s.kind = "bot";
    s.name = _bot_name();
    // An unknown or missing style is no error; the bot plays as "equilibrado".
    s.style = std::find(Proto::STYLES.begin(), Proto::STYLES.end(), style) != Proto::STYLES.end()
                  ? style
                  : std::string("equilibrado");
    _seats.push_back(std::move(s));
    // A bot can be neither host nor a connected person, so the host and `_empty_since` need no
    // update.
    _rooms_to_all();
}

void Room::_kick(int sid, const Json& msg) {
    if (!_is_host(sid)) return _send_err(sid, Proto::E_NOT_HOST, "solo el anfitrión");
    if (_state == "playing") return _send_err(sid, Proto::E_STARTED, "started");
    const auto seat = _whole(msg, "seat");
    // The range is tested in 64 bits before the value is narrowed to int, so a huge number cannot
    // wrap round to a real seat. Hosts cannot kick themselves.
    if (!seat || *seat < 0 || *seat >= int64_t(_seats.size()) || int(*seat) == host_seat())
        return _send_err(sid, Proto::E_BAD_MSG, "asiento inválido");
    const Seat& s = _seats[std::size_t(*seat)];
    // Sent before the removal, while `s` still refers to the kicked seat.
    if (s.human()) _send(s.sid, record("t", "left", "reason", "kicked"));
    _remove_seat(int(*seat));
    _rooms_to_all();
}

void Room::_set_opts(int sid, const Json& msg) {
    if (!_is_host(sid)) return _send_err(sid, Proto::E_NOT_HOST, "solo el anfitrión");
    if (_state == "playing") return _send_err(sid, Proto::E_STARTED, "started");
    // Every value is checked before anything changes.
    int64_t max_players = _opts["max_players"].get<int>();
    if (msg.contains("max_players")) {
        const auto m = _whole(msg, "max_players");
        if (!m) return _send_err(sid, Proto::E_BAD_MSG, "max_players inválido");
        max_players = *m;
    }
    // The limit cannot drop below the seats already taken: with five seated, 4 is refused. Bots
    // count.
    if (max_players < MIN_PLAYERS || max_players > MAX_PLAYERS || max_players < int64_t(_seats.size()))
        return _send_err(sid, Proto::E_BAD_MSG, "max_players inválido");
    for (const char* key : {"skills", "laws", "public"})
        if (msg.contains(key) && !msg[key].is_boolean())
            return _send_err(sid, Proto::E_BAD_MSG, std::string(key) + " inválido");
    for (const char* key : {"skills", "laws"})
        if (msg.contains(key)) _opts[key] = msg[key].get<bool>();
    // Options are stored before configure, whose broadcast then shows all the changes in one
    // record.
    _opts["max_players"] = int(max_players);
    configure(msg);  // title, password and public; already checked, so it cannot fail
}

std::string Room::configure(const Json& msg) {
    // A missing "public" keeps the present value. The object test is needed because value() throws
    // on anything else.
    const Json pub = msg.is_object() ? msg.value("public", Json(_public)) : Json(_public);
    if (!pub.is_boolean()) {
        // The server drops this answer on a create; the host must still learn of it.
        _send_err(_host, Proto::E_BAD_MSG, "public inválido");
        return "public inválido";
    }
    if (msg.contains("name")) _title = Proto::sanitize_title(msg["name"]);
    // An empty or non-text password clears the stored one, and join then asks for none.
    if (msg.contains("password")) _password = Proto::sanitize_pass(msg["password"]);
    _public = pub.get<bool>();
    // The default is stored, not worked out each time: "Sala de Ana" stays after the host role
    // passes to someone else, until an empty title is set.
    if (_title.empty()) {
        const int hs = host_seat();
        _title = hs >= 0 ? fmt::sprintf("Sala de %s", _seats[std::size_t(hs)].name)
                         : fmt::sprintf("Sala %s", _code);
    }
    _rooms_to_all();
    return "";
}

void Room::_start(int sid, int64_t now) {
    if (!_is_host(sid)) return _send_err(sid, Proto::E_NOT_HOST, "solo el anfitrión");
    if (_state == "playing") return _send_err(sid, Proto::E_STARTED, "started");
    // Bots count, so one person and one bot are enough.
    if (_seats.size() < 2) return _send_err(sid, Proto::E_MIN_PLAYERS, "hacen falta al menos 2 asientos");
    _begin_match(now);
}

// ---- characters, taunts, voice, chat ----

void Room::_avatar(int sid, const Json& msg) {
    if (_state == "playing") return _send_err(sid, Proto::E_STARTED, "started");
    const int wish = Avatar::reduce(msg.is_object() ? msg.value("av", Json()) : Json());
    if (wish < 0) return _send_err(sid, Proto::E_BAD_MSG, "avatar inválido");
    const int own = seat_of(sid);
    // Without a "seat" the request is for the sender's own character; the host may also name a
    // bot's seat.
    int target = own;
    if (msg.contains("seat")) {
        const auto t = _whole(msg, "seat");
        if (!t || *t < 0 || *t >= int64_t(_seats.size()))
            return _send_err(sid, Proto::E_BAD_MSG, "asiento inválido");
        target = int(*t);
    }
    const bool target_bot = !_seats[std::size_t(target)].human();
    if (target != own && (!_is_host(sid) || !target_bot))
        return _send_err(sid, Proto::E_BAD_MSG, "solo puedes cambiar tu personaje o el de tus bots");
    // What each seat shows now, taken before any wish changes, because the assignment is worked
    // out from the wishes.
    const std::vector<int> cur = _assignment();
    std::vector<int> taken;
    for (std::size_t j = 0; j < _seats.size(); ++j) {
        const Seat& s = _seats[j];
        // People who are away do not block a character; the loop below may even clear their wish.
        if (int(j) == target || !s.human() || !s.connected) continue;
        // For a bot, whatever a connected person shows is taken. For a person, only characters
        // that others really asked for count, not those they were merely assigned.
        if (target_bot || Avatar::valid(s.av)) taken.push_back(cur[j]);
    }
    const int chosen = Avatar::pick(wish, taken);
    const int former = cur[std::size_t(target)];
    // Makes room for the choice. A bot showing it swaps to the target's former character, and the
    // other bots are pinned to what they show now, so the next assignment does not reshuffle them.
    // If the target goes from 1 to 3, a bot showing 3 gets 1.
    for (std::size_t j = 0; j < _seats.size(); ++j) {
        Seat& s = _seats[j];
        if (int(j) == target) continue;
        if (s.human()) {
            if (!s.connected && s.av == chosen) s.av = -1;
        } else {
            s.av = cur[j] == chosen ? former : cur[j];
        }
    }
    _seats[std::size_t(target)].av = chosen;
    _rooms_to_all();
}

void Room::_emote(int sid, const Json& msg, int64_t now) {
    const int seat = seat_of(sid);
    Seat& s = _seats[std::size_t(seat)];
    const auto id = _whole(msg, "id");
    // Ids 0 to 5 are open to everybody, 6 to 11 only with the pack.
    if (!id || *id < 0 || *id > (s.emotes_pack ? 11 : 5))
        return _send_err(sid, Proto::E_BAD_MSG, "reacción inválida");
    // Too early is dropped without an error and does not restart the wait: after a taunt at 0, one
    // at 2,000 is lost and one at 2,500 passes.
    if (s.last_emote && now - *s.last_emote < Proto::EMOTE_MS) return;
    s.last_emote = now;
    _to_all(record("t", "emote", "seat", seat, "id", int(*id)));
}

void Room::_voice(int sid, const Json& msg) const {
    const int seat = seat_of(sid);
    // A pointer, so the voice data is not copied before its length has been checked.
    const Json* d = msg.contains("d") ? &msg["d"] : nullptr;
    if (!d || !d->is_string()) return;
    const std::size_t len = utf8::length(d->get_ref<const std::string&>());
    if (len < 1 || len > MAX_VOICE) return;
    // During a match only seats whose player has LENGUA are heard; the others are dropped without
    // an error.
    if (_state == "playing" && _game && seat < _game->n && !_game->players[std::size_t(seat)].has(LENGUA))
        return;
    const Json out = record("t", "voice", "seat", seat, "d", *d);
    // The speaker gets no echo, unlike chat and taunts, which go back to the sender too.
    for (const Seat& s : _seats)
        if (s.human() && s.connected && s.sid != sid) _send(s.sid, out);
}

void Room::_chat(int sid, const Json& msg) const {
    const int seat = seat_of(sid);
    const std::string text = Proto::sanitize_text(msg.is_object() ? msg.value("text", Json()) : Json());
    // Text that is missing, of another type or empty after cleaning is dropped without an answer.
    if (text.empty()) return;
    _to_all(record("t", "chat", "seat", seat, "name", _seats[std::size_t(seat)].name, "text", text));
}

void Room::set_cosmetics(int sid, const Json& cosmetics) {
    const int seat = seat_of(sid);
    // Each accepted call replaces title, colour and pack together, so a caller must send all three
    // each time.
    if (seat < 0 || !cosmetics.is_object()) return;
    Seat& s = _seats[std::size_t(seat)];
    s.title = utf8::cut(text_of(cosmetics, "title"), std::size_t(Proto::MAX_TITLE));
    const std::string color = text_of(cosmetics, "color");
    s.color = six_hex(color) ? color : std::string();
    // Read as Json and then tested, since asking value() for a bool would throw on another type.
    // Anything but true leaves the seat without the pack.
    const Json pack = cosmetics.value("emotes_pack", Json(false));
    s.emotes_pack = pack.is_boolean() && pack.get<bool>();
    _rooms_to_all();
}

// ---- records ----

Json Room::room_msg(int seat) const {
    const std::vector<int> av = _assignment();
    Json seats = Json::array();
    for (std::size_t i = 0; i < _seats.size(); ++i) {
        const Seat& s = _seats[i];
        Json e =
            record("seat", int(i), "name", s.name, "kind", s.kind, "connected", s.connected, "av", av[i]);
        if (!s.human()) e["style"] = s.style;
        // Title and colour travel together: if either is set, both keys are present, one perhaps
        // empty.
        if (s.human() && (!s.title.empty() || !s.color.empty())) {
            e["title"] = s.title;
            e["color"] = s.color;
        }
        seats.push_back(std::move(e));
    }
    // Open places are listed as "empty" seats up to the limit: three seats with a limit of 4 add
    // one for seat 3. During a match none are listed.
    if (_state != "playing")
        for (int i = int(_seats.size()); i < _opts["max_players"].get<int>(); ++i)
            seats.push_back(record("seat", i, "name", "", "kind", "empty", "connected", false));
    // "locked" uses the same condition as the password check in join, so a client can ask for the
    // password without the record revealing it.
    return record("t", "room", "code", _code, "host", host_seat(), "you", seat, "state", _state, "opts",
                  _opts, "seats", std::move(seats), "name", _title, "public", _public, "locked",
                  !_public && !_password.empty());
}

Json Room::summary() const {
    return record("code", _code, "name", _title, "count", int(_seats.size()), "max",
                  _opts["max_players"].get<int>());
}

bool Room::is_dead(int64_t now) const {
    const bool humans = std::any_of(_seats.begin(), _seats.end(), [](const Seat& s) { return s.human(); });
    if (!humans) {
        const bool owned = std::any_of(_seats.begin(), _seats.end(),
                                       [](const Seat& s) { return !s.human() && !s.owner.empty(); });
        // With only bots left, the room lives on only during a match in which somebody can still
        // reclaim a seat. If the last person leaves at 50,000 with a reserve of 120,000, it is
        // dead from 170,000.
        return !(_state == "playing" && owned && _empty_since >= 0 && now - _empty_since < reserve_ms);
    }
    // With people still seated, the room dies only outside a match, once all of them have been
    // away for `empty_ms`. During a match, tick first turns them into bots and the branch above
    // decides.
    return _state != "playing" && _empty_since >= 0 && now - _empty_since >= empty_ms;
}

}  // namespace vesko

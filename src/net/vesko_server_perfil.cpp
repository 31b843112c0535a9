// The server's side of the profile service: binding a session to its profile
// identity, cosmetics, the players' profile operations, and the match report
// with its rewards. Every reply is looked up again by session id: the session
// may be gone by the time the service answers.
#include <fmt/printf.h>

#include <array>
#include <string_view>

#include "core/utf8.h"
#include "net/room.h"
#include "net/vesko_server.h"

namespace vesko {

namespace {

bool ticket_text(const Json& v) {
    if (!v.is_string()) return false;
    const auto& s = v.get_ref<const std::string&>();
    return s.size() == 32 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c); });
}

bool ok_of(const Json& reply) {
    const auto it = reply.find("ok");
    return it != reply.end() && it->is_boolean() && it->get<bool>();
}

// A reply's text or number as text: the service's ids are text, but a number must not be lost.
std::string as_text(const Json& reply, const char* key, const std::string& def = {}) {
    const auto it = reply.find(key);
    if (it == reply.end() || it->is_null()) return def;
    if (it->is_string()) return it->get<std::string>();
    return dump(*it);
}

// The client's field `key` as text cut to `limit` code points; "" when it is not text.
std::string field(const Json& msg, const char* key, std::size_t limit) {
    return utf8::cut(text_of(msg, key), limit);
}

constexpr std::array<std::string_view, 8> OFFERED = {"profile",  "ranking", "buy",    "equip",
                                                     "register", "login",   "logout", "rename"};

}  // namespace

void VeskoServer::_bind(int sid, const std::string& device, const Json& ticket) {
    Session* s = _session(sid);
    if (!s) return;
    s->device = device;
    const uint64_t identity = ++s->identity;
    if (!ticket_text(ticket)) {
        s->pid = device;
        s->ticket.clear();
        return _load_cosmetics(sid);
    }
    const std::string t = ticket.get<std::string>();
    _perfil_client.ask(record("op", "resolve", "ticket", t), [this, sid, t, identity](const Json& reply) {
        Session* s = _session(sid);
        // A login, register, logout or newer hello answered meanwhile holds the newer identity.
        if (!s || s->identity != identity) return;
        if (ok_of(reply)) {
            s->pid = as_text(reply, "pid");
            s->ticket = t;
            const std::string name = Proto::sanitize_name(reply.value("name", Json(s->name)));
            if (!name.empty()) s->name = name;
        } else {
            s->pid = s->device;
            s->ticket.clear();
            if (Conn* c = _conn(s->conn))
                _send_conn(*c, record("t", "perfil", "op", "ticket", "data", Json::object(), "error",
                                      "ticket_invalido"));
        }
        _load_cosmetics(sid);
    });
}

void VeskoServer::_load_cosmetics(int sid) {
    const Session* s = _session(sid);
    if (!s || s->pid.empty()) return;
    // The ticket goes along: the service serves an account's records only to its holder.
    _perfil_client.ask(record("op", "cosmetics", "pid", s->pid, "name", s->name, "ticket", s->ticket),
                       [this, sid](const Json& reply) {
                           Session* s = _session(sid);
                           if (!s || !ok_of(reply)) return;
                           const Json cos = reply.value("cosmetics", Json::object());
                           s->cos = cos.is_object() ? cos : Json::object();
                           _apply_cosmetics(sid);
                       });
}

void VeskoServer::_apply_cosmetics(int sid) {
    const Session* s = _session(sid);
    if (!s || s->cos.empty()) return;
    if (Room* room = _room(s->room)) room->set_cosmetics(sid, s->cos);
}

void VeskoServer::_perfil(Session& s, const Json& msg, int64_t now) {
    const std::string op = text_of(msg, "op");
    Conn* c = _conn(s.conn);
    auto answer = [&](const char* error) {
        if (c) _send_conn(*c, record("t", "perfil", "op", op, "data", Json::object(), "error", error));
    };
    const bool offered = std::find(OFFERED.begin(), OFFERED.end(), op) != OFFERED.end();
    if (!offered || (op != "login" && s.pid.empty())) return answer("no_disponible");
    if (s.last_ask && now - *s.last_ask < PERFIL_GAP_MS) return;
    if ((op == "register" || op == "login" || op == "rename") && !s.room.empty()) return answer("en_sala");
    s.last_ask = now;
    // Every operation carries the session's own ticket, so that only the holder of
    // an account acts on it; "" for a guest.
    Json req = record("op", op, "pid", s.pid, "name", s.name, "ticket", s.ticket);
    if (op == "buy") req["item"] = field(msg, "item", 40);
    if (op == "equip") {
        req["kind"] = field(msg, "kind", 12);
        req["value"] = field(msg, "value", 40);
    }
    if (op == "register" || op == "login") {
        req["user"] = field(msg, "user", 40);
        req["secret"] = field(msg, "secret", 64);
    }
    if (op == "rename") req["new"] = field(msg, "new", 40);
    const int sid = s.id, cid = s.conn;
    _perfil_client.ask(req, [this, sid, cid, op](const Json& reply) { _perfil_reply(sid, cid, op, reply); });
}

void VeskoServer::_perfil_reply(int sid, int cid, const std::string& op, const Json& reply) {
    Session* s = _session(sid);
    // The client ends at its next welcome whatever it asked on an earlier connection,
    // so the answer is not sent, and the identity the newer hello bound stands.
    if (!s || s->conn != cid) return;
    Json data = Json::object();
    if (const auto p = reply.find("profile"); p != reply.end())
        data = *p;
    else if (const auto r = reply.find("ranking"); r != reply.end())
        data = *r;
    const bool ok = ok_of(reply);
    bool reload = false;
    if (ok) {
        if (op == "register" || op == "login" || op == "logout") ++s->identity;
        if (op == "register" || op == "login") {
            const std::string ticket = as_text(reply, "ticket");
            const std::string name = as_text(reply, "name");
            data = record("ticket", ticket, "name", name);
            s->ticket = ticket;
            const std::string cleaned = Proto::sanitize_name(Json(name));
            if (!cleaned.empty()) s->name = cleaned;
            if (op == "login") s->pid = as_text(reply, "pid");
        } else if (op == "logout") {
            // Back to the device's guest profile: the account stays closed behind the logout.
            s->ticket.clear();
            s->pid = s->device;
            reload = true;
        } else if (op == "rename") {
            const std::string cleaned =
                Proto::sanitize_name(data.is_object() ? data.value("name", Json(s->name)) : Json(s->name));
            if (!cleaned.empty()) s->name = cleaned;
        }
        reload = reload || op == "buy" || op == "equip" || op == "login" || op == "rename";
    }
    Json out = record("t", "perfil", "op", op, "data", std::move(data));
    if (!ok) out["error"] = as_text(reply, "error", "sin_conexion");
    if (Conn* c = _conn(s->conn)) _send_conn(*c, out);
    if (reload) _load_cosmetics(sid);
}

void VeskoServer::_match_over(const Json& report) {
    Json players = Json::array();
    std::map<std::string, int> owner;  // pid -> session
    if (report.contains("players") && report["players"].is_array())
        for (const Json& p : report["players"]) {
            const Session* s = _session(int_of(p, "sid", -1));
            if (!s || s->pid.empty()) continue;
            // Sessions may share a profile (one device or one account twice in the room):
            // the service takes each profile once, so its first seat stands for it.
            if (!owner.emplace(s->pid, s->id).second) continue;
            Json entry = p;
            entry.erase("sid");
            entry["pid"] = s->pid;
            players.push_back(std::move(entry));
        }
    if (players.empty()) return;
    const Json match = record("rounds", report.value("rounds", Json(0)), "humans_started",
                              report.value("humans_started", Json(0)), "players", std::move(players));
    _perfil_client.ask(record("op", "match", "match", match), [this, owner](const Json& reply) {
        if (!ok_of(reply)) {
            _log(fmt::sprintf("perfil: no se pudo guardar la partida (%s)", as_text(reply, "error", "?")));
            return;
        }
        const auto results = reply.find("results");
        if (results == reply.end() || !results->is_object()) return;
        for (const auto& [pid, result] : results->items()) {
            const auto who = owner.find(pid);
            if (who == owner.end() || !result.is_object()) continue;
            Json reward = result;
            reward["t"] = "reward";
            _send(who->second, reward);
        }
    });
}

}  // namespace vesko

// The view-secrecy check of the random-legal driver: what each seat (and a
// spectator, -1) may know of a match is worked out here from the match state
// on its own, and every view is held against it, so that a hand, a decision's
// private keys, a casino secret or a blind seat's hidden souls leaking into a
// view fails the test that drives the match.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/game.h"
#include "support/game_probe.h"

namespace vesko::testing {

// Whether viewer p (-1 a spectator) may see seat i's hand.
inline bool may_see_hand(const Game& g, int p, int i) {
    if (p < 0) return false;
    if (p == i) return true;
    const Player& v = g.players[p];
    if (std::find(v.spy.begin(), v.spy.end(), i) != v.spy.end()) return true;
    for (const Pact& k : v.pacts)
        if (k.id == "vision" || (k.id == "confesor" && k.target == i)) return true;
    return false;
}

// Whether viewer p has lost its eyes (a spectator is never blind).
inline bool blind_viewer(const Game& g, int p) {
    return p >= 0 && g.players[p].parts[OJOS] == PartState::Perdida;
}

// The hint a blind viewer gets instead of souls.
inline std::string expected_souls_hint(int souls, int max_souls) {
    const double f = double(souls) / double(std::max(1, max_souls));
    return f > 0.66 ? "alto" : f > 0.33 ? "medio" : "bajo";
}

// The keys a pending decision of `kind` may hold, and those of its public part;
// a casino decision's depend on its game and phase (casino_keys below).
struct PendingKeys {
    std::set<std::string> all;
    std::set<std::string> pub;
};
inline const PendingKeys* pending_keys(std::string_view kind) {
    static const std::pair<std::string_view, PendingKeys> table[] = {
        {"reaction", {{"src", "card", "amount"}, {}}},
        {"pulso", {{"challenger", "target", "stake"}, {}}},
        {"alianza", {{"from", "card", "foe"}, {}}},
        {"choose_part", {{"from", "card", "public"}, {"from", "card"}}},
        {"gulag", {{}, {}}},
        {"bola", {{"cards"}, {}}},
        {"cuervo", {{"target"}, {}}},
        {"duda", {{"from", "card", "target", "public"}, {"from", "card", "target"}}},
        {"testigo", {{"from", "public"}, {"from"}}},
    };
    for (const auto& [k, keys] : table)
        if (k == kind) return &keys;
    return nullptr;
}

// The keys a casino decision of `phase` in game `game` may hold, and its public part.
inline PendingKeys casino_keys(std::string_view phase, std::string_view game) {
    if (phase == "sabotage") return {{"phase", "game", "mult", "public"}, {"phase", "game", "mult", "from"}};
    PendingKeys k{{"phase", "game", "mult", "public", "stake", "window"}, {"phase", "game", "stake", "mult"}};
    std::set<std::string> shown;
    if (game == "veintiuno") shown = {"hand", "dealer_up"};
    if (game == "dados") shown = {"bid", "total_dice"};
    if (game == "ruleta") shown = {"side"};
    if (game == "revolver" || game == "guillotina") shown = {"pasos", "cortadas"};
    if (game == "mayor_menor") shown = {"cartas"};
    if (phase == "skill") shown.insert("bust");
    k.all.insert(shown.begin(), shown.end());
    k.pub.insert(shown.begin(), shown.end());
    // The decider's own: its dice, and in a window the ball and the bet or the call.
    if (game == "dados") k.all.insert("dice");
    if (game == "ruleta") k.all.insert({"slot", "bet"});
    if (game == "moneda") k.all.insert("call");
    return k;
}

// The seat's own two dice while a dice game runs in a casino phase, else null.
inline Json own_dice(const Game& g, int p) {
    const auto* cas = GameProbe::cas(g);
    if (p < 0 || !cas || g.pending.value("kind", "") != "casino" || cas->cg->kind() != "dados") return Json();
    const Json dice = cas->cg->peek("dice", Json::object());
    const auto it = dice.find(std::to_string(p));
    return it == dice.end() ? Json() : *it;
}

// Faults of the pending decision itself: keys its kind does not hold (a Pulso
// pick, say, would reach the decider) and a public part that shows more than
// its kind makes public or disagrees with the decision.
inline std::vector<std::string> pending_faults(const Game& g) {
    std::vector<std::string> out;
    const Json& d = g.pending;
    if (d.empty()) return out;
    if (!d.value("kind", Json()).is_string() || !d.value("player", Json()).is_number_integer()) {
        out.push_back("pending decision without its kind or its decider");
        return out;
    }
    const bool casino = d.value("kind", "") == "casino";
    const PendingKeys cas = casino ? casino_keys(d.value("phase", ""), d.value("game", "")) : PendingKeys{};
    const PendingKeys* keys = casino ? &cas : pending_keys(d.value("kind", ""));
    if (!keys) {
        out.push_back("pending decision of no known kind");
        return out;
    }
    if (casino && !GameProbe::cas(g)) out.push_back("a casino decision with no casino game running");
    for (auto it = d.begin(); it != d.end(); ++it)
        if (it.key() != "kind" && it.key() != "player" && it.key() != "options" && !keys->all.count(it.key()))
            out.push_back("pending " + d.value("kind", "") + " holds the key " + it.key());
    if (auto pub = d.find("public"); pub != d.end()) {
        for (auto it = pub->begin(); it != pub->end(); ++it) {
            if (!keys->pub.count(it.key()))
                out.push_back("public part of " + d.value("kind", "") + " shows " + it.key());
            else if (!(casino && it.key() == "from") && d.value(it.key(), Json()) != it.value())
                out.push_back("public " + it.key() + " differs from the decision's");
        }
    }
    return out;
}

// What a seat other than the decider may see of the pending decision.
inline Json expected_foreign_pending(const Game& g, int p) {
    const Json& d = g.pending;
    Json out = {{"kind", d.value("kind", Json())}, {"player", d.value("player", Json())}};
    if (auto pub = d.find("public"); pub != d.end() && pub->is_object())
        for (auto it = pub->begin(); it != pub->end(); ++it) out[it.key()] = it.value();
    if (d.value("kind", "") == "pulso" && (p < 0 || g.players[p].has(OIDOS))) out["bell"] = true;
    return out;
}

// Whether log event e reaches viewer p as it is; a blind viewer gets a flash
// instead of another seat's skill event.
inline bool event_in_sight(const Json& e, int p, bool blind) {
    return !(blind && e["t"] == "skill" && e.value("player", -1) != p);
}

// The flash a blind viewer gets instead of a skill event of seat `who`.
inline Json skill_flash(int who) {
    return {{"t", "skill"},
            {"player", who},
            {"flash", true},
            {"msg", "Un destello: algo se añade a la jugada de Jugador " + std::to_string(who + 1) + "."}};
}

// Events that would give a bluff away to everyone: a skill event for Carta
// Falsa, or a face-down play carrying more than the declared card.
inline std::vector<std::string> log_faults(const Game& g) {
    std::vector<std::string> out;
    const std::size_t from = g.log.size() > std::size_t(LOG_TAIL) ? g.log.size() - LOG_TAIL : 0;
    static const std::set<std::string> play_keys = {"t", "msg", "player", "card", "target", "facedown"};
    for (std::size_t i = from; i < g.log.size(); ++i) {
        const Json& e = *g.log[i];
        if (e["t"] == "skill" && e.value("card", "") == "cartafalsa")
            out.push_back("a skill event shows Carta Falsa");
        if (e["t"] == "play" && e.value("facedown", false))
            for (auto it = e.begin(); it != e.end(); ++it)
                if (!play_keys.count(it.key())) out.push_back("a face-down play shows " + it.key());
    }
    return out;
}

// The secrecy faults of view v as viewer p's (-1 a spectator); none when v
// shows p exactly what p may know.
inline std::vector<std::string> view_leaks(const Game& g, int p, const View& v) {
    std::vector<std::string> out;
    auto fault = [&](const std::string& what) { out.push_back(what); };
    if (v.me != p) fault("me is " + std::to_string(v.me));
    if (p >= 0 ? v.hand != g.players[p].hand : !v.hand.empty()) fault("own hand");
    if (int(v.players.size()) != g.n) {
        fault("player entries");
        return out;
    }
    const bool blind = blind_viewer(g, p);
    for (int i = 0; i < g.n; ++i) {
        const Player& pl = g.players[i];
        const ViewPlayer& e = v.players[i];
        const auto seat = [i] { return "seat " + std::to_string(i) + ": "; };
        if (e.hand_count != int(pl.hand.size())) fault(seat() + "hand_count");
        if (may_see_hand(g, p, i) ? e.hand != pl.hand : !e.hand.empty()) fault(seat() + "hand");
        if (blind && i != p) {
            if (e.souls != -1) fault(seat() + "souls shown to a blind viewer");
            if (e.souls_hint != expected_souls_hint(pl.souls, pl.max_souls)) fault(seat() + "souls_hint");
        } else {
            if (e.souls != pl.souls) fault(seat() + "souls");
            if (!e.souls_hint.empty()) fault(seat() + "souls_hint with souls in sight");
        }
        if (e.pacts.size() != pl.pacts.size()) {
            fault(seat() + "pact entries");
            continue;
        }
        for (std::size_t k = 0; k < pl.pacts.size(); ++k) {
            const std::string& s = pl.pacts[k].skill;
            if (e.pacts[k].skill != (blind && i != p && !s.empty() ? "?" : s)) fault(seat() + "pact skill");
        }
    }
    int sulfur = -1;
    if (p >= 0 && g.players[p].has(OLFATO))
        sulfur = int(std::count_if(g.deck.begin(), g.deck.end(), [](Card c) { return c.is_attack(); }));
    if (v.marks_sulfur != sulfur) fault("marks_sulfur");
    const auto& secrets = GameProbe::secrets(g);
    if (p >= 0 ? v.secret != secrets[p] : !v.secret.empty()) fault("casino secrets");

    if (g.pending.empty()) {
        if (!v.pending.empty()) fault("a pending decision with none awaited");
    } else {
        // Every seat of a dice game sees its own two dice, decider or not.
        Json seen = v.pending;
        const Json dice = own_dice(g, p);
        if (!dice.is_null()) {
            if (seen.value("dice", Json()) != dice) fault("a seat of the dice game without its own dice");
            seen.erase("dice");
        }
        if (p >= 0 && g.pending.value("player", -1) == p) {
            Json want = g.pending;
            want.erase("dice");
            if (seen != want) fault("the decider's pending decision is not whole");
        } else {
            const Json want = expected_foreign_pending(g, p);
            bool leaked = false;
            for (auto it = seen.begin(); it != seen.end(); ++it)
                if (!want.contains(it.key())) {
                    fault("pending key " + it.key() + " shown to another seat");
                    leaked = true;
                }
            if (!leaked && seen != want) fault("pending decision as another seat sees it");
        }
    }

    const std::size_t from = g.log.size() > std::size_t(LOG_TAIL) ? g.log.size() - LOG_TAIL : 0;
    if (v.log_tail.size() != g.log.size() - from) {
        fault("log_tail length");
    } else {
        for (std::size_t k = 0; k < v.log_tail.size(); ++k) {
            const Event& seen = v.log_tail[k];
            const Json& e = *g.log[from + k];
            // the same shared event is the event itself
            const bool ok = event_in_sight(e, p, blind) ? seen && (seen == g.log[from + k] || *seen == e)
                                                        : seen && *seen == skill_flash(e.value("player", -1));
            if (!ok) {
                fault("log_tail event " + std::to_string(k) + " " + dump(e).substr(0, 60));
                break;
            }
        }
    }
    return out;
}

// A spectator's view without the line that view(-1) writes on standard error.
// The descriptor is swapped rather than captured, so a test that captures
// standard error around a driven match still can.
inline View quiet_spectator_view(const Game& g) {
    static const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::fflush(stderr);
    const int saved = sink >= 0 ? ::dup(2) : -1;
    if (saved >= 0) ::dup2(sink, 2);
    View v = g.view(-1);
    std::fflush(stderr);
    if (saved >= 0) {
        ::dup2(saved, 2);
        ::close(saved);
    }
    return v;
}

// Every fault of the pending decision, of the log and of the view of each seat
// and of a spectator, each line naming its viewer; "" when there is none.
inline std::string secrecy_faults(const Game& g) {
    std::string out;
    for (const std::string& f : pending_faults(g)) out += f + "\n";
    for (const std::string& f : log_faults(g)) out += f + "\n";
    for (int p = -1; p < g.n; ++p) {
        const View v = p < 0 ? quiet_spectator_view(g) : g.view(p);
        for (const std::string& f : view_leaks(g, p, v))
            out += "view of " + std::to_string(p) + ": " + f + "\n";
    }
    return out;
}

// Fails the running test, fatally so that a driven match stops there, when any
// view shows more than its seat may know.
inline void expect_view_secrecy(const Game& g) {
    const std::string faults = secrecy_faults(g);
    if (!faults.empty()) FAIL() << "views show too much:\n" << faults;
}

}  // namespace vesko::testing

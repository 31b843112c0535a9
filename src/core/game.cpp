// Game: construction and options, dispatch of actions, settling, drawing and the
// shared helpers of the rules.
#include "core/game.h"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>
#include <fmt/printf.h>

#include "core/avatar.h"
#include "core/card.h"
#include "core/match_log.h"
#include "core/paths.h"
#include "core/senses.h"

namespace vesko {

namespace {

void option_error(const std::string& what) {
    std::fprintf(stderr, "Opción de partida no válida: %s\n", what.c_str());
}

// A seat number from a list entry or a record key ("2" after a JSON round trip).
std::optional<int> seat_of(const Json& j, int n) {
    int64_t s = -1;
    if (j.is_number_integer())
        s = j.get<int64_t>();
    else if (j.is_string()) {
        const std::string& t = j.get_ref<const std::string&>();
        if (t.empty() || t.size() > 2 || !std::all_of(t.begin(), t.end(), ::isdigit)) return std::nullopt;
        s = std::stoi(t);
    } else
        return std::nullopt;
    if (s < 0 || s >= n) return std::nullopt;
    return int(s);
}

template <class T>
T read(const Json& opts, const char* key, T def, bool (Json::*is)() const noexcept) {
    auto it = opts.find(key);
    if (it == opts.end()) return def;
    if (!((*it).*is)()) {
        option_error(fmt::format("{} = {}", key, dump(*it)));
        return def;
    }
    return it->get<T>();
}

}  // namespace

Game::Game(int n_players, int64_t seed_value, const Json& opts_in) : rng(seed_value) {
    const Json opts = opts_in.is_object() ? opts_in : Json::object();
    if (!opts_in.is_object() && !opts_in.is_null()) option_error(fmt::format("opciones = {}", dump(opts_in)));
    if (n_players < MIN_PLAYERS || n_players > MAX_PLAYERS) {
        std::fprintf(stderr, "Número de jugadores no válido: %d (de %d a %d)\n", n_players, MIN_PLAYERS,
                     MAX_PLAYERS);
        n_players = std::clamp(n_players, MIN_PLAYERS, MAX_PLAYERS);
    }
    n = n_players;

    const std::string logdir = read<std::string>(opts, "logdir", "", &Json::is_string);
    if (!logdir.empty()) {
        _log = MatchLog::open(logdir, seed_value);
        if (_log) {
            _log->line(
                dump({{"version", app_version()}, {"players", n}, {"seed", seed_value}, {"opts", opts_in}}));
        }
    }

    _read_options(opts);

    players.resize(n);
    _dealt.assign(n, 0);
    _secret.assign(n, {});
    std::vector<int> chars_taken;
    const Json chars = opts.value("chars", Json::array());
    const Json lost = opts.value("lost", Json::object());
    for (int s = 0; s < n; ++s) {
        Player& p = players[s];
        p.souls = _start_souls;
        p.max_souls = _base_max;
        if (chars.is_array() && s < int(chars.size()) && Avatar::valid(chars[s])) {
            const int c = chars[s].get<int>();
            if (std::find(chars_taken.begin(), chars_taken.end(), c) != chars_taken.end()) {
                option_error(fmt::format("chars: el personaje {} se repite en el asiento {}", c, s));
            } else {
                chars_taken.push_back(c);
                p.char_id = Avatar::IDS[c];
            }
        }
        if (lost.is_object()) {
            for (auto it = lost.begin(); it != lost.end(); ++it) {
                if (seat_of(it.key(), n) != s || !it.value().is_array()) continue;
                for (const Json& sense : it.value()) {
                    const int k = sense.is_string() ? part_index(sense.get<std::string>()) : -1;
                    if (k < 0)
                        option_error(fmt::format("lost: sentido desconocido {}", dump(sense)));
                    else
                        p.parts[k] = PartState::Perdida;
                }
            }
        }
        _check_bodyless(s);
    }

    deck = Cards::build_deck(_skills);
    _shuffle(deck);
    for (int s = 0; s < n; ++s) _draw(s, s == 0 ? START_HAND : START_HAND + _catchup, "deal");

    _ev(record("t", "round", "n", 1, "msg", "Comienza la ronda 1."));
    _roll_law();
    _begin_turn();
    _settle();
    if (_log) _log->flush();
}

Game::~Game() = default;

void Game::_read_options(const Json& opts) {
    _laws = read<bool>(opts, "laws", true, &Json::is_boolean);
    _skills = read<bool>(opts, "skills", true, &Json::is_boolean);
    _auto_pass = read<bool>(opts, "auto_pass", true, &Json::is_boolean);
    _gulag = read<bool>(opts, "gulag", false, &Json::is_boolean);
    _turn_cap = read<int>(opts, "turn_cap", 4, &Json::is_number_integer);
    if (_turn_cap < 0) {
        option_error(fmt::format("turn_cap = {}", _turn_cap));
        _turn_cap = 4;
    }
    _start_souls = read<int>(opts, "start_souls", 5, &Json::is_number_integer);
    if (_start_souls < 1) {
        option_error(fmt::format("start_souls = {}", _start_souls));
        _start_souls = 5;
    }
    _base_max = std::max(5, _start_souls);
    _catchup = read<int>(opts, "catchup", 1, &Json::is_number_integer);
    if (_catchup < 0) {
        option_error(fmt::format("catchup = {}", _catchup));
        _catchup = 1;
    }
    if (auto it = opts.find("manual"); it != opts.end()) {
        if (!it->is_array())
            option_error(fmt::format("manual = {}", dump(*it)));
        else
            for (const Json& s : *it) {
                if (auto seat = seat_of(s, n))
                    _manual.push_back(*seat);
                else
                    option_error(fmt::format("manual: asiento {}", dump(s)));
            }
    }
    if (auto it = opts.find("lost"); it != opts.end()) {
        if (!it->is_object())
            option_error(fmt::format("lost = {}", dump(*it)));
        else
            for (auto e = it->begin(); e != it->end(); ++e)
                if (!seat_of(e.key(), n)) option_error(fmt::format("lost: asiento {}", e.key()));
    }
    if (auto it = opts.find("chars"); it != opts.end() && !it->is_array())
        option_error(fmt::format("chars = {}", dump(*it)));
}

std::string Game::default_logdir() {
    return (user_dir() / "partidas").string();
}

// ---- actions ----

std::vector<Action> Game::legal_actions() const {
    if (_over) return {};
    if (pending.empty()) return {Action::pass()};
    return {};
}

ApplyResult Game::apply(const Json& action) {
    if (auto a = Action::from_json(action)) return apply(*a);
    _refuse(action);
    return {};
}

ApplyResult Game::apply(const Action& action) {
    const std::size_t start = log.size();
    const auto legal = legal_actions();
    if (_over || std::find(legal.begin(), legal.end(), action) == legal.end()) {
        _refuse(action.to_json());
        return {};
    }
    if (_log) _log->line(fmt::format("> j{} {}", waiting_for, dump(action.to_json())));
    if (action.type == "pass") _advance();
    _settle();
    if (_log) _log->flush();
    return {true, std::vector<Event>(log.begin() + long(start), log.end())};
}

void Game::_refuse(const Json& action) {
    const std::string text = dump(action);
    std::fprintf(stderr, "Acción ilegal: %s\n", text.c_str());
    if (_log) {
        _log->line("ILEGAL " + text);
        _log->flush();
    }
}

void Game::_settle() {
    for (int i = 0; !_over && pending.empty() && i < 2 * n + 2; ++i) {
        if (!players[current].alive) {
            _advance();
            continue;
        }
        waiting_for = current;
        const bool manual = std::find(_manual.begin(), _manual.end(), current) != _manual.end();
        if (!_auto_pass || manual) return;
        const auto legal = legal_actions();
        if (legal.size() != 1 || legal[0] != Action::pass()) return;
        _ev(record("t", "auto_pass", "player", current, "msg",
                   fmt::sprintf("%s no puede hacer nada más: pasa el turno.", _nm(current))));
        _advance();
    }
    if (!_over && pending.empty()) waiting_for = current;
}

int Game::_draw(int p, int count, std::string_view type, bool capped) {
    Player& pl = players[p];
    int taken = 0;
    for (int i = 0; i < count; ++i) {
        if (deck.empty()) {
            deck.swap(discard);
            discard.clear();
            _shuffle(deck);
        }
        if (deck.empty()) break;
        if (capped && int(pl.hand.size()) >= Senses::hand_limit(pl)) break;
        pl.hand.push_back(deck.back());
        deck.pop_back();
        ++taken;
    }
    const char* verb = type == "deal" ? "recibe" : "roba";
    _ev(record("t", type, "player", p, "n", taken, "msg",
               fmt::sprintf("%s %s %d carta(s).", _nm(p), verb, taken)));
    return taken;
}

// ---- shared helpers ----

const Json& Game::_ev(Json event) {
    auto e = std::make_shared<const Json>(std::move(event));
    if (_log && (*e)["t"] != "casino_step") _log->line("  " + dump(*e));
    log.push_back(e);
    return *log.back();
}

std::string Game::_nm(int seat) const {
    return fmt::format("Jugador {}", seat + 1);
}

void Game::_ability_event(int p) {
    const auto* ab = Avatar::ability(players[p].char_id);
    if (!ab) return;
    _ev(record("t", "ability", "player", p, "msg",
               fmt::sprintf("%s usa «%s»: %s", _nm(p), std::string(ab->first), std::string(ab->second))));
}

std::vector<int> Game::_alive() const {
    std::vector<int> v;
    for (int s = 0; s < n; ++s)
        if (players[s].alive) v.push_back(s);
    return v;
}

std::vector<int> Game::_enemies(int p) const {
    std::vector<int> v;
    for (int s = 0; s < n; ++s)
        if (s != p && players[s].alive) v.push_back(s);
    return v;
}

int Game::_leader() const {
    int best = -1, most = -1;
    bool tie = false;
    for (int s = 0; s < n; ++s) {
        if (!players[s].alive) continue;
        if (players[s].souls > most) {
            most = players[s].souls;
            best = s;
            tie = false;
        } else if (players[s].souls == most) {
            tie = true;
        }
    }
    return tie ? -1 : best;
}

}  // namespace vesko

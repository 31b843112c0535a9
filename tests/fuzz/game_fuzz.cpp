// libFuzzer target of the rules engine. One input is one match: the number of
// seats, the seed, a match options record assembled from the bytes (with odd
// values the option reader must refuse), then a stream of steps. Most steps
// take a legal action by position; the others feed an arbitrary action record
// (random keys, or a legal action with one key changed), which must be refused
// without changing the match unless it happens to equal a legal action. Cheap
// invariants are checked after every step; a broken one aborts with a line on
// the harness's own copy of standard error.
//
// Input layout, read front to back (a read past the end gives 0 and ends the
// step stream):
//   byte 0       seats: 2 + b % 5
//   bytes 1..8   seed, little-endian
//   bytes 9..10  which option keys are present (bit k: OPTION_KEYS[k]; bit 14:
//                an unknown key; bit 15: a non-record in place of the record),
//                then the bytes of each present key's value, in key order
//   then steps   a byte below 0xE0 picks a legal action (b % size; with more
//                than 224 actions a second byte joins it); 0xE0 and above
//                builds an arbitrary action from the bytes that follow
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "core/action.h"
#include "core/card.h"
#include "core/game.h"
#include "core/json.h"
#include "core/sense_ids.h"
#include "core/view.h"

using namespace vesko;

namespace {

constexpr int MAX_STEPS = 3000;        // one input cannot run forever
constexpr uint8_t ARBITRARY = 0xE0;    // step bytes from here build an arbitrary action
constexpr std::size_t ONE_BYTE = 224;  // legal lists up to this size are picked with one byte

// Standard error as it was at start: tools/fuzz.sh runs with -close_fd_mask=2,
// which silences the engine's "Acción ilegal" lines (thousands per second)
// after this copy is taken, and libFuzzer keeps its own copy for its reports.
int g_report_fd = 2;

[[noreturn]] void fail(const char* what) {
    dprintf(g_report_fd, "game_fuzz: invariant broken: %s\n", what);
    std::abort();
}

void require(bool ok, const char* what) {
    if (!ok) fail(what);
}

// The input read front to back; past its end every read gives 0.
class Bytes {
  public:
    Bytes(const uint8_t* data, std::size_t size) : _p(data), _end(data + size) {}
    bool done() const { return _p >= _end; }
    uint8_t byte() { return done() ? 0 : *_p++; }
    uint16_t word() { return uint16_t(byte() | byte() << 8); }
    int64_t seed() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(byte()) << (8 * i);
        return int64_t(v);
    }
    // An index below size (size > 0).
    std::size_t pick(std::size_t size) { return (size <= 256 ? byte() : word()) % size; }
    template <class T, std::size_t N>
    const T& of(const T (&list)[N]) {
        return list[pick(N)];
    }

  private:
    const uint8_t* _p;
    const uint8_t* _end;
};

// ---- match options ----

constexpr const char* OPTION_KEYS[] = {"laws",        "skills",  "auto_pass", "manual", "gulag", "turn_cap",
                                       "start_souls", "catchup", "lost",      "chars",  "logdir"};

Json bool_option(Bytes& in) {
    switch (in.byte() % 8) {
        case 0:
        case 2:
            return false;
        case 1:
        case 3:
            return true;
        case 4:
            return 1;
        case 5:
            return "true";
        case 6:
            return nullptr;
        default:
            return Json::array();
    }
}

Json int_option(Bytes& in, int lo, int hi) {
    const uint8_t sel = in.byte() % 16;
    if (sel < 10) return lo + in.byte() % std::min(13, hi - lo + 1);
    switch (sel) {
        case 10:
            return hi;
        case 11:
            return hi + 1;
        case 12:
            return lo - 1;
        case 13:
            return double(lo + 2);  // a whole real is not a whole number
        case 14:
            return std::to_string(lo + 1);
        default:
            return in.byte() & 1 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
}

// A seat entry of "manual", valid or not, for a match of n seats.
Json seat_entry(Bytes& in, int n) {
    switch (in.byte() % 8) {
        case 0:
        case 1:
        case 2:
        case 3:
            return int(in.byte() % (n + 2)) - 1;
        case 4:
            return std::to_string(in.byte() % (n + 1));
        case 5:
            return in.byte() & 1 ? "" : "007";
        case 6:
            return 1.0;
        default:
            return nullptr;
    }
}

// A seat key of "lost": a seat number as text, or something that is not one.
std::string seat_key(Bytes& in, int n) {
    const uint8_t sel = in.byte() % 8;
    if (sel < 6) return std::to_string(int(in.byte() % (n + 2)) - 1);
    return sel == 6 ? "x" : "";
}

Json lost_option(Bytes& in, int n) {
    if (in.byte() % 8 == 7) return Json::array({"ojos"});
    Json o = Json::object();
    for (int i = in.byte() % 4; i > 0; --i) {
        const std::string key = seat_key(in, n);
        if (in.byte() % 8 == 7) {
            o[key] = "ojos";
            continue;
        }
        Json senses = Json::array();
        for (int k = in.byte() % 4; k > 0; --k) {
            const uint8_t s = in.byte() % 7;
            if (s < N_PARTS)
                senses.push_back(PARTS[s]);
            else
                senses.push_back(s == N_PARTS ? Json("nariz") : Json(3));
        }
        o[key] = std::move(senses);
    }
    return o;
}

Json chars_option(Bytes& in, int n) {
    if (in.byte() % 8 == 7) return 3;
    Json list = Json::array();
    for (int i = in.byte() % (n + 2); i > 0; --i) {
        const uint8_t c = in.byte() % 16;
        if (c < 12)
            list.push_back(c);
        else
            list.push_back(c == 12 ? Json(12) : c == 13 ? Json(-1) : c == 14 ? Json(3.0) : Json("3"));
    }
    return list;
}

Json manual_option(Bytes& in, int n) {
    if (in.byte() % 8 == 7) return "0";
    Json list = Json::array();
    for (int i = in.byte() % 4; i > 0; --i) list.push_back(seat_entry(in, n));
    return list;
}

// Never a folder name: a fuzzer must not write match logs to disk.
Json logdir_option(Bytes& in) {
    switch (in.byte() % 4) {
        case 0:
            return "";
        case 1:
            return 7;
        case 2:
            return nullptr;
        default:
            return Json::array();
    }
}

Json option_value(Bytes& in, std::string_view key, int n) {
    if (key == "manual") return manual_option(in, n);
    if (key == "turn_cap") return int_option(in, 0, 1000);
    if (key == "start_souls") return int_option(in, 1, 1000);
    if (key == "catchup") return int_option(in, 0, 100);
    if (key == "lost") return lost_option(in, n);
    if (key == "chars") return chars_option(in, n);
    if (key == "logdir") return logdir_option(in);
    return bool_option(in);
}

Json options(Bytes& in, int n) {
    const uint16_t present = in.word();
    if (present & 0x8000) return in.byte() & 1 ? Json::array({1, 2}) : Json(5);
    Json o = Json::object();
    for (std::size_t k = 0; k < std::size(OPTION_KEYS); ++k)
        if (present >> k & 1) o[OPTION_KEYS[k]] = option_value(in, OPTION_KEYS[k], n);
    if (present & 0x4000) o["velocidad"] = 2;
    return o;
}

// ---- arbitrary actions ----

constexpr const char* TYPES[] = {"pass",   "play",    "casino", "side", "react", "decline",
                                 "choose", "ability", "",       "PASS", "jugar"};
constexpr const char* ACTION_KEYS[] = {"card",  "target", "part", "with", "meta",
                                       "extra", "value",  "game", "bet",  "foo"};
constexpr const char* EXTRA_KEYS[] = {"game", "die", "value", "dir", "as", "foe"};
constexpr const char* GAMES[] = {"moneda", "dados",      "veintiuno", "ruleta", "revolver", "mayor_menor",
                                 "ratas",  "guillotina", "ataudes",   "rasca",  "poker"};
constexpr const char* WORDS[] = {"dudar",    "creer", "aceptar", "rechazar", "testigomudo", "",
                                 "\xff\xfe", "nariz", "rojo",    "par",      "alto",        "bajo"};

Json text(Bytes& in) {
    switch (in.byte() % 5) {
        case 0:
        case 1:
            return std::string(Cards::DEFS[in.pick(Cards::DEFS.size())].id);
        case 2:
            return std::string(PARTS[in.pick(N_PARTS)]);
        case 3:
            return in.of(GAMES);
        default:
            return in.byte() & 1 ? in.of(WORDS) : in.of(TYPES);
    }
}

Json whole(Bytes& in) {
    if (in.byte() % 4) return int(in.byte() % 16) - 3;
    constexpr int64_t EDGES[] = {
        std::numeric_limits<int32_t>::max() + int64_t(1), std::numeric_limits<int32_t>::min() - int64_t(1),
        std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), -1};
    return in.of(EDGES);
}

Json any_value(Bytes& in, int depth);

Json record_of(Bytes& in, const auto& keys, int depth) {
    Json o = Json::object();
    for (int i = in.byte() % 4; i > 0; --i) o[in.of(keys)] = any_value(in, depth + 1);
    return o;
}

// Any JSON value; arrays and records nest at most three deep.
Json any_value(Bytes& in, int depth) {
    switch (in.byte() % (depth < 3 ? 10 : 7)) {
        case 0:
            return nullptr;
        case 1:
            return bool(in.byte() & 1);
        case 2:
            return whole(in);
        case 3: {
            constexpr double REALS[] = {2.0, 2.5, -0.0, 1e300, 9e15, 1e16, -1.5};
            return in.of(REALS);
        }
        case 4:
        case 5:
        case 6:
            return text(in);
        case 7: {
            Json a = Json::array();
            for (int i = in.byte() % 4; i > 0; --i) a.push_back(any_value(in, depth + 1));
            return a;
        }
        case 8:
            return record_of(in, ACTION_KEYS, depth);
        default:
            return record_of(in, EXTRA_KEYS, depth);
    }
}

// A value for action key `key`, mostly of the kind the key takes.
Json value_for(Bytes& in, std::string_view key) {
    if (in.byte() % 4 == 0) return any_value(in, 1);
    if (key == "target") return whole(in);
    if (key == "extra") return record_of(in, EXTRA_KEYS, 1);
    if (key == "bet") return record_of(in, ACTION_KEYS, 1);
    if (key == "value") return in.byte() & 1 ? whole(in) : text(in);
    if (key == "type") return in.of(TYPES);
    return text(in);
}

// A legal action with one key changed, removed or added (the change may leave it legal).
Json mutated(Bytes& in, const Action& a) {
    Json j = a.to_json();
    switch (in.byte() % 4) {
        case 0: {
            auto it = j.begin();
            std::advance(it, long(in.pick(j.size())));
            *it = value_for(in, it.key());
            break;
        }
        case 1: {
            auto it = j.begin();
            std::advance(it, long(in.pick(j.size())));
            j.erase(it);
            break;
        }
        case 2: {
            const std::string key = in.of(ACTION_KEYS);
            j[key] = value_for(in, key);
            break;
        }
        default: {
            Json& x = j["extra"];
            if (!x.is_object()) x = Json::object();
            x[in.of(EXTRA_KEYS)] = any_value(in, 2);
        }
    }
    return j;
}

Json random_action(Bytes& in) {
    Json j = Json::object();
    const uint8_t t = in.byte() % 8;
    if (t < 6)
        j["type"] = in.of(TYPES);
    else if (t == 6)
        j["type"] = any_value(in, 2);
    const uint16_t keys = in.word();
    for (std::size_t k = 0; k < std::size(ACTION_KEYS); ++k)
        if (keys >> k & 1) j[ACTION_KEYS[k]] = value_for(in, ACTION_KEYS[k]);
    return j;
}

Json arbitrary_action(Bytes& in, const std::vector<Action>& legal) {
    const uint8_t form = in.byte() % 8;
    if (form < 4 && !legal.empty()) return mutated(in, legal[in.pick(legal.size())]);
    if (form == 7) return any_value(in, 1);  // mostly not a record at all
    return random_action(in);
}

// ---- invariants ----

// Checks the match after a step and returns its legal list for the next one.
std::vector<Action> check(const Game& g) {
    for (const Player& p : g.players) {
        require(p.souls >= 0, "souls below 0");
        require(p.souls <= p.max_souls, "souls above max_souls");
    }
    auto legal = g.legal_actions();
    if (g.is_over()) {
        require(legal.empty(), "a finished match offers actions");
        require(g.waiting_for == -1, "a finished match waits for a seat");
    } else {
        require(g.waiting_for >= 0 && g.waiting_for < g.n, "waiting_for outside the seats");
        require(!legal.empty(), "a waiting match offers no action");
    }
    for (int p = 0; p < g.n; ++p) require(g.view(p).me == p, "a view for another seat");
    return legal;
}

// Takes legal action number `index`: it must be accepted, and survive its record form.
void legal_step(Game& g, const std::vector<Action>& legal, std::size_t index) {
    const Action& a = legal[index];
    require(Action::from_json(a.to_json()) == a, "a legal action changes through its record");
    require(g.apply(a).accepted, "a legal action was refused");
}

// Feeds an arbitrary record: accepted only when it is a legal action; otherwise nothing moves.
void arbitrary_step(Game& g, const std::vector<Action>& legal, const Json& j) {
    const auto parsed = Action::from_json(j);
    const bool is_legal = parsed && std::find(legal.begin(), legal.end(), *parsed) != legal.end();
    const std::size_t log_size = g.log.size();
    const int waiting_for = g.waiting_for;
    const Json pending = g.pending;
    const auto res = g.apply(j);
    require(res.accepted == is_legal,
            is_legal ? "a legal record was refused" : "an illegal record was accepted");
    if (res.accepted) return;
    require(res.events.empty(), "a refused action returned events");
    require(g.log.size() == log_size, "a refused action changed the log");
    require(g.waiting_for == waiting_for, "a refused action changed waiting_for");
    require(g.pending == pending, "a refused action changed the pending decision");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const int fd = dup(2);
    if (fd >= 0) g_report_fd = fd;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const int n = MIN_PLAYERS + in.byte() % (MAX_PLAYERS - MIN_PLAYERS + 1);
    const int64_t seed = in.seed();
    const Json opts = options(in, n);
    Game g(n, seed, opts);
    auto legal = check(g);
    for (int step = 0; step < MAX_STEPS && !in.done(); ++step) {
        const uint8_t op = in.byte();
        if (op < ARBITRARY && !legal.empty()) {
            const std::size_t index =
                legal.size() <= ONE_BYTE ? op % legal.size() : (op << 8 | in.byte()) % legal.size();
            legal_step(g, legal, index);
        } else {
            arbitrary_step(g, legal, arbitrary_action(in, legal));
        }
        legal = check(g);
    }
    // What the server sends, once per match: a view record is costly next to a step.
    for (int p = 0; p < g.n; ++p) require(Json(g.view(p)).is_object(), "a view record that is not a record");
    return 0;
}

/*
 * Plays seeded bot matches in bulk and turns them into report lines about win rates, round counts
 * and card use. Balance::main parses the arguments, builds the sinks for lines and progress and
 * calls Balance::report, where a Report runs the sections in the order asked. Each section lays
 * its matches out as one range of indices, derives seed, seats and styles from the index, and lets
 * ordered() play them on worker threads. The sums are touched only in the fold, on the calling
 * thread and in index order, so the order in which threads finish does not reach them.
 */
#include "ai/balance.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

#include <fmt/format.h>
#include <fmt/printf.h>

#ifdef _WIN32
#include <io.h>
#define VESKO_ISATTY(fd) _isatty(fd)
#else
#include <unistd.h>
#define VESKO_ISATTY(fd) isatty(fd)
#endif

#include "ai/bot.h"
#include "ai/runner.h"
#include "core/card.h"
#include "core/game.h"
#include "core/senses.h"

namespace vesko {
namespace {

// First seed of each kind of match; the index within the batch is added to it, so the same count
// replays the same seeds. Changing a base plays other matches, and the figures can no longer be
// compared with earlier reports.
constexpr int64_t BATCH_BASE = 1000;
constexpr int64_t DUEL_BASE = 5000;
constexpr int64_t MAZO_BASE = 7000;
constexpr int64_t ESTILOS_BASE = 9000;
// Bounds a match that does not end; mazo_match still returns what was counted up to there.
constexpr int MAZO_STEPS = 4000;
// The order matters twice: it sets which seat gets which style in the "estilos" rotation, and it
// is the order of the printed line.
constexpr std::array<const char*, 4> ESTILOS = {"equilibrado", "agresivo", "prudente", "azar"};
constexpr std::array<const char*, 3> MAZO_STYLES = {"equilibrado", "agresivo", "prudente"};
// Results are held a chunk at a time, so a long report needs little memory.
constexpr int CHUNK = 1024;

// num / den rounded to the nearest tenth (halves up), as "12.0"; num >= 0, den > 0.
std::string tenths(int64_t num, int64_t den) {
    // Whole-number form of floor(10 * num / den + 1/2), with no floating-point rounding. For 1 /
    // 4, (20 + 4) / 8 = 3 gives "0.3"; for 1 / 8, (20 + 8) / 16 = 1 gives "0.1".
    const int64_t t = (20 * num + den) / (2 * den);
    return fmt::format("{}.{}", t / 10, t % 10);
}

// 1 of 3 matches becomes 100 / 3 and prints as "33.3".
std::string pct(int64_t count, int64_t matches) {
    return tenths(100 * count, matches);
}

std::string list_text(const std::vector<std::string>& items) {
    return "[" + fmt::format("{}", fmt::join(items, ", ")) + "]";
}

std::string record_text(const std::vector<std::pair<std::string, std::string>>& items) {
    std::vector<std::string> parts;
    for (const auto& [k, v] : items) parts.push_back(k + ": " + v);
    return "{" + fmt::format("{}", fmt::join(parts, ", ")) + "}";
}

// compute(i) for every i in [0, count) on `threads` threads, then fold(i, result)
// in index order on the calling thread; `progress(done)` hears how far it is.
template <class R, class Compute, class Fold, class Progress>
void ordered(int count, int threads, const Compute& compute, const Fold& fold, const Progress& progress) {
    using namespace std::chrono_literals;
    // Each chunk starts and joins its own threads, and nothing of the next chunk is computed until
    // this one has been folded.
    for (int start = 0; start < count; start += CHUNK) {
        const int len = std::min(CHUNK, count - start);
        std::vector<R> results(static_cast<std::size_t>(len));
        // The workers draw their indices from this counter, so a thread with short matches simply
        // takes more of them. A draw of len or above ends the worker.
        std::atomic<int> next{0};
        int done = 0;
        std::mutex mu;
        std::condition_variable all_done;
        const auto work = [&] {
            for (int k; (k = next.fetch_add(1)) < len;) {
                // Written without the lock: each index goes to one worker only, and the vector
                // does not grow while they run.
                results[std::size_t(k)] = compute(start + k);
                // The count changes under the mutex, so the last increase cannot fall between the
                // waiter's check and its sleep, where the notification would be lost.
                const std::lock_guard lock(mu);
                if (++done == len) all_done.notify_one();
            }
        };
        std::vector<std::thread> pool;
        // No more threads than items: a last chunk of 10 matches starts 10 threads even if 16 are
        // allowed.
        for (int w = 0; w < std::min(threads, len); ++w) pool.emplace_back(work);
        for (;;) {
            int now = 0;
            {
                std::unique_lock lock(mu);
                // Wakes at least every 100 ms to report progress, and leaves the loop once the
                // whole chunk is done.
                if (all_done.wait_for(lock, 100ms, [&] { return done == len; })) break;
                now = done;
            }
            // Called with the mutex released, so a slow terminal does not hold up the workers.
            progress(start + now);
        }
        // The workers refer to the locals of this loop body, so they must have ended before those
        // go out of scope; destroying a thread that was not joined would also terminate the
        // program.
        for (std::thread& t : pool) t.join();
        progress(start + len);
        for (int k = 0; k < len; ++k) fold(start + k, results[std::size_t(k)]);
    }
}

// The sums of one batch of runner matches.
struct Batch {
    int n = 0;
    int matches = 0;
    std::vector<int64_t> wins;
    int64_t draws = 0;
    int64_t rounds = 0;
    RunnerStats stats;

    // One win counter per seat, so `n_` must match the seats of the matches added later.
    Batch(int n_, int matches_) : n(n_), matches(matches_), wins(std::size_t(n_), 0) {}

    // Counts one result; a hung or illegal match is printed and left out of the counts.
    void add(int64_t seed, const RunnerResult& r, const Balance::LineSink& out) {
        // A match that did not finish adds to neither wins nor draws, while the percentages still
        // divide by all matches: with 1 of 100 left out, wins and draws add up to 99%.
        const auto* f = std::get_if<RunnerFinished>(&r);
        if (!f) {
            out(fmt::format("!! partida colgada/ilegal {} {}", seed, dump(to_json(r))));
            return;
        }
        // A winner outside the seats counts as a draw, and the check also keeps the index within
        // `wins`.
        if (f->winner >= 0 && f->winner < n)
            ++wins[std::size_t(f->winner)];
        else
            ++draws;
        rounds += f->rounds;
        stats += f->stats;
    }
    std::string win_list() const {
        std::vector<std::string> items;
        for (int64_t w : wins) items.push_back(pct(w, matches));
        return list_text(items);
    }
};

// False for a draw and for a match that did not finish, so in a duel both count against the
// measured seat.
bool won(const RunnerResult& r, int seat) {
    const auto* f = std::get_if<RunnerFinished>(&r);
    return f && f->winner == seat;
}

// What one "mazo" match counts.
struct MazoMatch {
    // The hand figures are sums over passes, to be divided by `passes`; `full` counts the passes
    // made with the hand at its limit or above.
    int64_t passes = 0, full = 0, hand_cards = 0, hand_skills = 0, casinos = 0;
    std::vector<std::pair<std::string, int64_t>> skills;  // by family, in the order first met
};

// A linear search over a short list, because the printed order is that of first appearance, which
// a map would not keep.
void add_family(std::vector<std::pair<std::string, int64_t>>& by_family, const std::string& family,
                int64_t k) {
    auto it =
        std::find_if(by_family.begin(), by_family.end(), [&](const auto& p) { return p.first == family; });
    if (it == by_family.end())
        by_family.emplace_back(family, k);
    else
        it->second += k;
}

// Drives the game itself rather than through Runner, because it needs the hand as it is at the
// moment of each pass. Matches 0, 1 and 2 have 2, 3 and 4 seats, then the cycle repeats.
MazoMatch mazo_match(int g) {
    MazoMatch m;
    const int n = 2 + g % 3;
    const int64_t seed = MAZO_BASE + g;
    Game game(n, seed);
    std::vector<Rng> gens;
    // A generator per seat, so the draws of one seat do not shift those of another. The factor 7
    // exceeds the largest number of seats, which keeps the seeds apart: match 7000 uses 49001 and
    // 49002, match 7001 starts at 49008.
    for (int s = 0; s < game.n; ++s) gens.emplace_back(seed * 7 + s + 1);
    for (int steps = 0; !game.is_over() && steps < MAZO_STEPS; ++steps) {
        const int seat = game.waiting_for;
        // Seat 3 of a four-seat match wraps round to the first style.
        const Action a = Bot::choose(game.view(seat), game.legal_actions(),
                                     MAZO_STYLES[std::size_t(seat) % 3], gens[std::size_t(seat)]);
        // Counted before apply(), while the hand is still the one the bot decided to pass with.
        if (a.type == "pass") {
            const Player& p = game.players[std::size_t(seat)];
            ++m.passes;
            m.hand_cards += int64_t(p.hand.size());
            if (int(p.hand.size()) >= Senses::hand_limit(p)) ++m.full;
            m.hand_skills += std::count_if(p.hand.begin(), p.hand.end(), [](Card c) { return c.is_skill(); });
        }
        game.apply(a);
    }
    // Skills and casinos are counted from the log once the match is over. A card without a
    // definition goes under an empty family name instead of being dropped.
    for (const Event& ev : game.log) {
        const std::string t = text_of(*ev, "t");
        if (t == "skill") {
            const CardDef* d = Cards::def(text_of(*ev, "card"));
            add_family(m.skills, d ? std::string(d->family) : std::string(), 1);
        } else if (t == "casino_start") {
            ++m.casinos;
        }
    }
    return m;
}

class Report {
  public:
    // The sinks are kept by reference, so they must outlive the report. At least one thread is
    // enforced because ordered() would wait forever with none.
    Report(const BalanceArgs& args, int threads, const Balance::LineSink& out,
           const Balance::ProgressSink& progress)
        : _m(args.matches), _threads(std::max(1, threads)), _out(out), _progress(progress) {}

    // An unknown name does nothing here; parse() has already refused it for the command line.
    void section(std::string_view name) {
        if (name == "core") core();
        if (name == "pactos") pactos();
        if (name == "mazo") mazo();
        if (name == "estilos") estilos();
    }

  private:
    // The returned callable keeps `name` as a view, which holds because the callers pass string
    // literals. An empty progress sink is allowed and skipped.
    auto progress_of(std::string_view name, int total) const {
        return [this, name, total](int done) {
            if (_progress) _progress(name, done, total);
        };
    }

    // The batches for 2, 3 and 4 seats lie end to end in one range: with 100 matches, index 250 is
    // match 50 of the third batch, so 4 seats and seed 1050. The three batches share their seeds.
    void core() {
        std::vector<Batch> batches;
        for (int n = 2; n <= 4; ++n) batches.emplace_back(n, _m);
        ordered<RunnerResult>(
            3 * _m, _threads,
            [&](int i) { return Runner::play(2 + i / _m, BATCH_BASE + i % _m, {"equilibrado"}); },
            [&](int i, const RunnerResult& r) {
                Batch& b = batches[std::size_t(i / _m)];
                b.add(BATCH_BASE + i % _m, r, _out);
                // The last index of a batch prints its line. This works only because the folds
                // come in index order, when all earlier matches of the batch have been added.
                if (i % _m == _m - 1)
                    _out(fmt::sprintf("CORE %dJ rondas %s empates %s%% victorias %s", b.n,
                                      tenths(b.rounds, _m), pct(b.draws, _m), b.win_list()));
            },
            progress_of("core", 3 * _m));
    }

    void pactos() {
        // The 4-player batch, then three duels: against a style that ignores pacts,
        // with the measured seat blind from the start, and random play.
        struct Duel {
            // `a` is the style being measured, `b` that of its opponent; `blind` applies to the
            // measured seat.
            const char* a;
            const char* b;
            bool blind;
        };
        static constexpr Duel DUELS[3] = {{"equilibrado", "equilibrado-sinpactos", false},
                                          {"equilibrado", "equilibrado", true},
                                          {"azar", "equilibrado", false}};
        Batch batch(4, _m);
        int64_t duel_wins[3] = {0, 0, 0};
        ordered<RunnerResult>(
            4 * _m, _threads,
            [&](int i) {
                if (i < _m) return Runner::play(4, BATCH_BASE + i, {"equilibrado"});
                // With 100 matches, index 250 gives duel 150 / 100 = 1 and match g = 50. The
                // measured style sits at g % 2, changing seat every match so that going first or
                // second does not favour it.
                const Duel& d = DUELS[(i - _m) / _m];
                const int g = (i - _m) % _m, seat = g % 2;
                std::vector<std::string> styles = {d.b, d.b};
                styles[std::size_t(seat)] = d.a;
                Json opts = Json::object();
                if (d.blind) opts["lost"] = {{std::to_string(seat), {"ojos"}}};
                return Runner::play(2, DUEL_BASE + g, styles, opts);
            },
            [&](int i, const RunnerResult& r) {
                if (i < _m) {
                    batch.add(BATCH_BASE + i, r, _out);
                } else {
                    const int g = (i - _m) % _m;
                    // The fold must use the same g % 2 as the computation above, or it would count
                    // the opponent's wins.
                    duel_wins[(i - _m) / _m] += won(r, g % 2);
                }
            },
            progress_of("pactos", 4 * _m));
        // These figures come from the 4-player batch alone; of the duels only the wins are kept.
        const RunnerStats& s = batch.stats;
        // The max avoids a division by zero when nothing was played, and the line then shows 0.0%.
        _out(fmt::sprintf("OXO jugados %d rescatados %.1f%% | bloqueado %d sin_atacar %d", s.oo_played,
                          100.0 * s.oo_kept / std::max<int64_t>(1, s.oo_played), s.oo_blocked, s.oo_unused));
        _out(fmt::sprintf("PULSO jugados %d retador gana %.1f%%", s.pulso_played,
                          100.0 * s.pulso_challenger_won / std::max<int64_t>(1, s.pulso_played)));
        _out(fmt::sprintf("PACTOS vs ignorarlos (2J) %s%%", pct(duel_wins[0], _m)));
        _out(fmt::sprintf("SIN OJOS (2J) %s%%", pct(duel_wins[1], _m)));
        _out(fmt::sprintf("AZAR vs equilibrado (2J) %s%%", pct(duel_wins[2], _m)));
    }

    void mazo() {
        // The make-up of the deck is counted on a freshly built one, not on the matches.
        const std::vector<Card> deck = Cards::build_deck(true);
        const auto skills = std::count_if(deck.begin(), deck.end(), [](Card c) { return c.is_skill(); });
        const auto casino =
            std::count_if(deck.begin(), deck.end(), [](Card c) { return c.def().family == "casino"; });
        MazoMatch sum;
        ordered<MazoMatch>(
            _m, _threads, [](int g) { return mazo_match(g); },
            [&](int, const MazoMatch& m) {
                sum.passes += m.passes;
                sum.full += m.full;
                sum.hand_cards += m.hand_cards;
                sum.hand_skills += m.hand_skills;
                sum.casinos += m.casinos;
                // Matches are merged in index order, so the order of the families does not depend
                // on the threads either.
                for (const auto& [family, k] : m.skills) add_family(sum.skills, family, k);
            },
            progress_of("mazo", _m));
        int64_t played = 0;
        std::vector<std::pair<std::string, std::string>> by_family;
        for (const auto& [family, k] : sum.skills) {
            played += k;
            by_family.emplace_back(family, std::to_string(k));
        }
        // With no pass at all the sums are 0 too, so dividing by 1 prints zeros.
        const double passes = double(std::max<int64_t>(1, sum.passes));
        _out(fmt::sprintf("MAZO %d cartas, %d Habilidades (%.0f%%), %d de casino", int(deck.size()),
                          int(skills), 100.0 * double(skills) / double(deck.size()), int(casino)));
        _out(fmt::sprintf("MAZO Habilidades jugadas/partida %.2f %s | casinos/partida %.2f",
                          double(played) / _m, record_text(by_family), double(sum.casinos) / _m));
        _out(fmt::sprintf("MAZO mano llena al pasar %.1f%% | cartas en mano al pasar %.2f (Habilidades %.2f)",
                          100.0 * double(sum.full) / passes, double(sum.hand_cards) / passes,
                          double(sum.hand_skills) / passes));
    }

    void estilos() {
        int64_t wins[4] = {0, 0, 0, 0};
        ordered<RunnerResult>(
            _m, _threads,
            [](int g) {
                std::vector<std::string> styles;
                // The styles move one seat per match, so over any four matches in a row each style
                // sits once in every seat: in match 1, seat 0 plays "agresivo" and seat 3
                // "equilibrado".
                for (int i = 0; i < 4; ++i) styles.emplace_back(ESTILOS[std::size_t((g + i) % 4)]);
                return Runner::play(4, ESTILOS_BASE + g, styles);
            },
            [&](int g, const RunnerResult& r) {
                const auto* f = std::get_if<RunnerFinished>(&r);
                // Turns the winning seat back into its style with the same rotation: in match 5,
                // seat 2 gives (5 + 2) % 4 = 3, "azar". Draws and unfinished matches go to nobody,
                // so the four shares can add up to less than 100%.
                if (f && f->winner >= 0 && f->winner < 4) ++wins[(g + f->winner) % 4];
            },
            progress_of("estilos", _m));
        std::vector<std::pair<std::string, std::string>> items;
        for (std::size_t s = 0; s < 4; ++s) items.emplace_back(ESTILOS[s], pct(wins[s], _m));
        _out("ESTILOS 4J " + record_text(items));
    }

    int _m;
    int _threads;
    const Balance::LineSink& _out;
    const Balance::ProgressSink& _progress;
};

// Whether `s` is a whole number: an optional sign and at least one digit.
bool is_whole(const std::string& s) {
    // A lone sign is refused. Negative numbers pass, so that parse() can answer them with the
    // message about the count and not the one about sections.
    const std::size_t from = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
    return s.size() > from &&
           std::all_of(s.begin() + long(from), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of a whole number, held within [INT_MIN - 1, INT_MAX + 1] so that no
// length of digits overflows.
int64_t whole_value(const std::string& s) {
    // Reads s[0], so the text must have passed is_whole() first.
    const bool neg = s[0] == '-';
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') continue;
        // Holding the value at every digit keeps the next v * 10 small enough for 64 bits:
        // "99999999999" stops at 2147483648, which callers can still tell from a valid int.
        v = std::min<int64_t>(v * 10 + (c - '0'), int64_t(INT_MAX) + 1);
    }
    return neg ? -v : v;
}

// A setting that is not a whole number from 1 to INT_MAX is ignored without a message. The
// fallback takes at least 1, since hardware_concurrency() may return 0 when it cannot tell.
int threads_setting() {
    if (const char* env = std::getenv("VESKO_BALANCE_THREADS")) {
        const std::string s = env;
        if (is_whole(s) && s[0] != '-') {
            const int64_t v = whole_value(s);
            if (v >= 1 && v <= INT_MAX) return int(v);
        }
    }
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

// Numbers and sections may come in any order. The last number wins, while sections keep their
// order and their repeats, so one named twice runs twice. An unknown section is reported before a
// bad count, which is checked after the loop.
std::variant<BalanceArgs, std::string> Balance::parse(const std::vector<std::string>& args) {
    BalanceArgs out;
    out.matches = DEFAULT_MATCHES;
    std::string count_text;
    int64_t count = DEFAULT_MATCHES;
    for (const std::string& a : args) {
        if (is_whole(a)) {
            count_text = a;
            count = whole_value(a);
        } else if (std::find(SECTIONS.begin(), SECTIONS.end(), a) != SECTIONS.end()) {
            out.sections.push_back(a);
        } else {
            return fmt::format(
                "vesko --balance: sección desconocida «{}» (las secciones son core, pactos, mazo y estilos).",
                a);
        }
    }
    if (count <= 0)
        return fmt::format("vesko --balance: el número de partidas debe ser mayor que 0 (se dio «{}»).",
                           count_text);
    // Must come before the narrowing to int. Report also multiplies the count by up to 4 in int,
    // so MAX_MATCHES has to stay within a quarter of INT_MAX.
    if (count > MAX_MATCHES)
        return fmt::format("vesko --balance: el número de partidas «{}» es demasiado grande (como mucho {}).",
                           count_text, MAX_MATCHES);
    out.matches = int(count);
    if (out.sections.empty()) out.sections.assign(SECTIONS.begin(), SECTIONS.end());
    return out;
}

void Balance::report(const BalanceArgs& args, int threads, const LineSink& out,
                     const ProgressSink& progress) {
    Report r(args, threads, out, progress);
    for (const std::string& s : args.sections) r.section(s);
}

// Returns 2 for bad arguments, 1 when part of the report could not be written, and 0 otherwise.
int Balance::main(const std::vector<std::string>& args) {
    auto parsed = parse(args);
    if (const auto* err = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "%s\n", err->c_str());
        return 2;
    }
    // Progress is shown only when stderr is a terminal, so a redirected stderr gets no carriage
    // returns.
    const bool tty = VESKO_ISATTY(2);
    bool shown = false;  // a progress line stands on the terminal
    // Wipes the progress line before other text, which would otherwise land on top of it when both
    // streams share a terminal.
    const auto clear = [&] {
        if (shown) std::fputs("\r\x1b[K", stderr);
        shown = false;
    };
    bool lost = false;  // a line could not be written: the report is incomplete
    const LineSink out = [&](const std::string& line) {
        clear();
        // Flushing each line makes a full disk or a closed pipe show up here, while the exit code
        // can still tell of it. The report goes on after a failure, and `lost` stays set.
        if (std::fputs(line.c_str(), stdout) == EOF || std::fputc('\n', stdout) == EOF ||
            std::fflush(stdout) == EOF)
            lost = true;
    };
    ProgressSink progress;
    if (tty)
        progress = [&](std::string_view section, int done, int total) {
            // A string_view need not end in a zero byte, so its length is passed along.
            std::fprintf(stderr, "\r%.*s: %d/%d partidas", int(section.size()), section.data(), done, total);
            std::fflush(stderr);
            shown = true;
        };
    // Both sinks are called on this thread only, never from the workers, so `shown` and `lost`
    // need no lock.
    report(std::get<BalanceArgs>(parsed), threads_setting(), out, progress);
    clear();
    if (lost) {
        std::fputs("vesko --balance: no se pudo escribir el informe en la salida estándar.\n", stderr);
        return 1;
    }
    return 0;
}

}  // namespace vesko

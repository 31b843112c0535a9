// Bot-only matches: every style, in every seat, over seeded matches of two to
// six seats with varied options, answers only legal actions, ends every match
// within the step limit, reaches every kind of decision and every casino game,
// takes only the draws its decision allows, decides from its view alone, and
// plays the same match the same way twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "ai/bot.h"
#include "core/card.h"
#include "core/game.h"
#include "support/draws.h"
#include "support/random_driver.h"

using namespace vesko;
using vesko::testing::Draw;
using vesko::testing::range_draw;
using vesko::testing::RAW;
using vesko::testing::REAL;

namespace {

constexpr int MAX_STEPS = 4000;

// Matches per style. Under the sanitizers the full 5,000 matches take over
// three minutes, so that build plays a share of them; the default build plays
// them all in a few seconds.
#if defined(__SANITIZE_ADDRESS__)
constexpr int MATCHES_PER_STYLE = 40;
#else
constexpr int MATCHES_PER_STYLE = 1000;
#endif

const std::vector<std::string> STYLES = {"azar", "agresivo", "prudente", "equilibrado",
                                         "equilibrado-sinpactos"};

// Every pending kind a bot answers; "" is the seat's own turn.
const std::set<std::string> PENDING_KINDS = {"",     "reaction", "pulso", "alianza", "choose_part", "duda",
                                             "bola", "cuervo",   "gulag", "testigo", "casino"};
const std::set<std::string> CASINO_PHASES = {"decide", "skill", "sabotage"};
const std::set<std::string> ACTION_TYPES = {"pass",  "play",    "ability", "choose",
                                            "react", "decline", "casino",  "side"};

const Json ALL_LOST = {"ojos", "oidos", "lengua", "manos", "olfato"};

// Option sets the matches cycle through: the gulag, characters (abilities),
// no skills, no laws, blind seats (hidden souls and skills), more souls and
// cards, no automatic passing, and a seat without a body.
const std::vector<Json>& option_sets() {
    static const std::vector<Json> table = {
        Json::object(),
        {{"gulag", true}},
        {{"chars", {0, 1, 2, 3, 4, 5}}},
        {{"chars", {6, 7, 8, 9, 10, 11}}, {"gulag", true}},
        {{"skills", false}, {"gulag", true}},
        {{"laws", false}, {"chars", {11, 3, 9, 0, 6, 1}}},
        {{"lost", {{"0", {"ojos"}}, {"1", {"ojos", "oidos"}}}}, {"gulag", true}},
        {{"start_souls", 8}, {"catchup", 2}, {"chars", {4, 10, 7, 1, 8, 2}}},
        {{"auto_pass", false}, {"turn_cap", 2}},
        {{"start_souls", 14}, {"lost", {{"1", ALL_LOST}}}, {"gulag", true}},
    };
    return table;
}

// Forwards to a seat's generator and notes every draw.
class TapDraws final : public BotDraws {
  public:
    explicit TapDraws(Rng& rng) : _rng(rng) {}
    int64_t range(int64_t a, int64_t b) override {
        log.push_back(range_draw(a, b));
        return _rng.range(a, b);
    }
    uint32_t raw() override {
        log.push_back(RAW);
        return _rng.raw();
    }
    double real() override {
        log.push_back(REAL);
        return _rng.real();
    }
    std::vector<Draw> log;

  private:
    Rng& _rng;
};

using Draws = std::vector<Draw>;

Draws reals(std::size_t k) {
    return Draws(k, REAL);
}

std::string text_of(const Draws& d) {
    std::string out;
    for (const Draw& x : d) out += x.kind == "range" ? fmt::format("range[{},{}] ", x.a, x.b) : x.kind + " ";
    return out.empty() ? "none" : out;
}

bool is_house_game(std::string_view g) {
    return std::find(TABLE_GAMES.begin(), TABLE_GAMES.end(), g) == TABLE_GAMES.end();
}

bool offered(const std::vector<Action>& acts, const Json& value) {
    return std::any_of(acts.begin(), acts.end(),
                       [&](const Action& a) { return a.type == "choose" && a.value == value; });
}

// The draw sequences a decision may take before its closing fallback index,
// from the bot's draw table; nothing here looks at the match beyond the view.
std::vector<Draws> allowed_draws(const View& v, const std::vector<Action>& acts, std::string_view style) {
    const int64_t n = int64_t(acts.size());
    if (style.ends_with("-sinpactos")) style.remove_suffix(std::string_view("-sinpactos").size());
    if (style == "azar") return {{range_draw(0, n - 1)}};
    const std::string kind = v.pending.value("kind", "");
    const Json& pd = v.pending;
    if (kind == "reaction") return {{REAL}};
    if (kind == "alianza") return {pd.value("foe", -1) == v.me ? Draws{} : Draws{REAL}};
    if (kind == "duda") {
        const std::string decl = pd.value("card", "");
        int total = 1;
        for (const auto& [id, copies] : Cards::COUNTS)
            if (id == decl) total = copies;
        const auto held = std::count_if(v.hand.begin(), v.hand.end(), [&](Card c) { return c.id() == decl; });
        if (held >= total || v.players[v.me].souls <= 1) return {{}};
        return {{REAL}};
    }
    if (kind == "testigo") return {{}, {REAL}};
    if (kind == "pulso" || kind == "choose_part" || kind == "bola" || kind == "cuervo" || kind == "gulag")
        return {{}};
    if (kind == "casino") {
        if (pd.value("phase", "") != "decide") return {{}};
        const std::string game = pd.value("game", "");
        const auto count = [&](auto pred) { return int64_t(std::count_if(acts.begin(), acts.end(), pred)); };
        if (game == "veintiuno") return {{}};
        if (game == "ruleta") return {{range_draw(0, 5)}};
        if (game == "mayor_menor") return {{}, {RAW}};
        if (game == "revolver" || game == "guillotina") {
            const int64_t pulls = count([](const Action& a) { return a.value != Json("plantarse"); });
            return {{}, {range_draw(0, pulls - 1)}};
        }
        if (game == "dados") {
            if (offered(acts, "dudo")) return {{}};
            const int64_t bids = count(
                [](const Action& a) { return a.value && a.value->is_object() && a.value->contains("bid"); });
            return {{range_draw(0, bids - 1)}};
        }
        const int64_t plays = count([](const Action& a) { return a.type != "side"; });
        return {{range_draw(0, plays - 1)}};
    }
    // The turn: one real per scored action when the turn rule runs, and one
    // real before it when an ability is usable.
    std::size_t scored = 0;
    bool ability = false;
    for (const Action& a : acts) {
        if (a.type == "ability") ability = true;
        if (a.type == "play") ++scored;
        if (a.type == "casino" && !(a.game && is_house_game(*a.game) && v.hand.size() > 2)) ++scored;
    }
    if (!ability) return {reals(scored)};
    return {reals(scored), reals(1), reals(scored + 1)};
}

enum class Fit { Rule, Fallback, Outside };

// How the draws fit the table: as one allowed sequence (the rule's own answer),
// as one followed by the fallback index over all the actions, or not at all.
Fit draws_fit(const View& v, const std::vector<Action>& acts, std::string_view style, const Draws& got) {
    if (acts.size() == 1) return got.empty() ? Fit::Rule : Fit::Outside;
    const std::vector<Draws> allowed = allowed_draws(v, acts, style);
    if (std::find(allowed.begin(), allowed.end(), got) != allowed.end()) return Fit::Rule;
    for (Draws d : allowed) {
        d.push_back(range_draw(0, int64_t(acts.size()) - 1));
        if (got == d) return Fit::Fallback;
    }
    return Fit::Outside;
}

// What a run reached, and what went wrong in it (the first few cases in full).
struct Tally {
    std::set<std::string> kinds, games, phases, taken;
    std::map<std::string, int> faults;
    std::vector<std::string> examples;
    int decisions = 0;

    void fault(const std::string& what, const std::string& where) {
        if (faults[what]++ < 3) examples.push_back(what + ": " + where);
    }
    std::string report() const {
        std::string out;
        for (const auto& [what, k] : faults) out += fmt::format("{} x{}\n", what, k);
        for (const auto& e : examples) out += e + "\n";
        return out;
    }
};

struct MatchRun {
    bool over = false;
    bool stopped = false;  // an illegal answer or a refused action ended it early
    int steps = 0;
    uint64_t signature = 0;
};

// One bot-only match as the runner plays it: seat s plays the style at
// s modulo the styles with its own generator, seeded seed x 7 + s + 1. Each
// decision is also asked once more, on copies of the view and the actions with
// a copy of the generator, which must give the same answer and leave the
// generator in the same state.
MatchRun play_match(int n, int64_t seed, const Json& opts, const std::vector<std::string>& styles, Tally& t) {
    Game g(n, seed, opts);
    std::vector<Rng> gens;
    for (int s = 0; s < n; ++s) gens.emplace_back(seed * 7 + s + 1);
    MatchRun run;
    while (!g.is_over() && run.steps < MAX_STEPS) {
        ++run.steps;
        const int seat = g.waiting_for;
        const std::vector<Action> legal = g.legal_actions();
        const View view = g.view(seat);
        const std::string& style = styles[std::size_t(seat) % styles.size()];
        const auto where = [&] {
            return fmt::format("{} seats, seed {}, opts {}, step {}, seat {} ({}), pending {}, {} actions", n,
                               seed, dump(opts), run.steps, seat, style, dump(view.pending).substr(0, 300),
                               legal.size());
        };

        const View view_twin = view;
        const std::vector<Action> legal_twin = legal;
        Rng gen_twin = gens[seat];
        TapDraws tap_twin(gen_twin);
        const Action twin = Bot::choose(view_twin, legal_twin, style, tap_twin);

        TapDraws tap(gens[seat]);
        const Action a = Bot::choose(view, legal, style, tap);
        ++t.decisions;

        const std::string kind = view.pending.value("kind", "");
        t.kinds.insert(kind);
        if (kind == "casino") {
            t.games.insert(view.pending.value("game", ""));
            t.phases.insert(view.pending.value("phase", ""));
        }
        if (!(twin == a) || !(gen_twin == gens[seat]) || tap_twin.log != tap.log)
            t.fault("a second call on copies answered differently or drew differently",
                    fmt::format("{}: {} then {}", where(), dump(twin.to_json()), dump(a.to_json())));
        if (std::find(legal.begin(), legal.end(), a) == legal.end()) {
            t.fault("answer outside the legal actions", fmt::format("{}: {}", where(), dump(a.to_json())));
            run.stopped = true;
            break;
        }
        // In a real position every rule answers one of the actions; the
        // fallback index means the bot misread a pending decision or an action.
        const Fit fit = draws_fit(view, legal, style, tap.log);
        if (fit != Fit::Rule)
            t.fault(fmt::format("{} for kind '{}'",
                                fit == Fit::Fallback ? "a rule's answer not among the actions"
                                                     : "draws outside the table",
                                kind),
                    fmt::format("{}: drew {}, answered {}", where(), text_of(tap.log), dump(a.to_json())));
        t.taken.insert(a.type);
        if (!g.apply(a).accepted) {
            t.fault("a legal answer was refused", fmt::format("{}: {}", where(), dump(a.to_json())));
            run.stopped = true;
            break;
        }
    }
    run.over = g.is_over();
    run.signature = vesko::testing::log_signature(g);
    return run;
}

// Every style, in every seat of its matches: match m has 2 + m % 5 seats and
// cycles through the option sets every five matches, so every set meets every
// seat count. What the whole run reached is checked at the end.
TEST(BotMatches, EveryStyleAnswersLegallyAndEndsEveryMatch) {
    Tally t;
    std::vector<std::string> hung;
    for (const std::string& style : STYLES)
        for (int m = 0; m < MATCHES_PER_STYLE; ++m) {
            const int n = MIN_PLAYERS + m % 5;
            const Json& opts = option_sets()[std::size_t(m / 5) % option_sets().size()];
            const int64_t seed = 1 + m;
            const MatchRun r = play_match(n, seed, opts, {style}, t);
            if (!r.over && !r.stopped)
                hung.push_back(fmt::format("{}: {} seats, seed {}, opts {}", style, n, seed, dump(opts)));
        }
    EXPECT_TRUE(t.faults.empty()) << t.report();
    EXPECT_TRUE(hung.empty()) << hung.size() << " matches past " << MAX_STEPS << " steps, first "
                              << hung.front();
    EXPECT_EQ(t.kinds, PENDING_KINDS);
    EXPECT_EQ(t.games, std::set<std::string>(CASINO_GAMES.begin(), CASINO_GAMES.end()));
    EXPECT_EQ(t.phases, CASINO_PHASES);
    EXPECT_EQ(t.taken, ACTION_TYPES);
}

// Mixed tables replay bit for bit from the seed and the styles; different seeds
// give different logs, so the comparison has something to tell apart.
TEST(BotMatchReplay, SameSeedAndStylesGiveTheSameLog) {
    std::set<uint64_t> signatures;
    for (int m = 0; m < 20; ++m) {
        const int n = MIN_PLAYERS + m % 5;
        const Json& opts = option_sets()[std::size_t(m) % option_sets().size()];
        std::vector<std::string> styles = STYLES;
        std::rotate(styles.begin(), styles.begin() + m % 5, styles.end());
        const int64_t seed = 500 + m;
        Tally t1, t2;
        const MatchRun a = play_match(n, seed, opts, styles, t1);
        const MatchRun b = play_match(n, seed, opts, styles, t2);
        ASSERT_TRUE(a.over) << "seed " << seed << "\n" << t1.report();
        EXPECT_EQ(a.steps, b.steps) << "seed " << seed;
        EXPECT_EQ(a.signature, b.signature) << "seed " << seed;
        signatures.insert(a.signature);
    }
    EXPECT_EQ(signatures.size(), 20u);
}

}  // namespace

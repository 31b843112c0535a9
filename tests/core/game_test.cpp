/*
 * Plays seeded matches through Game and checks the exact events, log files and per-seat views they
 * produce. Constructing a Game already deals, opens round 1 and draws for seat 0, so a test starts
 * at that seat's first decision. Each accepted apply then runs on to the next decision and returns
 * the events it caused, which also land in g.log. To reach rare states, tests write to the public
 * fields of Game between actions, and the following pass or view shows the effect. The helpers
 * filter events by their "t" field, merge options and read log folders back from disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <fmt/format.h>

#include "core/avatar.h"
#include "core/card.h"
#include "core/game.h"
#include "core/match_log.h"
#include "core/paths.h"
#include "core/senses.h"
#include "support/game_probe.h"
#include "support/random_driver.h"

using namespace vesko;
using vesko::testing::cards;
namespace fs = std::filesystem;

namespace {

// Reduces events to their "t" names so a test can compare a whole sequence in one assertion. An
// event is a pointer to Json, hence the dereference, and it must have a "t" string.
std::vector<std::string> types(const std::vector<Event>& events) {
    std::vector<std::string> t;
    for (const Event& e : events) t.push_back((*e)["t"]);
    return t;
}

// Keeps the original order, so index 0 is the earliest event of that type. Callers that index the
// result rely on at least one match being present.
std::vector<Event> of_type(const std::vector<Event>& events, const std::string& t) {
    std::vector<Event> out;
    for (const Event& e : events)
        if ((*e)["t"] == t) out.push_back(e);
    return out;
}

// Without automatic passing an action stops at the next seat to decide, and without laws no law
// event or law effect mixes in. That is what lets tests write out full event lists and soul
// counts.
const Json QUIET = {{"auto_pass", false}, {"laws", false}};

// Lays options over a base: top-level keys in more win, so QUIET with laws true keeps auto_pass
// false. A null more, which is what {} gives in the case tables, leaves the base as it was.
Json with(Json base, const Json& more) {
    if (more.is_object()) base.update(more);
    return base;
}

// Empties the folder as well as creating it, so leftovers from an earlier run can't upset file
// counts. Two tests must not share a name, or one would delete the other's logs. VESKO_USER_DIR
// has to be set in the environment.
fs::path fresh_dir(const std::string& name) {
    fs::path d = fs::path(std::getenv("VESKO_USER_DIR")) / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Opens in binary so that line endings arrive untranslated and the check for '\r' means something
// on Windows too. A non-empty file must end in a newline, which catches a half-written last line;
// an empty file gives an empty list.
std::vector<std::string> lines_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<std::string> out;
    std::string s = ss.str(), line;
    EXPECT_TRUE(s.empty() || s.back() == '\n');
    EXPECT_EQ(s.find('\r'), std::string::npos);
    std::istringstream ls(s);
    while (std::getline(ls, line)) out.push_back(line);
    return out;
}

// Uses EXPECT because fatal gtest assertions can't be used in a function that returns a value. An
// empty folder therefore has to be handled here, by returning an empty path instead of reading
// files[0].
fs::path only_file(const fs::path& dir) {
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? fs::path() : files[0];
}

}  // namespace

TEST(GameStart, OpeningEventsAndDeckCount) {
    struct Case {
        int n;
        Json opts;
        std::vector<std::string> opening;
        std::size_t deck;
    };
    // The deck has 104 cards, or 78 without skills. Seat 0 is dealt 4 and the others get catchup
    // more, 1 by default, so three players take 4 + 5 + 5 = 14. The last 1 subtracted is seat 0's
    // draw at the start of its turn.
    const Case cases[] = {
        {2, QUIET, {"deal", "deal", "round", "turn", "draw"}, 104 - 4 - 5 - 1},
        {3,
         with(QUIET, {{"laws", true}}),
         {"deal", "deal", "deal", "round", "law", "turn", "draw"},
         104 - 14 - 1},
        {2, with(QUIET, {{"skills", false}}), {"deal", "deal", "round", "turn", "draw"}, 78 - 9 - 1},
        {4,
         with(QUIET, {{"catchup", 0}}),
         {"deal", "deal", "deal", "deal", "round", "turn", "draw"},
         104 - 16 - 1},
    };
    for (const auto& c : cases) {
        Game g(c.n, 11, c.opts);
        EXPECT_EQ(types(g.log), c.opening) << c.opts;
        EXPECT_EQ(g.deck.size(), c.deck) << c.opts;
        EXPECT_EQ(g.round, 1);
        EXPECT_EQ(g.current, 0);
        EXPECT_EQ(g.waiting_for, 0);
        EXPECT_EQ(g.pa, 2);
        EXPECT_EQ(g.turn_id, 1);
        // One deal event per seat comes first, so index n is the round event: with 3 players,
        // log[3].
        EXPECT_EQ((*g.log[c.n])["msg"], "Comienza la ronda 1.");
        EXPECT_EQ((*g.log[0])["msg"], "Jugador 1 recibe 4 carta(s).");
        EXPECT_EQ(g.law.has_value(), c.opts["laws"].get<bool>());
        // With laws off there is no law to name, and the view reports an empty id instead.
        EXPECT_EQ(g.view(0).law_id, g.law ? g.law->id : "");
    }
}

TEST(GameStart, CardsComeFromTheEndOfTheShuffledDeck) {
    Game g(2, 99, QUIET);
    // A second generator with the same seed repeats the shuffle. This holds only while the shuffle
    // is the first thing a match takes from its generator; drawing a number earlier would change
    // every hand.
    Rng r(99);
    auto deck = Cards::build_deck(true);
    r.shuffle(deck);
    std::vector<Card> seat0, seat1;
    // Cards are taken from the back one at a time, so a hand lists the last card of the deck
    // first. Seat 0 gets offsets 0 to 3, and seat 1 gets 4 to 8 with its catchup card.
    for (int i = 0; i < 4; ++i) seat0.push_back(deck[deck.size() - 1 - i]);
    for (int i = 4; i < 9; ++i) seat1.push_back(deck[deck.size() - 1 - i]);
    seat0.push_back(deck[deck.size() - 10]);  // seat 0's turn-start draw
    EXPECT_EQ(g.players[0].hand, seat0);
    EXPECT_EQ(g.players[1].hand, seat1);
    EXPECT_EQ(g.deck, std::vector<Card>(deck.begin(), deck.end() - 10));
}

TEST(GameStart, LostSensesAtTheStart) {
    // Keys under "lost" are seat numbers written as strings. Seat 0 loses all five senses and seat
    // 1 only manos, so the two effects can be told apart.
    Game g(
        3, 5,
        with(QUIET, {{"lost", {{"0", {"ojos", "oidos", "lengua", "manos", "olfato"}}, {"1", {"manos"}}}}}));
    EXPECT_EQ(g.players[0].max_souls, 3);
    EXPECT_EQ(g.players[0].souls, 3);
    // The event comes before any deal, so the soul limit is already announced when the cards go
    // out.
    EXPECT_EQ(types(g.log)[0], "bodyless");
    EXPECT_EQ((*g.log[0])["msg"],
              "Jugador 1 es un Cuerpo Vacío: el Diablo lo tiene. Máximo 3 almas y sin Pactos.");
    // catchup 1 would deal 5, but without manos the hand limit is 4.
    const auto deals = of_type(g.log, "deal");
    EXPECT_EQ((*deals[1])["n"], 4);
    EXPECT_EQ((*deals[2])["n"], 5);
    EXPECT_EQ(g.players[1].hand.size(), 4u);
}

TEST(GameOptions, OutOfRangeValuesAreReportedAndReplaced) {
    struct Case {
        int n;
        Json opts;
        const char* err;
    };
    // Mixes numbers out of range, unknown names and values of the wrong type, such as text for
    // laws. Each must be reported with the given fragment in the message, and the match must still
    // be built with usable values.
    const Case cases[] = {
        {1, {}, "Número de jugadores"},
        {9, {}, "Número de jugadores"},
        {2, {{"lost", {{"0", {"nariz"}}}}}, "sentido desconocido"},
        {2, {{"lost", {{"5", {"ojos"}}}}}, "asiento 5"},
        {2, {{"catchup", -2}}, "catchup"},
        {2, {{"chars", {4, 4}}}, "se repite"},
        {2, {{"manual", {7}}}, "manual"},
        {2, {{"laws", "si"}}, "laws"},
        {2, {{"turn_cap", -1}}, "turn_cap"},
        {2, {{"start_souls", 0}}, "start_souls"},
        {2, {{"start_souls", int64_t(1) << 40}}, "start_souls"},
        {2, {{"catchup", 100000}}, "catchup"},
        {2, {{"lost", {{"1", "ojos"}}}}, "lost"},
        {2, {{"chars", "3"}}, "chars"},
        {2, {{"logdir", 5}}, "logdir"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        Game g(c.n, 1, with(QUIET, c.opts));
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.err), std::string::npos) << c.opts << " -> " << err;
        EXPECT_GE(g.n, 2);
        EXPECT_LE(g.n, 6);
        EXPECT_EQ(int(g.players.size()), g.n);
        // Holds for the start_souls cases too: both 0 and the value past 32 bits fall back to the
        // default of 5.
        for (const Player& p : g.players) EXPECT_EQ(p.souls, 5);
    }
    Game clamped(9, 1, QUIET);
    EXPECT_EQ(clamped.n, 6);
    // A repeated character stays with the first seat that asks for it, and the later seat plays
    // without one.
    Game repeated(2, 1, {{"chars", {4, 4}}});
    EXPECT_EQ(repeated.players[0].char_id, "carnicera");
    EXPECT_EQ(repeated.players[1].char_id, "");
    Game neg(2, 1, with(QUIET, {{"catchup", -2}}));
    EXPECT_EQ(neg.players[1].hand.size(), 5u);  // the default catchup of 1
    // An unknown sense is dropped by itself, so the valid "ojos" in the same list still takes
    // effect.
    Game bad_sense(2, 1, with(QUIET, {{"lost", {{"0", {"nariz", "ojos"}}}}}));
    EXPECT_FALSE(bad_sense.players[0].has(OJOS));
    EXPECT_TRUE(bad_sense.players[0].has(OIDOS));
}

TEST(GameOptions, CharactersFromIndexes) {
    // The bad entry in the middle leaves its own seat without a character but does not shift the
    // next one: index 3 still goes to seat 2.
    Game g(3, 1, with(QUIET, {{"chars", {11, 5.0, 3}}}));
    EXPECT_EQ(g.players[0].char_id, "directora");
    EXPECT_EQ(g.players[1].char_id, "");  // a real is not a character index
    EXPECT_EQ(g.players[2].char_id, "minero");
}

TEST(GameApply, IllegalActionsChangeNothing) {
    const fs::path dir = fresh_dir("illegal");
    Game g(2, 3, with(QUIET, {{"logdir", dir.string()}}));
    const auto before = g.log.size();
    const View v0 = g.view(0);
    Action extra = Action::pass();
    extra.card = "garra";
    // In order: a play with no card, a pass carrying a card, an unknown extra field, a misspelt
    // key and a value that isn't an object. The second and third show that surplus data is refused
    // and not ignored.
    const std::vector<Json> bad = {
        Json{{"type", "play"}}, extra.to_json(), Json{{"type", "pass"}, {"foo", 1}},
        Json{{"tipo", "pass"}}, Json::array(),
    };
    for (const Json& a : bad) {
        ::testing::internal::CaptureStderr();
        const ApplyResult r = g.apply(a);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(r.accepted) << a;
        EXPECT_TRUE(r.events.empty());
        EXPECT_EQ(err, "Acción ilegal: " + dump(a) + "\n");
    }
    // Rejected actions appear on stderr and in the log file but never as events, so the length of
    // g.log and the view must both stay the same.
    EXPECT_EQ(g.log.size(), before);
    EXPECT_EQ(g.view(0), v0);
    // The match is still running here, so the lines must have reached the disk by now and not just
    // when the Game is destroyed.
    const auto lines = lines_of(only_file(dir));
    std::vector<std::string> illegal;
    for (const auto& l : lines)
        if (l.rfind("ILEGAL ", 0) == 0) illegal.push_back(l.substr(7));
    ASSERT_EQ(illegal.size(), bad.size());
    for (std::size_t i = 0; i < bad.size(); ++i) EXPECT_EQ(illegal[i], dump(bad[i]));

    // The record form of a legal action is accepted.
    EXPECT_TRUE(g.apply(Json::parse(R"({"type":"pass"})")).accepted);
}

TEST(GameApply, NothingIsAcceptedOnceOver) {
    // Passing alone is enough to finish a match, because the hunger of later rounds drains souls
    // until it is decided.
    Game g(2, 4, {{"laws", false}});
    while (!g.is_over()) ASSERT_TRUE(g.apply(Action::pass()).accepted);
    // -1 means no seat has to act, which goes together with an empty list of legal actions.
    EXPECT_EQ(g.waiting_for, -1);
    EXPECT_TRUE(g.legal_actions().empty());
    ::testing::internal::CaptureStderr();
    const ApplyResult r = g.apply(Action::pass());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Acción ilegal"), std::string::npos);
    EXPECT_FALSE(r.accepted);
    EXPECT_TRUE(r.events.empty());
    EXPECT_TRUE(g.view(0).over);
}

TEST(GameLog, ExactLines) {
    const fs::path dir = fresh_dir("exact");
    const Json opts = with(QUIET, {{"logdir", dir.string()}, {"catchup", 0}});
    // Two deals, round, turn and draw make five opening events, which is why the expected lines
    // are split at index 5: the action line sits before the events it caused.
    Game g(2, 17, opts);
    g.apply(Action::pass());
    ::testing::internal::CaptureStderr();
    g.apply(Json{{"type", "nope"}});
    ::testing::internal::GetCapturedStderr();

    const fs::path file = only_file(dir);
    EXPECT_TRUE(MatchLog::is_log_name(file.filename().string()));
    EXPECT_NE(file.filename().string().find("_17.log"), std::string::npos);
    ASSERT_FALSE(app_version().empty());
    // The header repeats the options as they were passed in, without defaults filled in, so the
    // same match can be set up again from its log.
    std::vector<std::string> expected = {
        dump({{"version", app_version()}, {"players", 2}, {"seed", 17}, {"opts", opts}}),
    };
    for (std::size_t i = 0; i < 5; ++i) expected.push_back("  " + dump(*g.log[i]));
    expected.push_back(R"(> j0 {"type":"pass"})");
    for (std::size_t i = 5; i < g.log.size(); ++i) expected.push_back("  " + dump(*g.log[i]));
    // The refused action adds this one line and no events after it.
    expected.push_back(R"(ILEGAL {"type":"nope"})");
    EXPECT_EQ(lines_of(file), expected);
    // "opts" comes first although "version" was listed first above, and inside it auto_pass leads:
    // both levels are sorted.
    EXPECT_EQ(expected[0].substr(0, 11), R"({"opts":{"a)");    // compact, keys sorted
    EXPECT_NE(expected[1].find("recibe"), std::string::npos);  // raw UTF-8 is kept as is
}

TEST(GameLog, RotationKeepsFiveHundredAndOnlyTouchesMatchLogs) {
    const fs::path dir = fresh_dir("rotation");
    // Fills the folder to the limit with names ending in 1000 to 1499. Opening one more log must
    // remove 1000, leaving 499 old ones plus the new one.
    for (int i = 0; i < 500; ++i) {
        std::ofstream(dir / fmt::format("2020-01-01T00-00-00_{}.log", 1000 + i)) << "x\n";
    }
    std::ofstream(dir / "aaa-notes.txt") << "keep me\n";
    // This name and "0000-sub" sort ahead of the dated logs, so a clean-up that took the first
    // entries without checking for a match log name would delete them.
    std::ofstream(dir / "0000.log") << "keep me\n";
    fs::create_directories(dir / "0000-sub");
    Game g(2, 5, with(QUIET, {{"logdir", dir.string()}}));
    int logs = 0;
    for (auto& e : fs::directory_iterator(dir)) logs += MatchLog::is_log_name(e.path().filename().string());
    EXPECT_EQ(logs, 500);
    EXPECT_FALSE(fs::exists(dir / "2020-01-01T00-00-00_1000.log"));
    EXPECT_TRUE(fs::exists(dir / "2020-01-01T00-00-00_1001.log"));
    EXPECT_TRUE(fs::exists(dir / "aaa-notes.txt"));
    EXPECT_TRUE(fs::exists(dir / "0000.log"));
    EXPECT_TRUE(fs::is_directory(dir / "0000-sub"));
}

TEST(GameLog, SameSecondSameSeedNeverTruncates) {
    const fs::path dir = fresh_dir("clash");
    // Passing the time in makes both opens ask for the same name, a clash that would otherwise
    // depend on the clock.
    const std::time_t now = 1700000000;
    auto a = MatchLog::open(dir, 21, LOG_KEEP, now);
    ASSERT_TRUE(a);
    // Written and flushed before the second open, so that truncating the file would be visible as
    // a lost line.
    a->line("first");
    a->flush();
    auto b = MatchLog::open(dir, 21, LOG_KEEP, now);
    ASSERT_TRUE(b);
    EXPECT_NE(a->path(), b->path());
    EXPECT_TRUE(MatchLog::is_log_name(b->path().filename().string()));
    EXPECT_EQ(lines_of(a->path()), std::vector<std::string>{"first"});

    // Two tutorial-like matches right after each other keep two logs.
    const fs::path dir2 = fresh_dir("clash2");
    {
        Game g1(2, 21, {{"logdir", dir2.string()}});
        Game g2(2, 21, {{"logdir", dir2.string()}});
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir2), fs::directory_iterator()), 2);
}

TEST(GameLog, AnUnopenableLogIsReportedAndTheMatchPlaysOn) {
    const fs::path dir = fresh_dir("blocked");
    // A regular file stands where a folder is needed, so "partidas" can't be created beneath it,
    // whatever the user's permissions.
    std::ofstream(dir / "file") << "x";
    ::testing::internal::CaptureStderr();
    Game g(2, 5, with(QUIET, {{"logdir", (dir / "file" / "partidas").string()}}));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Exactly one newline means the failure is reported once, not again for each line that can't
    // be written.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(g.apply(Action::pass()).accepted);
}

TEST(GameLog, DefaultFolderIsInTheUserFolder) {
    EXPECT_EQ(fs::path(Game::default_logdir()), fs::path(std::getenv("VESKO_USER_DIR")) / "partidas");
}

TEST(GameReplay, SameSeedOptionsAndActionsGiveTheSameMatch) {
    for (int n = 2; n <= 6; ++n) {
        const fs::path dir = fresh_dir(fmt::format("replay{}", n));
        const Json opts = {{"lost", {{"1", {"ojos"}}}}, {"chars", {3, 0, 5}}, {"logdir", dir.string()}};
        // Both matches write to the same folder with the same seed, so this also depends on equal
        // names not overwriting each other.
        Game a(n, 1000 + n, opts), b(n, 1000 + n, opts);
        // Actions are chosen with a separate generator, so picking one does not use up numbers
        // from either match.
        Rng pick(n);
        while (!a.is_over()) {
            const auto legal = a.legal_actions();
            ASSERT_EQ(legal, b.legal_actions());
            const Action act = legal[pick.index(legal.size())];
            const auto ra = a.apply(act), rb = b.apply(act);
            ASSERT_EQ(ra.events.size(), rb.events.size());
            // Compares what the pointers refer to, since each match makes its own event objects.
            for (std::size_t i = 0; i < ra.events.size(); ++i) ASSERT_EQ(*ra.events[i], *rb.events[i]);
            for (int s = 0; s < n; ++s) ASSERT_EQ(a.view(s), b.view(s));
        }
        ASSERT_TRUE(b.is_over());
        std::vector<std::string> contents;
        for (auto& e : fs::directory_iterator(dir)) {
            std::ifstream in(e.path(), std::ios::binary);
            contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        ASSERT_EQ(contents.size(), 2u);
        // Directory order is unspecified, but it doesn't matter because the two are only compared
        // with each other. Anything that differs between runs, such as a clock time, must stay out
        // of the contents or this fails.
        EXPECT_EQ(contents[0], contents[1]);  // byte for byte
        EXPECT_GT(contents[0].size(), 1000u);
    }
}

TEST(GameReplay, DeterminismSignature) {
    // Update deliberately, with a line in the commit message, when the rules are meant to change.
    uint64_t h = 0xcbf29ce484222325ULL;
    // Chains the signatures of 20 matches, 5 table sizes by 4 seeds. Each feeds into the hash left
    // by the one before, so changing the loop order or the seeds changes the result even when the
    // rules have not.
    for (int n = 2; n <= 6; ++n) {
        for (int seed = 1; seed <= 4; ++seed) {
            Game g(n, seed * 7919, {{"gulag", true}});
            const auto r = vesko::testing::drive(g, seed);
            EXPECT_TRUE(g.is_over());
            h = vesko::testing::fnv1a(h, fmt::format("{:016x}", r.signature));
        }
    }
    EXPECT_EQ(fmt::format("{:016x}", h), "000d8beec26c70cd");
}

TEST(GameSettle, AutomaticPassingIsBounded) {
    // A table with no cards anywhere: every seat can only pass.
    auto bare = [](int n, const Json& manual) {
        // Built with automatic passing off, so the constructor stops at seat 0. The table is then
        // stripped, and only after that are passing switched on and settle run, so that none of it
        // happens with cards in hand.
        auto g = std::make_unique<Game>(n, 8, QUIET);
        g->deck.clear();
        g->discard.clear();
        for (Player& p : g->players) {
            p.hand.clear();
            p.souls = 1;  // too poor for a casino bet
        }
        GameProbe pr{*g};
        pr.auto_pass() = true;
        pr.manual() = manual.get<std::vector<int>>();
        pr.settle();
        return g;
    };
    for (int n = 2; n <= 6; ++n) {
        auto g = bare(n, Json::array());
        const auto passes = of_type(g->log, "auto_pass");
        // Settling stops after 2n + 2 passes, 6 for two players, and then waits for a real action
        // even though the seat can do nothing but pass. Without a limit one call could play out
        // the entire match.
        ASSERT_EQ(int(passes.size()), 2 * n + 2);
        EXPECT_EQ(g->waiting_for, g->current);
        EXPECT_EQ((*passes[0])["msg"], "Jugador 1 no puede hacer nada más: pasa el turno.");
        // A new action starts a fresh allowance. With two players that makes 6 + 1 + 6 = 13 turns
        // ended, or six full rounds, so hunger, first due at the end of round 7, has not yet
        // touched these one-soul seats.
        const auto r = g->apply(Action::pass());
        EXPECT_EQ(int(of_type(r.events, "auto_pass").size()), 2 * n + 2);
    }
    auto manual = bare(3, {1});
    EXPECT_EQ(of_type(manual->log, "auto_pass").size(), 1u);  // seat 0 is passed, seat 1 waits
    EXPECT_EQ(manual->waiting_for, 1);
    Game off(3, 8, {{"laws", false}, {"auto_pass", false}});
    EXPECT_TRUE(of_type(off.log, "auto_pass").empty());
    EXPECT_EQ(off.waiting_for, 0);
}

TEST(GameDraw, EmptyDeckAndEmptyPiles) {
    {  // the discard pile becomes the shuffled deck
        Game g(2, 6, QUIET);
        g.discard = std::move(g.deck);
        // A moved-from vector is valid but may hold anything, so it is cleared to be certain the
        // deck is empty.
        g.deck.clear();
        const auto pile = g.discard;
        const auto r = g.apply(Action::pass());
        const auto draws = of_type(r.events, "draw");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ((*draws[0])["n"], 1);
        EXPECT_TRUE(g.discard.empty());
        EXPECT_EQ(g.deck.size(), pile.size() - 1);
        EXPECT_NE(g.deck, std::vector<Card>(pile.begin(), pile.end() - 1));  // shuffled
    }
    {  // both piles empty: nothing taken, the event is still recorded
        Game g(2, 6, QUIET);
        g.deck.clear();
        const auto r = g.apply(Action::pass());
        const auto draws = of_type(r.events, "draw");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ((*draws[0])["n"], 0);
        EXPECT_EQ((*draws[0])["msg"], "Jugador 2 roba 0 carta(s).");
    }
    {  // a full hand still turns the discard pile into the deck
        Game g(2, 6, QUIET);
        // Six cards is the hand limit, so nothing is drawn, yet the three discards still move to
        // the deck: the refill happens before the limit is applied.
        g.players[1].hand = cards({"garra", "garra", "garra", "garra", "garra", "garra"});
        g.discard = cards({"hoz", "caliz", "cadena"});
        g.deck.clear();
        const auto r = g.apply(Action::pass());
        EXPECT_EQ((*of_type(r.events, "draw")[0])["n"], 0);
        EXPECT_EQ(g.deck.size(), 3u);
        EXPECT_TRUE(g.discard.empty());
    }
}

TEST(GameTurn, CursesSkipsExtraTurnsAndDraws) {
    {  // two curse marks: one event, two souls at once
        Game g(2, 2, QUIET);
        g.players[1].marks = {"maldicion", "maldicion"};
        const auto r = g.apply(Action::pass());
        EXPECT_EQ(types(r.events), (std::vector<std::string>{"turn", "curse", "damage", "draw"}));
        EXPECT_EQ((*r.events[2])["amount"], 2);
        // -1 marks damage that no player dealt.
        EXPECT_EQ((*r.events[2])["src"], -1);
        EXPECT_EQ((*r.events[2])["msg"], "Jugador 2 pierde 2 alma(s).");
        EXPECT_EQ(g.players[1].souls, 3);
        EXPECT_TRUE(g.players[1].marks.empty());
    }
    {  // a skipped seat: turn, skip, and the next turn starts in the same action
        Game g(3, 2, QUIET);
        // The flag lasts for one turn. The seat gets its turn event but no draw, so its hand must
        // be unchanged.
        g.players[1].skip = true;
        const auto hand = g.players[1].hand;
        const auto r = g.apply(Action::pass());
        EXPECT_EQ(types(r.events), (std::vector<std::string>{"turn", "skip", "turn", "draw"}));
        EXPECT_EQ((*r.events[1])["msg"], "Jugador 2 está encadenado y pierde el turno.");
        EXPECT_EQ(g.players[1].hand, hand);
        EXPECT_EQ(g.current, 2);
        EXPECT_FALSE(g.players[1].skip);
    }
    {  // a skipped last seat still wraps the round
        Game g(2, 2, QUIET);
        g.players[1].skip = true;
        const auto r = g.apply(Action::pass());
        EXPECT_EQ(types(r.events), (std::vector<std::string>{"turn", "skip", "round", "turn", "draw"}));
        EXPECT_EQ(g.round, 2);
    }
    {  // an extra turn comes before the round can end
        Game g(2, 2, QUIET);
        g.apply(Action::pass());
        // Seat 1 is last, so its pass would normally open round 2. The extra turn is given first,
        // and the round event arrives with the pass after that.
        g.players[1].extra_turn = true;
        const auto r = g.apply(Action::pass());
        EXPECT_EQ(types(r.events), (std::vector<std::string>{"turn", "draw"}));
        EXPECT_EQ(g.current, 1);
        EXPECT_EQ(g.round, 1);
        EXPECT_EQ(types(g.apply(Action::pass()).events), (std::vector<std::string>{"round", "turn", "draw"}));
    }
    {  // the Minero draws one more with 2 cards or fewer; no_draw cancels the whole draw
        Game g(2, 2, with(QUIET, {{"chars", {0, 3}}}));
        g.players[1].hand = cards({"garra"});
        auto r = g.apply(Action::pass());
        EXPECT_EQ(types(r.events), (std::vector<std::string>{"turn", "ability", "draw"}));
        EXPECT_EQ((*r.events[1])["msg"],
                  "Jugador 2 usa «Cavar hondo»: Si empieza su turno con 2 cartas o menos, roba 1 carta más.");
        EXPECT_EQ((*r.events[2])["n"], 2);
        g.apply(Action::pass());
        // The previous turn left three cards here, too many for the ability, so the hand is cut
        // back to one before trying again.
        g.players[1].hand = cards({"garra"});
        g.players[1].no_draw = true;
        r = g.apply(Action::pass());
        // The ability is still announced, but neither its card nor the normal one is drawn.
        EXPECT_EQ(types(r.events), (std::vector<std::string>{"turn", "ability"}));
        EXPECT_EQ(g.players[1].hand.size(), 1u);
        EXPECT_FALSE(g.players[1].no_draw);
    }
    {  // turn start resets the turn's counters
        Game g(2, 2, QUIET);
        g.players[1].shield = true;
        g.players[1].leash = {0};
        // Spoils the state before the pass so that each check below proves a reset, and not just a
        // value that was never touched.
        g.pa = 0;
        g.pact_played = true;
        g.apply(Action::pass());
        EXPECT_FALSE(g.players[1].shield);
        EXPECT_TRUE(g.players[1].leash.empty());
        EXPECT_EQ(g.pa, 2);
        EXPECT_FALSE(g.pact_played);
        EXPECT_EQ(g.turn_id, 2);
    }
}

TEST(GameTurn, EsqueletoStaysOnceThenFalls) {
    // Index 0 goes to seat 1, the seat that will be cursed.
    Game g(3, 2, with(QUIET, {{"chars", {1, 0, 2}}}));
    g.players[1].souls = 1;
    g.players[1].marks = {"maldicion"};
    auto r = g.apply(Action::pass());
    EXPECT_EQ(types(r.events), (std::vector<std::string>{"turn", "curse", "damage", "ability", "draw"}));
    EXPECT_EQ(g.players[1].souls, 1);
    EXPECT_TRUE(g.players[1].ab_used);
    // Two passes, by seats 1 and 2, bring the turn back to seat 0, so the next pass starts seat
    // 1's turn again with the new mark.
    g.apply(Action::pass());
    g.apply(Action::pass());
    g.players[1].marks = {"maldicion"};
    r = g.apply(Action::pass());
    // With the ability spent, the seat falls at the start of its own turn, and play moves to seat
    // 2 within the same action.
    EXPECT_EQ(types(r.events),
              (std::vector<std::string>{"turn", "curse", "damage", "eliminated", "turn", "draw"}));
    EXPECT_FALSE(g.players[1].alive);
    EXPECT_EQ(g.current, 2);
    EXPECT_TRUE(g.players[1].hand.empty());
}

TEST(GameRound, HungerDrainsFewestSoulsThenFewerSensesFirst) {
    Game g(2, 31, {{"laws", false}, {"auto_pass", false}, {"lost", {{"1", {"ojos"}}}}});
    while (!g.is_over()) g.apply(Action::pass());
    // Four hungers take both seats from 5 souls to 1. On the fifth they are level, so seat 1, with
    // a sense missing, is drained first and falls. That ends the match before seat 0 pays, which
    // is why it keeps its last soul.
    EXPECT_EQ(g.winner(), 0);
    const auto hunger = of_type(g.log, "hunger");
    EXPECT_EQ(hunger.size(), 5u);  // ends of rounds 7 to 11
    EXPECT_EQ((*hunger[0])["msg"], "El Hambre del Diablo reclama 1 alma de cada jugador.");
    EXPECT_EQ(g.players[0].souls, 1);
    const auto& last = *g.log.back();
    EXPECT_EQ(last["t"], "game_over");
    EXPECT_EQ(last["winner"], 0);
    EXPECT_EQ(last["msg"], "¡Jugador 1 gana la partida!");
    EXPECT_EQ(g.round, 11);
}

TEST(GameRound, PassOnlyMatchesRunToTheEndOfRoundSixty) {
    for (int n = 2; n <= 6; ++n) {
        // 200 souls are enough for everyone to outlast hunger and laws, so the round limit is what
        // ends the match. Reaching it gives no winner, even with all seats alive.
        Game g(n, 40 + n, {{"start_souls", 200}});
        while (!g.is_over()) ASSERT_TRUE(g.apply(Action::pass()).accepted);
        EXPECT_EQ(g.round, MAX_ROUNDS);
        EXPECT_EQ(g.winner(), -1);
        EXPECT_EQ(g.waiting_for, -1);
        // Both ends count: hunger from round 7 to round 60 is 60 - 7 + 1 = 54 events.
        EXPECT_EQ(int(of_type(g.log, "hunger").size()), MAX_ROUNDS - HUNGER_ROUND + 1);
        EXPECT_EQ(int(of_type(g.log, "round").size()), MAX_ROUNDS);
        EXPECT_EQ(int(of_type(g.log, "law").size()), MAX_ROUNDS);
        for (const Player& p : g.players) EXPECT_TRUE(p.alive);
        EXPECT_EQ((*g.log.back())["msg"], "Nadie sobrevive: el Diablo se queda con todo.");
        // every law right after its round's event
        for (std::size_t i = 0; i < g.log.size(); ++i)
            if ((*g.log[i])["t"] == "law") {
                EXPECT_EQ((*g.log[i - 1])["t"], "round");
            }
    }
}

TEST(GameRound, LawDamageUnderHambre) {
    Game g(2, 1, {{"auto_pass", false}});
    // Replaces the law drawn at the start. The second pass ends round 1, and the damage comes
    // first in its events, so the old law is charged before the next round begins.
    g.law = Ley::LEYES()[7];
    g.apply(Action::pass());
    const auto r = g.apply(Action::pass());
    EXPECT_EQ(types(r.events)[0], "law_damage");
    EXPECT_EQ((*r.events[0])["msg"], "El Diablo cobra: todos pierden 1 alma(s).");
    EXPECT_EQ(of_type(r.events, "damage").size(), 2u);
    EXPECT_EQ(g.players[0].souls, 4);
    EXPECT_EQ(g.players[1].souls, 4);
}

TEST(GameView, HiddenHandsAndWhatSeesThem) {
    Game g(3, 12, QUIET);
    View v = g.view(1);
    EXPECT_EQ(v.me, 1);
    EXPECT_EQ(v.hand, g.players[1].hand);
    EXPECT_TRUE(v.players[0].hand.empty());
    EXPECT_EQ(v.players[0].hand_count, int(g.players[0].hand.size()));
    EXPECT_EQ(v.players[1].hand, g.players[1].hand);

    // A view is a snapshot, so it has to be requested again after each change. Spying opens just
    // the listed seat, the confesor pact just its target, and vision the other hands as well.
    g.players[1].spy = {0};
    v = g.view(1);
    EXPECT_EQ(v.players[0].hand, g.players[0].hand);
    EXPECT_TRUE(v.players[2].hand.empty());
    g.players[1].spy.clear();
    g.players[1].pacts.push_back(Pact{.id = "confesor", .part = "oidos", .target = 2});
    v = g.view(1);
    EXPECT_TRUE(v.players[0].hand.empty());
    EXPECT_EQ(v.players[2].hand, g.players[2].hand);
    g.players[1].pacts.push_back(Pact{.id = "vision", .part = "ojos"});
    v = g.view(1);
    EXPECT_EQ(v.players[0].hand, g.players[0].hand);
    // Sight runs one way: seat 1 seeing this hand does not show seat 1's cards in return.
    EXPECT_TRUE(g.view(0).players[1].hand.empty());

    // a view is a copy
    v.players[2].hand.clear();
    v.hand.push_back(*Card::of("juicio"));
    EXPECT_FALSE(g.players[2].hand.empty());
    EXPECT_NE(g.players[1].hand.back(), "juicio");
}

TEST(GameView, ABlindViewer) {
    Game g(3, 12, with(QUIET, {{"lost", {{"0", {"ojos"}}}}}));
    // Adds enough events for the log tail to be full, so its size can be compared with LOG_TAIL
    // below.
    for (int i = 0; i < 3; ++i) g.apply(Action::pass());
    g.players[1].souls = 2;
    g.players[1].pacts.push_back(Pact{.id = "cuervo", .part = "ojos", .skill = "prorroga"});
    g.players[0].pacts.push_back(Pact{.id = "vigilia", .part = "ojos", .skill = "fianza"});
    g.log.push_back(std::make_shared<const Json>(Json{
        {"t", "skill"}, {"player", 1}, {"card", "prorroga"}, {"meta", ""}, {"msg", "Jugador 2 usa ..."}}));
    g.log.push_back(std::make_shared<const Json>(
        Json{{"t", "skill"}, {"player", 0}, {"card", "fianza"}, {"meta", ""}, {"msg", "Jugador 1 usa ..."}}));
    const View v = g.view(0);
    EXPECT_EQ(v.players[0].souls, 5);
    EXPECT_EQ(v.players[0].souls_hint, "");
    // For a blind viewer the souls of others become -1 with a rough hint, here medio for 2 and
    // alto for 5. Its own count stays exact.
    EXPECT_EQ(v.players[1].souls, -1);
    EXPECT_EQ(v.players[1].souls_hint, "medio");
    EXPECT_EQ(v.players[2].souls_hint, "alto");
    EXPECT_EQ(v.players[1].pacts[0].skill, "?");
    EXPECT_EQ(v.players[0].pacts[0].skill, "fianza");
    EXPECT_FALSE(v.senses[OJOS]);
    // The event pushed last belongs to seat 0, so the one before it is seat 1's skill. The blind
    // viewer gets a replacement without the card name, while the stored event stays whole for seat
    // 1's view.
    const Json& flash = *v.log_tail[v.log_tail.size() - 2];
    EXPECT_EQ(flash, (Json{{"t", "skill"},
                           {"player", 1},
                           {"flash", true},
                           {"msg", "Un destello: algo se añade a la jugada de Jugador 2."}}));
    EXPECT_EQ((*v.log_tail.back())["card"], "fianza");
    EXPECT_EQ(v.log_tail.size(), std::size_t(LOG_TAIL));
    // a seeing viewer sees it all
    const View w = g.view(1);
    EXPECT_EQ(w.players[1].souls, 2);
    EXPECT_EQ(w.players[0].pacts[0].skill, "fianza");
    EXPECT_EQ((*w.log_tail[w.log_tail.size() - 2])["card"], "prorroga");
    const Json j = w;
    // An empty hint is left out of the Json altogether, not written as an empty string.
    EXPECT_FALSE(j["players"][1].contains("souls_hint"));
    EXPECT_EQ(Json(v)["players"][1]["souls_hint"], "medio");
}

TEST(GameView, PendingDecisionsShowOnlyTheirPublicPart) {
    Game g(3, 12, with(QUIET, {{"lost", {{"2", {"oidos"}}}}}));
    g.pending = {{"kind", "duda"},
                 {"player", 1},
                 {"from", 0},
                 {"card", "garra"},
                 {"target", 2},
                 {"options", {"dudar", "creer"}},
                 {"public", {{"from", 0}, {"card", "garra"}, {"target", 2}}}};
    // The deciding seat gets the full record. Others get kind and player plus the fields under
    // "public", lifted to the top level, so options are not shown to them.
    EXPECT_EQ(g.view(1).pending, g.pending);
    EXPECT_EQ(g.view(0).pending,
              (Json{{"kind", "duda"}, {"player", 1}, {"from", 0}, {"card", "garra"}, {"target", 2}}));
    g.pending = {{"kind", "pulso"}, {"player", 1},     {"challenger", 1},
                 {"target", 0},     {"stake", "ojos"}, {"options", {"garra"}}};
    // There is no "public" part here, so stake, target and options are withheld, and a seat that
    // can hear learns of the contest only through the bell.
    EXPECT_EQ(g.view(0).pending, (Json{{"kind", "pulso"}, {"player", 1}, {"bell", true}}));
    EXPECT_EQ(g.view(2).pending, (Json{{"kind", "pulso"}, {"player", 1}}));  // no ears, no bell
}

TEST(GameView, SmellAndPiles) {
    Game g(2, 12, with(QUIET, {{"lost", {{"1", {"olfato"}}}}}));
    const View v = g.view(0);
    EXPECT_EQ(v.marks_sulfur,
              std::count_if(g.deck.begin(), g.deck.end(), [](Card c) { return c.is_attack(); }));
    // Guards the comparison above, which would prove little if both sides were 0.
    EXPECT_GT(v.marks_sulfur, 0);
    EXPECT_EQ(g.view(1).marks_sulfur, -1);
    EXPECT_EQ(v.deck_count, int(g.deck.size()));
    EXPECT_EQ(v.discard_count, 0);
}

TEST(GameView, ASeatOutsideTheMatchGetsASpectatorsView) {
    Game g(2, 12, QUIET);
    // One below the first seat, the first number past the last seat, and one far outside.
    for (int p : {-1, 2, 99}) {
        ::testing::internal::CaptureStderr();
        const View v = g.view(p);
        EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty());
        EXPECT_EQ(v.me, -1);
        EXPECT_TRUE(v.hand.empty());
        for (const ViewPlayer& e : v.players) EXPECT_TRUE(e.hand.empty());
        EXPECT_EQ(v.marks_sulfur, -1);
    }
}

TEST(GameView, RoundTripsThroughJson) {
    Game g(4, 12, with(QUIET, {{"lost", {{"0", {"ojos"}}}}, {"chars", {1, 2, 3, 4}}}));
    g.players[2].pacts.push_back(
        Pact{.id = "dosuno", .part = "manos", .partner = 3, .foe = 1, .skill = "sello"});
    // Seat 0 is blind, so its view carries hints and hidden values, while the others carry plain
    // ones. Going through text and back, then comparing both the View and its Json, shows up a
    // field lost in either direction.
    for (int p = 0; p < 4; ++p) {
        const View v = g.view(p);
        const Json j = v;
        const auto back = view_from_json(Json::parse(dump(j)));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, v);
        EXPECT_EQ(Json(*back), j);
    }
    Json broken = g.view(0);
    // A missing field makes the whole conversion fail instead of being filled with a default.
    broken["players"][1].erase("souls");
    EXPECT_FALSE(view_from_json(broken));
    EXPECT_FALSE(view_from_json(Json::array()));
}

TEST(GameInvariants, RandomMatchesKeepTheRules) {
    // Each set bends a different part of the rules, and all run at each table size. Some entries
    // name seats that a small table doesn't have, such as seat 2 with two players, and those
    // matches must finish as well.
    const Json variants[] = {
        Json::object(),
        {{"laws", false}, {"skills", false}},
        {{"gulag", true}, {"chars", {0, 3, 5, 9, 10, 11}}},
        {{"lost", {{"0", {"ojos", "oidos", "lengua", "manos", "olfato"}}, {"2", {"manos", "olfato"}}}}},
        {{"catchup", 3}, {"start_souls", 2}, {"turn_cap", 0}},
    };
    for (int n = 2; n <= 6; ++n)
        for (const Json& opts : variants)
            for (uint64_t s = 0; s < 3; ++s) {
                Game g(n, int64_t(s * 31 + n), opts);
                vesko::testing::drive(g, s);
                // A fatal failure inside drive only returns from drive, so it is checked here to
                // stop the loops and to print which table size and options were being played.
                ASSERT_FALSE(::testing::Test::HasFatalFailure()) << n << " " << opts;
                EXPECT_TRUE(g.is_over());
            }
}

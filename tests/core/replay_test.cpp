// Random-legal matches over a table of option sets that together give every
// match option its non-default values, and the replay check: the actions of a
// finished match, applied again as records to a new match with the same seats,
// seed and options, give the same events and the same match log bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/avatar.h"
#include "core/game.h"
#include "support/random_driver.h"

using namespace vesko;
namespace fs = std::filesystem;

namespace {

// Seeds per option set and seat count; fewer under the sanitizers, which run
// these matches some thirty times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int DRIVE_SEEDS = 3;
constexpr int REPLAY_SEEDS = 1;
#else
constexpr int DRIVE_SEEDS = 16;
constexpr int REPLAY_SEEDS = 2;
#endif

// Every action type the engine offers: each must be offered and taken over the run.
const std::set<std::string> ACTION_TYPES = {"pass",  "play",    "ability", "choose",
                                            "react", "decline", "casino",  "side"};

const Json ALL_LOST = {"ojos", "oidos", "lengua", "manos", "olfato"};

struct OptionSet {
    const char* name;
    Json opts;
};

// Seat-numbered entries name seats 0 and 1 only, so every set is valid from two seats up.
const std::vector<OptionSet>& option_sets() {
    static const std::vector<OptionSet> table = {
        {"default", Json::object()},
        {"no skills", {{"skills", false}}},
        {"no laws", {{"laws", false}}},
        {"no automatic passing", {{"auto_pass", false}}},
        {"manual seats", {{"manual", {0, 1}}}},
        {"gulag", {{"gulag", true}}},
        {"no turn cap", {{"turn_cap", 0}}},
        {"turn cap 1", {{"turn_cap", 1}}},
        {"turn cap 9", {{"turn_cap", 9}}},
        {"one soul", {{"start_souls", 1}}},
        {"many souls", {{"start_souls", 1000}}},  // the round limit ends these
        {"no catch-up", {{"catchup", 0}}},
        {"big catch-up", {{"catchup", 5}}},
        {"lost senses", {{"lost", {{"0", ALL_LOST}, {"1", {"ojos"}}}}}},
        {"characters 0-5", {{"chars", {0, 1, 2, 3, 4, 5}}}},
        {"characters 6-11", {{"chars", {6, 7, 8, 9, 10, 11}}}},
        {"bare",
         {{"skills", false},
          {"laws", false},
          {"auto_pass", false},
          {"gulag", true},
          {"turn_cap", 0},
          {"start_souls", 2},
          {"catchup", 0}}},
        {"crowded",
         {{"manual", {1}},
          {"gulag", true},
          {"turn_cap", 2},
          {"start_souls", 8},
          {"catchup", 2},
          {"lost", {{"1", {"manos", "olfato"}}}},
          {"chars", {11, -1, 3, 9, 0, 6}}}},
        {"bodyless with many souls",
         {{"start_souls", 14}, {"lost", {{"1", ALL_LOST}}}, {"gulag", true}, {"chars", {4, 10, 7, 1, 8, 2}}}},
        {"blind and deaf",
         {{"laws", false},
          {"auto_pass", false},
          {"manual", {0}},
          {"lost", {{"0", {"ojos", "oidos"}}, {"1", {"lengua"}}}},
          {"chars", {5, 10}}}},
    };
    return table;
}

int64_t match_seed(std::size_t set, int n, int seed) {
    return int64_t(set) * 100003 + n * 7919 + seed;
}

std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The only file in `dir`; a test failure and an empty path otherwise.
fs::path only_file(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    EXPECT_EQ(files.size(), 1u) << dir;
    return files.size() == 1 ? files[0] : fs::path();
}

}  // namespace

TEST(RandomMatches, EveryOptionSetEndsAndOffersEveryAction) {
    std::set<std::string> offered, taken;
    std::set<int> seated;
    for (std::size_t k = 0; k < option_sets().size(); ++k) {
        const OptionSet& set = option_sets()[k];
        for (int n = MIN_PLAYERS; n <= MAX_PLAYERS; ++n) {
            const auto run = [&] {
                for (int seed = 1; seed <= DRIVE_SEEDS; ++seed) {
                    const auto where = [&] {
                        return fmt::format("{}, {} seats, seed {}", set.name, n, seed);
                    };
                    Game g(n, match_seed(k, n, seed), set.opts);
                    const auto r = vesko::testing::drive(g, uint64_t(seed));
                    ASSERT_FALSE(::testing::Test::HasFatalFailure()) << where();
                    ASSERT_TRUE(g.is_over()) << where() << ": " << r.steps << " steps";
                    offered.insert(r.offered.begin(), r.offered.end());
                    for (const Action& a : r.actions) taken.insert(a.type);
                    for (const Player& p : g.players)
                        if (!p.char_id.empty()) seated.insert(Avatar::index_of(p.char_id));
                }
            };
            // A set the options reader refuses would run as defaults unnoticed.
            ::testing::internal::CaptureStderr();
            run();
            const std::string err = ::testing::internal::GetCapturedStderr();
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            EXPECT_EQ(err, "") << set.name << ", " << n << " seats";
        }
    }
    EXPECT_EQ(offered, ACTION_TYPES);
    EXPECT_EQ(taken, ACTION_TYPES);
    EXPECT_EQ(seated.size(), std::size_t(Avatar::CHARS));
}

TEST(Replay, FinishedMatchesReplayFromTheirActionRecords) {
    const fs::path base = fs::path(std::getenv("VESKO_USER_DIR")) / "replay";
    // Both runs log to the same folder name, which the header's options carry;
    // the first run's folder is moved aside, since a log's name holds the time.
    const fs::path dir = base / "partidas";
    for (std::size_t k = 0; k < option_sets().size(); ++k) {
        const OptionSet& set = option_sets()[k];
        Json opts = set.opts;
        opts["logdir"] = dir.string();
        for (int n = MIN_PLAYERS; n <= MAX_PLAYERS; ++n)
            for (int seed = 1; seed <= REPLAY_SEEDS; ++seed) {
                const auto where = [&] { return fmt::format("{}, {} seats, seed {}", set.name, n, seed); };
                const int64_t match = match_seed(k, n, seed) + 500;
                fs::remove_all(base);
                std::vector<std::string> events;
                std::vector<Json> records;
                std::vector<View> views;
                int winner = -1;
                {
                    Game a(n, match, opts);
                    const auto r = vesko::testing::drive(a, uint64_t(seed) + 77);
                    ASSERT_FALSE(::testing::Test::HasFatalFailure()) << where();
                    ASSERT_TRUE(a.is_over()) << where();
                    for (const Event& e : a.log) events.push_back(dump(*e));
                    // Through the text form, as a record read back from a log or the wire.
                    for (const Action& act : r.actions) records.push_back(Json::parse(dump(act.to_json())));
                    for (int s = 0; s < n; ++s) views.push_back(a.view(s));
                    winner = a.winner();
                }
                fs::rename(dir, base / "first");
                {
                    Game b(n, match, opts);
                    for (std::size_t i = 0; i < records.size(); ++i)
                        ASSERT_TRUE(b.apply(records[i]).accepted)
                            << where() << ": step " << i << " " << records[i];
                    ASSERT_TRUE(b.is_over()) << where();
                    EXPECT_EQ(b.winner(), winner) << where();
                    ASSERT_EQ(b.log.size(), events.size()) << where();
                    for (std::size_t i = 0; i < events.size(); ++i)
                        ASSERT_EQ(dump(*b.log[i]), events[i]) << where() << ": event " << i;
                    for (int s = 0; s < n; ++s) EXPECT_EQ(b.view(s), views[s]) << where() << ": view " << s;
                }
                const std::string first = bytes_of(only_file(base / "first"));
                const std::string second = bytes_of(only_file(dir));
                ASSERT_EQ(first, second) << where();
                const Json header = Json::parse(first.substr(0, first.find('\n')));
                EXPECT_EQ(header["seed"], match) << where();
                EXPECT_EQ(header["players"], n) << where();
                EXPECT_EQ(header["opts"], opts) << where();
            }
    }
}

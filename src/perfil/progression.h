// The rules of progression on the profile service, as plain functions over plain
// records: levels and their titles, the daily XP cap against bots, quests, feats,
// the shop and the reward for one match. Every value a player feels lives in the
// one table of progression_table.cpp. No Qt, no SQL, no clock: the day and the
// week come in as numbers.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace vesko {

// What a stat-driven rule counts.
enum class Metric {
    games,
    wins,
    rounds,
    rescues,
    pacts,
    gulags,
    human_games,
    streak,
    best_win_streak,
    chars_won,
    flawless_wins
};

struct QuestDef {
    std::string_view id;
    std::string_view text;
    Metric metric;
    int target;
    int chips;
    int xp;
};

struct FeatDef {
    std::string_view id;
    std::string_view name;
    std::string_view desc;
    Metric metric;
    int target;
    int chips;
    std::string_view title;  // "" when the feat gives no title
};

struct ShopItem {
    std::string_view id;
    std::string_view kind;
    std::string_view name;
    std::string_view desc;
    std::string_view value;
    int cost;
};

struct LevelBand {
    int from_level;
    std::string_view title;
};

// The one table of values.
struct ProgressionTable {
    struct MatchXp {
        int played, per_round, rounds_max, win, per_rescue, rescues_max, per_pact, pacts_max, per_gulag,
            gulags_max, with_people, chips_played, chips_win;
    };
    static const int MAX_LEVEL;
    // XP from level L to L + 1: LEVEL_BASE + LEVEL_STEP * (L - 1).
    static const int LEVEL_BASE, LEVEL_STEP;
    static const int START_CHIPS;
    static const int MIN_ROUNDS;
    static const int BOT_CAP;
    static const int RENAME_STEP, RENAME_MAX;
    static const int LEVEL_UP_CHIPS;
    static const int STREAK_CHIPS, STREAK_CHIPS_MAX;
    static const int RANKING_TOP;
    static const MatchXp MATCH_XP;
    static const std::vector<QuestDef> DAILY, WEEKLY;
    static const int DAILY_COUNT;
    static const std::vector<FeatDef> FEATS;
    static const std::vector<ShopItem> SHOP;
    static const std::vector<LevelBand> BANDS;
};

struct Stats {
    int streak = 0, games = 0, wins = 0, human_games = 0, rounds = 0, rescues = 0, pacts = 0, gulags = 0,
        best_win_streak = 0;
    auto operator<=>(const Stats&) const = default;
};

struct CharStats {
    int games = 0, wins = 0;
    auto operator<=>(const CharStats&) const = default;
};

// Progress of one quest of the current day or week.
struct QuestState {
    int progress = 0;
    bool done = false;
    auto operator<=>(const QuestState&) const = default;
};

// Everything a match can change on one profile.
struct Progress {
    int64_t xp = 0;
    int64_t chips = 0;
    Stats stats;
    int win_streak = 0;
    int flawless_wins = 0;
    int64_t last_day = -1;  // last day with a rewarded match
    int64_t bot_day = -1;   // the day bot_xp counts for
    int bot_xp = 0;
    std::map<std::string, CharStats> chars;
    std::set<std::string> titles;
    std::set<std::string> feats;
    std::map<std::string, QuestState> quests;  // keyed by quest id, current day and week only
    auto operator<=>(const Progress&) const = default;
};

// One player's line of a match report.
struct MatchLine {
    std::string pid, name, character;
    bool won = false, left = false;
    int rescues = 0, pacts = 0, gulags = 0, senses_lost = 0;
};

struct MatchInfo {
    int rounds = 0;
    int humans_started = 0;
};

struct Progression {
    // Total XP at the start of `level` (level 1 starts at 0).
    static int64_t level_floor(int level);
    // Level reached with `xp` total XP, 1 to MAX_LEVEL.
    static int level_for(int64_t xp);
    // Title of the band `level` falls in.
    static std::string_view level_title(int level);
    // The profile record's level keys for `xp`: level, xp, level_floor, level_next, max_level.
    static Json level_keys(int64_t xp);
    // Cost of the next rename after `renames` earlier ones: free first, then more each time.
    static int rename_cost(int renames);
    // Day number (days since 1970-01-01 UTC) of a Unix time in seconds.
    static int64_t day_of(int64_t unix_seconds);
    // Monday-based week number of a day number.
    static int64_t week_of(int64_t day);
    // Today's daily quests: a fixed rotation through the pool by day number.
    static std::vector<const QuestDef*> daily_quests(int64_t day);
    // This week's weekly quest.
    static const QuestDef* weekly_quest(int64_t week);
    // XP still allowed today against bots.
    static int bot_left(const Progress& p, int64_t day);
    // Shop item by id; nullptr when there is none.
    static const ShopItem* shop_item(std::string_view id);
    // A fresh profile's progress.
    static Progress fresh();
    // Applies one match to `p` and returns the reward record for it. `day` is today.
    static Json apply_match(Progress& p, const MatchLine& line, const MatchInfo& info, int64_t day);
    // The record keys that come from progress: level keys, chips, bot cap, titles, stats,
    // chars, quests and achievements, for `day`.
    static Json progress_keys(const Progress& p, int64_t day);
};

}  // namespace vesko

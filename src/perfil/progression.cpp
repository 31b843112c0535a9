/*
 * Turns a finished match into XP, chips, quests, titles and feats, and describes a player's
 * progress as JSON, with the tunable values taken from ProgressionTable. It reads no clock and no
 * storage: callers pass in the day number and the Progress. apply_match() updates that Progress in
 * a fixed order (counters, match XP, day streak, quests, level, feats), since later steps read
 * what earlier ones wrote. The level is not stored but derived from total XP. Quests are a
 * function of the day alone, so apply_match() and progress_keys() agree on which ones are current.
 */
#include "perfil/progression.h"

#include <algorithm>

#include "core/avatar.h"

namespace vesko {

namespace {

using T = ProgressionTable;

// C++ division truncates toward zero; this rounds down instead by subtracting 1 when there is a
// remainder and the signs differ. floor_div(-1, 7) is -1, where -1 / 7 would be 0.
int64_t floor_div(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
// For a positive b the result lies in 0 to b - 1 even for negative a, so it can serve as an index:
// floor_mod(-1, 7) = -1 + 7 = 6.
int64_t floor_mod(int64_t a, int64_t b) {
    return a - floor_div(a, b) * b;
}

// Lifetime totals, compared with feat targets; match_amount() is the per-match counterpart used
// for quests.
int metric_value(const Progress& p, Metric m) {
    switch (m) {
        case Metric::games:
            return p.stats.games;
        case Metric::wins:
            return p.stats.wins;
        case Metric::rounds:
            return p.stats.rounds;
        case Metric::rescues:
            return p.stats.rescues;
        case Metric::pacts:
            return p.stats.pacts;
        case Metric::gulags:
            return p.stats.gulags;
        case Metric::human_games:
            return p.stats.human_games;
        case Metric::streak:
            return p.stats.streak;
        case Metric::best_win_streak:
            return p.stats.best_win_streak;
        case Metric::flawless_wins:
            return p.flawless_wins;
        case Metric::chars_won:
            // Counts different characters with at least one win, not the wins themselves.
            return int(
                std::count_if(p.chars.begin(), p.chars.end(), [](auto& c) { return c.second.wins > 0; }));
    }
    return 0;
}

// What one match adds to a quest's count.
int match_amount(Metric m, const MatchLine& line, const MatchInfo& info) {
    // Amounts are raw here: the per-match caps that limit XP do not limit quest progress.
    switch (m) {
        case Metric::games:
            return 1;
        case Metric::wins:
            return line.won ? 1 : 0;
        case Metric::rounds:
            return info.rounds;
        case Metric::rescues:
            return line.rescues;
        case Metric::pacts:
            return line.pacts;
        case Metric::gulags:
            return line.gulags;
        case Metric::human_games:
            return info.humans_started >= 2 ? 1 : 0;
        // Metrics such as streaks or chars_won have no amount per match, so a quest built on one
        // would not advance.
        default:
            return 0;
    }
}

// With max 5, a count of 7 becomes 5 and -2 becomes 0.
int capped_count(int value, int max) {
    return std::clamp(value, 0, max);
}

void add_band_titles(Progress& p) {
    const int level = Progression::level_for(p.xp);
    // Adds all bands up to the level, so a match that jumps several levels skips no title; titles
    // already in the set are left as they are.
    for (const auto& band : T::BANDS)
        if (band.from_level <= level) p.titles.emplace(band.title);
}

Json quest_record(const QuestDef& q, const char* tipo, const Progress& p) {
    // A quest not yet started has no entry and is shown with default state, without adding one to
    // p.
    const auto it = p.quests.find(std::string(q.id));
    const QuestState st = it == p.quests.end() ? QuestState{} : it->second;
    return record("tipo", tipo, "text", q.text, "done", st.done, "chips", q.chips, "xp", q.xp, "progress",
                  std::min(st.progress, q.target), "target", q.target);
}

// Reward keys that describe where the player stands afterwards.
void put_level(Json& reward, int64_t xp) {
    // Copies the keys one by one so that max_level stays out of the reward. "xp" is the total
    // after the match, while the gain is in "xp_gain".
    const Json keys = Progression::level_keys(xp);
    for (const char* k : {"level", "xp", "level_floor", "level_next"}) reward[k] = keys[k];
    reward["level_title"] = Progression::level_title(keys["level"].get<int>());
}

}  // namespace

int64_t Progression::level_floor(int level) {
    const int64_t n = std::clamp(level, 1, T::MAX_LEVEL) - 1;
    // Step k to the next level costs LEVEL_BASE + (k - 1) * LEVEL_STEP, summed here in closed
    // form. Level 1 starts at 0, level 2 at LEVEL_BASE, level 3 at 2 * LEVEL_BASE + LEVEL_STEP. n
    // * (n - 1) is even, so the halving loses nothing.
    return T::LEVEL_BASE * n + T::LEVEL_STEP * n * (n - 1) / 2;
}

int Progression::level_for(int64_t xp) {
    // Reaching a floor exactly grants the level. Negative XP gives level 1, and the loop stops at
    // MAX_LEVEL however large the total is.
    int level = 1;
    while (level < T::MAX_LEVEL && xp >= level_floor(level + 1)) ++level;
    return level;
}

std::string_view Progression::level_title(int level) {
    std::string_view title = T::BANDS.front().title;
    // The last matching band wins, so BANDS must be sorted by rising from_level and must not be
    // empty.
    for (const auto& band : T::BANDS)
        if (band.from_level <= level) title = band.title;
    return title;
}

Json Progression::level_keys(int64_t xp) {
    const int level = level_for(xp);
    const bool max = level >= T::MAX_LEVEL;
    // At the top level level_next equals level_floor, so a reader computing a fraction between
    // them must check max_level first or divide by zero.
    return record("level", level, "xp", xp, "level_floor", level_floor(level), "level_next",
                  max ? level_floor(level) : level_floor(level + 1), "max_level", max);
}

int Progression::rename_cost(int renames) {
    // The first rename is free, since 0 renames cost 0; the price then rises by RENAME_STEP each
    // time up to RENAME_MAX.
    return std::min(T::RENAME_STEP * std::max(renames, 0), T::RENAME_MAX);
}

int64_t Progression::day_of(int64_t unix_seconds) {
    // Days change at midnight UTC; rounding down puts second -1 in day -1 instead of day 0.
    return floor_div(unix_seconds, 86400);
}

// Day 4 (1970-01-05) was a Monday.
int64_t Progression::week_of(int64_t day) {
    // Adding 3 makes weeks start on Monday: day 3 gives 6 / 7 = 0, days 4 to 10 give 1, day 11
    // gives 2.
    return floor_div(day + 3, 7);
}

std::vector<const QuestDef*> Progression::daily_quests(int64_t day) {
    std::vector<const QuestDef*> out;
    const int64_t n = int64_t(T::DAILY.size());
    // The window moves on by DAILY_COUNT entries a day and wraps around. With 10 quests and 3 a
    // day, day 3 starts at 9 and takes 9, 0 and 1; day 4 starts at 2. The k < n test avoids
    // repeats when the table is smaller than DAILY_COUNT.
    const int64_t start = floor_mod(day * T::DAILY_COUNT, n);
    for (int k = 0; k < T::DAILY_COUNT && k < n; ++k) out.push_back(&T::DAILY[size_t((start + k) % n)]);
    return out;
}

const QuestDef* Progression::weekly_quest(int64_t week) {
    return &T::WEEKLY[size_t(floor_mod(week, int64_t(T::WEEKLY.size())))];
}

int Progression::bot_left(const Progress& p, int64_t day) {
    // bot_xp belongs to bot_day; on another day the stored amount is stale and the full cap is
    // available.
    return p.bot_day == day ? std::max(0, T::BOT_CAP - p.bot_xp) : T::BOT_CAP;
}

const ShopItem* Progression::shop_item(std::string_view id) {
    for (const auto& item : T::SHOP)
        if (item.id == id) return &item;
    return nullptr;
}

Progress Progression::fresh() {
    Progress p;
    p.chips = T::START_CHIPS;
    add_band_titles(p);
    return p;
}

// Changes p in place and has no memory of earlier matches: applying the same one twice pays twice.
Json Progression::apply_match(Progress& p, const MatchLine& line, const MatchInfo& info, int64_t day) {
    // All keys get a default first, so the early returns below give a reward of the same shape.
    Json reward = record("short", false, "xp_gain", 0, "chips_gain", 0, "breakdown", Json::array(), "capped",
                         false, "level_up", false, "quests_done", Json::array(), "achievements",
                         Json::array(), "streak", 0, "streak_chips", 0);
    // Returns before a counter is touched, so a match that is too short leaves no trace in p.
    if (info.rounds < T::MIN_ROUNDS) {
        reward["short"] = true;
        put_level(reward, p.xp);
        return reward;
    }
    const bool with_people = info.humans_started >= 2;
    auto& ch = p.chars[line.character];
    p.stats.games += 1;
    ch.games += 1;
    // The max() calls keep a negative count in the report from lowering a lifetime total.
    p.stats.rounds += std::max(info.rounds, 0);
    p.stats.rescues += std::max(line.rescues, 0);
    p.stats.pacts += std::max(line.pacts, 0);
    p.stats.gulags += std::max(line.gulags, 0);
    if (with_people) p.stats.human_games += 1;
    Json& breakdown = reward["breakdown"];
    // Comes after the general counters but before XP, bot cap, day streak, quests and feats, so
    // none of those change. A line marked both left and won is treated as left.
    if (line.left) {
        // Leaving counts as a game but earns nothing.
        p.win_streak = 0;
        breakdown.push_back(Json::array({"Abandono", 0}));
        put_level(reward, p.xp);
        return reward;
    }
    if (line.won) {
        p.stats.wins += 1;
        ch.wins += 1;
        p.win_streak += 1;
        p.stats.best_win_streak = std::max(p.stats.best_win_streak, p.win_streak);
        if (line.senses_lost == 0) p.flawless_wins += 1;
    } else {
        p.win_streak = 0;
    }

    const auto& x = T::MATCH_XP;
    int xp = 0;
    // Adds to the breakdown and to xp together, so the entries sum to the XP gained; zero amounts
    // are not listed.
    auto item = [&](const char* label, int amount) {
        if (amount == 0) return;
        breakdown.push_back(Json::array({label, amount}));
        xp += amount;
    };
    item("Partida", x.played);
    item("Rondas", x.per_round * capped_count(info.rounds, x.rounds_max));
    if (line.won) item("Victoria", x.win);
    item("Rescates", x.per_rescue * capped_count(line.rescues, x.rescues_max));
    item("Pactos", x.per_pact * capped_count(line.pacts, x.pacts_max));
    item("Gulag", x.per_gulag * capped_count(line.gulags, x.gulags_max));
    if (with_people) item("Con otras personas", x.with_people);
    if (!with_people) {
        const int allowed = bot_left(p, day);
        if (p.bot_day != day) {
            p.bot_day = day;
            p.bot_xp = 0;
        }
        // Tested before the correction below changes xp; hitting the cap exactly also counts as
        // capped. With 30 allowed and 50 earned, "Tope diario" adds -20 and xp ends at 30.
        if (xp >= allowed) reward["capped"] = true;
        if (xp > allowed) item("Tope diario", allowed - xp);
        // Quest XP is added further down, so it neither uses up the bot allowance nor is cut by
        // it.
        p.bot_xp += xp;
    }
    int chips = x.chips_played + (line.won ? x.chips_win : 0);

    // Streak of days: counted on the first match of a day.
    int streak_chips = 0;
    if (p.last_day != day) {
        // Last played on day 10 with a streak of 3, a match on day 11 makes it 4, while one on day
        // 12 restarts it at 1. A streak of 1 pays no bonus.
        p.stats.streak = p.last_day == day - 1 ? p.stats.streak + 1 : 1;
        if (p.stats.streak > 1)
            streak_chips = std::min(T::STREAK_CHIPS * p.stats.streak, T::STREAK_CHIPS_MAX);
        p.last_day = day;
    }
    chips += streak_chips;

    auto progress_quest = [&](const QuestDef& q) {
        // Looks the quest up by id alone, so p.quests must hold just the current day's and week's
        // states, as PerfilStore::load() supplies them; an old finished entry would block the
        // quest.
        QuestState& st = p.quests[std::string(q.id)];
        if (st.done) return;
        // Progress stops at the target: 8 of 10 plus 5 is stored as 10. The done flag then ensures
        // a single payout.
        st.progress = std::min(q.target, st.progress + std::max(0, match_amount(q.metric, line, info)));
        if (st.progress < q.target) return;
        st.done = true;
        chips += q.chips;
        xp += q.xp;
        reward["quests_done"].push_back(record("text", q.text, "chips", q.chips));
    };
    // Remembered so that the XP of all quests finished by this match appears as one breakdown
    // entry.
    const int quest_xp_before = xp;
    for (const QuestDef* q : daily_quests(day)) progress_quest(*q);
    progress_quest(*weekly_quest(week_of(day)));
    if (xp > quest_xp_before) breakdown.push_back(Json::array({"Encargos", xp - quest_xp_before}));

    const int level_before = level_for(p.xp);
    p.xp += xp;
    const int level_after = level_for(p.xp);
    if (level_after > level_before) {
        reward["level_up"] = true;
        // Pays for each level gained, so rising two levels at once gives twice LEVEL_UP_CHIPS.
        chips += T::LEVEL_UP_CHIPS * (level_after - level_before);
        add_band_titles(p);
    }

    // Runs after the counters and the streak are final, so a feat reached by this match is granted
    // at once. Feats pay chips but no XP, so the level need not be computed again.
    for (const auto& f : T::FEATS) {
        if (p.feats.count(std::string(f.id)) || metric_value(p, f.metric) < f.target) continue;
        p.feats.emplace(f.id);
        chips += f.chips;
        if (!f.title.empty()) p.titles.emplace(f.title);
        reward["achievements"].push_back(record("name", f.name, "title", f.title));
    }

    p.chips += chips;
    reward["xp_gain"] = xp;
    reward["chips_gain"] = chips;
    reward["streak"] = p.stats.streak;
    reward["streak_chips"] = streak_chips;
    put_level(reward, p.xp);
    return reward;
}

Json Progression::progress_keys(const Progress& p, int64_t day) {
    Json out = level_keys(p.xp);
    out["chips"] = p.chips;
    out["bot_cap"] = T::BOT_CAP;
    out["bot_left"] = bot_left(p, day);
    out["titles"] = Json(std::vector<std::string>(p.titles.begin(), p.titles.end()));
    const Stats& s = p.stats;
    // A streak is only alive while yesterday or today had a match.
    const int streak = p.last_day >= day - 1 ? s.streak : 0;
    out["stats"] = record("streak", streak, "games", s.games, "wins", s.wins, "human_games", s.human_games,
                          "rounds", s.rounds, "rescues", s.rescues, "pacts", s.pacts, "gulags", s.gulags,
                          "best_win_streak", s.best_win_streak);
    Json chars = Json::array();
    // Known characters come first in the fixed order of Avatar::IDS, with zeros for those not yet
    // played.
    for (const auto id : Avatar::IDS) {
        const auto it = p.chars.find(std::string(id));
        const CharStats c = it == p.chars.end() ? CharStats{} : it->second;
        chars.push_back(record("char", id, "games", c.games, "wins", c.wins));
    }
    // Stored ids that Avatar does not know are appended, so their games are not lost from the
    // answer.
    for (const auto& [id, c] : p.chars)
        if (Avatar::index_of(id) < 0) chars.push_back(record("char", id, "games", c.games, "wins", c.wins));
    out["chars"] = std::move(chars);
    Json quests = Json::array();
    for (const QuestDef* q : daily_quests(day)) quests.push_back(quest_record(*q, "Diario", p));
    quests.push_back(quest_record(*weekly_quest(week_of(day)), "Semanal", p));
    out["quests"] = std::move(quests);
    Json feats = Json::array();
    for (const auto& f : T::FEATS)
        feats.push_back(record("name", f.name, "desc", f.desc, "done", p.feats.count(std::string(f.id)) > 0,
                               "chips", f.chips, "title", f.title));
    out["achievements"] = std::move(feats);
    return out;
}

}  // namespace vesko

// Progression rules as plain functions: levels, the bot cap, streaks, quests,
// feats and the reward record of one match.
#include "perfil/progression.h"

#include <gtest/gtest.h>

#include <QString>

#include "perfil/perfil_service.h"

namespace vesko {
namespace {

using T = ProgressionTable;

// Builds a lost match by default; pass true for a win. Fields not set here keep the MatchLine
// defaults, so a test that needs rescues, pacts, gulags or a leaver sets them on its own copy.
MatchLine line(bool won = false) {
    MatchLine l;
    l.pid = std::string(64, 'a');
    l.name = "Ana";
    l.character = "monja";
    l.won = won;
    return l;
}

// Each breakdown entry is a pair of label and amount, so e[1] is the xp of one item. Tests compare
// this sum with xp_gain to prove that the list shown to the player accounts for the whole gain.
int64_t breakdown_sum(const Json& reward) {
    int64_t sum = 0;
    for (const auto& e : reward["breakdown"]) sum += e[1].get<int64_t>();
    return sum;
}

TEST(Progression, LevelsGrowAndStopAtTheLast) {
    EXPECT_EQ(Progression::level_floor(1), 0);
    EXPECT_EQ(Progression::level_floor(2), T::LEVEL_BASE);
    EXPECT_EQ(Progression::level_floor(3), 2 * T::LEVEL_BASE + T::LEVEL_STEP);
    // Stops before MAX_LEVEL because each pass needs the floor of the level above. Both sides of
    // every boundary are probed: 249 xp is still level 2, while 250 is already level 3.
    for (int level = 1; level < T::MAX_LEVEL; ++level) {
        const int64_t floor = Progression::level_floor(level), next = Progression::level_floor(level + 1);
        ASSERT_LT(floor, next);
        EXPECT_EQ(Progression::level_for(next - 1), level);
        EXPECT_EQ(Progression::level_for(next), level + 1);
    }
    // Xp past the last floor does not raise the level. There level_next equals level_floor, so
    // code that divides by their difference must check max_level first.
    const Json top = Progression::level_keys(Progression::level_floor(T::MAX_LEVEL) + 99999);
    EXPECT_EQ(top["level"], T::MAX_LEVEL);
    EXPECT_TRUE(top["max_level"].get<bool>());
    EXPECT_EQ(top["level_next"], top["level_floor"]);
    // These literals pin the table's actual values: the second level starts at 100 and the third
    // at 250, so changing LEVEL_BASE or LEVEL_STEP means updating them too.
    const Json low = Progression::level_keys(150);
    EXPECT_EQ(low["level"], 2);
    EXPECT_EQ(low["level_floor"], 100);
    EXPECT_EQ(low["level_next"], 250);
    EXPECT_FALSE(low["max_level"].get<bool>());
    EXPECT_EQ(Progression::level_title(1), "Alma en pena");
    EXPECT_EQ(Progression::level_title(T::MAX_LEVEL), "Señor del Infierno");
}

TEST(Progression, WeeksStartOnMonday) {
    // 2026-12-28 was a Monday, 2026-12-27 a Sunday.
    const int64_t monday = Progression::day_of(1798416000);
    // The timestamp is day 20815. Six days later is the Sunday of the same week, while the day
    // before belongs to the previous week, whose number is exactly one lower.
    EXPECT_EQ(Progression::week_of(monday), Progression::week_of(monday + 6));
    EXPECT_EQ(Progression::week_of(monday - 1) + 1, Progression::week_of(monday));
    // Days round down, not toward zero. Plain integer division would put the second before the
    // epoch on day 0, together with the whole day after it.
    EXPECT_EQ(Progression::day_of(-1), -1);
}

TEST(Progression, RewardAddsUpAndWinsCount) {
    Progress p = Progression::fresh();
    const Json r = Progression::apply_match(p, line(true), {.rounds = 6, .humans_started = 3}, 20000);
    EXPECT_FALSE(r["short"].get<bool>());
    EXPECT_EQ(r["xp_gain"].get<int64_t>(), breakdown_sum(r));
    EXPECT_EQ(p.xp, r["xp"].get<int64_t>());
    // A fresh profile already holds START_CHIPS, so the reward is checked as an addition to that
    // balance, whereas xp starts from zero.
    EXPECT_EQ(p.chips, T::START_CHIPS + r["chips_gain"].get<int64_t>());
    EXPECT_EQ(p.stats.games, 1);
    EXPECT_EQ(p.stats.wins, 1);
    EXPECT_EQ(p.stats.human_games, 1);
    EXPECT_EQ(p.stats.rounds, 6);
    EXPECT_EQ(p.chars["monja"], (CharStats{1, 1}));
    // The first win is a feat; a flawless one too.
    std::set<std::string> feats;
    for (const auto& a : r["achievements"]) feats.insert(a["name"].get<std::string>());
    EXPECT_TRUE(feats.count("Primera sangre"));
    EXPECT_TRUE(feats.count("Sin un rasguño"));
    EXPECT_TRUE(p.titles.count("Intocable"));
    EXPECT_FALSE(r["capped"].get<bool>());
    for (const char* key : {"level", "level_title", "level_up", "level_floor", "level_next", "quests_done",
                            "streak", "streak_chips"})
        EXPECT_TRUE(r.contains(key)) << key;
}

TEST(Progression, ShortMatchesAndLeaversEarnNothing) {
    Progress p = Progression::fresh();
    const Progress before = p;
    // One round below the minimum is the closest match that still counts as short. The whole
    // Progress must stay equal, so not even the games counter or the streak may move.
    const Json s =
        Progression::apply_match(p, line(true), {.rounds = T::MIN_ROUNDS - 1, .humans_started = 2}, 1);
    EXPECT_TRUE(s["short"].get<bool>());
    EXPECT_EQ(p, before);
    // A leaver is treated differently from a short match: the game is recorded but pays nothing,
    // and the win is dropped although won is true. The games counter ends at 1 because the short
    // match above added none.
    MatchLine gone = line(true);
    gone.left = true;
    const Json l = Progression::apply_match(p, gone, {.rounds = 8, .humans_started = 2}, 1);
    EXPECT_EQ(l["xp_gain"], 0);
    EXPECT_EQ(l["chips_gain"], 0);
    EXPECT_EQ(p.xp, 0);
    EXPECT_EQ(p.stats.games, 1);
    EXPECT_EQ(p.stats.wins, 0);
}

// With humans_started at 1 the player faced only bots. Twenty wins on one day are enough to use up
// the allowance, and the later matches show what lifts the limit: a second person, or a new day.
TEST(Progression, BotXpIsCappedPerDayButNotWithPeople) {
    Progress p = Progression::fresh();
    const int64_t day = 20000;
    int64_t bot_xp = 0;
    bool capped = false;
    for (int i = 0; i < 20; ++i) {
        // Holds the xp total before the match, which is compared below with the reported gain.
        const int64_t quests_before = p.xp;
        const Json r = Progression::apply_match(p, line(true), {.rounds = 10, .humans_started = 1}, day);
        // Quest xp (\"Encargos\") is paid outside the bot cap, so it is taken out before adding
        // up. Everything else in the gain counts toward the cap, and a new uncapped item would
        // break the exact sum below.
        int64_t quest_xp = 0;
        for (const auto& e : r["breakdown"])
            if (e[0] == "Encargos") quest_xp += e[1].get<int64_t>();
        bot_xp += r["xp_gain"].get<int64_t>() - quest_xp;
        EXPECT_EQ(p.xp - quests_before, r["xp_gain"].get<int64_t>());
        EXPECT_EQ(r["xp_gain"].get<int64_t>(), breakdown_sum(r));
        capped = capped || r["capped"].get<bool>();
    }
    EXPECT_TRUE(capped);
    // The total must hit the cap exactly, so a match that would cross it is paid only the part
    // that is left.
    EXPECT_EQ(bot_xp, T::BOT_CAP);
    EXPECT_EQ(Progression::bot_left(p, day), 0);
    const Json people = Progression::apply_match(p, line(false), {.rounds = 10, .humans_started = 2}, day);
    EXPECT_FALSE(people["capped"].get<bool>());
    EXPECT_GT(people["xp_gain"].get<int>(), 0);
    // The allowance depends on the day asked about: the same profile has nothing left today and
    // the full BOT_CAP tomorrow, without any match having been played in between.
    EXPECT_EQ(Progression::bot_left(p, day + 1), T::BOT_CAP);
    const Json next = Progression::apply_match(p, line(false), {.rounds = 10, .humans_started = 1}, day + 1);
    EXPECT_FALSE(next["capped"].get<bool>());
}

TEST(Progression, StreakOfDaysGrowsAndBreaks) {
    Progress p = Progression::fresh();
    const MatchInfo info{.rounds = 4, .humans_started = 2};
    EXPECT_EQ(Progression::apply_match(p, line(), info, 100)["streak"], 1);
    const Json second = Progression::apply_match(p, line(), info, 101);
    EXPECT_EQ(second["streak"], 2);
    // Streak chips grow with the length of the streak, so the second day pays twice STREAK_CHIPS.
    EXPECT_EQ(second["streak_chips"], 2 * T::STREAK_CHIPS);
    // A second match the same day keeps the streak and pays no streak chips again.
    const Json again = Progression::apply_match(p, line(), info, 101);
    EXPECT_EQ(again["streak"], 2);
    EXPECT_EQ(again["streak_chips"], 0);
    // The last match was on day 101 and day 102 was missed, so on day 103 the streak already reads
    // 0 before anything is played. The next match then starts a new one at 1.
    EXPECT_EQ(Progression::progress_keys(p, 103)["stats"]["streak"], 0);
    EXPECT_EQ(Progression::apply_match(p, line(), info, 103)["streak"], 1);
}

// Thirty matches on a single day keep the same daily and weekly quests in force throughout, and
// the rescue, pact and gulag in each match let quests of those kinds advance as well.
TEST(Progression, QuestsAndFeatsPayOnce) {
    Progress p = Progression::fresh();
    const int64_t day = 4242;
    const MatchInfo info{.rounds = 20, .humans_started = 2};
    std::map<std::string, int> paid;
    MatchLine busy = line(true);
    busy.rescues = busy.pacts = busy.gulags = 1;
    for (int i = 0; i < 30; ++i) {
        const Json r = Progression::apply_match(p, busy, info, day);
        // Quests and feats share one map keyed by their visible text, so a quest worded exactly
        // like a feat's name would be counted twice and fail the check.
        for (const auto& q : r["quests_done"]) ++paid[q["text"].get<std::string>()];
        for (const auto& a : r["achievements"]) ++paid[a["name"].get<std::string>()];
    }
    for (const auto& [text, times] : paid) EXPECT_EQ(times, 1) << text;
    const Json keys = Progression::progress_keys(p, day);
    for (const auto& q : keys["quests"]) {
        EXPECT_TRUE(q["done"].get<bool>()) << q["text"];
        // Thirty matches carry the counts well past the targets, so equality here means the
        // reported progress stops at the target.
        EXPECT_EQ(q["progress"], q["target"]);
    }
    // The weekly quest follows the daily ones, hence the extra one. This has to be an ASSERT,
    // since back() on an empty list is undefined.
    ASSERT_EQ(keys["quests"].size(), size_t(T::DAILY_COUNT + 1));
    EXPECT_EQ(keys["quests"].back()["tipo"], "Semanal");
    EXPECT_TRUE(paid.count("Imparable"));
    EXPECT_TRUE(p.titles.count("Imparable"));
}

TEST(Progression, DailyQuestsRotate) {
    std::set<std::string_view> seen;
    for (int64_t day = 0; day < 7; ++day) {
        const auto qs = Progression::daily_quests(day);
        ASSERT_EQ(qs.size(), size_t(T::DAILY_COUNT));
        EXPECT_NE(qs[0]->id, qs[1]->id);
        EXPECT_NE(Progression::daily_quests(day + 1)[0]->id, qs[0]->id);
        // The set stores views, not copies, so it relies on the id text outliving the list
        // returned for each day.
        for (auto* q : qs) seen.insert(q->id);
    }
    // A week of rotation must reach every entry of the DAILY table, so adding quests there may
    // need a longer loop or a faster rotation.
    EXPECT_EQ(seen.size(), T::DAILY.size());
}

TEST(Progression, RenameCostRisesAndShopIsSound) {
    // The first rename is free, later ones cost more, and the price levels off at RENAME_MAX
    // however many renames came before.
    EXPECT_EQ(Progression::rename_cost(0), 0);
    EXPECT_LT(Progression::rename_cost(1), Progression::rename_cost(2));
    EXPECT_EQ(Progression::rename_cost(1000), T::RENAME_MAX);
    std::set<std::string_view> ids;
    for (const auto& item : T::SHOP) {
        EXPECT_TRUE(ids.insert(item.id).second) << item.id;
        EXPECT_GT(item.cost, 0);
        if (item.kind == "color") {
            EXPECT_EQ(item.value.size(), 6u);
        }
        if (item.kind == "title") {
            // The limit is counted in UTF-16 units, not bytes: \"Señor\" takes 6 bytes in UTF-8
            // but counts as 5. The length is passed explicitly because the value need not end in a
            // null.
            EXPECT_LE(QString::fromUtf8(item.value.data(), qsizetype(item.value.size())).size(), 24);
        }
    }
    EXPECT_NE(Progression::shop_item("emotes_pack"), nullptr);
    EXPECT_EQ(Progression::shop_item("nada"), nullptr);
}

TEST(PerfilNames, CleaningAndUserNames) {
    // The control character is dropped and the spaces around it collapse into one, besides the
    // trimming at both ends.
    EXPECT_EQ(PerfilService::clean_name("  Ana \a  Bel   "), "Ana Bel");
    EXPECT_EQ(PerfilService::clean_name("abcdefghijklmnopqrst"), "abcdefghijklmnop");
    // A zero-width space counts as nothing visible, so the result can be empty and callers have to
    // deal with that.
    EXPECT_EQ(PerfilService::clean_name("\xe2\x80\x8b  "), "");
    // The 16th character is the space, so cutting at 16 leaves it at the end. Trimming must
    // therefore also happen after the cut, which gives 15 letters.
    EXPECT_EQ(PerfilService::clean_name("abcdefghijklmno pq"), "abcdefghijklmno");
    struct Case {
        const char* user;
        bool ok;
    };
    // Two characters are too few and 17 too many. Letters beyond ASCII are accepted, but spaces
    // and plus signs are not.
    for (const Case c : {Case{"ana", true}, Case{"ab", false}, Case{"a_b-c.d", true}, Case{"señor", true},
                         Case{"con espacio", false}, Case{"abcdefghijklmnopq", false}, Case{"a+b", false}})
        EXPECT_EQ(PerfilService::valid_user(c.user), c.ok) << c.user;
    // Lowercasing has to cover accented letters, which a byte-by-byte ASCII conversion would leave
    // unchanged.
    EXPECT_EQ(PerfilService::name_key("ÑandÚ"), "ñandú");
}

}  // namespace
}  // namespace vesko

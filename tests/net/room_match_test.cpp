// The room's match: how it is made from the room, the checks of "act" in their
// order, states that show each seat only its own, seeded bot rooms played to
// their over message and report, the same seed giving the same match, and
// the senses that mute voice and blur other seats' skills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avatar.h"
#include "core/game.h"
#include "net/protocol.h"
#include "net/room.h"
#include "support/game_probe.h"
#include "support/room_fixture.h"

using namespace vesko;
using namespace vesko::testing;

namespace {

constexpr int ANA = 1, BEA = 2, CAR = 3;

#if defined(__SANITIZE_ADDRESS__)
// Fewer rooms under AddressSanitizer, which makes each match much slower.
constexpr int BOT_ROOMS = 8;
constexpr int HUMAN_ROOMS = 4;
#else
constexpr int BOT_ROOMS = 40;
// The humans, bots and laws of the matches below repeat every 12 rooms, so 16 rooms go through
// every mix.
constexpr int HUMAN_ROOMS = 16;
#endif

// The tests pick styles by index, so the order decides which bot sits where in a seeded room.
const std::vector<std::string> BOT_STYLES = {"azar", "agresivo", "prudente", "equilibrado"};

// The room's own match, for tests that set a sense as a match would.
Game& match_of(Room& r) {
    // Room gives its match out as const. The cast lets a test take a body part away without
    // playing until that happens.
    return const_cast<Game&>(*r.game());
}

}  // namespace

TEST(RoomStart, TheMatchIsMadeFromTheRoom) {
    RoomFixture f(31);
    f.join(ANA, "Ana");
    f.send(ANA, {{"t", "opts"}, {"max_players", 6}, {"skills", false}, {"laws", true}});
    // Joining in this order puts Ana at seat 0, a bot at 1, Bea at 2 and a bot at 3, which is why
    // the log header must name 0 and 2 as the manual seats.
    f.add_bot(ANA, "azar");
    f.join(BEA, "Bea");
    f.add_bot(ANA, "prudente");
    f.send(ANA, {{"t", "avatar"}, {"av", 17}});  // 17 reduces to 1
    f.send(BEA, {{"t", "avatar"}, {"av", 1}});   // taken by Ana: the next free one
    // The host may choose for a bot's seat by naming it. Without "seat" the wish is for the
    // sender's own.
    f.send(ANA, {{"t", "avatar"}, {"seat", 1}, {"av", 9}});
    const Json lobby = f.last(BEA, "room");
    std::vector<int> avs;
    for (const Json& s : lobby["seats"])
        if (s["kind"] != "empty") avs.push_back(s["av"]);
    // The lobby lists empty seats as well, and the loop above skips them because they have no
    // character to compare.
    ASSERT_EQ(avs.size(), 4u);
    EXPECT_EQ(avs[0], 1);
    EXPECT_EQ(avs[2], 2);
    EXPECT_EQ(avs[1], 9);

    f.clear();
    f.start(ANA);
    ASSERT_EQ(f.room.state(), "playing");
    const Game& g = *f.room.game();
    const auto headers = f.log_headers();
    ASSERT_EQ(headers.size(), 1u) << "the match writes its log into the user folder";
    const Json& o = headers[0]["opts"];
    EXPECT_EQ(headers[0]["players"], 4);
    EXPECT_EQ(o["skills"], false);
    EXPECT_EQ(o["laws"], true);
    EXPECT_EQ(o["gulag"], true);
    EXPECT_EQ(o["manual"], (Json{0, 2}));
    EXPECT_EQ(o["chars"], Json(avs));
    EXPECT_EQ(o["logdir"], Game::default_logdir());
    for (int s = 0; s < 4; ++s) EXPECT_EQ(g.players[s].char_id, Avatar::IDS[avs[s]]) << s;
    const auto seed = headers[0]["seed"];
    ASSERT_TRUE(seed.is_number_integer());
    EXPECT_GE(seed.get<int64_t>(), 0);
    // The seed fits 32 unsigned bits, from 0 to 4294967295, and is logged as a whole number so
    // that the match can be built again from its header.
    EXPECT_LE(seed.get<int64_t>(), 4294967295LL);

    // Room records to all first, the list holding only the match's seats.
    for (int sid : {ANA, BEA}) {
        ASSERT_FALSE(f.inbox[sid].empty());
        // A client must know the room is playing before it gets a state, so the order in the inbox
        // matters and not just the presence of both.
        EXPECT_EQ(f.inbox[sid][0]["t"], "room");
        const Json r = f.last(sid, "room");
        EXPECT_EQ(r["state"], "playing");
        // Four and not six: the two empty seats are gone from the list once the match starts.
        EXPECT_EQ(r["seats"].size(), 4u);
        const auto states = f.all(sid, "state");
        ASSERT_FALSE(states.empty());
        EXPECT_EQ(states[0]["seq"], 1);
        EXPECT_EQ(states[0]["n"], 4);
    }
    // A seat's wish is its assigned character, kept for the rematch.
    for (int s = 0; s < 4; ++s) EXPECT_EQ(f.last(ANA, "room")["seats"][s]["av"], avs[s]);
}

TEST(RoomAct, EveryCheckComesInItsOrderAndARefusalChangesNothing) {
    RoomFixture f(32);
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    // A discarded Json value stands for a field that is left out. Null would not do, as it would
    // be sent as a value.
    auto act = [&](int sid, const Json& seq, const Json& i) {
        Json m = {{"t", "act"}};
        if (!seq.is_discarded()) m["seq"] = seq;
        if (!i.is_discarded()) m["i"] = i;
        f.send(sid, m);
    };
    const Json none(Json::value_t::discarded);
    // The sequence number is no number either, yet the answer is about the missing match: that
    // check comes before the look at the fields.
    act(ANA, "x", 0);
    EXPECT_EQ(f.last(ANA, "error"), Proto::err("bad_msg", "no hay partida"));

    f.start(ANA);
    const int me = f.decider();
    ASSERT_GE(me, 0);
    const int other = me == ANA ? BEA : ANA;
    const int seq = f.room.seq();
    const int n = int(f.last(me, "state")["legal"].size());
    // Most rows break more than one rule, and the error shows which check comes first. For
    // example, the other player with index n + 5 is both out of turn and out of range, and must
    // get "stale".
    const struct {
        int sid;
        Json seq, i;
        Json error;
    } cases[] = {
        // Whole numbers are checked before the state and the turn.
        {other, "1", 0, Proto::err("bad_msg", "bad_msg")},
        {me, seq, 1.5, Proto::err("bad_msg", "bad_msg")},
        {me, seq, none, Proto::err("bad_msg", "bad_msg")},
        {me, none, 0, Proto::err("bad_msg", "bad_msg")},
        {me, Json::array({seq}), 0, Proto::err("bad_msg", "bad_msg")},
        {other, seq, "0", Proto::err("bad_msg", "bad_msg")},
        {me, seq - 1, none, Proto::err("bad_msg", "bad_msg")},
        // The state and the turn before the range.
        {other, seq, n + 5, Proto::err("stale", "estado antiguo")},
        {other, seq, 0, Proto::err("stale", "estado antiguo")},
        {me, seq - 1, n + 5, Proto::err("stale", "estado antiguo")},
        {me, seq + 1, 0, Proto::err("stale", "estado antiguo")},
        {me, seq, -1, Proto::err("bad_msg", "acción fuera de rango")},
        {me, seq, n, Proto::err("bad_msg", "acción fuera de rango")},
    };
    const std::size_t log_size = f.room.game()->log.size();
    for (const auto& c : cases) {
        f.clear();
        act(c.sid, c.seq, c.i);
        EXPECT_EQ(f.all(c.sid, "error"), std::vector<Json>{c.error}) << c.seq << " " << c.i;
        // One message in all: the sender's error. The other player gets neither the error nor a
        // new state.
        EXPECT_EQ(f.total(ANA) + f.total(BEA), 1u) << "only the sender hears of it";
        EXPECT_EQ(f.room.seq(), seq);
        EXPECT_EQ(f.room.game()->log.size(), log_size);
    }
    f.clear();
    // The last legal index. The table above had n refused, so the two together fix the upper end
    // of the range.
    act(me, seq, n - 1);
    EXPECT_EQ(f.room.seq(), seq + 1);
    EXPECT_EQ(f.count(me, "error"), 0u);
    EXPECT_EQ(f.last(other, "state")["seq"], seq + 1);

    Rng pick(1);
    f.play_out(pick);
    ASSERT_EQ(f.room.state(), "over");
    f.clear();
    // Once the match has ended that is checked first, so even fields that are not numbers get
    // "stale" and not "bad_msg".
    act(ANA, "x", "y");
    EXPECT_EQ(f.all(ANA, "error"), std::vector<Json>{Proto::err("stale", "la partida ha terminado")});
}

TEST(RoomMatch, NoStateShowsASeatWhatIsNotItsOwn) {
    int flashes = 0;
    for (int r = 0; r < HUMAN_ROOMS; ++r) {
        SCOPED_TRACE(r);
        RoomFixture f(1000 + r);
        f.watch_states(true);
        // Even rooms have two humans and odd ones three. With up to two bots the table holds at
        // most five, within the limit of six.
        const int humans = 2 + r % 2;
        f.join(ANA, "Ana");
        f.join(BEA, "Bea");
        if (humans == 3) f.join(CAR, "Car");
        for (int b = 0; b < r % 3; ++b) f.add_bot(ANA, BOT_STYLES[b]);
        f.send(ANA, {{"t", "opts"}, {"max_players", 6}, {"skills", true}, {"laws", r % 4 != 1}});
        f.start(ANA);
        Rng pick(uint64_t(r) + 1);
        f.play_out(pick);
        // A fatal failure inside a helper only leaves that helper, so the test has to stop here by
        // itself.
        if (::testing::Test::HasFatalFailure()) return;
        const Game& g = *f.room.game();
        // Added up over the rooms, since a single match may well end without an eyeless player
        // seeing a skill.
        flashes += f.flashes;
        const std::vector<std::string> names = taken_names(f.last(ANA, "room"));
        std::vector<ReportSeat> report;
        for (int s = 0; s < humans; ++s) {
            // Works because the session ids are consecutive and the humans joined first, in that
            // order: seat 0 is session 1 and seat 2 is session 3.
            const int sid = ANA + s;
            // The cursor counts the events a session has received, so reaching the log's size
            // means that none was held back, not even at the end.
            EXPECT_EQ(f.cursor[sid], g.log.size()) << "every event reached seat " << s;
            EXPECT_EQ(f.all(sid, "over"), std::vector<Json>{expected_over(g, names)});
            report.push_back({s, sid, names[s], false});
        }
        EXPECT_GT(f.states_checked, 0);
        ASSERT_EQ(f.reports.size(), 1u);
        EXPECT_EQ(f.reports[0], expected_report(g, report));
        EXPECT_EQ(f.room.match_report(), f.reports[0]);
    }
    EXPECT_GT(flashes, 0) << "no eyeless viewer met another seat's skill";
}

TEST(RoomMatch, SeededBotRoomsPlayToTheirOverAndReport) {
    for (int r = 0; r < BOT_ROOMS; ++r) {
        SCOPED_TRACE(r);
        RoomFixture f(5000 + r);
        // Ana never answers, so her deadline of 1 ms runs out on every turn and the bot plays for
        // her.
        f.room.turn_ms = 1;  // the host lets the bot decide every time
        // From 2 to 6 players, a full table at most.
        const int n = 2 + r % 5;
        // The remainder of r by 4 gives the four mixes: 0 has both rules, 1 only laws, 2 only
        // skills and 3 neither.
        const bool skills = r % 2 == 0, laws = r % 4 < 2;
        f.join(ANA, "Ana");
        f.send(ANA, {{"t", "opts"}, {"max_players", 6}, {"skills", skills}, {"laws", laws}});
        // Seat 0 is Ana's, and decisions made for a human follow this style. The list must have it
        // first for the replay below to match.
        std::vector<std::string> styles = {"equilibrado"};
        for (int b = 1; b < n; ++b) {
            // The styles rotate with the room: in room 9, with six players, seats 1 to 5 take
            // indices 2, 3, 0, 1 and 2.
            styles.push_back(BOT_STYLES[(r + b) % 4]);
            f.add_bot(ANA, styles.back());
        }
        f.start(ANA);
        // Every third room loses its only human at once: bots alone play it out.
        const bool leaves = r % 3 == 2;
        if (leaves) f.room.leave(ANA, f.now);
        // The limit only ends the loop for a match that never finishes, and the check after it
        // then fails.
        for (int k = 0; k < 100000 && f.room.state() == "playing"; ++k) f.advance(1);
        ASSERT_EQ(f.room.state(), "over");
        const Game& g = *f.room.game();
        ASSERT_TRUE(g.is_over());
        EXPECT_EQ(f.count(ANA, "error"), 0u);

        const auto headers = f.log_headers();
        ASSERT_EQ(headers.size(), 1u);
        EXPECT_EQ(headers[0]["opts"]["skills"], skills);
        EXPECT_EQ(headers[0]["opts"]["laws"], laws);
        auto shadow = shadow_of(headers[0]);
        // The shadow plays the whole match without a room or a clock, from the logged seed and the
        // styles alone. Equal logs show that the room's timing and Ana's leaving do not change
        // what the bots decide.
        bot_play(*shadow, headers[0]["seed"].get<int64_t>(), styles);
        expect_same_log(*shadow, g);

        ASSERT_EQ(f.reports.size(), 1u);
        EXPECT_EQ(f.reports[0], expected_report(g, {{0, ANA, "Ana", leaves}}));
        if (leaves) {
            EXPECT_EQ(f.count(ANA, "over"), 0u);
            // During play the reserve would still hold the room, but after the end nothing is left
            // to come back to.
            EXPECT_TRUE(f.room.is_dead(f.now)) << "no human seat and no match to keep";
            continue;
        }
        EXPECT_EQ(f.all(ANA, "over"), std::vector<Json>{expected_over(g, taken_names(f.last(ANA, "room")))});
        const Json last = f.last(ANA, "state");
        EXPECT_EQ(last["over"], true);
        EXPECT_EQ(last["legal"], Json::array());
        EXPECT_EQ(last["deadline"], 0);
        EXPECT_EQ(f.last(ANA, "room")["state"], "over");
    }
}

TEST(RoomMatch, TheSameSeedAndChoicesGiveTheSameMatch) {
    // The players, the bot and the picker's seed are fixed, so only the room's seed can make two
    // runs differ.
    auto play = [](std::optional<uint64_t> seed, std::vector<Json>& log, Json& header) {
        RoomFixture f(seed);
        f.join(ANA, "Ana");
        f.join(BEA, "Bea");
        f.add_bot(ANA, "agresivo");
        f.start(ANA);
        Rng pick(9);
        f.play_out(pick);
        // The events are copied out, because the room and its log are gone when this lambda
        // returns.
        for (const Event& e : f.room.game()->log) log.push_back(*e);
        header = f.log_headers().at(0);
    };
    std::vector<Json> a, b, c;
    Json ha, hb, hc;
    play(41, a, ha);
    play(41, b, hb);
    play(42, c, hc);
    EXPECT_EQ(ha["seed"], hb["seed"]);
    EXPECT_EQ(a, b);
    EXPECT_NE(ha["seed"], hc["seed"]);
    // Rooms made without a seed draw from an unseeded source.
    std::vector<Json> d, e;
    Json hd, he;
    play(std::nullopt, d, hd);
    play(std::nullopt, e, he);
    EXPECT_NE(hd["seed"], he["seed"]);
}

TEST(RoomMatch, AVoicelessSeatIsNotRelayedDuringPlay) {
    RoomFixture f(33);
    f.room.bot_delay_ms = 700;
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.join(CAR, "Car");
    f.start(ANA);
    // Ana is at seat 0. She loses her tongue straight in the engine, so the room has to look at
    // the match when a voice message comes in and cannot rely on a state it sent.
    GameProbe{match_of(f.room)}.lose_part(0, LENGUA);
    f.clear();
    f.send(ANA, {{"t", "voice"}, {"d", "QUJD"}});
    EXPECT_EQ(f.count(BEA, "voice") + f.count(CAR, "voice"), 0u);
    // Bea can still speak, and Ana, though mute, hears her. Only the sender's loss counts.
    f.send(BEA, {{"t", "voice"}, {"d", "QUJD"}});
    EXPECT_EQ(f.all(ANA, "voice"), (std::vector<Json>{{{"t", "voice"}, {"seat", 1}, {"d", "QUJD"}}}));
    EXPECT_EQ(f.count(CAR, "voice"), 1u);
    // Once the match is over the seat speaks again.
    Rng pick(2);
    f.play_out(pick, 100);
    f.clear();
    f.send(ANA, {{"t", "voice"}, {"d", "QUJD"}});
    EXPECT_EQ(f.count(BEA, "voice") + f.count(CAR, "voice"), 2u);
}

TEST(RoomMatch, AnEyelessViewerGetsOtherSeatsSkillsAsAFlash) {
    RoomFixture f(34);
    f.room.bot_delay_ms = 700;
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.add_bot(ANA);
    f.start(ANA);
    GameProbe{match_of(f.room)}.lose_part(0, OJOS);
    // One event of each kind that matters to the viewer at seat 0: another seat's skill, the
    // viewer's own skill, and something that is no skill.
    const std::vector<Json> events = {
        {{"t", "skill"}, {"player", 2}, {"skill", "x"}, {"msg", "Azrael juega x."}},
        {{"t", "skill"}, {"player", 0}, {"skill", "y"}, {"msg", "Ana juega y."}},
        {{"t", "draw"}, {"player", 2}, {"msg", "Azrael roba."}},
    };
    // The flash still tells which seat played but drops the skill's name and its message. Players
    // are counted from 1 in the text, so player 2 is "Jugador 3".
    const Json flash = {{"t", "skill"},
                        {"player", 2},
                        {"flash", true},
                        {"msg", "Un destello: algo se añade a la jugada de Jugador 3."}};
    EXPECT_EQ(f.room.filter_events(events, 0), (Json{flash, events[1], events[2]}));
    // Bea has her eyes, so the same events reach her unchanged. The filter works per viewer and
    // not for the whole table.
    EXPECT_EQ(f.room.filter_events(events, 1), Json(events));
}

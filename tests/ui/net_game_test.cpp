// The online adapter fed with state messages built from a real engine's views.
#include "net/net_game.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/game.h"

namespace vesko {
namespace {

// A 3-seat match whose seat `waiting_for` must act; its state messages as the server writes them.
struct Match {
    // Three seats matter to the tests below: they expect n() to be 3 and pick another seat with (x
    // + 1) % 3.
    Game game{3, 7};

    // Reads the live game at each call, so calls with different `seq` describe one and the same
    // position as long as the test plays no move. `deadline` is the time left on arrival, in ms,
    // and the default 0 means no clock.
    Json state(int64_t seq, int you, Json events = Json::array(), int64_t deadline = 0) const {
        Json view;
        to_json(view, game.view(you));
        Json legal = Json::array();
        // Another seat gets an empty list. The order of this list matters, because an answer names
        // its action by position.
        if (game.waiting_for == you)
            for (const Action& a : game.legal_actions()) legal.push_back(a.to_json());
        return record("t", "state", "seq", seq, "you", you, "n", game.n, "waiting_for", game.waiting_for,
                      "round", game.round, "pa", game.pa, "over", false, "winner", -1, "view", view, "legal",
                      legal, "events", std::move(events), "deadline", deadline);
    }
};

// Consecutive numbers show which events survived: events(300, 150) carries k from 300 to 449.
Json events(int from, int count) {
    Json out = Json::array();
    for (int i = 0; i < count; ++i) out.push_back(record("t", "note", "k", from + i));
    return out;
}

// The two lambdas keep `this`, so an Adapter must stay where it was built: a copy would still
// write to the first one's `sent` and read its `now`. The clock moves only when a test changes
// `now`.
struct Adapter {
    int64_t now = 1000;
    std::vector<Json> sent;
    NetGame game{[this](const Json& m) { sent.push_back(m); }, [this] { return now; }};
};

TEST(NetGame, StatesAreTakenInSequenceOrder) {
    Match m;
    Adapter a;
    EXPECT_EQ(a.game.seq(), -1);
    // Taken at now = 1000 with 5000 ms left. After the extra second below, 4000 must remain.
    EXPECT_EQ(a.game.ingest(m.state(7, 0, events(0, 2), 5000)).size(), 2u);
    EXPECT_EQ(a.game.seq(), 7);
    EXPECT_EQ(a.game.n(), 3);
    EXPECT_EQ(a.game.you(), 0);
    EXPECT_EQ(a.game.players().size(), 3u);
    EXPECT_EQ(a.game.view(0), m.game.view(0));

    // An older state changes nothing.
    a.now += 1000;
    // Three events and a deadline of 90000 come with the old state, so a partial take would show
    // in the log or on the clock.
    EXPECT_TRUE(a.game.ingest(m.state(5, 0, events(10, 3), 90000)).empty());
    EXPECT_EQ(a.game.seq(), 7);
    EXPECT_EQ(a.game.log().size(), 2u);
    EXPECT_EQ(a.game.ms_left(), 4000);

    // A repeat refreshes the clock but brings no events and keeps `sent`.
    ASSERT_FALSE(a.game.legal_actions().empty());
    // Seat 0 has to be the one that acts here; with an empty list front() would be undefined.
    EXPECT_TRUE(a.game.apply(a.game.legal_actions().front()).accepted);
    EXPECT_TRUE(a.game.ingest(m.state(7, 0, events(20, 2), 8000)).empty());
    EXPECT_EQ(a.game.log().size(), 2u);
    EXPECT_EQ(a.game.ms_left(), 8000);
    EXPECT_TRUE(a.game.sent());

    // A new state clears it.
    EXPECT_EQ(a.game.ingest(m.state(8, 0, events(30, 1))).size(), 1u);
    EXPECT_FALSE(a.game.sent());
}

TEST(NetGame, MalformedStatesAreRefused) {
    Match m;
    const Json good = m.state(3, 0);
    // Each entry spoils one key of a good state. The largest int64 is about 9.22e18, so 1e19 is
    // already too big, and converting such a real, an infinity or NaN to an integer is undefined
    // in C++.
    const std::vector<std::pair<const char*, Json>> bad = {
        {"view", Json::array()}, {"view", "x"},  {"legal", Json::object()}, {"seq", "3"},
        {"seq", nullptr},        {"seq", 1e300}, {"seq", -1e300},           {"seq", 1e19},
        {"seq", HUGE_VAL},       {"seq", NAN}};
    for (const auto& [key, value] : bad) {
        // A fresh adapter per case, so that -1 can only mean that this state was refused.
        Adapter a;
        Json s = good;
        s[key] = value;
        a.game.ingest(s);
        EXPECT_EQ(a.game.seq(), -1) << key << " = " << value;
    }
    // Shared by the next two states: a refusal must not keep the adapter from taking a good state
    // afterwards.
    Adapter a;
    Json no_seq = good;
    no_seq.erase("seq");
    a.game.ingest(no_seq);
    EXPECT_EQ(a.game.seq(), -1);
    // A missing legal list reads as empty.
    Json no_legal = good;
    no_legal.erase("legal");
    a.game.ingest(no_legal);
    EXPECT_EQ(a.game.seq(), 3);
    EXPECT_TRUE(a.game.legal_actions().empty());
}

TEST(NetGame, LegalActionsOnlyForTheSeatThatActs) {
    Match m;
    const int acting = m.game.waiting_for;
    const int other = (acting + 1) % 3;
    Adapter a;
    // Built for the seat that waits, so the list starts empty and holds nothing but the actions
    // pushed below.
    Json s = m.state(1, other);
    // Even a list sent by mistake is not offered.
    for (const Action& act : m.game.legal_actions()) s["legal"].push_back(act.to_json());
    a.game.ingest(s);
    EXPECT_EQ(a.game.waiting_for(), acting);
    EXPECT_TRUE(a.game.legal_actions().empty());
    // The engine would allow this action; it is refused because this seat is not the one to act,
    // and nothing reaches `sent`.
    EXPECT_FALSE(a.game.apply(m.game.legal_actions().front()).accepted);
    EXPECT_TRUE(a.sent.empty());

    Adapter b;
    b.game.ingest(m.state(1, acting));
    EXPECT_EQ(b.game.legal_actions(), m.game.legal_actions());
}

TEST(NetGame, ApplySendsThePositionOncePerState) {
    Match m;
    Adapter a;
    a.game.ingest(m.state(4, m.game.waiting_for));
    const auto legal = a.game.legal_actions();
    // With two or more actions the last position differs from 0, so the two sends below can be
    // told apart.
    ASSERT_GE(legal.size(), 2u);

    // An action that is not on the list is refused before sending and does not use up the one send
    // of this state.
    Action outside("play");
    outside.card = "no_existe";
    const ApplyResult refused = a.game.apply(outside);
    EXPECT_FALSE(refused.accepted);
    EXPECT_TRUE(a.sent.empty());
    EXPECT_FALSE(a.game.sent());

    const std::size_t k = legal.size() - 1;
    const ApplyResult r = a.game.apply(legal[k]);
    EXPECT_TRUE(r.accepted);
    EXPECT_TRUE(r.events.empty());
    ASSERT_EQ(a.sent.size(), 1u);
    // The message holds the position in the list and the `seq` that the list came with, not the
    // action itself. The server needs both to find the move.
    EXPECT_EQ(a.sent[0], record("t", "act", "seq", 4, "i", int64_t(k)));
    EXPECT_TRUE(a.game.sent());

    // Same state, second try: refused, though the action is on the list.
    EXPECT_FALSE(a.game.apply(legal[0]).accepted);
    EXPECT_EQ(a.sent.size(), 1u);
    // Once the line is back the screen may send again for the same state.
    a.game.clear_sent();
    EXPECT_TRUE(a.game.apply(legal[0]).accepted);
    EXPECT_EQ(a.sent.back(), record("t", "act", "seq", 4, "i", 0));
}

TEST(NetGame, WholeRealsMatchWholeNumbers) {
    Match m;
    Adapter a;
    Json s = m.state(3, 0);
    s["waiting_for"] = 0;
    // A hand-made list. The action sought stands at position 1, so a match on the wrong entry
    // would send 0.
    s["legal"] = Json::array({record("type", "pass"), record("type", "choose", "value", 2)});
    a.game.ingest(s);
    Action chosen("choose");
    // The list holds the integer 2 and the action the real 2.0; both must count as the same value.
    chosen.value = Json(2.0);
    EXPECT_TRUE(a.game.apply(chosen).accepted);
    EXPECT_EQ(a.sent.back(), record("t", "act", "seq", 3, "i", 1));
}

TEST(NetGame, NothingIsSentOnceOver) {
    Match m;
    Adapter a;
    // Built for the acting seat with its full list, so `over` is the one thing that stops the
    // move.
    Json s = m.state(9, m.game.waiting_for);
    s["over"] = true;
    s["winner"] = 2;
    a.game.ingest(s);
    EXPECT_TRUE(a.game.is_over());
    EXPECT_EQ(a.game.winner(), 2);
    EXPECT_TRUE(a.game.legal_actions().empty());
    EXPECT_FALSE(a.game.apply(m.game.legal_actions().front()).accepted);
    EXPECT_TRUE(a.sent.empty());
}

TEST(NetGame, ClockCountsDownToZero) {
    Match m;
    Adapter a;
    a.game.ingest(m.state(1, 0, Json::array(), 0));
    a.now += 50;
    EXPECT_EQ(a.game.ms_left(), 0);
    // Arrives at now = 1050 and so ends at 4050. After 2500 ms 500 are left; 10000 ms later the
    // difference is -9500, which must read as 0.
    a.game.ingest(m.state(2, 0, Json::array(), 3000));
    EXPECT_EQ(a.game.ms_left(), 3000);
    a.now += 2500;
    EXPECT_EQ(a.game.ms_left(), 500);
    a.now += 10000;
    EXPECT_EQ(a.game.ms_left(), 0);

    // A deadline no whole number can hold reads as none.
    int64_t seq = 3;
    // Each round first sets a valid clock of 3000 ms, so a bad deadline that was merely ignored
    // would leave time showing. Unlike a bad `seq`, it does not cost the state: the state is taken
    // and has no clock. `seq - 1` is the number just used, since seq++ has already moved on.
    for (const Json& deadline : {Json(1e300), Json(-1e300), Json(1e19), Json(HUGE_VAL), Json(NAN)}) {
        a.game.ingest(m.state(seq++, 0, Json::array(), 3000));
        Json s = m.state(seq++, 0);
        s["deadline"] = deadline;
        a.game.ingest(s);
        EXPECT_EQ(a.game.seq(), seq - 1) << deadline;
        EXPECT_EQ(a.game.deadline_ms(), 0) << deadline;
        EXPECT_EQ(a.game.ms_left(), 0) << deadline;
    }
}

TEST(NetGame, LogKeepsTheLast400Events) {
    Match m;
    Adapter a;
    Json s = m.state(1, 0, events(0, 300));
    s["events"].push_back(5);  // not a record: skipped
    EXPECT_EQ(a.game.ingest(s).size(), 300u);
    // 300 + 150 = 450 events, 50 over the limit, so k = 0 to 49 drop out and the log runs from 50
    // to 449. The return value holds just the new ones.
    const auto added = a.game.ingest(m.state(2, 0, events(300, 150)));
    ASSERT_EQ(added.size(), 150u);
    EXPECT_EQ((*added.front())["k"], 300);
    ASSERT_EQ(a.game.log().size(), 400u);
    EXPECT_EQ((*a.game.log().front())["k"], 50);
    EXPECT_EQ((*a.game.log().back())["k"], 449);
}

TEST(NetGame, ViewOfAnotherSeatHidesWhatIsOwn) {
    Match m;
    Adapter a;
    const int you = m.game.waiting_for;
    Json s = m.state(1, you);
    // Written in by hand, so that there is a pending choice to hide from the other seat.
    s["view"]["pending"] = record("kind", "target", "from", you);
    a.game.ingest(s);
    EXPECT_EQ(a.game.pending(), record("kind", "target", "from", you));
    const View own = a.game.view(you);
    // Were the own hand empty, the empty hand of the other seat would prove nothing.
    ASSERT_FALSE(own.hand.empty());
    EXPECT_FALSE(own.pending.empty());
    const int other = (you + 1) % 3;
    const View v = a.game.view(other);
    EXPECT_EQ(v.me, other);
    EXPECT_TRUE(v.hand.empty());
    EXPECT_TRUE(v.secret.empty());
    EXPECT_TRUE(v.pending.empty());
    EXPECT_EQ(v.players, own.players);
    // Seat -1 stands for the own seat and hides nothing.
    EXPECT_EQ(a.game.view(-1), own);
}

TEST(NetGame, FieldsFallBackToTheView) {
    Match m;
    Adapter a;
    Json s = m.state(1, 1);
    // With these keys gone from the top level, the view is the one source left. Seat 1 is used
    // because a plain default of 0 would then fail.
    for (const char* k : {"you", "n", "waiting_for", "pa", "round"}) s.erase(k);
    a.game.ingest(s);
    const View v = m.game.view(1);
    EXPECT_EQ(a.game.you(), 1);
    EXPECT_EQ(a.game.n(), 3);
    EXPECT_EQ(a.game.waiting_for(), v.waiting_for);
    EXPECT_EQ(a.game.pa(), v.pa);
    EXPECT_EQ(a.game.round(), v.round);
}

TEST(NetGame, Norm) {
    // Whole reals below 1e15 become integers, and 1e15 itself stays real. Strings and object keys
    // that look like numbers are left alone, while values inside lists and objects are converted
    // at any depth shown here.
    const std::vector<std::pair<Json, Json>> cases = {
        {Json(42.0), Json(42)},
        {Json(-3.0), Json(-3)},
        {Json(2.5), Json(2.5)},
        {Json(1e15), Json(1e15)},
        {Json(999999999999999.0), Json(int64_t(999999999999999))},
        {Json("2.0"), Json("2.0")},
        {Json::parse(R"({"2.0": [1.0, {"x": 7.0}], "y": true})"),
         Json::parse(R"({"2.0": [1, {"x": 7}], "y": true})")},
    };
    for (const auto& [in, want] : cases) {
        const Json got = NetGame::norm(in);
        // Compared by text and type, because == on Json takes 42 and 42.0 as equal and would miss
        // a value left unconverted.
        EXPECT_EQ(got.dump(), want.dump()) << in;
        EXPECT_EQ(got.type(), want.type()) << in;
    }
    EXPECT_TRUE(NetGame::norm(Json(1e15)).is_number_float());
}

TEST(NetGame, SeatsFromRoom) {
    // The empty seats, the loose string and the seat without a kind must all drop out. The rest
    // close up, so the index in the result is not the seat number: Luis sits at 3 but comes out at
    // index 2.
    const Json room = Json::parse(R"({"seats": [
        {"seat": 0, "kind": "human", "name": "Ana", "style": "", "connected": false, "av": 3.0,
         "title": "Reina", "color": "ff0000"},
        {"seat": 1, "kind": "empty"},
        {"seat": 2, "kind": "bot", "name": "Bot", "style": "prudente", "av": 5},
        {"seat": 3, "kind": "human", "name": "Luis"},
        "basura",
        {"seat": 4, "kind": "empty"},
        {"seat": 5}
    ]})");
    const Json seats = NetGame::seats_from_room(room);
    // A missing style becomes "equilibrado", but one given as blank stays blank. Missing
    // `connected` reads as true and missing `av` as -1.
    const Json want = Json::parse(R"([
        {"human": true, "style": "", "name": "Ana", "connected": false, "av": 3, "title": "Reina", "color": "ff0000"},
        {"human": false, "style": "prudente", "name": "Bot", "connected": true, "av": 5, "title": "", "color": ""},
        {"human": true, "style": "equilibrado", "name": "Luis", "connected": true, "av": -1, "title": "", "color": ""}
    ])");
    EXPECT_EQ(seats, want);
    EXPECT_EQ(NetGame::seats_from_room(Json::object()), Json::array());
}

}  // namespace
}  // namespace vesko

// A whole match on the real server played through NetGame and Net, as the
// match screen would play it: one person through the service and the adapter,
// another through a plain WebSocket client acting at random, and a bot; to the
// over message. The adapter's members are checked against what the server sent.
#include <QTimer>

#include "core/rng.h"
#include "net/net_game.h"
#include "net_fixture.h"

namespace vesko::test {
namespace {

using NetGameMatch = NetTest;

TEST_F(NetGameMatch, AWholeMatchThroughTheAdapterToTheOverMessage) {
    start_perfil();
    start_server(0.05);  // bots at 35 ms a decision
    Net& net = make_net("ana", server().port(), "Ana");
    ASSERT_TRUE(go_online(net));
    net.create_room(record("name", "Mesa", "public", false, "password", ""));
    ASSERT_TRUE(wait_until([&] { return !net.room().value("code", "").empty(); }, 5000));
    const std::string code = net.room().value("code", "");
    auto bea = player("Bea", 2);
    ASSERT_TRUE(bea);
    ASSERT_TRUE(join_room(*bea, code));
    bea->keep_alive(700);
    net.add_bot(QStringLiteral("azar"));
    ASSERT_TRUE(wait_until([&] { return seats_taken(net.room()) == 3; }, 5000));
    const Json seats = NetGame::seats_from_room(net.room());
    ASSERT_EQ(seats.size(), 3u) << seats.dump();
    EXPECT_TRUE(seats[0].value("human", false));
    EXPECT_FALSE(seats[2].value("human", true));

    // The adapter, with a sender that passes each act to the service and keeps it.
    std::vector<Json> acts;
    NetGame game([&](const Json& m) {
        acts.push_back(m);
        net.send(m);
    });
    std::vector<Json> states;
    std::vector<Event> returned;
    int refused_tries = 0, repeat_tries = 0;
    Rng rng(7);
    QObject ctx;
    QObject::connect(&net, &Net::state_received, &ctx, [&](const Json& state) {
        states.push_back(state);
        for (const Event& e : game.ingest(state)) returned.push_back(e);
        const auto legal = game.legal_actions();
        if (legal.empty()) return;
        EXPECT_EQ(game.waiting_for(), game.you());
        const int64_t seq = game.seq();
        // A think time keeps the seat under the message rate.
        QTimer::singleShot(40, &ctx, [&, seq, legal] {
            if (game.seq() != seq) return;
            const std::size_t before = acts.size();
            // An action outside the list is never sent (tried at the first decision).
            if (refused_tries == 0) {
                Action bogus("play");
                bogus.card = "no_such_card";
                EXPECT_FALSE(game.apply(bogus).accepted);
                EXPECT_FALSE(game.sent());
                refused_tries += acts.size() == before ? 1 : 0;
            }
            const Action& pick = legal[std::size_t(rng.range(0, int(legal.size()) - 1))];
            const ApplyResult r = game.apply(pick);
            EXPECT_TRUE(r.events.empty());
            EXPECT_TRUE(game.sent());
            // A second choice for the same state is not sent.
            game.apply(pick);
            repeat_tries += acts.size() == before + 1 ? 1 : 0;
        });
    });
    Autoplay bea_plays(*bea, 12, 40);
    net.start_game();
    ASSERT_TRUE(wait_until([&] { return !net.last_over().empty(); }, 120000))
        << "no end; last seq " << game.seq() << ", " << acts.size() << " acts";
    pump(200);

    // The states came numbered from 1 without a gap; the adapter holds the last one.
    ASSERT_FALSE(states.empty());
    for (std::size_t k = 0; k < states.size(); ++k) ASSERT_EQ(states[k].value("seq", 0), int64_t(k) + 1);
    EXPECT_EQ(game.seq(), int64_t(states.size()));
    EXPECT_TRUE(game.is_over());
    EXPECT_EQ(game.winner(), net.last_over().value("winner", -2));
    EXPECT_EQ(game.winner(), states.back().value("winner", -3));
    EXPECT_TRUE(game.legal_actions().empty());
    EXPECT_EQ(game.n(), 3);
    EXPECT_EQ(game.players().size(), 3u);
    EXPECT_EQ(game.you(), net.you());
    EXPECT_EQ(game.round(), net.last_over().value("rounds", -1));
    EXPECT_EQ(net.last_over().at("names")[std::size_t(game.you())], "Ana");

    // Every act was one per state, for a state that asked this seat, at a position of its list.
    ASSERT_FALSE(acts.empty());
    EXPECT_EQ(refused_tries, 1);
    EXPECT_EQ(repeat_tries, int(acts.size()));
    int64_t last_seq = 0;
    for (const Json& a : acts) {
        EXPECT_EQ(a.value("t", ""), "act");
        const int64_t seq = a.value("seq", int64_t(0));
        EXPECT_GT(seq, last_seq) << a.dump();
        last_seq = seq;
        ASSERT_GE(seq, 1);
        ASSERT_LE(seq, int64_t(states.size()));
        const Json& s = states[std::size_t(seq - 1)];
        EXPECT_EQ(s.value("waiting_for", -1), game.you());
        EXPECT_LT(a.value("i", int64_t(-1)), int64_t(s.at("legal").size()));
        EXPECT_GE(a.value("i", int64_t(-1)), 0);
    }
    // The server took them all: it never answered "stale" or "bad_msg".
    EXPECT_EQ(log_of(net).count("error"), 0);

    // The log: every event of every state, in order, the last 400 of them.
    std::vector<Json> sent_events;
    for (const Json& s : states)
        for (const Json& e : s.value("events", Json::array())) sent_events.push_back(NetGame::norm(e));
    ASSERT_EQ(returned.size(), sent_events.size());
    const std::size_t kept = std::min<std::size_t>(sent_events.size(), NetGame::LOG_MAX);
    ASSERT_EQ(game.log().size(), kept);
    for (std::size_t k = 0; k < kept; ++k)
        ASSERT_EQ(*game.log()[k], sent_events[sent_events.size() - kept + k]) << "event " << k;
    std::cout << "[ figures  ] " << states.size() << " states, " << sent_events.size() << " events, "
              << acts.size() << " acts\n";

    // The profile service stored the result: the reward reaches the service's player.
    ASSERT_TRUE(wait_until([&] { return log_of(net).count("reward") == 1; }, 10000));
    EXPECT_EQ(net.last_reward(), log_of(net).all("reward")[0].args);
    EXPECT_TRUE(net.last_reward().contains("xp_gain")) << net.last_reward().dump();

    // Views: one's own as the server sent it, another seat's without its secrets.
    const View own = game.view(game.you());
    EXPECT_EQ(own.me, game.you());
    const int other = (game.you() + 1) % 3;
    const View theirs = game.view(other);
    EXPECT_EQ(theirs.me, other);
    EXPECT_TRUE(theirs.hand.empty());
    EXPECT_TRUE(theirs.secret.empty());
    EXPECT_TRUE(theirs.pending.empty());

    // A repeat of the last state (as after a return) adds nothing.
    EXPECT_TRUE(game.ingest(states.back()).empty());
    EXPECT_EQ(game.log().size(), kept);
    // After the end nothing is sent.
    const std::size_t acts_at_end = acts.size();
    if (!states.back().value("legal", Json::array()).empty()) {
        const auto a = Action::from_json(states.back().at("legal")[0]);
        if (a) game.apply(*a);
    }
    game.apply(Action::pass());
    EXPECT_EQ(acts.size(), acts_at_end);

    // A rematch in the same room: the room turns "playing" with the last match's
    // end, state and reward forgotten, and its states count from 1 again, which
    // only a new adapter takes.
    std::vector<bool> forgotten;
    QObject::connect(&net, &Net::room_changed, &ctx, [&](const Json& room) {
        if (room.value("state", "") == "playing")
            forgotten.push_back(net.last_over().empty() && net.last_reward().empty() &&
                                net.last_state().empty());
    });
    QObject::disconnect(&net, &Net::state_received, &ctx, nullptr);
    const int64_t old_seq = game.seq();
    net.start_game();
    ASSERT_TRUE(wait_until([&] { return !forgotten.empty() && !net.last_state().empty(); }, 10000));
    EXPECT_TRUE(forgotten.front());
    const Json first = net.last_state();
    EXPECT_EQ(first.value("seq", 0), 1);
    EXPECT_TRUE(game.ingest(first).empty());
    EXPECT_EQ(game.seq(), old_seq);
    NetGame rematch([](const Json&) {});
    rematch.ingest(first);
    EXPECT_EQ(rematch.seq(), 1);
    EXPECT_FALSE(rematch.is_over());
    EXPECT_EQ(rematch.n(), 3);
}

}  // namespace
}  // namespace vesko::test

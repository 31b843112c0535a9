// One whole match on the real server: two people acting at random legal
// positions and two bots, played to its over message, then the acts refused
// after the end, each person's reward from the profile service, the return to
// the ended match, and the match log the server wrote. Two clients on one
// device share a profile: the match is stored, and rewarded once for it.
#include <fmt/format.h>

#include <fstream>
#include <regex>

#include "server_fixture.h"

namespace vesko::test {
namespace {

namespace fs = std::filesystem;
using Match = ServerTest;

// The match log files in `folder`.
std::vector<fs::path> match_logs(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".log") out.push_back(e.path());
    return out;
}

TEST_F(Match, TwoPeopleAndTwoBotsPlayToTheEnd) {
    start_perfil();
    // Bots at 35 ms a decision; the people keep well inside their clocks.
    start_server(0.05);
    auto ana = player("Ana", 1);
    auto bea = player("Bea", 2);
    ASSERT_TRUE(ana && bea);
    const std::string code = create_room(*ana);
    ASSERT_TRUE(join_room(*bea, code));
    ASSERT_TRUE(add_bots(*ana, 2, 4));
    ana->keep_alive(700);
    bea->keep_alive(700);

    Autoplay ana_plays(*ana, 11, 60);
    Autoplay bea_plays(*bea, 12, 60);
    ana->send(record("t", "start"));
    const auto ana_over = ana->next("over", 80000);
    ASSERT_TRUE(ana_over) << "no end within 80 s; last seq " << ana_plays.last_seq();
    const auto bea_over = bea->next("over", 5000);
    ASSERT_TRUE(bea_over);
    EXPECT_EQ(*ana_over, *bea_over);

    // Every state reached both people, numbered from 1 without a gap, the legal
    // list only for the seat that must act.
    const auto ana_states = ana->all("state");
    const auto bea_states = bea->all("state");
    ASSERT_FALSE(ana_states.empty());
    EXPECT_EQ(ana_states.size(), bea_states.size());
    const int ana_seat = ana_states.front().value("you", -1);
    const int bea_seat = bea_states.front().value("you", -1);
    EXPECT_NE(ana_seat, bea_seat);
    for (std::size_t k = 0; k < ana_states.size(); ++k) {
        const Json& s = ana_states[k];
        ASSERT_EQ(s.value("seq", 0), int64_t(k) + 1);
        EXPECT_EQ(s.value("n", 0), 4);
        const bool mine = !s.value("over", false) && s.value("waiting_for", -1) == ana_seat;
        EXPECT_EQ(s.at("legal").empty(), !mine) << "seq " << k + 1;
    }
    const Json& last = ana_states.back();
    EXPECT_TRUE(last.value("over", false));
    EXPECT_TRUE(last.at("legal").empty());

    // The over message.
    EXPECT_EQ(ana_over->value("winner", -2), last.value("winner", -3));
    EXPECT_EQ(ana_over->value("rounds", -1), last.value("round", -2));
    const Json names = ana_over->at("names");
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[std::size_t(ana_seat)], "Ana");
    EXPECT_EQ(names[std::size_t(bea_seat)], "Bea");
    EXPECT_EQ(ana_over->at("stats").at("souls").size(), 4u);
    EXPECT_EQ(ana_over->at("stats").at("parts_lost").size(), 4u);

    // Each person's reward, and the match in the profile.
    for (WsClient* c : {ana.get(), bea.get()}) {
        const auto reward = c->next("reward", 8000);
        ASSERT_TRUE(reward) << "no reward; the server said:\n" << server().output();
        for (const char* key : {"xp_gain", "chips_gain", "breakdown", "level", "xp", "short"})
            EXPECT_TRUE(reward->contains(key)) << key << " missing in " << reward->dump();
        const auto p = perfil_op(*c, record("op", "profile"));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->at("data").at("stats").value("games", 0), 1) << p->dump();
    }

    // Every act of the people was taken.
    EXPECT_TRUE(ana->all("error").empty()) << ana->all("error").front().dump();
    EXPECT_TRUE(bea->all("error").empty()) << bea->all("error").front().dump();
    ana->send(record("t", "act", "seq", last.value("seq", 0), "i", 0));
    const auto late = ana->next("error");
    ASSERT_TRUE(late);
    EXPECT_TRUE(is_error(*late, "stale", "la partida ha terminado")) << late->dump();

    // Coming back to the ended match brings its last state, without events, and the over message.
    const std::string token = ana->all("welcome").front().value("token", "");
    ana->socket().abort();
    auto back = connect();
    ASSERT_TRUE(back);
    const auto resumed = back->hello("Ana", token, device_key(1));
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->value("resumed", false), true);
    const auto again = back->next("state");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->value("seq", 0), last.value("seq", 0));
    EXPECT_TRUE(again->at("events").empty());
    const auto over_again = back->next("over");
    ASSERT_TRUE(over_again);
    EXPECT_EQ(*over_again, *ana_over);

    // The match log: the people's acts in the order they were sent, and the events they were sent.
    const auto logs = match_logs(dir() / "server" / "partidas");
    ASSERT_EQ(logs.size(), 1u);
    std::ifstream in(logs.front());
    std::string header_line;
    std::getline(in, header_line);
    const Json header = Json::parse(header_line, nullptr, false);
    ASSERT_TRUE(header.is_object()) << header_line;
    EXPECT_EQ(header.value("players", 0), 4);
    std::map<int, std::vector<Json>> acts;
    std::vector<std::string> logged_events;
    const std::regex act_line(R"(> j(\d) (.*))");
    for (std::string line; std::getline(in, line);) {
        EXPECT_EQ(line.find("ILEGAL"), std::string::npos) << line;
        std::smatch m;
        if (std::regex_match(line, m, act_line)) {
            acts[std::stoi(m[1])].push_back(Json::parse(m[2].str()));
        } else if (line.rfind("  ", 0) == 0) {
            logged_events.push_back(Json::parse(line.substr(2)).value("t", ""));
        }
    }
    auto chosen = [](const Autoplay& a) {
        std::vector<Json> out;
        for (const auto& c : a.choices()) out.push_back(c.action);
        return out;
    };
    EXPECT_EQ(acts[ana_seat], chosen(ana_plays));
    EXPECT_EQ(acts[bea_seat], chosen(bea_plays));
    EXPECT_FALSE(acts[ana_seat].empty());
    std::vector<std::string> sent_events;
    for (const Json& s : ana_states)
        for (const Json& e : s.at("events"))
            if (e.value("t", "") != "casino_step") sent_events.push_back(e.value("t", ""));
    EXPECT_EQ(sent_events, logged_events);
}

TEST_F(Match, SessionsThatShareAProfileStillStoreTheMatch) {
    start_perfil();
    start_server(0.05);
    // Two clients on one device: one profile between them.
    auto ana = player("Ana", 1);
    auto otra = player("Otra", 1);
    auto bea = player("Bea", 2);
    ASSERT_TRUE(ana && otra && bea);
    const std::string code = create_room(*ana);
    ASSERT_TRUE(join_room(*otra, code));
    ASSERT_TRUE(join_room(*bea, code));
    std::vector<std::unique_ptr<Autoplay>> plays;
    int64_t seed = 21;
    for (WsClient* c : {ana.get(), otra.get(), bea.get()}) {
        c->keep_alive(700);
        plays.push_back(std::make_unique<Autoplay>(*c, seed++, 60));
    }
    ana->send(record("t", "start"));
    for (WsClient* c : {ana.get(), otra.get(), bea.get()})
        ASSERT_TRUE(c->next("over", 80000)) << "no end within 80 s; last seq " << plays[0]->last_seq();

    // The profile's first seat is rewarded, once; the rest of the room as ever.
    for (WsClient* c : {ana.get(), bea.get()}) {
        const auto reward = c->next("reward", 8000);
        ASSERT_TRUE(reward) << "no reward; the server said:\n" << server().output();
        EXPECT_TRUE(reward->contains("xp_gain")) << reward->dump();
    }
    otra->idle(300);
    EXPECT_TRUE(otra->all("reward").empty()) << otra->all("reward").front().dump();
    EXPECT_EQ(server().output().find("no se pudo guardar la partida"), std::string::npos)
        << server().output();
    for (WsClient* c : {ana.get(), otra.get(), bea.get()}) {
        const auto p = perfil_op(*c, record("op", "profile"));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->at("data").at("stats").value("games", 0), 1) << p->dump();
    }
}

}  // namespace
}  // namespace vesko::test

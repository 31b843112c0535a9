// The real vesko-perfil over HTTP: every op with its errors, the shared key,
// bad requests, tickets, the login back-off, the clock seams, and durability
// across a SIGKILL.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <thread>

#include "perfil/perfil_fields.h"
#include "perfil_process.h"

namespace vesko::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// In seconds, the unit start() hands to --clock-offset, so start(DAY) restarts the service one day
// ahead and start(7 * DAY) one week ahead.
constexpr int64_t DAY = 86400;

// Pads n in hex with zeros to 64 digits: pid_of(20) is 62 zeros and then "14". The buffer holds 65
// bytes for the terminator. Different numbers give different identities, so a test needs its own
// numbers for players that must not mix.
std::string pid_of(int n) {
    char buf[65];
    std::snprintf(buf, sizeof buf, "%064x", n);
    return buf;
}

// A well-formed 64-hex secret; the client derives it from user and password.
std::string secret_of(char c) {
    return std::string(64, c);
}

// `op` and `pid` overwrite whatever `extra` holds, while the name is filled in only when the key
// is absent. A null or a number given as the name therefore stays in the request, which the
// bad-request cases rely on.
json req(const char* op, const std::string& pid, json extra = json::object()) {
    extra["op"] = op;
    extra["pid"] = pid;
    if (!extra.contains("name")) extra["name"] = "Ana";
    return extra;
}

// The base values describe a valid player; `extra` is laid over them and may replace a value with
// one of the wrong type, such as "won" set to "si".
json player(const std::string& pid, bool won, json extra = json::object()) {
    json p = {{"pid", pid},   {"name", "Jugador"}, {"char", "monja"}, {"won", won},      {"left", false},
              {"rescues", 1}, {"pacts", 2},        {"gulags", 0},     {"senses_lost", 1}};
    for (auto& [k, v] : extra.items()) p[k] = v;
    return p;
}

// Takes `humans_started` from the number of players, so a one-player report counts as a match
// against bots. A report carries no id or time: equal arguments give an equal report, which the
// service treats as a repeat. Tests that want a new match change the rounds or the players.
json match(int rounds, json players) {
    const int humans = int(players.size());
    return {{"op", "match"},
            {"match", {{"rounds", rounds}, {"humans_started", humans}, {"players", players}}}};
}

// Fixture that owns one service process and a directory per test. A test calls start() before the
// other helpers, because they go through `_svc`, which is null until then. The process is stopped
// with SIGTERM when the fixture is destroyed.
class PerfilE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* base = std::getenv("VESKO_USER_DIR");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name is part of the path, so two tests of this fixture share neither a
        // database nor the perfil.key kept beside it.
        _dir = fs::path(base ? base : fs::temp_directory_path().string()) / info->name();
        fs::create_directories(_dir);
        _db = (_dir / "perfil.db").string();
    }
    // (Re)starts the service on the test's database; `offset` shifts its clock.
    PerfilProcess& start(int64_t offset = 0, std::vector<std::string> extra = {}, bool fast_hash = true) {
        // The old process is ended and waited for before the new one opens the same database. This
        // also destroys the old PerfilProcess, so a reference from an earlier start() must not be
        // used after this point.
        _svc.reset();
        extra.insert(extra.end(), {"--clock-offset", std::to_string(offset)});
        // Tests that need calls slow enough to overlap, or to outlive their caller, pass false and
        // get the service's default hash cost.
        if (fast_hash) extra.push_back("--fast-hash");
        _svc = std::make_unique<PerfilProcess>(VESKO_PERFIL_EXE, _db, extra);
        EXPECT_TRUE(_svc->running());
        return *_svc;
    }
    json call(const json& r) { return _svc->call(r); }
    // Gives "" for a success and "?" for a refusal without an error code. A reply that is not a
    // JSON object makes value() throw, which fails the test.
    std::string error_of(const json& r) {
        const json a = call(r);
        return a.value("ok", true) ? "" : a.value("error", "?");
    }
    // A refused call has no "profile" member, so the result is null: comparisons with a number
    // then fail, and get<int64_t>() throws.
    json profile(const std::string& pid, json extra = json::object()) {
        return call(req("profile", pid, extra))["profile"];
    }
    // Returns the ticket that later calls for this pid must carry, since the bare pid stops
    // working once it has an account. A refusal is reported as a failure and gives "".
    std::string register_account(const std::string& pid, const std::string& user, char secret) {
        const json a = call(req("register", pid, {{"user", user}, {"secret", secret_of(secret)}}));
        EXPECT_TRUE(a.value("ok", false)) << a;
        return a.value("ticket", "");
    }
    // Plays won matches with people until `pid` holds at least `chips`.
    void earn(const std::string& pid, int64_t chips) {
        // Rounds and partner change with i, so no two reports in the loop are equal and each
        // counts as a new match. A second earn() for the same pid in one test would start at i = 0
        // again and resend reports already applied.
        for (int i = 0; i < 80 && profile(pid)["chips"].get<int64_t>() < chips; ++i)
            ASSERT_TRUE(call(match(3 + i, {player(pid, true), player(pid_of(9000 + i), false)}))["ok"]);
        // Catches the case where 80 matches were not enough. A failed ASSERT leaves only this
        // helper, not the test that called it.
        ASSERT_GE(profile(pid)["chips"].get<int64_t>(), chips);
    }

    // Sends every request at the same moment, each on its own connection; the replies in order.
    std::vector<json> all_at_once(const std::vector<json>& requests) {
        // Sized before the threads start, so each thread writes its own element and needs no lock;
        // growing the vector meanwhile would move elements under the writers.
        std::vector<json> replies(requests.size());
        std::vector<std::unique_ptr<PerfilConn>> conns;
        for (size_t i = 0; i < requests.size(); ++i)
            conns.push_back(std::make_unique<PerfilConn>(_svc->port()));
        // Start gate: a thread adds itself and then spins until the count reaches the number of
        // requests. With 8 requests, the eighth arrival releases the other seven.
        std::atomic<size_t> ready{0};
        std::vector<std::thread> callers;
        for (size_t i = 0; i < requests.size(); ++i)
            callers.emplace_back([&, i] {
                // The text is built before the gate, so what follows it is just connecting,
                // sending and waiting for the reply.
                const std::string body = requests[i].dump();
                for (++ready; ready < requests.size();) std::this_thread::yield();
                // Uses the thread's own connection, not `_svc->post`, which would push the calls
                // through one shared socket and buffer.
                replies[i] = json::parse(conns[i]->post(body, _svc->key()).body, nullptr, false);
            });
        // The threads hold references to locals of this function, so they must end before it
        // returns; joining also makes their writes to `replies` visible here.
        for (auto& t : callers) t.join();
        return replies;
    }

    fs::path _dir;
    std::string _db;
    std::unique_ptr<PerfilProcess> _svc;
};

TEST_F(PerfilE2E, OnlyCallersWithTheSharedKeyAreServed) {
    PerfilProcess& s = start();
    struct stat st {};
    ASSERT_EQ(::stat((_dir / "perfil.key").c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions: the owner may read and write,
    // nobody else has access.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(s.key().size(), 64u);
    const std::string body = req("profile", pid_of(1)).dump();
    // No header, a wrong key of full length, the right key short of its last character, and an
    // empty header value must be refused alike, so neither the length nor a matching prefix lets a
    // caller in.
    for (const std::optional<std::string>& key :
         {std::optional<std::string>(), std::optional<std::string>(std::string(64, '0')),
          std::optional<std::string>(s.key().substr(0, 63)), std::optional<std::string>("")}) {
        const HttpReply r = s.post(body, key);
        EXPECT_EQ(r.status, 403);
        EXPECT_EQ(json::parse(r.body, nullptr, false)["error"], "no_autorizado");
    }
    EXPECT_EQ(s.post(body, s.key()).status, 200);
    // The key survives a restart: it is made once.
    const std::string key = s.key();
    // `key` is a copy because start() destroys the process object that `s` refers to.
    EXPECT_EQ(start().key(), key);
}

TEST_F(PerfilE2E, BadRequestsGetAClearErrorAndNeverStopTheService) {
    PerfilProcess& s = start();
    // Covers text that is not JSON, JSON that is not an object, an op that is not a string, a
    // missing op, and a body of 70002 bytes that is nearly all blanks.
    const std::vector<std::string> bodies = {"",
                                             "{",
                                             "[1,2]",
                                             "42",
                                             "\"profile\"",
                                             "{\"op\":7}",
                                             "{\"pid\":\"x\"}",
                                             std::string(70000, ' ') + "{}"};
    for (const std::string& body : bodies) {
        const HttpReply r = s.post(body, s.key());
        EXPECT_EQ(r.status, 400) << body.substr(0, 20);
        EXPECT_EQ(json::parse(r.body, nullptr, false)["error"], "bad_msg") << body.substr(0, 20);
    }
    // A well-formed request with an unknown op has its own code, distinct from the bad_msg of a
    // malformed one.
    EXPECT_EQ(error_of({{"op", "borrar_todo"}}), "no_disponible");
    const std::string p = pid_of(1);
    // Each op with one field of the wrong type or shape.
    const json cases[] = {
        req("profile", "xyz"),
        req("profile", p, {{"name", 5}}),
        req("profile", std::string(63, 'a')),
        {{"op", "profile"}, {"pid", 12}, {"name", "Ana"}},
        req("cosmetics", p, {{"name", nullptr}}),
        req("ranking", p, {{"name", json::array()}}),
        req("buy", p, {{"item", 3}}),
        req("buy", p, {{"item", "no_existe"}}),
        req("equip", p, {{"kind", "color"}}),
        req("equip", p, {{"kind", "color"}, {"value", true}}),
        req("equip", p, {{"kind", "sombrero"}, {"value", "x"}}),
        req("register", p, {{"user", "ana"}}),
        req("register", p, {{"user", 1}, {"secret", secret_of('a')}}),
        req("login", p, {{"user", "ana"}, {"secret", 5}}),
        req("login", "nohex", {{"user", "ana"}, {"secret", secret_of('a')}}),
        req("logout", p),
        req("rename", p, {{"new", json::object()}}),
        {{"op", "resolve"}, {"ticket", 99}},
        {{"op", "match"}},
        {{"op", "match"}, {"match", "x"}},
        match(5, json::array({player(p, true, {{"won", "si"}})})),
        match(5, json::array({player(p, true, {{"rescues", -1}})})),
        match(5, json::array({player(p, true, {{"pacts", 2.5}})})),
        match(5, json::array({player(p, true), player(p, false)})),
        match(5, json::array({player(p, true), 7})),
        {{"op", "match"}, {"match", {{"rounds", "5"}, {"humans_started", 1}, {"players", json::array()}}}},
    };
    for (const json& c : cases) {
        // Goes through `s.call` since the fixture's call() drops the HTTP status, and both the
        // status and the code are checked here.
        int status = 0;
        const json a = s.call(c, &status);
        EXPECT_EQ(a["error"], "bad_msg") << c;
        EXPECT_EQ(status, 400) << c;
    }
    // Nothing of the refused reports was applied, and the service still answers.
    EXPECT_EQ(profile(p)["stats"]["games"], 0);
    // Whole reals are whole numbers.
    json whole = match(5, json::array({player(p, true, {{"rescues", 2.0}})}));
    // Set after building because match() takes an int. Together with 2.0 rescues it is the
    // counterpart of the 2.5 pacts refused above: the value decides, not how the number is
    // written.
    whole["match"]["rounds"] = 5.0;
    EXPECT_TRUE(call(whole)["ok"]);
}

TEST_F(PerfilE2E, FreshProfileAndCosmetics) {
    start();
    const std::string p = pid_of(2);
    // Asked before any profile call and with the default name "Ana". The next call still gets to
    // set the name, so asking for cosmetics must not fix it.
    const json c = call(req("cosmetics", p));
    EXPECT_EQ(c["cosmetics"], json({{"title", ""}, {"color", ""}, {"emotes_pack", false}}));
    // The name is cleaned before it is stored: outer blanks go, the control character goes, and
    // the blanks left around it become one space.
    const json pr = profile(p, {{"name", "  Ana \u0007 Bel "}});
    EXPECT_EQ(pr["name"], "Ana Bel");
    EXPECT_EQ(pr["level"], 1);
    EXPECT_EQ(pr["xp"], 0);
    EXPECT_EQ(pr["level_floor"], 0);
    EXPECT_GT(pr["level_next"].get<int>(), 0);
    EXPECT_EQ(pr["max_level"], false);
    EXPECT_EQ(pr["account"], false);
    EXPECT_EQ(pr["rename_cost"], 0);
    EXPECT_EQ(pr["emotes_pack"], false);
    EXPECT_EQ(pr["bot_left"], pr["bot_cap"]);
    EXPECT_EQ(pr["chars"].size(), 12u);
    EXPECT_FALSE(pr["quests"].empty());
    EXPECT_FALSE(pr["achievements"].empty());
    EXPECT_FALSE(pr["titles"].empty());
    for (const char* k : {"streak", "games", "wins", "human_games", "rounds", "rescues", "pacts", "gulags",
                          "best_win_streak"})
        EXPECT_EQ(pr["stats"][k], 0) << k;
    // Compared as a set, so a missing kind and an unexpected new one both fail.
    std::set<std::string> kinds;
    for (const auto& item : pr["shop"]) kinds.insert(item["kind"].get<std::string>());
    EXPECT_EQ(kinds, (std::set<std::string>{"color", "musica", "emotes", "title"}));
    // The name of a known profile stays; only a rename changes it.
    EXPECT_EQ(profile(p, {{"name", "Otro"}})["name"], "Ana Bel");
}

TEST_F(PerfilE2E, ShopBuysAndEquips) {
    start();
    const std::string p = pid_of(3);
    const int64_t start_chips = profile(p)["chips"].get<int64_t>();
    // A new profile's chips do not cover this item. The refused purchase and the refused equip
    // after it must leave the balance as it was.
    EXPECT_EQ(error_of(req("buy", p, {{"item", "emotes_pack"}})), "sin_fichas");
    EXPECT_EQ(error_of(req("equip", p, {{"kind", "color"}, {"value", "c0392b"}})), "bad_msg");
    EXPECT_EQ(profile(p)["chips"], start_chips);
    // The four items bought below cost 150 + 400 + 150 + 300 = 1000 chips. A higher price or
    // another purchase needs a larger amount here.
    earn(p, 1000);
    // Read again because earn() stops at or above its target, seldom exactly on it.
    const int64_t chips = profile(p)["chips"].get<int64_t>();
    const json bought = call(req("buy", p, {{"item", "color_rojo"}}))["profile"];
    EXPECT_EQ(bought["chips"], chips - 150);
    // A second buy of the same item charges nothing.
    EXPECT_EQ(call(req("buy", p, {{"item", "color_rojo"}}))["profile"]["chips"], chips - 150);
    // Buying goes by item id and equipping by the value the item grants: color_rojo is bought,
    // c0392b is worn.
    EXPECT_EQ(call(req("equip", p, {{"kind", "color"}, {"value", "c0392b"}}))["profile"]["color"], "c0392b");
    // Well-formed values whose items were not bought are refused, for colours here, for music
    // below and for titles further down.
    EXPECT_EQ(error_of(req("equip", p, {{"kind", "color"}, {"value", "f6d65a"}})), "bad_msg");
    EXPECT_EQ(error_of(req("equip", p, {{"kind", "musica"}, {"value", "tension_tango"}})), "bad_msg");
    ASSERT_TRUE(call(req("buy", p, {{"item", "emotes_pack"}}))["ok"]);
    ASSERT_TRUE(call(req("buy", p, {{"item", "titulo_alma"}}))["ok"]);
    ASSERT_TRUE(call(req("buy", p, {{"item", "musica_tango"}}))["ok"]);
    EXPECT_EQ(call(req("equip", p, {{"kind", "title"}, {"value", "Alma vendida"}}))["profile"]["title"],
              "Alma vendida");
    EXPECT_EQ(call(req("equip", p, {{"kind", "musica"}, {"value", "tension_tango"}}))["profile"]["musica"],
              "tension_tango");
    EXPECT_EQ(error_of(req("equip", p, {{"kind", "title"}, {"value", "Rey de la mesa"}})), "bad_msg");
    EXPECT_EQ(call(req("cosmetics", p))["cosmetics"],
              json({{"title", "Alma vendida"}, {"color", "c0392b"}, {"emotes_pack", true}}));
    // An empty value takes the colour off without giving up the item: the shop list below must
    // still mark color_rojo as owned.
    const json pr = call(req("equip", p, {{"kind", "color"}, {"value", ""}}))["profile"];
    EXPECT_EQ(pr["color"], "");
    EXPECT_EQ(pr["emotes_pack"], true);
    EXPECT_EQ(pr["chips"], chips - 150 - 400 - 150 - 300);
    for (const auto& item : pr["shop"])
        if (item["id"] == "color_rojo" || item["id"] == "titulo_alma" || item["id"] == "emotes_pack") {
            EXPECT_TRUE(item["owned"].get<bool>()) << item;
        }
}

TEST_F(PerfilE2E, MatchRewardsAreStoredOnceAndCapped) {
    start();
    const std::string a = pid_of(4), b = pid_of(5);
    // `b` left the match. It earns no XP for it, yet the match still counts among its games.
    const json report = match(6, {player(a, true), player(b, false, {{"left", true}})});
    const json first = call(report);
    ASSERT_TRUE(first["ok"]) << first;
    const json ra = first["results"][a];
    for (const char* k :
         {"short", "xp_gain", "chips_gain", "breakdown", "capped", "level", "level_title", "level_up", "xp",
          "level_floor", "level_next", "quests_done", "achievements", "streak", "streak_chips"})
        EXPECT_TRUE(ra.contains(k)) << k;
    EXPECT_GT(ra["xp_gain"].get<int>(), 0);
    EXPECT_EQ(first["results"][b]["xp_gain"], 0);
    // The same report again gets the same answer and changes nothing.
    EXPECT_EQ(call(report), first);
    const json pa = profile(a);
    EXPECT_EQ(pa["stats"]["games"], 1);
    EXPECT_EQ(pa["stats"]["wins"], 1);
    EXPECT_EQ(pa["xp"], ra["xp"]);
    EXPECT_EQ(profile(b)["stats"]["games"], 1);
    // One round is too short to count: the reply flags it and the games total stays at 1.
    const json too_short = call(match(1, {player(a, true)}));
    EXPECT_TRUE(too_short["results"][a]["short"].get<bool>());
    EXPECT_EQ(profile(a)["stats"]["games"], 1);

    // Against bots (one human) the day's XP stops at the cap.
    const std::string solo = pid_of(6);
    bool capped = false;
    // Rounds run from 10 to 24, so the fifteen reports differ; equal ones would be answered as
    // repeats and the cap might not be reached. Only the last reply's flag is kept.
    for (int i = 0; i < 15; ++i)
        capped = call(match(10 + i, {player(solo, true)}))["results"][solo]["capped"];
    EXPECT_TRUE(capped);
    EXPECT_EQ(profile(solo)["bot_left"], 0);
    // The next day the cap is whole again, and the service kept everything meanwhile.
    start(DAY);
    const json next = profile(solo);
    EXPECT_EQ(next["bot_left"], next["bot_cap"]);
    EXPECT_EQ(next["stats"]["games"], 15);
    // Matches on two days in a row make the streak 2. Nine rounds keeps this report different from
    // the earlier ones, which began at 10.
    EXPECT_EQ(call(match(9, {player(solo, true)}))["results"][solo]["streak"], 2);
}

TEST_F(PerfilE2E, WeeklyRanking) {
    start();
    const std::string a = pid_of(7), b = pid_of(8), c = pid_of(10);
    EXPECT_EQ(call(req("ranking", a))["ranking"]["top"], json::array());
    ASSERT_TRUE(call(match(8, {player(a, false, {{"name", "A"}}), player(b, true, {{"name", "B"}})}))["ok"]);
    ASSERT_TRUE(call(match(9, {player(b, true, {{"name", "B"}})}))["ok"]);
    // Makes a profile that has not played; the size of 2 below shows that it is left out of the
    // ranking.
    profile(c);
    const json top = call(req("ranking", a))["ranking"]["top"];
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]["name"], "B");
    EXPECT_EQ(top[1]["name"], "A");
    // The flag marks the profile that asks, here `a`, not the leader.
    EXPECT_EQ(top[0]["you"], false);
    EXPECT_EQ(top[1]["you"], true);
    EXPECT_GT(top[0]["xp"].get<int>(), top[1]["xp"].get<int>());
    for (const char* k : {"name", "title", "level", "xp", "you"}) EXPECT_TRUE(top[0].contains(k)) << k;
    // A new week starts empty.
    start(7 * DAY);
    // Seven days ahead falls in the following week whatever weekday the test runs on.
    EXPECT_EQ(call(req("ranking", a))["ranking"]["top"], json::array());
}

TEST_F(PerfilE2E, AccountsTicketsAndTheGuardOfAccountProfiles) {
    PerfilProcess& s = start(0, {"--ticket-ttl", "3600"});
    const std::string p = pid_of(11), other = pid_of(12);
    EXPECT_EQ(error_of(req("register", p, {{"user", "a b"}, {"secret", secret_of('1')}})),
              "usuario_invalido");
    EXPECT_EQ(error_of(req("register", p, {{"user", "ab"}, {"secret", secret_of('1')}})), "usuario_invalido");
    EXPECT_EQ(error_of(req("register", p, {{"user", "ana"}, {"secret", "corta"}})), "contrasena_invalida");
    const std::string ticket = register_account(p, "Ana_1", '1');
    EXPECT_TRUE(vesko::fields::is_hex(ticket, 32));
    EXPECT_EQ(error_of(req("register", p, {{"user", "otra"}, {"secret", secret_of('1')}})),
              "ya_tienes_cuenta");
    EXPECT_EQ(error_of(req("register", other, {{"user", "ANA_1"}, {"secret", secret_of('2')}})),
              "usuario_ocupado");

    // The bare identity no longer opens the profile, the shop or the cosmetics.
    for (const char* op : {"profile", "cosmetics", "ranking", "buy", "equip", "rename"}) {
        // One request carries the fields of all six ops, so none can be refused as bad_msg for a
        // missing field and the ticket is the sole reason left.
        json r = req(op, p, {{"item", "color_rojo"}, {"kind", "title"}, {"value", ""}, {"new", "Nuevo"}});
        EXPECT_EQ(error_of(r), "ticket_invalido") << op;
        r["ticket"] = std::string(32, 'f');
        EXPECT_EQ(error_of(r), "ticket_invalido") << op;
    }
    // The request still says "Ana", but registering gave the profile the user name as its name.
    const json pr = profile(p, {{"ticket", ticket}});
    EXPECT_EQ(pr["account"], true);
    EXPECT_EQ(pr["name"], "Ana_1");
    const json resolved = call({{"op", "resolve"}, {"ticket", ticket}});
    EXPECT_EQ(resolved["pid"], p);
    EXPECT_EQ(resolved["name"], "Ana_1");
    EXPECT_EQ(error_of({{"op", "resolve"}, {"ticket", "nohex"}}), "ticket_invalido");

    // Unknown user and wrong secret are told apart by nothing.
    EXPECT_EQ(error_of(req("login", other, {{"user", "ana_1"}, {"secret", secret_of('9')}})),
              "datos_incorrectos");
    EXPECT_EQ(error_of(req("login", other, {{"user", "nadie"}, {"secret", secret_of('1')}})),
              "datos_incorrectos");
    // Login works without an identity and answers with the account's own pid. The user name
    // matches regardless of case, and the reply keeps the spelling used at registration.
    const json login = call(req("login", "", {{"user", "ana_1"}, {"secret", secret_of('1')}}));
    ASSERT_TRUE(login["ok"]) << login;
    EXPECT_EQ(login["pid"], p);
    EXPECT_EQ(login["name"], "Ana_1");
    const std::string second = login["ticket"];
    // A login issues a further ticket and leaves the earlier one valid, so two sessions are open
    // from here on.
    EXPECT_NE(second, ticket);

    // Logout revokes only the ticket it names.
    EXPECT_EQ(error_of(req("logout", other, {{"ticket", second}})), "ticket_invalido");
    EXPECT_TRUE(call(req("logout", p, {{"ticket", ticket}}))["ok"]);
    EXPECT_EQ(error_of({{"op", "resolve"}, {"ticket", ticket}}), "ticket_invalido");
    EXPECT_EQ(error_of(req("profile", p, {{"ticket", ticket}})), "ticket_invalido");
    EXPECT_TRUE(call({{"op", "resolve"}, {"ticket", second}})["ok"]);

    // Neither the secret nor a ticket is stored in clear.
    s.stop(SIGTERM);
    for (const char* file : {"perfil.db", "perfil.db-wal"}) {
        std::ifstream f(_dir / file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(secret_of('1')), std::string::npos) << file;
        EXPECT_EQ(bytes.find(second), std::string::npos) << file;
        EXPECT_EQ(bytes.find(ticket), std::string::npos) << file;
    }
    // Tickets expire.
    start(3590, {"--ticket-ttl", "3600"});
    // `second` was issued at about offset 0 and lives 3600 seconds, so at 3590 it has some ten
    // seconds left, minus the time the test has taken.
    EXPECT_TRUE(call({{"op", "resolve"}, {"ticket", second}})["ok"]);
    start(3610, {"--ticket-ttl", "3600"});
    // At 3610 the lifetime has passed, and the use at 3590 must not have extended it.
    EXPECT_EQ(error_of({{"op", "resolve"}, {"ticket", second}}), "ticket_invalido");
}

TEST_F(PerfilE2E, FailedLoginsBackOffPerUserAndPerIdentity) {
    start();
    register_account(pid_of(20), "uno", '1');
    register_account(pid_of(21), "dos", '2');
    register_account(pid_of(22), "tres", '3');
    // Gives "" when the login succeeds. The first argument picks the device's identity, so
    // failures can be spread over users or over devices.
    auto login = [&](int pid, const char* user, char secret) {
        return error_of(req("login", pid_of(pid), {{"user", user}, {"secret", secret_of(secret)}}));
    };
    // Per user: five wrong secrets from five devices lock the user, even with the right secret.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(login(30 + i, "uno", 'x'), "datos_incorrectos");
    // Identity 40 has no failures of its own, so the refusal comes from the user's count; the next
    // line confirms it by logging in as another user from 40.
    EXPECT_EQ(login(40, "uno", '1'), "demasiados_intentos");
    EXPECT_EQ(login(40, "dos", '2'), "");
    // Per identity: one device guessing at several users is locked for every user.
    for (const char* user : {"dos", "tres", "nadie", "dos", "tres"})
        EXPECT_EQ(login(50, user, 'x'), "datos_incorrectos");
    EXPECT_EQ(login(50, "tres", '3'), "demasiados_intentos");
    // The same user gets in from a device without failures.
    EXPECT_EQ(login(51, "tres", '3'), "");
    // The back-off ends by itself, and survives a restart until then.
    start(60);
    EXPECT_EQ(login(40, "uno", '1'), "demasiados_intentos");
    start(301);
    EXPECT_EQ(login(40, "uno", '1'), "");
    EXPECT_EQ(login(50, "tres", '3'), "");
}

TEST_F(PerfilE2E, Renames) {
    start();
    const std::string g = pid_of(60);
    profile(g, {{"name", "Ana"}});
    // U+200B is a zero-width space: once the name is cleaned, nothing is left of it.
    EXPECT_EQ(error_of(req("rename", g, {{"new", "  \u200b "}})), "nombre_invalido");
    EXPECT_EQ(error_of(req("rename", g, {{"new", " Ana "}})), "mismo_nombre");
    // The first rename is free, and runs of blanks inside the new name shrink to one space.
    const json first = call(req("rename", g, {{"new", "Ana  la   Roja"}}))["profile"];
    EXPECT_EQ(first["name"], "Ana la Roja");
    const int cost = first["rename_cost"];
    // Precondition for the refusal below: the next rename must cost more than the profile holds.
    EXPECT_GT(cost, first["chips"].get<int>());
    EXPECT_EQ(error_of(req("rename", g, {{"new", "Bea"}})), "sin_fichas");
    earn(g, cost);
    const int64_t chips = profile(g)["chips"];
    const json second = call(req("rename", g, {{"new", "Bea"}}))["profile"];
    EXPECT_EQ(second["name"], "Bea");
    EXPECT_EQ(second["chips"], chips - cost);
    // The price rises with each of the two renames made here.
    EXPECT_GT(second["rename_cost"].get<int>(), cost);

    // An account's name follows the user-name rules and is unique among accounts.
    const std::string t1 = register_account(pid_of(61), "luz", '1');
    register_account(pid_of(62), "sol", '2');
    auto rename = [&](const char* to) {
        return error_of(req("rename", pid_of(61), {{"new", to}, {"ticket", t1}}));
    };
    EXPECT_EQ(rename("con espacio"), "nombre_invalido");
    // Uniqueness ignores case: "SOL" collides with the account made as "sol".
    EXPECT_EQ(rename("SOL"), "usuario_ocupado");
    EXPECT_EQ(rename("luna"), "");
    // A name taken by renaming is also closed to new accounts, although that account was
    // registered as "luz".
    EXPECT_EQ(error_of(req("register", pid_of(63), {{"user", "Luna"}, {"secret", secret_of('3')}})),
              "usuario_ocupado");
    // Login stays with the user name the account was made with.
    const json login = call(req("login", pid_of(64), {{"user", "luz"}, {"secret", secret_of('1')}}));
    EXPECT_EQ(login["name"], "luna");
}

TEST_F(PerfilE2E, CallersHangingUpMidCallDoNotStopTheService) {
    // The default (interactive) Argon2id cost, so that the callers are gone before the replies.
    PerfilProcess& s = start(0, {}, false);
    for (int i = 0; i < 3; ++i) {
        const std::string body = req("register", pid_of(80 + i),
                                     {{"user", "prisa" + std::to_string(i)}, {"secret", secret_of('5')}})
                                     .dump();
        // Content-Length must match the body exactly, so that the service has a complete request
        // to work on after the caller has gone.
        const std::string head = "POST /rpc HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Vesko-Key: " + s.key() +
                                 "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        // A raw socket is used because PerfilConn::post waits for the reply, while this caller has
        // to leave before it.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(s.port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        const std::string all = head + body;
        ASSERT_EQ(::send(fd, all.data(), all.size(), MSG_NOSIGNAL), ssize_t(all.size()));
        ::close(fd);
    }
    // The registers run on other service threads: wait until the last one is stored (an
    // account profile asked for without its ticket is refused).
    for (int i = 0; i < 100 && error_of(req("cosmetics", pid_of(82))) != "ticket_invalido"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The loop above gives up after about 100 waits of 50 ms, so a lost registration shows up as a
    // failure here instead of a hang.
    const json login = call(req("login", pid_of(90), {{"user", "prisa2"}, {"secret", secret_of('5')}}));
    EXPECT_TRUE(login.value("ok", false)) << login;
    EXPECT_EQ(login.value("pid", ""), pid_of(82));
}

TEST_F(PerfilE2E, NothingAnsweredOkIsLostToSigkill) {
    PerfilProcess& s = start();
    const std::string g = pid_of(70), acc = pid_of(71);
    // Pays for the 150-chip colour; the rename is this profile's first and costs nothing.
    earn(g, 200);
    ASSERT_TRUE(call(req("buy", g, {{"item", "color_rojo"}}))["ok"]);
    ASSERT_TRUE(call(req("equip", g, {{"kind", "color"}, {"value", "c0392b"}}))["ok"]);
    ASSERT_TRUE(call(req("rename", g, {{"new", "Superviviente"}}))["ok"]);
    const std::string ticket = register_account(acc, "duro", '7');
    const json last = call(match(12, {player(g, true), player(acc, false)}));
    ASSERT_TRUE(last["ok"]);
    // Taken after the last change, so it holds the state that must come back.
    const json before = profile(g);
    // SIGKILL cannot be caught: no shutdown code runs, and what was answered must already be in
    // the database. stop() also waits, so the process is gone before the restart.
    s.stop(SIGKILL);

    start();
    const json after = profile(g);
    EXPECT_EQ(after, before);
    EXPECT_EQ(after["name"], "Superviviente");
    EXPECT_EQ(after["color"], "c0392b");
    EXPECT_TRUE(call({{"op", "resolve"}, {"ticket", ticket}})["ok"]);
    EXPECT_TRUE(call(req("login", acc, {{"user", "duro"}, {"secret", secret_of('7')}}))["ok"]);
    EXPECT_EQ(profile(acc, {{"ticket", ticket}})["stats"]["games"], 1);
    // The last report is still known as applied.
    EXPECT_EQ(call(match(12, {player(g, true), player(acc, false)})), last);
}

}  // namespace
// Several service threads answer at once; what they share is the database.
TEST_F(PerfilE2E, CopiesOfOneReportArrivingTogetherApplyOnce) {
    start(0, {"--threads", "4"});
    const std::string a = pid_of(100), b = pid_of(101);
    const std::vector<json> replies =
        all_at_once(std::vector<json>(8, match(7, {player(a, true), player(b, false)})));
    ASSERT_TRUE(replies[0].value("ok", false)) << replies[0];
    // The copies that lose the race get the winner's full results, not an error or an empty
    // answer.
    for (const json& r : replies) EXPECT_EQ(r, replies[0]);
    EXPECT_EQ(profile(a)["stats"]["games"], 1);
    EXPECT_EQ(profile(a)["xp"], replies[0]["results"][a]["xp"]);
    EXPECT_EQ(profile(b)["stats"]["games"], 1);
}

TEST_F(PerfilE2E, PurchasesArrivingTogetherNeverOverspend) {
    start(0, {"--threads", "4"});
    const std::string p = pid_of(102);
    // Must stay well below the price of the whole shop, or no purchase would be refused and the
    // test would show nothing.
    earn(p, 500);
    const json before = profile(p);
    const int64_t chips = before["chips"].get<int64_t>();
    // Every item of the shop twice, far more than the chips pay for.
    std::vector<json> buys;
    for (int copy = 0; copy < 2; ++copy)
        for (const json& item : before["shop"]) buys.push_back(req("buy", p, {{"item", item["id"]}}));
    int refused = 0;
    for (const json& r : all_at_once(buys)) {
        // Running out of chips is the one accepted refusal, so a call that fails because others
        // are using the database breaks the test. A second copy of an owned item succeeds without
        // a charge.
        if (!r.value("ok", false)) {
            EXPECT_EQ(r.value("error", ""), "sin_fichas") << r;
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
    const json after = profile(p);
    // Adds up what the owned items cost and compares it with the chips gone. If both copies of a
    // 150-chip item were charged, 300 would be missing for 150 counted.
    int64_t spent = 0;
    for (const json& item : after["shop"])
        if (item["owned"].get<bool>()) spent += item["cost"].get<int64_t>();
    EXPECT_GT(spent, 0);
    EXPECT_EQ(after["chips"].get<int64_t>(), chips - spent);
    EXPECT_GE(after["chips"].get<int64_t>(), 0);
}

TEST_F(PerfilE2E, LoginsAndRegistersArrivingTogetherAllCount) {
    // The default hash cost, so that the calls overlap on the threads.
    start(0, {"--threads", "4"}, false);
    // Sends n requests together and counts the replies by error code, with successes under "". The
    // order of the replies does not matter, just how many of each there are.
    auto all = [&](int n, auto make) {
        std::vector<json> r;
        for (int i = 0; i < n; ++i) r.push_back(make(i));
        std::map<std::string, int> codes;
        for (const json& reply : all_at_once(r))
            ++codes[reply.value("ok", false) ? "" : reply.value("error", "?")];
        return codes;
    };
    auto registers = [&](const char* user, int first_pid) {
        return all(4, [&](int i) {
            // Each request has its own pid, because an identity that already has an account gets a
            // different error from a name that is taken.
            return req("register", pid_of(first_pid + i), {{"user", user}, {"secret", secret_of('1')}});
        });
    };
    auto wrong_logins = [&](const char* user, int n) {
        // The empty pid keeps identities out of it: the counts expected below hold only if
        // failures add up per user, since "uno" and "dos" are tried with the same pid.
        return all(n, [&](int) { return req("login", "", {{"user", user}, {"secret", secret_of('x')}}); });
    };
    using Codes = std::map<std::string, int>;
    // One name, one account, whoever comes first.
    EXPECT_EQ(registers("uno", 110), (Codes{{"", 1}, {"usuario_ocupado", 3}}));
    EXPECT_EQ(registers("dos", 120), (Codes{{"", 1}, {"usuario_ocupado", 3}}));
    auto login = [&](const char* user, char secret) {
        return error_of(req("login", "", {{"user", user}, {"secret", secret_of(secret)}}));
    };
    // Four failures at once all count: one more locks the user.
    EXPECT_EQ(wrong_logins("uno", 4), (Codes{{"datos_incorrectos", 4}}));
    // The fifth failure is still answered as a wrong secret; the lock shows from the sixth try on,
    // even with the right secret.
    EXPECT_EQ(login("uno", 'x'), "datos_incorrectos");
    EXPECT_EQ(login("uno", '1'), "demasiados_intentos");
    // Guesses at once get no more tries than one after another.
    EXPECT_EQ(wrong_logins("dos", 8), (Codes{{"datos_incorrectos", 5}, {"demasiados_intentos", 3}}));
    EXPECT_EQ(login("dos", '1'), "demasiados_intentos");
}

}  // namespace vesko::test

// The room outside the match: joining, passwords and full rooms, the host and
// its commands, option checks, the room title, cosmetics, chat, taunts, voice
// and characters.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "net/protocol.h"
#include "net/room.h"
#include "support/room_fixture.h"

using namespace vesko;
using namespace vesko::testing;

namespace {

// Session ids. Seats count from 0 in order of joining, so Ana with id 1 sits in seat 0; 77 and 99
// serve below as sessions without a seat.
constexpr int ANA = 1, BEA = 2, CAR = 3, DAN = 4;

}  // namespace

TEST(RoomJoin, SeatsHumansInOrderAndTellsEveryone) {
    RoomFixture f;
    EXPECT_EQ(f.join(ANA, "Ana"), "");
    EXPECT_EQ(f.join(BEA, "Bea"), "");
    EXPECT_EQ(f.room.seat_of(ANA), 0);
    EXPECT_EQ(f.room.seat_of(BEA), 1);
    EXPECT_EQ(f.room.seat_of(99), -1);
    EXPECT_EQ(f.room.host_seat(), 0);
    EXPECT_EQ(f.room.sids(), (std::vector<int>{ANA, BEA}));
    // Both got the room record built for them.
    const Json a = f.last(ANA, "room"), b = f.last(BEA, "room");
    // The record from Ana's own join still showed seat 1 empty. Being equal to a freshly built one
    // proves that Bea's join sent her a new record.
    EXPECT_EQ(a, f.room.room_msg(0));
    EXPECT_EQ(b, f.room.room_msg(1));
    EXPECT_EQ(a["you"], 0);
    EXPECT_EQ(b["you"], 1);
    EXPECT_EQ(a["host"], 0);
    EXPECT_EQ(a["code"], "ABCD");
    EXPECT_EQ(a["state"], "lobby");
    EXPECT_EQ(a["opts"], (Json{{"max_players", 4}, {"skills", true}, {"laws", true}}));
    EXPECT_EQ(a["public"], false);
    EXPECT_EQ(a["locked"], false);
    // Outside play the list is filled with empty entries up to max_players.
    ASSERT_EQ(a["seats"].size(), 4u);
    EXPECT_EQ(a["seats"][0]["name"], "Ana");
    EXPECT_EQ(a["seats"][0]["kind"], "human");
    EXPECT_EQ(a["seats"][0]["connected"], true);
    EXPECT_FALSE(a["seats"][0].contains("style"));
    for (int s = 2; s < 4; ++s) {
        // An empty entry lacks keys that a taken seat has, such as "av", so a reader has to look
        // at "kind" before using them.
        const Json& e = a["seats"][s];
        EXPECT_EQ(e["seat"], s);
        EXPECT_EQ(e["kind"], "empty");
        EXPECT_EQ(e["name"], "");
        EXPECT_EQ(e["connected"], false);
        EXPECT_FALSE(e.contains("av")) << e.dump();
    }
    // The count is of taken seats, 2 here, and not of the four entries that the room record lists.
    EXPECT_EQ(f.room.summary(), (Json{{"code", "ABCD"}, {"name", ""}, {"count", 2}, {"max", 4}}));
}

TEST(RoomJoin, RefusesAFullRoom) {
    RoomFixture f;
    f.join(ANA, "Ana");
    // Ana and three bots fill the four seats a room has by default.
    for (int i = 0; i < 3; ++i) f.add_bot(ANA);
    const Json before = snapshot(f.room);
    EXPECT_EQ(f.join(BEA, "Bea"), "room_full");
    EXPECT_EQ(snapshot(f.room), before);
    // A refused join shows only in the returned string; the session itself is sent nothing. A
    // refused add_bot, below, is instead answered with an error message to the host.
    EXPECT_EQ(f.total(BEA), 0u);
    f.add_bot(ANA);
    EXPECT_EQ(f.last(ANA, "error"), Proto::err("room_full", "room_full"));
}

TEST(RoomJoin, LockedRoomTakesThePasswordAsTypedAlsoAfterAMatch) {
    RoomFixture f;
    f.join(ANA, "Ana");
    // The password is stored cleaned, as "abre sesamo": outer spaces go and inner runs shrink to
    // one. A typed one is cleaned the same way before comparing, so " abre  sesamo  " opens the
    // room too.
    EXPECT_EQ(f.room.configure({{"name", "Mesa"}, {"public", false}, {"password", "  abre   sesamo "}}), "");
    EXPECT_EQ(f.room.room_msg(0)["locked"], true);
    EXPECT_EQ(f.join(BEA, "Bea", "", "abre sesamo x"), "password");
    EXPECT_EQ(f.join(BEA, "Bea"), "password");
    // A password that is not a string counts as a wrong one.
    EXPECT_EQ(f.join(BEA, "Bea", "", 42), "password");
    EXPECT_EQ(f.room.seat_of(BEA), -1);
    EXPECT_EQ(f.join(BEA, "Bea", "", "abre sesamo"), "");
    EXPECT_EQ(f.join(CAR, "Car", "", " abre  sesamo  "), "");
    // The password itself never leaves the room.
    EXPECT_EQ(f.last(ANA, "room").dump().find("sesamo"), std::string::npos);

    // The same after a match: a newcomer may join an ended match's room.
    f.send(ANA, {{"t", "kick"}, {"seat", 2}});
    // The fixed seed keeps the picks handed to play_out the same from run to run.
    Rng pick(3);
    f.start(ANA);
    f.play_out(pick);
    ASSERT_EQ(f.room.state(), "over");
    // One word of the password is not enough, after a match as before it.
    EXPECT_EQ(f.join(DAN, "Dan", "", "sesamo"), "password");
    EXPECT_EQ(f.join(DAN, "Dan", "", "abre   sesamo"), "");
    // Kicking Car freed seat 2, and the ended match does not hold it back from a newcomer.
    EXPECT_EQ(f.room.seat_of(DAN), 2);
}

TEST(RoomJoin, ANewcomerDuringPlayGetsStarted) {
    RoomFixture f;
    // The delay between bot moves keeps the bot from rushing through its turns at the start; the
    // ASSERT below makes sure the match is still running.
    f.room.bot_delay_ms = 700;
    f.join(ANA, "Ana");
    f.add_bot(ANA);
    f.start(ANA);
    ASSERT_EQ(f.room.state(), "playing");
    // Two of the four seats are free, so the refusal comes from the running match and not from a
    // lack of room.
    EXPECT_EQ(f.join(BEA, "Bea"), "started");
    EXPECT_EQ(f.room.seat_of(BEA), -1);
    EXPECT_EQ(f.total(BEA), 0u);
}

TEST(RoomHost, EveryHostCommandFromAnotherSeatIsRefusedAndChangesNothing) {
    RoomFixture f;
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.add_bot(ANA);
    const Json before = snapshot(f.room);
    // Most of these would work if the host sent them. Kicking seat 0 is refused even to the host,
    // but with "asiento inválido"; getting "not_host" here shows that the sender is checked before
    // the seat.
    const Json commands[] = {
        {{"t", "add_bot"}, {"style", "azar"}},
        {{"t", "kick"}, {"seat", 2}},
        {{"t", "kick"}, {"seat", 0}},
        {{"t", "opts"}, {"max_players", 6}, {"skills", false}, {"laws", false}, {"public", true}},
        {{"t", "start"}},
    };
    for (const Json& c : commands) {
        f.clear();
        f.send(BEA, c);
        EXPECT_EQ(f.all(BEA, "error"), (std::vector<Json>{Proto::err("not_host", "solo el anfitrión")}))
            << c.dump();
        EXPECT_EQ(f.total(ANA), 0u) << c.dump();
        EXPECT_EQ(snapshot(f.room), before) << c.dump();
        EXPECT_EQ(f.room.state(), "lobby");
    }
}

TEST(RoomHost, CommandsDuringPlayAreStarted) {
    RoomFixture f;
    f.room.bot_delay_ms = 700;
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.add_bot(ANA);
    f.start(ANA);
    ASSERT_EQ(f.room.state(), "playing");
    const Json commands[] = {
        {{"t", "add_bot"}},
        {{"t", "kick"}, {"seat", 1}},
        {{"t", "opts"}, {"max_players", 4}, {"skills", true}, {"laws", true}, {"public", false}},
        {{"t", "start"}},
        {{"t", "avatar"}, {"av", 3}},
    };
    for (const Json& c : commands) {
        f.clear();
        // The sequence number grows with the states the match sends, so an unchanged one shows
        // that the refused command did not move the match on.
        const auto seq = f.room.seq();
        f.send(ANA, c);
        EXPECT_EQ(f.all(ANA, "error"), (std::vector<Json>{Proto::err("started", "started")})) << c.dump();
        EXPECT_EQ(f.total(BEA), 0u) << c.dump();
        EXPECT_EQ(f.room.seq(), seq);
    }
    // Characters are "started" for any seat, not only the host.
    f.clear();
    // A host command from Bea would be "not_host" in the lobby. The avatar message is open to any
    // seated player, so the running match is the only reason to refuse it.
    f.send(BEA, {{"t", "avatar"}, {"av", 3}});
    EXPECT_EQ(f.last(BEA, "error"), Proto::err("started", "started"));
}

TEST(RoomHost, StartNeedsTwoSeats) {
    RoomFixture f;
    f.join(ANA, "Ana");
    f.start(ANA);
    EXPECT_EQ(f.last(ANA, "error"), Proto::err("min_players", "hacen falta al menos 2 asientos"));
    EXPECT_EQ(f.room.state(), "lobby");
    // No game exists until a start succeeds, so callers of game() have to expect null in the
    // lobby.
    EXPECT_EQ(f.room.game(), nullptr);
}

TEST(RoomHost, AddedBotsTakeFreeNamesAndKnownStyles) {
    RoomFixture f;
    f.join(ANA, "Belial");  // a human already holds the second bot name
    // Six places leave room for Ana and the five bots added below.
    f.send(ANA, {{"t", "opts"}, {"max_players", 6}});
    f.add_bot(ANA, "agresivo");
    f.add_bot(ANA, "feroz");
    f.send(ANA, {{"t", "add_bot"}});
    f.send(ANA, {{"t", "add_bot"}, {"style", 3}});
    f.add_bot(ANA, "azar");
    const Json r = f.last(ANA, "room");
    EXPECT_EQ(seat_names(r),
              (std::vector<std::string>{"Belial", "Azrael", "Mammon", "Asmodeo", "Lilith", "Baal"}));
    // An unknown style ("feroz"), a missing one and a number all fall back to "equilibrado"
    // without an error. The array starts at seat 1, hence the index s - 1.
    const char* styles[] = {"agresivo", "equilibrado", "equilibrado", "equilibrado", "azar"};
    for (int s = 1; s < 6; ++s) {
        EXPECT_EQ(r["seats"][s]["kind"], "bot");
        EXPECT_EQ(r["seats"][s]["connected"], true);
        EXPECT_EQ(r["seats"][s]["style"], styles[s - 1]) << s;
    }
    // A kicked bot's name is free again, and taken first.
    f.send(ANA, {{"t", "kick"}, {"seat", 2}});
    f.add_bot(ANA);
    // The name follows the order of the list while the seat follows arrival: Mammon is freed at
    // seat 2, the later bots move up, and the new bot takes the name at the last seat, 5.
    EXPECT_EQ(seat_names(f.last(ANA, "room")),
              (std::vector<std::string>{"Belial", "Azrael", "Asmodeo", "Lilith", "Baal", "Mammon"}));
}

TEST(RoomHost, KickChecksTheSeatAndTellsTheKicked) {
    RoomFixture f;
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.add_bot(ANA);
    const Json before = snapshot(f.room);
    // Seats 0 to 2 are taken. 0 is the host's own, 3 is the first one past the end, and the rest
    // are not whole numbers: "1" is not converted and 1.5 is not cut to 1.
    const Json bad[] = {0, 3, -1, "1", 1.5, nullptr, Json::array({1})};
    for (const Json& seat : bad) {
        f.clear();
        f.send(ANA, {{"t", "kick"}, {"seat", seat}});
        EXPECT_EQ(f.all(ANA, "error"), (std::vector<Json>{Proto::err("bad_msg", "asiento inválido")}))
            << seat;
        EXPECT_EQ(snapshot(f.room), before) << seat;
    }
    f.clear();
    f.send(ANA, {{"t", "kick"}});
    EXPECT_EQ(f.last(ANA, "error"), Proto::err("bad_msg", "asiento inválido"));

    f.clear();
    f.send(ANA, {{"t", "kick"}, {"seat", 1}});
    EXPECT_EQ(f.all(BEA, "left"), (std::vector<Json>{{{"t", "left"}, {"reason", "kicked"}}}));
    EXPECT_EQ(f.room.seat_of(BEA), -1);
    // The bot moves up from seat 2 to 1, and the list is filled up to four again.
    EXPECT_EQ(seat_names(f.last(ANA, "room")), (std::vector<std::string>{"Ana", "Azrael", "", ""}));
    // The kicked session is no longer heard.
    f.clear();
    f.send(BEA, {{"t", "chat"}, {"text", "hola"}});
    f.send(BEA, {{"t", "nada"}});
    EXPECT_EQ(f.total(ANA), 0u);
    // An unknown kind earns a seated player an error, but not Bea: whether the session has a seat
    // is checked first.
    EXPECT_EQ(f.total(BEA), 0u);
}

TEST(RoomOpts, EveryValueIsCheckedBeforeAnythingChanges) {
    RoomFixture f;
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.add_bot(ANA);
    f.add_bot(ANA);  // four seats
    const Json before = snapshot(f.room);
    // Four seats are taken, so a max_players of 3 is refused here although a smaller table may
    // have it; 1 and 7 are outside the limits at any table. Several rows put good values next to
    // the bad one, to catch options applied one by one. With two bad values the detail names the
    // first found: skills 0 and laws 1 give "skills inválido".
    const struct {
        Json msg;
        const char* detail;
    } cases[] = {
        {{{"max_players", 3}, {"skills", false}}, "max_players inválido"},
        {{{"max_players", 7}}, "max_players inválido"},
        {{{"max_players", 1}}, "max_players inválido"},
        {{{"max_players", 4.5}}, "max_players inválido"},
        {{{"max_players", "5"}}, "max_players inválido"},
        {{{"max_players", nullptr}}, "max_players inválido"},
        {{{"laws", 1}}, "laws inválido"},
        {{{"skills", "true"}}, "skills inválido"},
        {{{"skills", 0}, {"laws", 1}}, "skills inválido"},
        {{{"public", 1}, {"name", "Otra"}, {"password", "x"}}, "public inválido"},
        {{{"max_players", 5}, {"skills", false}, {"laws", false}, {"public", "no"}, {"name", "Otra"}},
         "public inválido"},
    };
    for (const auto& c : cases) {
        Json msg = c.msg;
        msg["t"] = "opts";
        f.clear();
        f.send(ANA, msg);
        EXPECT_EQ(f.all(ANA, "error"), (std::vector<Json>{Proto::err("bad_msg", c.detail)})) << msg.dump();
        EXPECT_EQ(f.total(BEA), 0u) << msg.dump();
        // The last rows carry a good title or max_players before the bad "public", so the room
        // stays as it was only if nothing is stored until all checks have passed.
        EXPECT_EQ(snapshot(f.room), before) << msg.dump();
    }
}

TEST(RoomOpts, ValidOptionsAreStoredCleanAndShownToAll) {
    RoomFixture f;
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.send(ANA, {{"t", "opts"},
                 {"max_players", 2},
                 {"skills", false},
                 {"laws", false},
                 {"public", false},
                 {"name", "  Mesa \x07  del   fondo "},
                 {"password", " dos  palabras "}});
    EXPECT_EQ(f.count(ANA, "error"), 0u);
    // The comparison is exact: the title, the public flag and the password are not part of opts().
    EXPECT_EQ(f.room.opts(), (Json{{"max_players", 2}, {"skills", false}, {"laws", false}}));
    for (int sid : {ANA, BEA}) {
        const Json r = f.last(sid, "room");
        EXPECT_EQ(r["opts"], f.room.opts());
        // The control character is dropped and the spaces around it shrink to one, so the stored
        // title has single spaces only.
        EXPECT_EQ(r["name"], "Mesa del fondo");
        EXPECT_EQ(r["locked"], true);
        EXPECT_EQ(r["seats"].size(), 2u);
    }
    // The right password does not help when both of the two seats are taken.
    EXPECT_EQ(f.join(CAR, "Car", "", "dos palabras"), "room_full");
    // Values left out keep theirs; a title left out stays.
    f.send(ANA, {{"t", "opts"}, {"max_players", 3}, {"public", true}});
    // Only max_players changes; skills and laws keep the false set by the first message.
    EXPECT_EQ(f.room.opts(), (Json{{"max_players", 3}, {"skills", false}, {"laws", false}}));
    const Json r = f.last(BEA, "room");
    EXPECT_EQ(r["name"], "Mesa del fondo");
    EXPECT_EQ(r["public"], true);
    // The password was not cleared, but a public room is not locked, so Car gets in below without
    // giving one.
    EXPECT_EQ(r["locked"], false);
    EXPECT_EQ(f.join(CAR, "Car"), "");
    // A max_players equal to the seat count is allowed.
    f.send(ANA, {{"t", "opts"}, {"max_players", 3}});
    // The inbox is not cleared in this test, so this covers all the option messages above. Three
    // seats are taken now, the same as max_players.
    EXPECT_EQ(f.count(ANA, "error"), 0u);
}

TEST(RoomConfigure, RefusesABadPublicFlagAndNamesAnUntitledRoom) {
    RoomFixture f;
    // A room can be configured before anybody sits in it. With no host to name it after, the title
    // is made from the room code.
    EXPECT_EQ(f.room.configure({{"public", true}}), "");
    EXPECT_EQ(f.room.room_msg(0)["name"], "Sala ABCD");  // no host seat yet
    f.join(ANA, "Ana");
    // A title of spaces only is cleaned to nothing and so counts as untitled. It replaces "Sala
    // ABCD", now with the host's name.
    EXPECT_EQ(f.room.configure({{"name", "   "}, {"public", false}, {"password", ""}}), "");
    EXPECT_EQ(f.room.room_msg(0)["name"], "Sala de Ana");
    EXPECT_EQ(f.room.room_msg(0)["public"], false);

    EXPECT_EQ(f.room.configure({{"name", "Nueva"}, {"public", true}, {"password", "clave"}}), "");
    const Json before = snapshot(f.room);
    // Only a real boolean is taken: 1 is not read as true, and null is refused rather than read as
    // left out.
    for (const Json& pub : {Json("si"), Json(1), Json(nullptr)}) {
        f.clear();
        EXPECT_EQ(f.room.configure({{"name", "Otra"}, {"public", pub}, {"password", "otra"}}),
                  "public inválido")
            << pub;
        EXPECT_EQ(snapshot(f.room), before) << pub;
        // The host hears of it even when the caller drops the answer.
        EXPECT_EQ(f.all(ANA, "error"), std::vector<Json>{Proto::err("bad_msg", "public inválido")}) << pub;
    }
    EXPECT_EQ(f.room.room_msg(0)["name"], "Nueva");
    EXPECT_EQ(f.room.summary()["name"], "Nueva");
    // Public wins over the password for the lock; the password still holds once private.
    EXPECT_EQ(f.room.room_msg(0)["locked"], false);
    EXPECT_EQ(f.room.configure({{"public", false}}), "");
    EXPECT_EQ(f.room.room_msg(0)["locked"], true);
    // "otra" came with the refused calls above. That it does not open the room, while "clave"
    // does, proves that the password was left alone too.
    EXPECT_EQ(f.join(BEA, "Bea", "", "otra"), "password");
    EXPECT_EQ(f.join(BEA, "Bea", "", "clave"), "");
}

TEST(RoomCosmetics, KeepsATitleOfTwentyFourAndOnlySixHexDigits) {
    RoomFixture f;
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.add_bot(ANA);
    // The title has 26 letters and is cut after the 24th, x; the colour keeps its upper and lower
    // case.
    f.room.set_cosmetics(ANA, {{"title", "abcdefghijklmnopqrstuvwxyz"}, {"color", "a0B1c2"}});
    const Json r = f.last(BEA, "room");
    EXPECT_EQ(r["seats"][0]["title"], "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(r["seats"][0]["color"], "a0B1c2");
    // Only humans with a title or a colour carry the keys.
    EXPECT_FALSE(r["seats"][1].contains("title"));
    EXPECT_FALSE(r["seats"][2].contains("color"));
    // In turn: five digits, a leading sign, seven digits, and a letter that is not a hex digit.
    for (const char* bad : {"a0b1c", "#a0b1c2", "a0b1c2d", "g0b1c2"}) {
        f.room.set_cosmetics(ANA, {{"title", "T"}, {"color", bad}});
        // A bad colour is stored as empty and does not leave the earlier "a0B1c2" in place. The
        // key is still there because the seat has a title.
        EXPECT_EQ(f.last(BEA, "room")["seats"][0]["color"], "") << bad;
    }
}

TEST(RoomChat, CleansTheTextAndSendsItToAll) {
    RoomFixture f;
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.join(CAR, "Car");
    // Car keeps the seat but has no connection, so the room must not send chat there.
    f.room.conn_lost(CAR, f.now);
    f.clear();
    f.send(BEA, {{"t", "chat"}, {"text", "  hola \x01  a   todos "}});
    const Json want = {{"t", "chat"}, {"seat", 1}, {"name", "Bea"}, {"text", "hola a todos"}};
    EXPECT_EQ(f.all(ANA, "chat"), std::vector<Json>{want});
    EXPECT_EQ(f.all(BEA, "chat"), std::vector<Json>{want});
    EXPECT_EQ(f.count(CAR, "chat"), 0u);
    f.clear();
    // The bell character alone also counts as empty, since cleaning takes it away. Such chat is
    // dropped with no error to the sender.
    for (const Json& t : {Json("   "), Json(""), Json(5), Json("\x07")})
        f.send(BEA, {{"t", "chat"}, {"text", t}});
    f.send(BEA, {{"t", "chat"}});
    EXPECT_EQ(f.total(ANA) + f.total(BEA), 0u);
    f.send(ANA, {{"t", "chat"}, {"text", std::string(200, 'x')}});
    // Text that is too long is cut to 120 characters, not refused.
    EXPECT_EQ(f.last(BEA, "chat")["text"], std::string(120, 'x'));
}

TEST(RoomMessages, AnUnknownKindIsRefusedAndAStrangerIgnored) {
    RoomFixture f;
    f.join(ANA, "Ana");
    f.send(ANA, {{"t", "dance"}});
    EXPECT_EQ(f.last(ANA, "error"), Proto::err("bad_msg", "mensaje desconocido"));
    f.clear();
    for (const char* t : {"chat", "start", "add_bot", "dance", "emote"})
        f.send(77, {{"t", t}, {"text", "hola"}, {"id", 0}});
    // The kinds include a valid chat and an unknown "dance", and neither gets an answer without a
    // seat.
    EXPECT_TRUE(f.inbox.empty());
}

TEST(RoomEmote, ChecksTheIdAndDropsTauntsTooSoon) {
    RoomFixture f;
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.join(CAR, "Car");
    f.room.conn_lost(CAR, f.now);
    auto emote = [&](int sid, const Json& id) { f.send(sid, {{"t", "emote"}, {"id", id}}); };
    // Without the pack the ids run from 0 to 5. 6 and 11 are refused here only because Ana has no
    // pack yet; the others are refused with it as well or are not whole numbers.
    for (const Json& id : {Json(6), Json(11), Json(-1), Json(12), Json("1"), Json(1.5), Json(nullptr)}) {
        f.clear();
        emote(ANA, id);
        EXPECT_EQ(f.all(ANA, "error"), (std::vector<Json>{Proto::err("bad_msg", "reacción inválida")})) << id;
        EXPECT_EQ(f.total(BEA), 0u);
    }
    // Refused taunts start no wait.
    f.clear();
    emote(ANA, 5);
    const Json want = {{"t", "emote"}, {"seat", 0}, {"id", 5}};
    EXPECT_EQ(f.all(ANA, "emote"), std::vector<Json>{want});  // the sender too
    EXPECT_EQ(f.all(BEA, "emote"), std::vector<Json>{want});
    EXPECT_EQ(f.count(CAR, "emote"), 0u);
    // 2 s later: dropped without an answer, and the wait still counts from the first.
    f.clear();
    // Times from the taunt with id 5: at 2000 and 2499 ms a new one is dropped, at 2500 it passes.
    // Had the dropped ones restarted the wait, the last would be dropped too.
    f.now += 2000;
    emote(ANA, 1);
    EXPECT_TRUE(f.inbox.empty());
    f.now += 499;
    emote(ANA, 1);
    EXPECT_TRUE(f.inbox.empty());
    f.now += 1;
    emote(ANA, 2);
    EXPECT_EQ(f.count(BEA, "emote"), 1u);
    // The wait is per seat.
    emote(BEA, 0);
    // Bea taunts at the same moment as Ana's last one and is not held back by it.
    EXPECT_EQ(f.last(ANA, "emote"), (Json{{"t", "emote"}, {"seat", 1}, {"id", 0}}));
    // The taunt pack opens ids 6 to 11.
    f.room.set_cosmetics(ANA, {{"emotes_pack", true}});
    // Ana's taunt with id 2 started a new wait, which has to pass first or id 11 would be dropped
    // in silence.
    f.now += Proto::EMOTE_MS;
    f.clear();
    emote(ANA, 11);
    EXPECT_EQ(f.last(BEA, "emote"), (Json{{"t", "emote"}, {"seat", 0}, {"id", 11}}));
    f.now += Proto::EMOTE_MS;
    emote(ANA, 12);
    // The pack raises the limit to 11 but does not remove it. The clock was moved on so that a
    // dropped taunt cannot be mistaken for a refused id.
    EXPECT_EQ(f.last(ANA, "error"), Proto::err("bad_msg", "reacción inválida"));
}

TEST(RoomVoice, RelaysValidDataToTheOtherConnectedHumans) {
    RoomFixture f;
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.join(CAR, "Car");
    f.join(DAN, "Dan");
    f.room.conn_lost(DAN, f.now);
    f.clear();
    // 8192 characters is the longest voice data relayed; one more, below, is dropped.
    const std::string longest(8192, 'A');
    f.send(ANA, {{"t", "voice"}, {"d", longest}});
    const Json want = {{"t", "voice"}, {"seat", 0}, {"d", longest}};
    EXPECT_EQ(f.all(BEA, "voice"), std::vector<Json>{want});
    EXPECT_EQ(f.all(CAR, "voice"), std::vector<Json>{want});
    // The speaker gets no copy, unlike with chat and taunts, which go back to the sender.
    EXPECT_EQ(f.count(ANA, "voice"), 0u);
    EXPECT_EQ(f.count(DAN, "voice"), 0u);
    f.clear();
    for (const Json& d : {Json(""), Json(std::string(8193, 'A')), Json(12), Json(nullptr)})
        f.send(ANA, {{"t", "voice"}, {"d", d}});
    f.send(ANA, {{"t", "voice"}});
    EXPECT_TRUE(f.inbox.empty()) << "bad voice data is dropped without an answer";
}

TEST(RoomAvatar, RefusesBadWishesAndOtherPlayersSeats) {
    RoomFixture f;
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.add_bot(ANA);
    const Json before = snapshot(f.room);
    // Without a "seat" the wish is for the sender's own. Seats 0 to 2 are taken, so 3 does not
    // exist. Ana may not change another human even as host, and Bea may change neither the bot nor
    // the host.
    const struct {
        int sid;
        Json msg;
        const char* detail;
    } cases[] = {
        {ANA, {{"av", 24}}, "avatar inválido"},
        {ANA, {{"av", -1}}, "avatar inválido"},
        {ANA, {{"av", 2.5}}, "avatar inválido"},
        {ANA, {{"av", "3"}}, "avatar inválido"},
        {ANA, {{"av", 3}, {"seat", 3}}, "asiento inválido"},
        {ANA, {{"av", 3}, {"seat", "1"}}, "asiento inválido"},
        {ANA, {{"av", 3}, {"seat", 1}}, "solo puedes cambiar tu personaje o el de tus bots"},
        {BEA, {{"av", 3}, {"seat", 2}}, "solo puedes cambiar tu personaje o el de tus bots"},
        {BEA, {{"av", 3}, {"seat", 0}}, "solo puedes cambiar tu personaje o el de tus bots"},
    };
    for (const auto& c : cases) {
        Json msg = c.msg;
        msg["t"] = "avatar";
        f.clear();
        f.send(c.sid, msg);
        EXPECT_EQ(f.all(c.sid, "error"), (std::vector<Json>{Proto::err("bad_msg", c.detail)})) << msg.dump();
        EXPECT_EQ(snapshot(f.room), before) << msg.dump();
    }
}

TEST(RoomAvatar, ATakenCharacterMovesOnAndBotsGiveWayByTrading) {
    RoomFixture f;
    f.join(ANA, "Ana");
    f.join(BEA, "Bea");
    f.add_bot(ANA);
    f.join(CAR, "Car");
    // Reads the last room record sent to Ana, so a change counts here only if it was also
    // announced to her.
    auto av = [&](int seat) { return f.last(ANA, "room")["seats"][seat]["av"].get<int>(); };
    f.send(ANA, {{"t", "avatar"}, {"av", 14}});  // 14 is 2
    EXPECT_EQ(av(0), 2);
    f.send(BEA, {{"t", "avatar"}, {"av", 2}});
    EXPECT_EQ(av(1), 3) << "the next free character";
    f.send(BEA, {{"t", "avatar"}, {"av", 2}});
    // Asking again for 2, still Ana's, does not push Bea on to 4: her own character does not count
    // as taken against her.
    EXPECT_EQ(av(1), 3);
    // A bot holding the wished character trades it for the target's former one.
    const int bot_before = av(2);
    f.send(CAR, {{"t", "avatar"}, {"av", bot_before}});
    EXPECT_EQ(av(3), bot_before);
    EXPECT_NE(av(2), bot_before);
    // A lost human's wish gives way to a connected one.
    f.room.conn_lost(BEA, f.now);
    // Bea holds 3, and while she was connected a wish for it would have moved on, as hers for 2
    // did.
    f.send(CAR, {{"t", "avatar"}, {"av", 3}});
    EXPECT_EQ(av(3), 3);
    f.room.reconnect(BEA, f.now);
    // Coming back does not return the character to her; she has to make do with another one.
    EXPECT_NE(av(1), 3) << "Bea lost her wish";
    // The set drops repeats, so a size of 4 means that no two seats share a character after all
    // the trades.
    std::set<int> distinct;
    for (int s = 0; s < 4; ++s) distinct.insert(av(s));
    EXPECT_EQ(distinct.size(), 4u);
}

/*
 * Builds small seeded matches, sets seat state directly, triggers one rule at a time through
 * GameProbe and checks both the resulting fields and the event log. Most cases note the log size
 * first, make the call, then compare the types logged since that mark and the fields of the last
 * event of a kind. Gulag cases have an extra stage: a loss puts the seat in waiting, settle()
 * raises the question, and apply() answers it. Since a seed fixes the random draws, gulag_seed()
 * can look for a match with a wanted outcome, and the case then replays it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "core/card.h"
#include "core/game.h"
#include "support/events.h"
#include "support/game_probe.h"
#include "support/random_driver.h"

using namespace vesko;
using vesko::testing::cards;
using vesko::testing::last;
using vesko::testing::since;

namespace {

const Json QUIET = {{"auto_pass", false}, {"laws", false}};
const Json GULAG = {{"auto_pass", false}, {"laws", false}, {"gulag", true}};

// Takes `base` by value, so the shared constants stay unchanged. On a key present in both, `more`
// wins: turn_cap laid over QUIET keeps auto_pass and laws as they were.
Json with(Json base, const Json& more) {
    base.update(more);
    return base;
}

// Sets only id and target. Cases that need a partner or a foe assign it afterwards, before the
// pact is handed to a player.
Pact pact(std::string id, int target = -1) {
    Pact p;
    p.id = std::move(id);
    p.target = target;
    return p;
}

int count_parts(const Player& p, PartState s) {
    return int(std::count(p.parts.begin(), p.parts.end(), s));
}

}  // namespace

// Seat 1 may lose 4 per turn to other players: the first hit takes 3, the next 3 are cut to 1, and
// later hits are cut to 0.
TEST(Souls, TurnCapOnLossesFromOtherPlayers) {
    Game g(3, 1, with(QUIET, {{"start_souls", 20}}));
    GameProbe pr{g};
    EXPECT_EQ(pr.lose(1, 3, 0), 3);
    // Taken right before the call, so since() returns just the events of that call.
    std::size_t mark = g.log.size();
    // The hit comes from another seat, yet only 4 - 3 = 1 gets through: the count belongs to the
    // victim, not to each attacker.
    EXPECT_EQ(pr.lose(1, 3, 2), 1);
    EXPECT_EQ(since(g, mark), (std::vector<std::string>{"cap", "damage"}));
    // Messages number players from 1, so seat 1 reads as "Jugador 2".
    EXPECT_EQ(last(g, "cap")["msg"],
              "Jugador 2 resiste: nadie puede perder más de 4 almas por Ataques en un turno.");
    EXPECT_EQ(last(g, "cap")["src"], 2);
    EXPECT_EQ(last(g, "damage")["msg"], "Jugador 3 hace 1 de daño a Jugador 2.");
    mark = g.log.size();
    EXPECT_EQ(pr.lose(1, 2, 0), 0);  // nothing left: only "cap"
    EXPECT_EQ(since(g, mark), (std::vector<std::string>{"cap"}));
    // no source, one's own loss: neither capped nor counted
    EXPECT_EQ(pr.lose(1, 2), 2);
    EXPECT_EQ(pr.lose(1, 1, 1), 1);
    EXPECT_EQ(last(g, "damage")["msg"], "Jugador 2 pierde 1 alma(s).");
    // Still 4: the sourceless 2 and the self-inflicted 1 were lost in full without being added.
    EXPECT_EQ(pr.dealt()[1], 4);
    EXPECT_EQ(g.players[1].souls, 20 - 3 - 1 - 2 - 1);

    // a hit that skips the cap still counts for later hits of the turn
    EXPECT_EQ(pr.lose(2, 6, 0, true), 6);
    // The count may exceed the cap. The room left is then 0, not 4 - 6 = -2, so the next hit takes
    // nothing and gives nothing back.
    EXPECT_EQ(pr.dealt()[2], 6);
    EXPECT_EQ(pr.lose(2, 1, 0), 0);

    // the next turn start clears the count; cap 0 means no cap
    g.apply(Action::pass());
    // Seat 2 had 6 counted last turn. The full 4 passes only because the new turn starts from
    // zero.
    EXPECT_EQ(pr.lose(2, 4, 0), 4);
    Game open(2, 1, with(QUIET, {{"start_souls", 20}, {"turn_cap", 0}}));
    EXPECT_EQ(GameProbe{open}.lose(1, 9, 0), 9);
}

TEST(Souls, NothingIsLostByTheFallenTheWaitingOrForNothing) {
    Game g(3, 1, GULAG);
    GameProbe pr{g};
    // Zero and negative amounts both return 0, so a loss of -2 can't act as a heal.
    EXPECT_EQ(pr.lose(1, 0, 0), 0);
    EXPECT_EQ(pr.lose(1, -2), 0);
    // No source, so the turn cap doesn't cut the 5 and the seat reaches the gulag wait.
    pr.lose(1, 5);
    ASSERT_TRUE(g.players[1].gulag_wait);
    const std::size_t mark = g.log.size();
    EXPECT_EQ(pr.lose(1, 1, 0), 0);
    // Set directly, without an elimination, so that nothing is logged and the size check below
    // covers the refused losses alone.
    g.players[2].alive = false;
    EXPECT_EQ(pr.lose(2, 1, 0), 0);
    EXPECT_EQ(g.log.size(), mark);
}

TEST(Souls, PactCountersFollowEveryLoss) {
    Game g(4, 1, with(QUIET, {{"start_souls", 30}}));
    GameProbe pr{g};
    // A reference to the live vector: the checks see the counters change after each loss.
    auto& p0 = g.players[0].pacts;
    // The checks address these pacts by index, from 0 for cuervo to 6 for serpiente, so a new
    // entry belongs at the end.
    p0 = {pact("cuervo", 2),  pact("vision"),       pact("sirena", 1), pact("maldeojo", 3),
          pact("mordaza", 3), pact("sangrefresca"), pact("serpiente")};
    Pact dos = pact("dosuno", 1);
    dos.foe = 3;
    g.players[1].pacts = {dos};

    pr.lose(2, 2, 0);  // seat 0 hurts seat 2
    EXPECT_EQ(p0[0].dealt, 2);
    EXPECT_EQ(p0[1].dealt, 2);
    pr.lose(0, 1, 0);  // one's own loss counts no damage dealt, breaks the "safe" pacts
    EXPECT_EQ(p0[0].dealt, 2);
    EXPECT_TRUE(p0[2].broken);
    EXPECT_TRUE(p0[5].broken);
    // Mordaza watches seat 3, so the holder's own loss leaves it untouched.
    EXPECT_FALSE(p0[4].hit);
    // The loss has no source, which shows that foe_lost and hit follow the victim and need no
    // attacker.
    pr.lose(3, 3);  // seat 3, the target of Mal de Ojo and Mordaza and the foe of Dos contra Uno
    EXPECT_EQ(p0[3].foe_lost, 3);
    EXPECT_TRUE(p0[4].hit);
    EXPECT_EQ(g.players[1].pacts[0].foe_lost, 3);
    // Seat 2, the target of cuervo, did lose 2 souls earlier, but that went into dealt and not
    // into foe_lost.
    EXPECT_EQ(p0[0].foe_lost, 0);
    // Compares the whole pact: none of the losses so far has changed a field of it.
    EXPECT_EQ(p0[6], pact("serpiente"));

    // a loss cut to nothing by the cap counts nothing
    pr.lose(2, 2, 0);
    const int dealt = p0[0].dealt;
    pr.lose(2, 3, 0);
    EXPECT_EQ(p0[0].dealt, dealt);
}

// Uses damage(), which splits the hit before the souls are lost. The holder takes the larger half:
// 3 becomes 2 and 1, and 1 becomes 1 and 0. With a fallen partner the holder bears it all.
TEST(Souls, JuramentoSplitsHits) {
    struct Case {
        int amount;
        bool partner_alive;
        int holder_loses, partner_loses;
    };
    for (const Case c :
         {Case{3, true, 2, 1}, Case{1, true, 1, 0}, Case{4, true, 2, 2}, Case{3, false, 3, 0}}) {
        Game g(3, 1, with(QUIET, {{"start_souls", 10}}));
        GameProbe pr{g};
        Pact j = pact("juramento");
        j.partner = 2;
        g.players[1].pacts = {j};
        g.players[2].alive = c.partner_alive;
        pr.damage(1, c.amount, 0);
        EXPECT_EQ(10 - g.players[1].souls, c.holder_loses) << c.amount;
        EXPECT_EQ(10 - g.players[2].souls, c.partner_loses) << c.amount;
    }
    // the partner's own cap applies to its share; the holder's nocap passes through
    Game g(3, 1, with(QUIET, {{"start_souls", 10}}));
    GameProbe pr{g};
    Pact j = pact("juramento");
    j.partner = 2;
    g.players[1].pacts = {j};
    // Both counts start at the cap. The hit of 4 splits into 2 and 2: the partner's share is cut
    // to 0, while the holder loses its 2 because the last argument skips the cap for it alone.
    pr.dealt()[2] = 4;
    pr.dealt()[1] = 4;
    EXPECT_EQ(pr.damage(1, 4, 0, true), 2);
    EXPECT_EQ(g.players[2].souls, 10);
    EXPECT_EQ(g.players[1].souls, 8);
}

TEST(Souls, EsqueletoKeepsOneSoulOnce) {
    // The list goes by seat, so seat 1, the one hit below, plays character 0.
    Game g(3, 1, with(QUIET, {{"chars", {5, 0, 2}}}));
    GameProbe pr{g};
    g.players[1].souls = 2;
    const std::size_t mark = g.log.size();
    // The 4 is limited to the 2 souls left, and both the return value and the event say 2. The
    // ability comes after the damage and leaves the seat at 1, so the reported loss is larger than
    // the net change.
    EXPECT_EQ(pr.lose(1, 4, 0), 2);
    EXPECT_EQ(since(g, mark), (std::vector<std::string>{"damage", "ability"}));
    EXPECT_EQ(last(g, "damage")["amount"], 2);
    EXPECT_EQ(g.players[1].souls, 1);
    // The ability is spent by now, so the next fatal loss makes the seat fall.
    pr.lose(1, 1);
    EXPECT_FALSE(g.players[1].alive);
}

TEST(Souls, HealingAndSangre) {
    Game g(2, 1, QUIET);
    GameProbe pr{g};
    g.players[1].souls = 3;
    pr.heal(1, 5);
    EXPECT_EQ(g.players[1].souls, 5);
    // The event carries what was gained, 5 - 3 = 2, not the 5 asked for.
    EXPECT_EQ(last(g, "heal")["amount"], 2);
    EXPECT_EQ(last(g, "heal")["msg"], "Jugador 2 recupera 2 alma(s).");
    std::size_t mark = g.log.size();
    pr.heal(1, 1);  // at the ceiling: nothing, no event
    EXPECT_EQ(g.log.size(), mark);

    g.players[1].souls = 4;  // Sangre 3: one soul, two cards
    g.players[1].hand = cards({"garra"});
    const auto hand = g.players[1].hand.size();
    mark = g.log.size();
    // The ceiling is 5 and the seat has 4: one point heals and the other two become cards, drawn
    // under a single event.
    pr.sangre(1, 3);
    EXPECT_EQ(since(g, mark), (std::vector<std::string>{"heal", "draw"}));
    EXPECT_EQ(g.players[1].hand.size(), hand + 2);
    mark = g.log.size();
    pr.sangre(1, 1);  // all surplus: a card, no heal
    EXPECT_EQ(since(g, mark), (std::vector<std::string>{"draw"}));

    g.law = Ley::LEYES()[2];
    // Fatal on purpose: the law is picked by position, and with another law in that place the
    // checks below would mean nothing.
    ASSERT_EQ(g.law->mod_key, "no_heal");
    g.players[1].souls = 1;
    mark = g.log.size();
    pr.heal(1, 2);
    // Under this law the surplus isn't turned into cards either: there is neither a heal nor a
    // draw.
    pr.sangre(1, 9);
    EXPECT_EQ(g.log.size(), mark);
    EXPECT_EQ(g.players[1].souls, 1);
}

TEST(Senses, LostMortgagedAndGivenBack) {
    Game g(2, 1, QUIET);
    GameProbe pr{g};
    Player& p = g.players[1];
    p.parts[OIDOS] = PartState::Hipotecada;
    pr.part_back(1, OIDOS);
    EXPECT_EQ(last(g, "part_back")["msg"], "Jugador 2 recupera los Oídos.");
    EXPECT_EQ(p.parts[OIDOS], PartState::Intacta);
    std::size_t mark = g.log.size();
    pr.part_back(1, OIDOS);  // intact or lost: unchanged, no event
    // Written directly, so OJOS becomes lost without an event. It counts as the first of the five
    // losses below.
    p.parts[OJOS] = PartState::Perdida;
    pr.part_back(1, OJOS);
    EXPECT_EQ(g.log.size(), mark);
    EXPECT_EQ(p.parts[OJOS], PartState::Perdida);

    pr.lose_part(1, LENGUA);
    EXPECT_EQ(last(g, "part_lost")["msg"], "El Diablo se queda la Lengua de Jugador 2.");
    EXPECT_EQ(last(g, "part_lost")["part"], "lengua");

    // the fifth sense: bodyless, cut to 3 souls with no damage event; a pleno gives back the ceiling only
    pr.lose_part(1, OIDOS);
    pr.lose_part(1, MANOS);
    // Four senses are lost at this point (ojos, lengua, oídos, manos), so the mark isolates the
    // events of the fifth.
    mark = g.log.size();
    pr.lose_part(1, OLFATO);
    EXPECT_EQ(since(g, mark), (std::vector<std::string>{"part_lost", "bodyless"}));
    // The seat had 5 souls, and the lower ceiling pulls them down to 3 without a "damage" event.
    EXPECT_EQ(p.souls, 3);
    EXPECT_EQ(p.max_souls, BODYLESS_SOULS);
    p.hand = cards({"garra"});
    const auto hand = p.hand.size();
    // The two numbers are the cards drawn with and without a sense given back. Ojos returns here,
    // so the hand grows by 1, not 2.
    pr.pleno(1, 1, 2);
    EXPECT_EQ(p.parts[OJOS], PartState::Intacta);
    EXPECT_EQ(p.max_souls, 5);
    EXPECT_EQ(p.souls, 3);
    EXPECT_EQ(last(g, "part_back")["msg"], "El Diablo le devuelve los Ojos a Jugador 2.");
    EXPECT_EQ(last(g, "part_back")["pleno"], true);
    EXPECT_EQ(p.hand.size(), hand + 1);

    // a pleno with nothing lost draws `without`, past the hand limit when uncapped
    Player& q = g.players[0];
    // Six cards fill the hand: the capped pleno adds none, and the uncapped one makes it 6 + 2 =
    // 8.
    q.hand = cards({"garra", "garra", "garra", "garra", "garra", "garra"});
    pr.pleno(0, 1, 2);
    EXPECT_EQ(q.hand.size(), 6u);
    pr.pleno(0, 1, 2, false);
    EXPECT_EQ(q.hand.size(), 8u);
}

TEST(Senses, NotarioKeepsItsFirstSense) {
    Game g(2, 1, with(QUIET, {{"chars", {0, 5}}}));
    GameProbe pr{g};
    for (PartState before : {PartState::Hipotecada}) {
        // The sense starts out mortgaged and must end intact, so the ability also clears the
        // mortgage instead of restoring the earlier state.
        g.players[1].parts[MANOS] = before;
        const std::size_t mark = g.log.size();
        pr.lose_part(1, MANOS);
        EXPECT_EQ(since(g, mark), (std::vector<std::string>{"ability", "part_back"}));
        EXPECT_EQ(g.players[1].parts[MANOS], PartState::Intacta);
    }
    // A second loss in the same match finds the ability used up, so the sense goes for good.
    g.players[1].parts[MANOS] = PartState::Hipotecada;
    pr.lose_part(1, MANOS);
    EXPECT_EQ(g.players[1].parts[MANOS], PartState::Perdida);
    // even an intact sense ends intact with its event
    Game h(2, 1, with(QUIET, {{"chars", {0, 5}}}));
    GameProbe{h}.lose_part(1, OJOS);
    EXPECT_EQ(h.players[1].parts[OJOS], PartState::Intacta);
    EXPECT_EQ(last(h, "part_back")["part"], "ojos");
}

TEST(Elimination, HandPactsAndUltimaPalabra) {
    Game g(4, 1, with(QUIET, {{"start_souls", 5}}));
    GameProbe pr{g};
    // Two last words, one aimed at a living seat and one at a seat marked as fallen below. Only
    // the first may produce an event.
    g.players[1].pacts = {pact("ultima", 2), pact("ultima", 3), pact("cuervo", 2)};
    g.players[1].parts[LENGUA] = PartState::Hipotecada;
    g.players[1].marks = {"maldicion"};
    g.players[3].alive = false;
    // A copy, since the fall empties the hand and its cards are looked up in the discard pile
    // afterwards.
    const auto hand = g.players[1].hand;
    const auto discard = g.discard.size();
    const std::size_t mark = g.log.size();
    // The cap is skipped because 5 is above the 4 a turn allows, and the seat has to fall from
    // this one hit.
    pr.lose(1, 5, 0, true);
    EXPECT_EQ(since(g, mark), (std::vector<std::string>{"damage", "eliminated", "last_words", "damage"}));
    EXPECT_EQ(last(g, "eliminated")["msg"], "Jugador 2 ha caído. Su llama se apaga.");
    EXPECT_EQ(last(g, "last_words")["msg"], "La última palabra de Jugador 2 arrastra a Jugador 3.");
    // The dragged seat's loss names no source, though a pact of the fallen player caused it.
    EXPECT_EQ(last(g, "damage")["src"], -1);
    EXPECT_EQ(g.players[2].souls, 2);
    const Player& p = g.players[1];
    EXPECT_TRUE(p.hand.empty() && p.pacts.empty() && p.marks.empty());
    EXPECT_EQ(p.parts[LENGUA], PartState::Hipotecada);
    ASSERT_EQ(g.discard.size(), discard + hand.size());
    // The hand lands at the end of the pile in hand order. The size is made signed before the
    // subtraction because an unsigned value can't be negated as an offset.
    EXPECT_TRUE(std::equal(hand.begin(), hand.end(), g.discard.end() - long(hand.size())));

    // the last words can end the match, and nothing runs after its end
    Game h(3, 1, QUIET);
    GameProbe ph{h};
    h.players[0].pacts = {pact("ultima", 1), pact("ultima", 2)};
    h.players[1].souls = 3;
    // Seat 0 falls and its first pact takes the 3 souls of seat 1. Seat 2 is then the last one
    // alive, so the second pact must not run and seat 2 keeps its 5.
    ph.lose(0, 5);
    EXPECT_TRUE(h.is_over());
    EXPECT_EQ(h.winner(), 2);
    EXPECT_EQ(h.players[2].souls, 5);
    EXPECT_EQ((*h.log.back())["t"], "game_over");
}

TEST(Elimination, NoTurnStartsOnceARoundEndHasEndedTheMatch) {
    Game g(2, 31, {{"laws", false}, {"auto_pass", false}, {"lost", {{"1", {"ojos"}}}}});
    while (!g.is_over()) g.apply(Action::pass());
    // Stays 0 if no game_over is found. The scan below then covers the whole log and fails at the
    // first "turn".
    std::size_t over = 0;
    for (std::size_t i = 0; i < g.log.size(); ++i)
        if ((*g.log[i])["t"] == "game_over") over = i;
    for (std::size_t i = over; i < g.log.size(); ++i) EXPECT_NE((*g.log[i])["t"], "turn");
    EXPECT_EQ(g.waiting_for, -1);
}

TEST(Gulag, OffersStakesUpToThreeIntactSenses) {
    struct Case {
        int intact;
        std::vector<std::string> options;
    };
    for (const Case& c : {Case{5, {"gulag1", "gulag2", "gulag3", "morir"}},
                          Case{2, {"gulag1", "gulag2", "morir"}}, Case{1, {"gulag1", "morir"}}}) {
        Game g(3, 1, GULAG);
        Player& p = g.players[1];
        // The senses past the intact ones alternate between lost and mortgaged, so neither state
        // may count as a stake.
        for (int i = c.intact; i < N_PARTS; ++i)
            p.parts[i] = i % 2 ? PartState::Perdida : PartState::Hipotecada;
        GameProbe pr{g};
        p.marks = {"maldicion"};
        pr.lose(1, 5);
        EXPECT_TRUE(p.alive && p.gulag_wait && p.gulag_used);
        EXPECT_EQ(p.souls, 0);
        EXPECT_TRUE(p.marks.empty());
        // Waiting isn't falling: the marks are gone, but the hand is kept until the choice is
        // made.
        EXPECT_FALSE(p.hand.empty());
        // The loss only sets the flags. The pending question appears once settle() has run.
        pr.settle();
        EXPECT_EQ(g.waiting_for, 1);
        EXPECT_EQ(g.pending["kind"], "gulag");
        EXPECT_EQ(g.pending["options"], Json(c.options));
        std::vector<Action> want;
        for (const auto& o : c.options) want.push_back(Action::choose(o));
        EXPECT_EQ(g.legal_actions(), want);
        EXPECT_FALSE(g.apply(Action::pass()).accepted);
        // Another seat's view must not show the options.
        EXPECT_FALSE(g.view(0).pending.contains("options"));
    }
    // no intact sense, gulag off, or already been: falls at once
    for (const Json& opts : {GULAG, QUIET}) {
        Game g(3, 1, opts);
        // First pass: the gulag is on but every sense is mortgaged, so there is nothing to stake.
        // Second pass: senses are intact but the gulag is off.
        if (opts == GULAG) g.players[1].parts.fill(PartState::Hipotecada);
        GameProbe{g}.lose(1, 5);
        EXPECT_FALSE(g.players[1].alive);
    }
}

TEST(Gulag, ACurseAtTurnStartLetsTheTurnGoOnAndTheGulagComesFirst) {
    Game g(2, 3, GULAG);
    g.players[1].souls = 1;
    g.players[1].marks = {"maldicion"};
    // Seat 0 passes, which starts the turn of seat 1, and the curse takes its last soul.
    auto r = g.apply(Action::pass());
    std::vector<std::string> t;
    for (const Event& e : r.events) t.push_back((*e)["t"]);
    // "draw" after "damage" shows that the turn start runs to its end before the question is put.
    EXPECT_EQ(t, (std::vector<std::string>{"turn", "curse", "damage", "draw"}));
    EXPECT_EQ(g.current, 1);
    EXPECT_EQ(g.waiting_for, 1);
    EXPECT_EQ(g.pending["kind"], "gulag");
    r = g.apply(Action::choose("morir"));
    ASSERT_TRUE(r.accepted);
    EXPECT_EQ((*r.events[0])["t"], "gulag");
    EXPECT_EQ((*r.events[1])["t"], "eliminated");
    EXPECT_TRUE(g.is_over());
    EXPECT_EQ(g.winner(), 0);
}

TEST(Gulag, EachStakeDrawsOneRealAgainstItsOdds) {
    int wins[3] = {0, 0, 0};
    const int trials = 400;
    for (int k = 1; k <= 3; ++k) {
        for (int seed = 0; seed < trials; ++seed) {
            Game g(3, seed, GULAG);
            GameProbe pr{g};
            pr.lose(1, 5);
            pr.settle();
            // A copy, so looking ahead at the next real leaves the match's own generator where it
            // was.
            Rng copy = g.rng;
            const bool expect = copy.real() < GULAG_ODDS[k - 1];
            const auto r = g.apply(Action::choose(fmt::format("gulag{}", k)));
            ASSERT_TRUE(r.accepted);
            const Player& p = g.players[1];
            ASSERT_EQ(last(g, "gulag")["ok"], expect);
            if (expect) {
                ++wins[k - 1];
                EXPECT_EQ(last(g, "gulag")["msg"], "Jugador 2 apuesta en el Gulag... ¡y vuelve con 2 almas!");
                EXPECT_TRUE(p.alive);
                EXPECT_EQ(p.souls, GULAG_SOULS);
                // The stake is paid on success: k senses are lost. A failed bet takes none, as the
                // other branch checks.
                EXPECT_EQ(count_parts(p, PartState::Perdida), k);
                EXPECT_FALSE(p.gulag_wait);
            } else {
                EXPECT_EQ(last(g, "gulag")["msg"], "Jugador 2 no vuelve del Gulag.");
                EXPECT_FALSE(p.alive);
                EXPECT_EQ(count_parts(p, PartState::Perdida), 0);
            }
        }
    }
    // the odds show over many seeds: 15, 30 and 45 out of 100
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(double(wins[k]) / trials, GULAG_ODDS[k], 0.06) << k + 1;
    // "morir" draws nothing
    Game g(3, 5, GULAG);
    GameProbe{g}.lose(1, 5);
    GameProbe{g}.settle();
    const Rng before = g.rng;
    g.apply(Action::choose("morir"));
    // Copies again: an equal next raw value shows that the choice took nothing from the generator.
    Rng a = before, b = g.rng;
    EXPECT_EQ(a.raw(), b.raw());
    EXPECT_FALSE(g.players[1].alive);
}

namespace {

// The first seed whose gulag bet of k senses, made right after `setup`, succeeds
// (or fails, when `ok` is false); -1 when none below 1000 does.
template <class Setup>
int gulag_seed(int n, const Json& opts, int k, bool ok, Setup setup) {
    for (int seed = 0; seed < 1000; ++seed) {
        Game g(n, seed, opts);
        setup(g);
        // Must be the first draw after `setup`, as the bet's is. The caller has to replay the same
        // seats, options and setup, and the result holds only while settle() draws nothing.
        if ((g.rng.real() < GULAG_ODDS[k - 1]) == ok) return seed;
    }
    return -1;
}

}  // namespace

TEST(Gulag, TwoSeatsFallingInOneDrain) {
    const Json opts = with(GULAG, {{"start_souls", 1}});
    for (bool ok : {true, false}) {
        // Shared by the search and the replay, so both reach the bet with the generator in the
        // same state.
        const auto both_drop = [](Game& g) { GameProbe{g}.drain(1); };
        const int seed = gulag_seed(2, opts, 3, ok, both_drop);
        // Without this stop, a failed search would go on to build a match from seed -1.
        ASSERT_GE(seed, 0);
        Game g(2, seed, opts);
        GameProbe pr{g};
        both_drop(g);
        EXPECT_TRUE(g.players[0].gulag_wait && g.players[1].gulag_wait);
        // Waiting seats still count as alive, so two of them at once don't end the match.
        EXPECT_FALSE(g.is_over());
        pr.settle();
        EXPECT_EQ(g.pending["player"], 0);  // the lower seat decides first
        g.apply(Action::choose("gulag3"));
        EXPECT_TRUE(g.is_over());
        EXPECT_TRUE(g.pending.empty());
        if (ok) {  // the other falls at once: the returning player wins, its senses still paid
            EXPECT_EQ(g.winner(), 0);
            EXPECT_FALSE(g.players[1].alive);
            EXPECT_FALSE(g.players[1].gulag_wait);
            EXPECT_EQ(count_parts(g.players[0], PartState::Perdida), 3);
            EXPECT_EQ(g.players[0].souls, GULAG_SOULS);
        } else {  // the other is the only living seat and wins without deciding
            EXPECT_EQ(g.winner(), 1);
            EXPECT_TRUE(g.players[1].alive);
        }
    }
}

TEST(Gulag, OneComebackPerMatch) {
    const Json opts = with(GULAG, {{"start_souls", 3}});
    const auto three_drop = [](Game& g) {
        for (int s = 1; s < 4; ++s) GameProbe{g}.lose(s, 3);
    };
    // Only the first bet matters: seat 1 decides first, and its success settles the fate of the
    // others.
    const int seed = gulag_seed(4, opts, 1, true, three_drop);
    ASSERT_GE(seed, 0);
    Game g(4, seed, opts);
    GameProbe pr{g};
    three_drop(g);
    pr.settle();
    EXPECT_EQ(g.pending["player"], 1);
    g.apply(Action::choose("gulag1"));
    // seats 2 and 3 waited too: they fall without being asked
    EXPECT_TRUE(g.players[1].alive);
    EXPECT_FALSE(g.players[2].alive || g.players[3].alive);
    EXPECT_FALSE(g.players[2].gulag_wait || g.players[3].gulag_wait);
    EXPECT_FALSE(g.is_over());  // seat 0 never fell

    // after a comeback nobody else goes to the gulag
    const auto one_drops = [](Game& g) { GameProbe{g}.lose(1, 3); };
    const int seed_h = gulag_seed(3, opts, 1, true, one_drops);
    ASSERT_GE(seed_h, 0);
    Game h(3, seed_h, opts);
    GameProbe ph{h};
    one_drops(h);
    ph.settle();
    h.apply(Action::choose("gulag1"));
    ASSERT_TRUE(h.players[1].alive);
    ph.lose(2, 3);
    EXPECT_FALSE(h.players[2].alive);
    // Still false: the seat was never sent to the gulag, rather than sent and beaten.
    EXPECT_FALSE(h.players[2].gulag_used);
    // The returned seat has 2 souls. Losing both is final, since its one visit is used.
    ph.lose(1, 2);
    EXPECT_FALSE(h.players[1].alive);
    EXPECT_TRUE(h.is_over());
    EXPECT_EQ(h.winner(), 0);
}

TEST(Gulag, StakedSensesGoThroughTheSenseLossRule) {
    for (bool notario : {true, false}) {
        const Json opts = notario ? with(GULAG, {{"chars", {0, 5, 1}}}) : GULAG;
        const auto drops_with_three_senses = [](Game& g) {
            // Exactly three intact senses, so gulag3 stakes them all: 2 + 3 = 5 lost, or 2 + 2 = 4
            // when the ability keeps one.
            g.players[1].parts = {PartState::Intacta, PartState::Intacta, PartState::Intacta,
                                  PartState::Perdida, PartState::Perdida};
            GameProbe{g}.lose(1, 5);
        };
        const int seed = gulag_seed(3, opts, 3, true, drops_with_three_senses);
        ASSERT_GE(seed, 0);
        Game h(3, seed, opts);
        drops_with_three_senses(h);
        GameProbe{h}.settle();
        h.apply(Action::choose("gulag3"));
        const Player& p = h.players[1];
        if (notario) {  // kept one of the three
            EXPECT_EQ(count_parts(p, PartState::Perdida), 4);
            EXPECT_EQ(p.max_souls, 5);
        } else {  // the fifth makes it bodyless
            EXPECT_EQ(count_parts(p, PartState::Perdida), 5);
            EXPECT_EQ(p.max_souls, BODYLESS_SOULS);
            EXPECT_EQ(last(h, "bodyless")["player"], 1);
        }
        // Holds in both cases, since the 2 souls of a comeback lie below even the bodyless ceiling
        // of 3.
        EXPECT_EQ(p.souls, 2);
    }
}

TEST(Gulag, SeededMatchesAlwaysEnd) {
    int comebacks = 0, failed = 0;
    for (int n = 2; n <= 6; ++n) {
        for (int seed = 1; seed <= 60; ++seed) {
            Json chars = Json::array();
            // Gives each seat a different character: 0, 5, 10, 3, 8, 1 for six seats.
            for (int s = 0; s < n; ++s) chars.push_back((s * 5) % 12);
            // With n below 31, no two matches of the loop share a seed. The gulag is on for even
            // seeds only.
            Game g(n, seed * 31 + n, {{"gulag", seed % 2 == 0}, {"chars", chars}});
            vesko::testing::drive(g, seed);
            // A fatal assertion inside drive() leaves only that function, so the failure has to be
            // checked here to stop the loop.
            ASSERT_FALSE(::testing::Test::HasFatalFailure()) << n << " seats, seed " << seed;
            ASSERT_TRUE(g.is_over());
            if (g.winner() < 0) {
                // A match without a winner is accepted only at the round limit.
                EXPECT_EQ(g.round, MAX_ROUNDS);
            } else {
                EXPECT_TRUE(g.players[g.winner()].alive);
            }
            int alive = 0;
            for (const Player& p : g.players) alive += p.alive;
            EXPECT_TRUE(g.winner() < 0 || alive == 1);
            for (const Event& e : g.log)
                if ((*e)["t"] == "gulag") ((*e)["ok"] == true ? comebacks : failed) += 1;
        }
    }
    // Both outcomes must have come up, or the loop would pass without having exercised the gulag.
    EXPECT_GT(comebacks, 0);
    EXPECT_GT(failed, 0);
}

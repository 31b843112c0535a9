// Attacks: the hit queue, reactions and defences, the modifiers of a hit, the
// on-hit effects and the end of the card, on positions set up through the probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "core/card.h"
#include "core/casino/ley.h"
#include "core/game.h"
#include "support/game_probe.h"
#include "support/random_driver.h"

using namespace vesko;
using vesko::testing::cards;

namespace {

// Base options for Table. A test's own options are laid over these, so it can override either one.
const Json QUIET = {{"auto_pass", false}, {"laws", false}};

// A match at seat 0's first turn with every hand emptied.
struct Table {
    // The game must be declared before the probe: members are built in declaration order and the
    // probe is bound to g. The fixed seed 7 makes each run repeat. With the hands emptied, no
    // defence can be offered unless the test deals one, so a plain hit lands without a question.
    Game g;
    GameProbe pr{g};
    explicit Table(int n, const Json& more = Json::object()) : g(n, 7, merged(more)) {
        for (Player& p : g.players) p.hand.clear();
    }
    // update() replaces whole top-level keys, so a value in `more` wins over the same key in QUIET
    // and keys it does not name are kept.
    static Json merged(const Json& more) {
        Json o = QUIET;
        o.update(more);
        return o;
    }
    // A position in the log, taken before the step under test. It is also the index of the next
    // event to be recorded, which is why tests read log[from] as the first event of that step.
    std::size_t mark() const { return g.log.size(); }
    // The types of the events recorded since `from`.
    std::vector<std::string> since(std::size_t from) const {
        std::vector<std::string> out;
        for (std::size_t i = from; i < g.log.size(); ++i) out.push_back((*g.log[i])["t"]);
        return out;
    }
    // Souls lost to "damage" events on seat t since `from`, by source.
    int lost(std::size_t from, int t, int src) const {
        // Source and target must both match, so a reflected hit is told apart from the original
        // one. With Vudú, lost(from, 1, 0) is the defender's share and lost(from, 0, 1) is what
        // goes back. Damage that no seat deals, such as Sangría's cost, has source -1 and is not
        // counted for seat 0.
        int k = 0;
        for (std::size_t i = from; i < g.log.size(); ++i) {
            const Json& e = *g.log[i];
            if (e["t"] == "damage" && e["target"] == t && e["src"] == src) k += e["amount"].get<int>();
        }
        return k;
    }
    bool reaction_for(int seat) const {
        // The defaults make this false when pending is an empty object, so it can be asked at any
        // moment, also when nothing waits.
        return g.pending.value("kind", "") == "reaction" && g.pending.value("player", -1) == seat;
    }
    // An attack is over when three things hold together: no decision waits, no hit is queued and
    // no card context is left. Checking pending alone would miss a hit left behind in the queue.
    bool idle() const { return g.pending.empty() && pr.jobs().empty() && !pr.ctx(); }
};

// Empty strings leave `with` and `meta` unset instead of storing "". Actions compare by the keys
// that are set, so a stored empty string would stop the result from matching an entry of
// legal_actions().
Action react(std::string card, std::string with = "", std::string meta = "") {
    Action a("react");
    a.card = std::move(card);
    if (!with.empty()) a.with = std::move(with);
    if (!meta.empty()) a.meta = std::move(meta);
    return a;
}

// Builds the pact alone, with -1 for a seat that is not named. It does not attach it to a player
// or mortgage a part: tests that need those set `part` and the player's PartState themselves, and
// for a pact between two seats they give one to each side.
Pact pact(std::string id, int partner = -1, int foe = -1, int target = -1) {
    Pact p;
    p.id = std::move(id);
    p.partner = partner;
    p.foe = foe;
    p.target = target;
    return p;
}

const Law& law(std::string_view id) {
    for (const Law& l : Ley::LEYES())
        if (l.id == id) return l;
    // ADD_FAILURE marks the test failed but does not leave the function, so some law must still be
    // returned by reference.
    ADD_FAILURE() << "no law " << id;
    return Ley::LEYES()[0];
}

// A generator whose first real falls below one half, or not.
Rng first_real(bool below_half) {
    // Tries seeds 1, 2, 3... until the first draw falls on the wanted side. It returns a fresh
    // Rng(s), not r, because r has already used up the draw that was tested.
    for (int64_t s = 1;; ++s) {
        Rng r(s);
        if ((r.real() < 0.5) == below_half) return Rng(s);
    }
}

int count(const std::vector<Card>& pile, std::string_view id) {
    return int(std::count(pile.begin(), pile.end(), id));
}

}  // namespace

// ---- the modifiers of a hit ----

TEST(Hit, ModifiersInTheirOrder) {
    // `dealt` is what seat 1 loses after all modifiers. In the plain cases Colmillo deals 2 and
    // Garra 1, and the expected figures build on those.
    struct Case {
        const char* name;
        const char* card;
        std::function<void(Game&)> setup;
        int dealt;
    };
    const std::vector<Case> cases = {
        {"plain", "colmillo", [](Game&) {}, 2},
        {"law +1", "colmillo", [](Game& g) { g.law = law("ataque_mas"); }, 3},
        {"law -1 keeps 1", "garra", [](Game& g) { g.law = law("ataque_menos"); }, 1},
        {"Dos contra Uno on its foe", "garra", [](Game& g) { g.players[0].pacts = {pact("dosuno", 2, 1)}; },
         2},
        {"Dos contra Uno on another", "garra", [](Game& g) { g.players[0].pacts = {pact("dosuno", 2, 2)}; },
         1},
        {"Puño de Hierro", "garra", [](Game& g) { g.players[0].pacts = {pact("puno")}; }, 2},
        {"Carnicera on a maimed target", "garra",
         [](Game& g) {
             g.players[0].char_id = "carnicera";
             g.players[1].parts[OLFATO] = PartState::Perdida;
         },
         2},
        {"Carnicera on a whole target", "garra", [](Game& g) { g.players[0].char_id = "carnicera"; }, 1},
        {"weak", "colmillo", [](Game& g) { g.players[0].weak = true; }, 1},
        // weakness comes last: Puño first lifts the 1 to 2
        {"weak after Puño", "garra",
         [](Game& g) {
             // Garra 1, Puño makes it 2, weakness brings it back to 1. Were weakness applied first
             // and stopped at 0, Puño would give the same 1, so this case alone does not fix the
             // order; the sum is what it checks.
             g.players[0].weak = true;
             g.players[0].pacts = {pact("puno")};
         },
         1},
        // the law comes before weakness: 2 - 1 = 1, then 0
        {"weak after the law", "colmillo",
         [](Game& g) {
             g.players[0].weak = true;
             g.law = law("ataque_menos");
         },
         0},
        {"all of them", "garra",
         [](Game& g) {
             // Garra's 1 gains one each from the law, Dos contra Uno, Puño and Carnicera, which
             // makes 5. Weakness then takes one off: 4. The lost part on seat 1 is needed for
             // Carnicera's share.
             g.law = law("ataque_mas");
             g.players[0].pacts = {pact("dosuno", 2, 1), pact("puno")};
             g.players[0].char_id = "carnicera";
             g.players[0].weak = true;
             g.players[1].parts[OJOS] = PartState::Perdida;
         },
         4},
        {"Rayo, two senses lost", "rayo",
         [](Game& g) { g.players[0].parts[OJOS] = g.players[0].parts[OIDOS] = PartState::Perdida; }, 2},
        {"Rayo at most 3", "rayo",
         [](Game& g) {
             // Two lost senses gave 2 in the case above. Here parts 0 to 3 are all lost and the
             // hit stops at its ceiling of 3.
             for (int k = 0; k < 4; ++k) g.players[0].parts[k] = PartState::Perdida;
         },
         3},
    };
    for (const Case& c : cases) {
        // turn_cap 0 switches off the limit on damage per turn, which could cut the larger hits,
        // and 10 souls leave the target standing after the biggest one, 4.
        Table t(3, {{"start_souls", 10}, {"turn_cap", 0}});
        c.setup(t.g);
        const auto from = t.mark();
        t.pr.play_attack(0, c.card, 1);
        // The amounts in the log and the soul count are checked separately, so a modifier that
        // reached one and not the other would show.
        EXPECT_EQ(t.lost(from, 1, 0), c.dealt) << c.name;
        EXPECT_EQ(t.g.players[1].souls, 10 - c.dealt) << c.name;
        EXPECT_TRUE(t.idle()) << c.name;
        // Weakness lasts for one attack. It is spent even when it brought the hit down to 0, as in
        // "weak after the law".
        EXPECT_FALSE(t.g.players[0].weak) << c.name;
    }
    // Carnicera's bonus shows as its ability
    Table t(3);
    t.g.players[0].char_id = "carnicera";
    t.g.players[1].parts[OLFATO] = PartState::Perdida;
    const auto from = t.mark();
    t.pr.play_attack(0, "garra", 1);
    // The ability is announced before the damage it raises. The order matters to whoever replays
    // the log.
    EXPECT_EQ(t.since(from), (std::vector<std::string>{"ability", "damage"}));
}

// A returned hit is worked out anew from the card's base amount, here Colmillo's 2, with the
// defender now in the attacker's place. What had changed the original hit is not carried over, so
// 2 is the figure in the cases where a modifier must not count and 3 where one does.
TEST(Hit, AReflectedHitCountsTheDefendersModifiersOnly) {
    struct Case {
        const char* name;
        std::function<void(Game&)> setup;
        int back;  // what the attacker loses
    };
    const std::vector<Case> cases = {
        {"plain", [](Game&) {}, 2},
        {"defender's Dos contra Uno on the attacker",
         [](Game& g) { g.players[1].pacts = {pact("dosuno", 2, 0)}; }, 3},
        {"defender Carnicera, attacker maimed",
         [](Game& g) {
             g.players[1].char_id = "carnicera";
             g.players[0].parts[MANOS] = PartState::Perdida;
         },
         3},
        {"attacker's Puño does not count", [](Game& g) { g.players[0].pacts = {pact("puno")}; }, 2},
        // Puño and weakness belong to the attacker of the card in play, on either side
        {"defender's Puño does not count", [](Game& g) { g.players[1].pacts = {pact("puno")}; }, 2},
        {"defender's weakness does not count", [](Game& g) { g.players[1].weak = true; }, 2},
        {"attacker's Carnicera does not count",
         [](Game& g) {
             g.players[0].char_id = "carnicera";
             g.players[0].parts[MANOS] = PartState::Perdida;
         },
         2},
    };
    for (const Case& c : cases) {
        Table t(3, {{"start_souls", 10}});
        c.setup(t.g);
        t.g.players[1].hand = cards({"espejo"});
        t.pr.play_attack(0, "colmillo", 1);
        ASSERT_TRUE(t.reaction_for(1)) << c.name;
        // The mark is taken after the offer, so what is counted is the result of the answer alone.
        const auto from = t.mark();
        ASSERT_TRUE(t.g.apply(react("espejo")).accepted) << c.name;
        EXPECT_EQ(t.lost(from, 0, 1), c.back) << c.name;
        // Espejo turns the whole hit away: the defender loses nothing, whatever goes back.
        EXPECT_EQ(t.g.players[1].souls, 10) << c.name;
        EXPECT_TRUE(t.idle()) << c.name;
    }
    // the attacker's weakness softens its own hit only: the mirrored one is whole
    Table t(3, {{"start_souls", 10}});
    t.g.players[0].weak = true;
    t.g.players[1].hand = cards({"espejo"});
    // Hacha's base is 3. The weakened hit would have dealt 2, but the returned one is the full 3,
    // taking the attacker from 10 souls to 7.
    t.pr.play_attack(0, "hacha", 1);
    EXPECT_EQ(t.g.pending["amount"], 3);  // the offer shows the amount before modifiers
    t.g.apply(react("espejo"));
    EXPECT_EQ(t.g.players[0].souls, 7);
}

// ---- reactions and defences ----

TEST(Reaction, TheOfferAndItsLegalList) {
    Table t(3);
    Player& d = t.g.players[1];
    // Espejo comes before Escudo in this hand while the offer below names Escudo first, so the
    // options do not follow the hand's order. Garra is no defence, and Contrapeso and Amplificador
    // are cards played along with one, so none of the three appears among the options.
    d.hand = cards({"espejo", "garra", "escudo", "contrapeso", "amplificador"});
    t.pr.play_attack(0, "colmillo", 1);
    EXPECT_EQ(t.g.pending, (Json{{"kind", "reaction"},
                                 {"player", 1},
                                 {"src", 0},
                                 {"card", "colmillo"},
                                 {"amount", 2},
                                 {"options", {"escudo", "espejo"}}}));
    EXPECT_EQ(t.g.waiting_for, 1);
    // For each defence the list has three forms: alone, with Contrapeso, and with Contrapeso and
    // Amplificador. Two defences give six entries, and declining comes last. Amplificador is not
    // listed without Contrapeso. The comparison is exact, order included.
    EXPECT_EQ(t.g.legal_actions(),
              (std::vector<Action>{react("escudo"), react("escudo", "contrapeso"),
                                   react("escudo", "contrapeso", "amplificador"), react("espejo"),
                                   react("espejo", "contrapeso"),
                                   react("espejo", "contrapeso", "amplificador"), Action::decline()}));
    // another seat sees only who decides
    EXPECT_EQ(t.g.view(2).pending, (Json{{"kind", "reaction"}, {"player", 1}}));
    // a defence the defender does not hold, or a card the offer does not name, is refused
    EXPECT_FALSE(t.g.apply(react("vudu")).accepted);
    EXPECT_FALSE(t.g.apply(react("garra")).accepted);

    // Contrapeso with Amplificador: both skill cards go, the skill shows, two cards are drawn
    const auto from = t.mark();
    // Five cards held, three played and two drawn leave four in hand.
    ASSERT_TRUE(t.g.apply(react("escudo", "contrapeso", "amplificador")).accepted);
    EXPECT_EQ(t.since(from), (std::vector<std::string>{"skill", "block", "draw"}));
    EXPECT_EQ((*t.g.log.back())["n"], 2);
    EXPECT_EQ(d.hand.size(), 4u);  // espejo, garra and two new cards
    EXPECT_EQ(
        count(t.g.discard, "contrapeso") + count(t.g.discard, "amplificador") + count(t.g.discard, "escudo"),
        3);
    EXPECT_EQ(d.souls, 5);
    EXPECT_TRUE(t.idle());
    // Once the reaction is settled the decision goes back to the attacker, whose turn it still is.
    EXPECT_EQ(t.g.waiting_for, 0);

    // without a meta card Contrapeso draws one
    Table u(3);
    u.g.players[1].hand = cards({"escudo", "contrapeso"});
    u.pr.play_attack(0, "garra", 1);
    u.g.apply(react("escudo", "contrapeso"));
    EXPECT_EQ((*u.g.log.back())["t"], "draw");
    EXPECT_EQ((*u.g.log.back())["n"], 1);
}

TEST(Reaction, EveryDefence) {
    // `events` lists what the answer itself records, without the attack that led to it. `souls` is
    // by seat: the attacker, the defender and the bystander.
    struct Case {
        const char* defence;
        bool smoke_ok;  // only for Capa de Humo
        std::vector<std::string> events;
        int souls[3];  // after a Colmillo of seat 0 on seat 1, from 5 each
    };
    const std::vector<Case> cases = {
        {"escudo", false, {"block"}, {5, 5, 5}},
        {"espejo", false, {"reflect", "damage"}, {3, 5, 5}},
        {"vudu", false, {"reflect", "damage", "damage"}, {3, 3, 5}},
        {"ataud", false, {"block"}, {5, 5, 5}},
        {"humo", true, {"block"}, {5, 5, 5}},
        {"humo", false, {"smoke_fail", "damage"}, {5, 3, 5}},
        {"chivo", false, {"reflect", "damage"}, {5, 5, 3}},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.defence) + (c.smoke_ok ? " ok" : "");
        Table t(3);
        t.g.players[1].hand = cards({c.defence});
        t.pr.play_attack(0, "colmillo", 1);
        ASSERT_TRUE(t.reaction_for(1)) << name;
        // The generator is replaced right before the answer, so Capa de Humo's roll is the first
        // real drawn from it. Setting it before the attack would let an earlier draw use up the
        // chosen value.
        t.g.rng = first_real(c.smoke_ok);
        const auto from = t.mark();
        ASSERT_TRUE(t.g.apply(react(c.defence)).accepted) << name;
        EXPECT_EQ(t.since(from), c.events) << name;
        // With three seats, Chivo has just one possible scapegoat, seat 2, so the result does not
        // depend on the generator.
        for (int s = 0; s < 3; ++s) EXPECT_EQ(t.g.players[s].souls, c.souls[s]) << name << " seat " << s;
        // Ataúd has a price that the souls do not show: the defender is flagged to skip.
        EXPECT_EQ(t.g.players[1].skip, std::string(c.defence) == "ataud") << name;
        // A smoke that works goes back to the hand and must not be in the discard as well. In the
        // other cases the defence card is discarded, also when the smoke fails.
        const bool back = std::string(c.defence) == "humo" && c.smoke_ok;
        EXPECT_EQ(count(t.g.players[1].hand, c.defence), back ? 1 : 0) << name;
        EXPECT_EQ(count(t.g.discard, c.defence), back ? 0 : 1) << name;
        EXPECT_TRUE(t.idle()) << name;
    }

    // the sentences, and who the redirected and reflected hits come from
    Table t(3);
    t.g.players[1].hand = cards({"chivo"});
    t.pr.play_attack(0, "colmillo", 1);
    const auto from = t.mark();
    t.g.apply(react("chivo"));
    // Messages number players from 1, so seat 1 reads as "Jugador 2" and seat 2 as "Jugador 3".
    EXPECT_EQ((*t.g.log[from])["msg"], "Jugador 2 le carga el golpe a Jugador 3.");
    // A redirected hit still counts as the original attacker's: the source is seat 0, not the
    // defender who passed it on.
    EXPECT_EQ(t.lost(from, 2, 0), 2);
    Table v(3);
    v.g.players[1].hand = cards({"vudu"});
    v.pr.play_attack(0, "colmillo", 1);
    const auto vfrom = v.mark();
    v.g.apply(react("vudu"));
    EXPECT_EQ((*v.g.log[vfrom])["msg"], "Jugador 2 clava un alfiler en su Muñeco Vudú.");
    // Vudú lets the hit land and deals the same amount back, so there are two damages with source
    // and target swapped.
    EXPECT_EQ(v.lost(vfrom, 1, 0), 2);
    EXPECT_EQ(v.lost(vfrom, 0, 1), 2);
}

TEST(Reaction, CapaDeHumoThatWorksComesBackAndContrapesoStillDraws) {
    Table t(3);
    t.g.players[1].hand = cards({"humo", "contrapeso"});
    t.pr.play_attack(0, "colmillo", 1);
    t.g.rng = first_real(true);
    const auto from = t.mark();
    t.g.apply(react("humo", "contrapeso"));
    EXPECT_EQ(t.since(from), (std::vector<std::string>{"skill", "block", "draw"}));
    EXPECT_EQ((*t.g.log[from + 1])["msg"], "Jugador 2 se esfuma y esquiva el golpe.");
    EXPECT_EQ(count(t.g.players[1].hand, "humo"), 1);
    // Both cards leave the hand, then the smoke returns and Contrapeso draws one: 2 - 2 + 1 + 1 =
    // 2.
    EXPECT_EQ(t.g.players[1].hand.size(), 2u);
}

TEST(Reaction, WhenNoDefenceIsOffered) {
    struct Case {
        const char* name;
        const char* card;
        const char* skill;
        std::vector<std::string_view> hand;
        std::function<void(Game&)> setup;
        // Braces around one string, as in {"espejo"}, build a one-element array here, which is the
        // shape of the offer. An expected empty list has to be written Json::array().
        Json options;  // [] when the hit lands without asking
    };
    const std::vector<Case> cases = {
        {"Golpe Traicionero drops Escudo",
         "garra",
         "golpetraicionero",
         {"escudo", "espejo"},
         [](Game&) {},
         {"espejo"}},
        {"Golpe Traicionero against Escudo only",
         "garra",
         "golpetraicionero",
         {"escudo"},
         [](Game&) {},
         Json::array()},
        {"Clavo", "clavo", "", {"escudo", "espejo"}, [](Game&) {}, Json::array()},
        {"sin_defensa",
         "garra",
         "",
         {"escudo", "vudu"},
         [](Game& g) { g.law = law("sin_defensa"); },
         Json::array()},
        {"Mal de Ojo on the target",
         "garra",
         "",
         {"escudo"},
         [](Game& g) { g.players[2].pacts = {pact("maldeojo", -1, -1, 1)}; },
         Json::array()},
        {"Mal de Ojo on someone else",
         "garra",
         "",
         {"escudo"},
         [](Game& g) { g.players[2].pacts = {pact("maldeojo", -1, -1, 0)}; },
         {"escudo"}},
        // Chivo needs a scapegoat: a living seat, neither side, not protected, not waiting
        {"Chivo with a scapegoat", "garra", "", {"chivo"}, [](Game&) {}, {"chivo"}},
        {"Chivo, only the two sides alive",
         "garra",
         "",
         {"chivo"},
         [](Game& g) { g.players[2].alive = false; },
         Json::array()},
        {"Chivo, the third seat shielded",
         "garra",
         "",
         {"chivo"},
         [](Game& g) { g.players[2].shield = true; },
         Json::array()},
        {"Chivo, the third seat on a leash",
         "garra",
         "",
         {"chivo", "escudo"},
         [](Game& g) { g.players[2].leash = {0}; },
         {"escudo"}},
        {"Chivo, the third seat at the gulag",
         "garra",
         "",
         {"chivo"},
         [](Game& g) { g.players[2].gulag_wait = true; },
         Json::array()},
    };
    for (const Case& c : cases) {
        Table t(3);
        for (auto id : c.hand) t.g.players[1].hand.push_back(*Card::of(id));
        // The setup runs after the cards are dealt and before the attack, so protections such as a
        // shield or a leash are in place when the options are worked out.
        c.setup(t.g);
        t.pr.play_attack(0, c.card, 1, c.skill);
        if (c.options.empty()) {
            // With no usable defence the hit must land inside play_attack, with no question asked.
            // Garra and Clavo both deal 1 here, so 5 souls become 4, and the cards that could not
            // be used stay in the hand.
            EXPECT_TRUE(t.idle()) << c.name;
            EXPECT_EQ(t.g.players[1].souls, 4) << c.name;
            EXPECT_EQ(t.g.players[1].hand.size(), c.hand.size()) << c.name;
        } else {
            ASSERT_TRUE(t.reaction_for(1)) << c.name;
            EXPECT_EQ(t.g.pending["options"], c.options) << c.name;
        }
    }
}

// ---- several victims ----

TEST(Attack, HozAsksEachVictimInSeatOrderAndSkipsTheShielded) {
    // Target -1 is how Hoz is played: it goes at the rivals together. The shielded seat 2 gets no
    // job at all, so its Escudo is neither offered nor spent.
    Table t(4);
    t.g.players[1].hand = cards({"escudo"});
    t.g.players[2].hand = cards({"escudo"});
    t.g.players[2].shield = true;
    t.g.players[3].hand = cards({"espejo"});
    t.pr.play_attack(0, "hoz", -1);
    // Seats 1 and 3 are queued. The hit being asked about stays at the front of the queue until
    // its answer arrives, so it is counted too.
    ASSERT_EQ(t.pr.jobs().size(), 2u);
    ASSERT_TRUE(t.reaction_for(1));
    EXPECT_EQ(t.g.legal_actions(), (std::vector<Action>{react("escudo"), Action::decline()}));
    t.g.apply(Action::decline());
    EXPECT_EQ(t.g.players[1].souls, 4);
    // Settling one victim moves the queue straight on to the next one that has to be asked, within
    // the same apply().
    ASSERT_TRUE(t.reaction_for(3));
    EXPECT_EQ(t.g.pending["options"], Json{"espejo"});
    const auto from = t.mark();
    t.g.apply(react("espejo"));
    EXPECT_EQ(t.since(from), (std::vector<std::string>{"reflect", "damage"}));
    EXPECT_EQ(t.g.players[0].souls, 4);
    EXPECT_EQ(t.g.players[2].souls, 5);
    EXPECT_EQ(t.g.players[3].souls, 5);
    EXPECT_TRUE(t.idle());
}

TEST(Attack, EnjambreHitsASecondUnprotectedRival) {
    Table t(4);
    // The leash protects seat 2, which leaves seat 3 as the sole candidate for the second hit. The
    // result is therefore certain, whatever the generator holds.
    t.g.players[2].leash = {0};
    t.pr.play_attack(0, "enjambre", 1);
    EXPECT_EQ(t.g.players[1].souls, 4);
    EXPECT_EQ(t.g.players[2].souls, 5);
    EXPECT_EQ(t.g.players[3].souls, 4);
    // with nobody else to pick only the target is hit, and nothing is drawn
    Table u(2);
    // Comparing the whole generator state proves that no number was drawn. A needless draw would
    // shift the random results that come after it and change matches replayed from the same seed.
    const Rng before = u.g.rng;
    u.pr.play_attack(0, "enjambre", 1);
    EXPECT_EQ(u.g.players[1].souls, 4);
    EXPECT_EQ(u.g.rng, before);
}

TEST(Attack, SangriaCostsItsPlayerASoulFirst) {
    Table t(3);
    t.g.players[0].souls = 2;
    const auto from = t.mark();
    t.pr.play_attack(0, "sangria", 1);
    EXPECT_EQ(t.since(from), (std::vector<std::string>{"damage", "damage"}));
    // No seat is the source of a cost, hence -1. The cost takes 2 souls to 1, and the hit that
    // follows takes seat 1 from 5 to 2.
    EXPECT_EQ((*t.g.log[from])["src"], -1);
    EXPECT_EQ(t.g.players[0].souls, 1);
    EXPECT_EQ(t.g.players[1].souls, 2);
    // a cost that eliminates the attacker ends the card with no hit
    Table u(3);
    u.g.players[0].souls = 1;
    u.g.players[1].hand = cards({"escudo"});
    // Seat 1 holds a usable Escudo, so a hit that was wrongly queued would leave a reaction
    // waiting and idle() would fail. Two seats are still alive, so what stops the card is the
    // attacker's fall and not the end of the match.
    u.pr.play_attack(0, "sangria", 1);
    EXPECT_FALSE(u.g.players[0].alive);
    EXPECT_EQ(u.g.players[1].souls, 5);
    EXPECT_TRUE(u.idle());
}

TEST(Attack, HachaCostsTheNextDraw) {
    Table t(2);
    // Hacha deals 3, and its price is a flag on the attacker and not an event that has to be
    // answered.
    t.pr.play_attack(0, "hacha", 1);
    EXPECT_TRUE(t.g.players[0].no_draw);
    EXPECT_EQ(t.g.players[1].souls, 2);
}

TEST(Attack, MaldicionLeavesACurseUnlessOnADiablilla) {
    Table t(3);
    t.g.players[2].char_id = "diablilla";
    t.g.players[0].weak = true;  // Maldición does not spend the weakness
    t.pr.play_attack(0, "maldicion", 1);
    EXPECT_EQ(t.g.players[1].marks, std::vector<std::string>{"maldicion"});
    EXPECT_EQ((*t.g.log.back())["msg"], "Jugador 2 queda maldito.");
    EXPECT_TRUE(t.g.players[0].weak);
    // The immune Diablilla is still a legal target. The refusal is recorded as an ability, and no
    // mark is left.
    t.pr.play_attack(0, "maldicion", 2);
    EXPECT_TRUE(t.g.players[2].marks.empty());
    EXPECT_EQ((*t.g.log.back())["t"], "ability");
    // Both victims still have their 5 souls: Maldición deals no damage, which fits with its
    // leaving the weakness unspent.
    EXPECT_EQ(t.g.players[1].souls + t.g.players[2].souls, 10);
}

// ---- what a hit triggers ----

TEST(Hit, MirageAbsorbsTheNextHitThatWouldHurt) {
    Table t(3);
    t.g.players[1].mirage = true;
    t.g.players[0].weak = true;
    // Garra's 1 less 1 for weakness is 0. The mirage is used up by a hit that would take souls, so
    // it has to be checked after the modifiers and not before.
    t.pr.play_attack(0, "garra", 1);  // weakened to nothing: the mirage stays
    EXPECT_TRUE(t.g.players[1].mirage);
    const auto from = t.mark();
    t.pr.play_attack(0, "colmillo", 1);
    // The mirage replaces the damage altogether: no "damage" event is recorded, not even one of
    // amount 0.
    EXPECT_EQ(t.since(from), (std::vector<std::string>{"ability"}));
    EXPECT_EQ((*t.g.log.back())["msg"], "¡Era un espejismo! El golpe deshace la copia de Jugador 2.");
    EXPECT_FALSE(t.g.players[1].mirage);
    EXPECT_EQ(t.g.players[1].souls, 5);
}

// `sed` holds the turn in which the ability last healed. Hoz hurts three rivals but heals once, 2
// to 3, and the Garra that follows in the same turn finds the turn already noted and heals
// nothing.
TEST(Hit, AutomataHealsOncePerTurnEvenWithHoz) {
    Table t(4);
    Player& a = t.g.players[0];
    a.char_id = "automata";
    a.souls = 2;
    t.pr.play_attack(0, "hoz", -1);
    EXPECT_EQ(a.souls, 3);
    EXPECT_EQ(a.sed, t.g.turn_id);
    t.pr.play_attack(0, "garra", 1);
    EXPECT_EQ(a.souls, 3);
    // a hit reflected onto a rival is not its own attack's hit
    Table u(3);
    u.g.players[1].char_id = "automata";
    u.g.players[1].souls = 3;
    u.g.players[1].hand = cards({"espejo"});
    // Espejo makes the Autómata the source of a damage, yet its souls stay at 3: being the source
    // is not enough, the attack must be its own.
    u.pr.play_attack(0, "garra", 1);
    u.g.apply(react("espejo"));
    EXPECT_EQ(u.g.players[1].souls, 3);
    EXPECT_EQ(u.g.players[0].souls, 4);
}

TEST(Hit, SucuboTakesACardFromWhoeverHurtsIt) {
    struct Case {
        const char* name;
        const char* attacker_char;
        std::vector<std::string_view> attacker_hand;
        bool takes;
    };
    const std::vector<Case> cases = {
        {"a card from the attacker", "", {"garra"}, true},
        {"not from a Diablilla", "diablilla", {"garra"}, false},
        {"nothing from an empty hand", "", {}, false},
    };
    for (const Case& c : cases) {
        Table t(3);
        t.g.players[0].char_id = c.attacker_char;
        // One card in the attacker's hand makes the theft certain: whichever way it is picked, it
        // is the Garra.
        for (auto id : c.attacker_hand) t.g.players[0].hand.push_back(*Card::of(id));
        t.g.players[1].char_id = "sucubo";
        const Rng before = t.g.rng;
        const auto from = t.mark();
        t.pr.play_attack(0, "colmillo", 1);
        EXPECT_EQ(t.g.players[1].hand, c.takes ? cards({"garra"}) : std::vector<Card>{}) << c.name;
        const std::vector<std::string> events =
            c.takes ? std::vector<std::string>{"damage", "ability"} : std::vector<std::string>{"damage"};
        EXPECT_EQ(t.since(from), events) << c.name;
        if (!c.takes) {
            // When there is nothing to take, the generator must not be touched, so an ability
            // without effect cannot alter later draws.
            EXPECT_EQ(t.g.rng, before) << c.name;
        }
    }
}

TEST(Hit, OnHitEffectsOfBesoDeAranaAndGarfio) {
    Table t(3);
    t.pr.play_attack(0, "arana", 1);
    // The poison is the same mark that Maldición leaves; the message alone differs.
    EXPECT_EQ(t.g.players[1].marks, std::vector<std::string>{"maldicion"});
    EXPECT_EQ((*t.g.log.back())["msg"], "Jugador 2 queda envenenado.");
    t.g.players[2].char_id = "diablilla";
    const auto from = t.mark();
    t.pr.play_attack(0, "arana", 2);
    // Seat 2 still takes the damage. Its immunity covers the mark and, unlike with Maldición, no
    // ability event is recorded.
    EXPECT_EQ(t.since(from), (std::vector<std::string>{"damage"}));
    EXPECT_TRUE(t.g.players[2].marks.empty());
    // blocked: nothing taken, no poison
    t.g.players[1].hand = cards({"escudo"});
    t.pr.play_attack(0, "arana", 1);
    t.g.apply(react("escudo"));
    // Seat 1 already has the mark from the first bite, so a size of 1 means that the blocked one
    // added nothing.
    EXPECT_EQ(t.g.players[1].marks.size(), 1u);

    Table g(3);
    g.g.players[1].hand = cards({"caliz"});
    const auto gfrom = g.mark();
    g.pr.play_attack(0, "garfio", 1);
    // The damage is recorded before the theft. The single card in the victim's hand makes the
    // stolen card certain.
    EXPECT_EQ(g.since(gfrom), (std::vector<std::string>{"damage", "steal"}));
    EXPECT_EQ((*g.g.log.back())["msg"], "Jugador 1 le engancha una carta a Jugador 2.");
    EXPECT_EQ(g.g.players[0].hand, cards({"caliz"}));
    EXPECT_TRUE(g.g.players[1].hand.empty());
    // an empty hand gives nothing and draws nothing
    const Rng before = g.g.rng;
    const auto efrom = g.mark();
    g.pr.play_attack(0, "garfio", 1);
    EXPECT_EQ(g.since(efrom), (std::vector<std::string>{"damage"}));
    EXPECT_EQ(g.g.players[0].hand.size(), 1u);
    EXPECT_EQ(g.g.rng, before);
}

// The heal depends on the card having hurt someone, so a block cancels it. Guadaña and Eco de
// Sangre each give 1 and add up to 2, and Amplificador doubles Eco de Sangre's share.
TEST(CardEnd, HealsAfterTheLastHit) {
    struct Case {
        const char* name;
        const char* card;
        const char* skill;
        const char* meta;
        bool blocked;
        int healed;
    };
    const std::vector<Case> cases = {
        {"Guadaña", "guadana", "", "", false, 1},
        {"Guadaña blocked", "guadana", "", "", true, 0},
        {"Eco de Sangre", "garra", "ecosangre", "", false, 1},
        {"Eco de Sangre with Amplificador", "garra", "ecosangre", "amplificador", false, 2},
        {"Eco de Sangre blocked", "colmillo", "ecosangre", "amplificador", true, 0},
        {"Guadaña with Eco de Sangre", "guadana", "ecosangre", "", false, 2},
    };
    for (const Case& c : cases) {
        Table t(3);
        // Starting low leaves room for a heal of 2 to show in full.
        t.g.players[0].souls = 2;
        if (c.blocked) t.g.players[1].hand = cards({"escudo"});
        t.pr.play_attack(0, c.card, 1, c.skill, c.meta);
        if (c.blocked) t.g.apply(react("escudo"));
        EXPECT_EQ(t.g.players[0].souls, 2 + c.healed) << c.name;
        EXPECT_TRUE(t.idle()) << c.name;
    }
}

// Each attack here does hurt a rival, so the heal would be due. What cancels it is that the
// attacker is waiting at the gulag when the heal comes up: healing it there would give souls to a
// seat whose fate is still to be decided.
TEST(CardEnd, AnAttackerSentToTheGulagHealsNothing) {
    struct Case {
        const char* name;
        int n;
        const char* card;
        int target;
        const char* skill;
        std::vector<std::vector<std::string_view>> hands;  // seats 1 on
        std::vector<std::string> answers;                  // one react per reaction, in order
    };
    // Vudú is used because, unlike Escudo, it lets the hit land and also strikes back. The
    // returned hit takes the attacker's last 2 souls.
    const std::vector<Case> cases = {
        {"Guadaña", 3, "guadana", 1, "", {{"vudu"}}, {"vudu"}},
        {"Eco de Sangre", 3, "colmillo", 1, "ecosangre", {{"vudu"}}, {"vudu"}},
        // the mirror sends it to the gulag, then Chivo hands its hit to seat 3
        {"Autómata", 4, "hoz", -1, "", {{"espejo"}, {"chivo"}, {}}, {"espejo", "chivo"}},
    };
    for (const Case& c : cases) {
        Table t(c.n, {{"gulag", true}});
        Player& a = t.g.players[0];
        const bool automata = std::string(c.name) == "Autómata";
        if (automata) a.char_id = "automata";
        a.souls = automata ? 1 : 2;
        // hands[0] belongs to seat 1, as the attacker in seat 0 is dealt nothing.
        for (std::size_t i = 0; i < c.hands.size(); ++i)
            for (auto id : c.hands[i]) t.g.players[i + 1].hand.push_back(*Card::of(id));
        const auto from = t.mark();
        t.pr.play_attack(0, c.card, c.target, c.skill);
        for (const std::string& d : c.answers)
            ASSERT_TRUE(t.g.apply(react(d)).accepted) << c.name << " " << d;
        const auto events = t.since(from);
        EXPECT_TRUE(a.gulag_wait) << c.name;
        EXPECT_EQ(a.souls, 0) << c.name;
        EXPECT_EQ(std::count(events.begin(), events.end(), "heal"), 0) << c.name;
        // The gulag's own decision does not interrupt the attack. It comes up once the hits and
        // the end of the card are done.
        EXPECT_EQ(t.g.pending.value("kind", ""), "gulag") << c.name;
    }
}

// ---- pacts an attack touches ----

TEST(Pacts, AttackingAnAllyBetraysTheAlliance) {
    Table t(3);
    Player& p = t.g.players[0];
    Player& v = t.g.players[1];
    // The alliance is held twice, one copy on each side pointing at the other, and each side has
    // mortgaged its own part. Both copies must go when it is betrayed.
    p.pacts = {pact("dosuno", 1, 2)};
    v.pacts = {pact("dosuno", 0, 2)};
    p.pacts[0].part = v.pacts[0].part = "manos";
    p.parts[MANOS] = v.parts[MANOS] = PartState::Hipotecada;
    v.hand = cards({"escudo"});
    const auto from = t.mark();
    t.pr.play_attack(0, "hoz", -1);
    // Hoz names no target, yet striking the ally among its victims is a betrayal. It is settled
    // before the ally is asked to defend; the Escudo in hand halts the attack there, so these
    // events are the betrayal's alone.
    EXPECT_EQ(t.since(from), (std::vector<std::string>{"betrayal", "part_back", "part_lost"}));
    EXPECT_EQ((*t.g.log[from])["msg"],
              "¡Jugador 1 traiciona a Jugador 2! El traidor recupera su parte; la del socio queda perdida.");
    EXPECT_TRUE(p.pacts.empty());
    EXPECT_TRUE(v.pacts.empty());
    EXPECT_EQ(p.parts[MANOS], PartState::Intacta);
    EXPECT_EQ(v.parts[MANOS], PartState::Perdida);
    // the hit still goes ahead
    EXPECT_TRUE(t.reaction_for(1));
}

// The armed pact adds 2 to the first hit: Colmillo goes from 2 to 4. If that hit hurts, the
// mortgaged part comes back; if it is blocked, the part is lost, unless a Fianza postpones the
// outcome. A pact already won has no part at stake and is simply used up.
TEST(Pacts, OjoPorOjoBoostsTheFirstHitAndIsSettledByTheAttack) {
    struct Case {
        const char* name;
        const char* card;
        bool blocked;
        int fian;
        bool won;
        int dealt;                     // souls seat 1 loses
        std::vector<std::string> end;  // events after the last damage or block
        PartState ojos;
        bool stays;
    };
    const std::vector<Case> cases = {
        {"kept", "colmillo", false, 0, false, 4, {"pact_resolve", "part_back"}, PartState::Intacta, false},
        {"blocked", "colmillo", true, 0, false, 0, {"pact_resolve", "part_lost"}, PartState::Perdida, false},
        {"blocked, Fianza", "colmillo", true, 1, false, 0, {"pact_mod"}, PartState::Hipotecada, true},
        {"won, spent", "garra", true, 0, true, 0, {"pact_mod"}, PartState::Intacta, false},
        {"Maldición does not use it", "maldicion", false, 0, false, 0, {"mark"}, PartState::Hipotecada, true},
    };
    for (const Case& c : cases) {
        Table t(3);
        Player& a = t.g.players[0];
        Pact oxo = pact("ojoporojo");
        oxo.part = "ojos";
        oxo.armed = true;
        oxo.fian = c.fian;
        oxo.won = c.won;
        a.pacts = {oxo};
        a.parts[OJOS] = c.won ? PartState::Intacta : PartState::Hipotecada;
        // Seat 1 is recorded as having taken 3 this turn already, so an ordinary hit could be cut
        // by the cap. The full 4 must still land.
        t.pr.dealt()[1] = 3;  // the boosted hit skips the turn cap
        if (c.blocked) t.g.players[1].hand = cards({"escudo"});
        t.pr.play_attack(0, c.card, 1);
        if (c.blocked) t.g.apply(react("escudo"));
        EXPECT_EQ(t.g.players[1].souls, 5 - c.dealt) << c.name;
        // Counts back from the end of the log, so each case lists the closing events and leaves
        // out the damage or block before them.
        std::vector<std::string> tail = t.since(t.mark() - c.end.size());
        EXPECT_EQ(tail, c.end) << c.name;
        EXPECT_EQ(a.parts[OJOS], c.ojos) << c.name;
        ASSERT_EQ(a.pacts.size(), c.stays ? 1u : 0u) << c.name;
        EXPECT_TRUE(t.idle()) << c.name;
    }
    // only the first victim of Hoz gets the bonus
    Table h(3);
    Pact armed = pact("ojoporojo");
    armed.armed = true;
    h.g.players[0].pacts = {armed};
    // Garra-sized hits of 1 on two seats: the first becomes 1 + 2 = 3 and leaves 2 souls, the
    // second stays at 1 and leaves 4.
    h.pr.play_attack(0, "hoz", -1);
    EXPECT_EQ(h.g.players[1].souls, 2);
    EXPECT_EQ(h.g.players[2].souls, 4);

    // a Fianza keeps it armed with no extra damage and a postponement
    Table t(3);
    Pact oxo = pact("ojoporojo");
    oxo.part = "ojos";
    oxo.armed = true;
    oxo.fian = 1;
    t.g.players[0].pacts = {oxo};
    t.g.players[1].hand = cards({"escudo"});
    t.pr.play_attack(0, "colmillo", 1);
    // The pact's 2 is already part of the offered amount, 2 + 2 = 4, whereas weakness is left out
    // of it.
    EXPECT_EQ(t.g.pending["amount"], 4);
    t.g.apply(react("escudo"));
    // This refers to an element inside the pacts vector. The next attack empties that vector, so
    // the reference must not be used after it.
    const Pact& kept = t.g.players[0].pacts.at(0);
    EXPECT_TRUE(kept.armed);
    EXPECT_EQ(kept.bonus, 0);
    EXPECT_EQ(kept.defer, 1);
    EXPECT_EQ(kept.fian, 0);
    EXPECT_EQ((*t.g.log.back())["msg"], "El Rescate de «Ojo por Ojo» de Jugador 1 sigue abierto otra ronda.");
    // the next attack is still boosted, by nothing, and under the cap
    t.pr.play_attack(0, "hoz", -1);
    // The Escudo was spent on the first attack, so this hit lands for its plain 1, from 5 to 4.
    // Having hurt its victim, it settles the pact, which then goes.
    EXPECT_EQ(t.g.players[1].souls, 4);
    EXPECT_TRUE(t.g.players[0].pacts.empty());
}

// ---- a chain cut short ----

TEST(Attack, AHitOnASeatThatFellOrWaitsForTheGulagIsDropped) {
    // The same chain runs with and without the gulag because a seat can drop out in two ways, dead
    // or alive but waiting, and the queue has to pass over both.
    for (const bool gulag : {false, true}) {
        Table t(4, {{"gulag", gulag}});
        // seat 1 falls to the first hit; its Última Palabra takes seat 2 down before its hit
        t.g.players[1].souls = 1;
        t.g.players[1].pacts = {pact("ultima", -1, -1, 2)};
        // With every part lost and its maximum lowered, seat 1 dies outright even when the gulag
        // is on. Seat 2 keeps its parts, and in that run it waits instead.
        t.g.players[1].parts = {PartState::Perdida, PartState::Perdida, PartState::Perdida,
                                PartState::Perdida, PartState::Perdida};
        t.g.players[1].max_souls = 3;
        t.g.players[2].souls = 3;
        t.g.players[2].hand = cards({"escudo"});
        t.g.players[3].hand = cards({"escudo"});
        t.pr.play_attack(0, "hoz", -1);
        EXPECT_FALSE(t.g.players[1].alive) << gulag;
        EXPECT_EQ(t.g.players[2].alive, gulag) << gulag;
        EXPECT_EQ(t.g.players[2].gulag_wait, gulag) << gulag;
        // seat 2 is never asked; seat 3 is
        ASSERT_TRUE(t.reaction_for(3)) << gulag;
        // The one job left is seat 3's, so the hit on seat 2 has been removed and not merely put
        // off.
        EXPECT_EQ(t.pr.jobs().size(), 1u) << gulag;
        t.g.apply(Action::decline());
        EXPECT_EQ(t.g.players[3].souls, 4) << gulag;
        EXPECT_TRUE(t.pr.jobs().empty());
        // with the gulag on, its decision comes once the attack is over
        EXPECT_EQ(t.g.pending.value("kind", ""), gulag ? "gulag" : "") << gulag;
    }
}

// The attacker is already at 0 souls and waiting when seat 2 answers. Its attack goes on, so seat
// 2 is still asked, but a hit returned to it must stop before any side effect: mirage, Carnicera's
// ability or a share paid by a Juramento partner.
TEST(Attack, AHitSentBackOntoAnAttackerAtTheGulagIsDropped) {
    struct Case {
        const char* name;
        const char* defence;
        std::function<void(Game&)> setup;
        std::vector<std::string> events;  // the answer of seat 2
    };
    const std::vector<Case> cases = {
        {"its mirage stays", "espejo", [](Game& g) { g.players[0].mirage = true; }, {"reflect"}},
        {"no Carnicera bonus",
         "espejo",
         [](Game& g) {
             g.players[2].char_id = "carnicera";
             g.players[0].parts[OJOS] = PartState::Perdida;
         },
         {"reflect"}},
        // Carnicera makes the return hit 2, which a Juramento would split
        {"its Juramento partner pays nothing",
         "vudu",
         [](Game& g) {
             g.players[2].char_id = "carnicera";
             g.players[0].parts[OJOS] = PartState::Perdida;
             g.players[0].pacts = {pact("juramento", 3)};
             g.players[3].pacts = {pact("juramento", 0)};
         },
         {"reflect", "damage"}},
    };
    for (const Case& c : cases) {
        Table t(4, {{"gulag", true}});
        // Hoz: seat 1 falls at once and its Última Palabra sends the attacker to the gulag
        t.g.players[0].souls = 3;
        t.g.players[1].souls = 1;
        t.g.players[1].pacts = {pact("ultima", -1, -1, 0)};
        t.g.players[1].parts.fill(PartState::Perdida);
        t.g.players[1].max_souls = 3;
        t.g.players[2].hand = cards({c.defence});
        // The shield keeps Hoz off seat 3, so any soul it lost would have to come from the
        // Juramento.
        t.g.players[3].shield = true;
        c.setup(t.g);
        // Noted before the attack, so one comparison serves both the case that sets a mirage and
        // those that do not.
        const bool mirage = t.g.players[0].mirage;
        t.pr.play_attack(0, "hoz", -1);
        ASSERT_TRUE(t.g.players[0].gulag_wait) << c.name;
        ASSERT_TRUE(t.reaction_for(2)) << c.name;
        const auto from = t.mark();
        ASSERT_TRUE(t.g.apply(react(c.defence)).accepted) << c.name;
        EXPECT_EQ(t.since(from), c.events) << c.name;
        EXPECT_EQ(t.g.players[0].mirage, mirage) << c.name;
        EXPECT_EQ(t.g.players[0].souls, 0) << c.name;
        EXPECT_EQ(t.g.players[3].souls, 5) << c.name;
        EXPECT_EQ(t.g.pending.value("kind", ""), "gulag") << c.name;
    }
}

TEST(Attack, TheMatchEndingMidQueueStopsEverything) {
    Table t(3);
    Player& a = t.g.players[0];
    a.souls = 3;
    t.g.players[1].souls = 1;
    t.g.players[1].pacts = {pact("ultima", -1, -1, 2)};
    t.g.players[2].souls = 3;
    t.g.players[2].hand = cards({"escudo"});
    // Seat 1 falls to the first hit and its Última Palabra takes seat 2 with it, which leaves the
    // attacker alone. Seat 2's hit is still queued at that moment and its Escudo would be offered
    // if the queue went on.
    t.pr.play_attack(0, "hoz", -1, "ecosangre");
    EXPECT_TRUE(t.g.is_over());
    EXPECT_EQ(t.g.winner(), 0);
    EXPECT_TRUE(t.idle());
    // -1 means that nobody has to decide, and the list of legal actions must be empty to agree
    // with it.
    EXPECT_EQ(t.g.waiting_for, -1);
    EXPECT_TRUE(t.g.legal_actions().empty());
    EXPECT_EQ(a.souls, 3);  // Eco de Sangre heals nothing once the match is over
    EXPECT_EQ((*t.g.log.back())["t"], "game_over");

    // the victim still queued is the winner: it is not asked once the match is over
    Table w(3);
    w.g.players[0].souls = 3;
    w.g.players[1].souls = 1;
    w.g.players[1].pacts = {pact("ultima", -1, -1, 0)};
    w.g.players[2].hand = cards({"escudo"});
    w.pr.play_attack(0, "hoz", -1);
    // Here Última Palabra takes the attacker instead, and seat 2 wins with its own hit still in
    // the queue. Its 5 souls show that the hit was dropped.
    EXPECT_EQ(w.g.winner(), 2);
    EXPECT_TRUE(w.idle());
    EXPECT_EQ(w.g.players[2].souls, 5);

    // a reflected hit that takes the attacker's last soul ends it inside the answer
    Table u(2);
    u.g.players[0].souls = 1;
    u.g.players[1].hand = cards({"vudu"});
    u.pr.play_attack(0, "garra", 1);
    // The match ends within apply(), so the call has to report success and also leave the queue
    // and the context empty.
    const auto r = u.g.apply(react("vudu"));
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(u.g.winner(), 1);
    EXPECT_TRUE(u.idle());
    // Vudú's return hit is not made once its own hit ended the match
    Table v(2);
    v.g.players[1].souls = 1;
    v.g.players[1].hand = cards({"vudu"});
    v.pr.play_attack(0, "garra", 1);
    // Vudú's own hit is made first. Seat 1 loses its last soul to it and the match is decided
    // before anything goes back, so the attacker keeps all 5.
    v.g.apply(react("vudu"));
    EXPECT_EQ(v.g.winner(), 0);
    EXPECT_EQ(v.g.players[0].souls, 5);
}

// Garra weakened to 0 is still offered, because the offer is made before modifiers. Declining it
// records no event, so an empty event list must not be read as a refusal: `accepted` is what
// tells.
TEST(Reaction, ADeclinedHitOfNothingIsStillAccepted) {
    Table t(2);
    t.g.players[0].weak = true;
    t.g.players[1].hand = cards({"escudo"});
    t.pr.play_attack(0, "garra", 1);
    ASSERT_TRUE(t.reaction_for(1));
    const auto r = t.g.apply(Action::decline());
    EXPECT_TRUE(r.accepted);
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(t.g.players[1].souls, 5);
    EXPECT_TRUE(t.idle());
    EXPECT_EQ(t.g.waiting_for, 0);
}

// ---- whole matches ----

TEST(AttackRandom, TheQueueLivesOnlyWhileAReactionWaits) {
    // Plays 400 matches, 80 seeds for each of 2 to 6 seats, with random legal actions, and checks
    // after each step that the queue, the card context and the pending decision agree.
    int reactions = 0;
    std::map<std::string, int> seen;
    for (int n = 2; n <= 6; ++n) {
        for (int seed = 1; seed <= 80; ++seed) {
            std::vector<int> chars;
            // 5 shares no factor with 12, so up to six seats get different numbers. Seed 1 with
            // three seats gives 7, 0 and 5.
            for (int s = 0; s < n; ++s) chars.push_back((seed * 7 + s * 5) % 12);
            std::sort(chars.begin(), chars.end());
            chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
            Game g(n, seed, {{"gulag", seed % 2 == 1}, {"chars", chars}});
            GameProbe pr{g};
            // The choices come from a generator of their own, so picking an action does not use up
            // the match's random numbers.
            Rng pick(seed * 13 + n);
            // The step limit keeps the loop finite. Reaching it is not a failure: the checks apply
            // to whatever was played.
            for (int step = 0; step < 4000 && !g.is_over(); ++step) {
                const auto legal = g.legal_actions();
                // index() needs at least one entry, so this also relies on there being a legal
                // action for as long as the match is not over.
                const auto res = g.apply(legal[pick.index(legal.size())]);
                ASSERT_TRUE(res.accepted);
                for (const Event& e : res.events) ++seen[(*e)["t"].get<std::string>()];
                if (g.pending.value("kind", "") != "reaction") {
                    // Outside a reaction, including at other kinds of decision such as the
                    // gulag's, no hit or context may be left over.
                    ASSERT_TRUE(pr.jobs().empty()) << n << " " << seed;
                    ASSERT_FALSE(pr.ctx()) << n << " " << seed;
                    continue;
                }
                ++reactions;
                ASSERT_FALSE(pr.jobs().empty());
                ASSERT_TRUE(pr.ctx());
                // The front job is the hit being asked about, and the pending decision repeats its
                // target, source and amount. If the two drifted apart, the player would answer for
                // a different hit from the one then resolved.
                const auto& h = pr.jobs().front();
                const Player& t = g.players[h.target];
                ASSERT_EQ(g.pending["player"], h.target);
                ASSERT_EQ(g.waiting_for, h.target);
                ASSERT_EQ(g.pending["src"], h.src);
                ASSERT_EQ(g.pending["amount"], h.amount);
                ASSERT_EQ(g.pending["card"], pr.ctx()->card.id());
                ASSERT_TRUE(t.alive && !t.gulag_wait);
                for (const Json& d : g.pending["options"])
                    ASSERT_TRUE(std::find(t.hand.begin(), t.hand.end(), d.get<std::string>()) !=
                                t.hand.end());
            }
        }
    }
    // the paths above were really taken
    EXPECT_GT(reactions, 100);
    // operator[] gives 0 for a type that was not seen, so a path the random play missed fails here
    // instead of passing unnoticed.
    for (const char* t : {"block", "reflect", "smoke_fail", "mark", "steal"}) EXPECT_GT(seen[t], 0) << t;
}

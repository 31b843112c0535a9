// CasinoText: stake summaries, the dealer's lines, twenty-one counting, bid and
// bet phrases, skill lines, result headlines, and that every game and law has its words.
#include <fmt/printf.h>
#include <gtest/gtest.h>

#include <set>

#include "core/card.h"
#include "core/casino/ley.h"
#include "core/casino/nuevos.h"
#include "core/casino/ruleta.h"
#include "core/casino_text.h"

using namespace vesko;

namespace {

// Each row gives stake_info a stake, a game, the seats, the staked part and the multiplier, and
// checks both texts with their icons. Against the house a staked sense costs mult - 1 souls on
// top, so x1 shows none, x2 shows 1 alma and x3 shows 2 almas. With two seats it costs mult souls,
// so x1 already shows 1 alma, and the words about losing the sense for good are left out. An empty
// part gives a general phrase and the flame icon instead of a sense.
TEST(CasinoText, StakeInfoLetsTheNarrowestPrizeRuleWin) {
    const struct {
        const char* stake;
        const char* game;
        int seats;
        const char* part;
        int mult;
        const char* risk;
        ArtFrame risk_icon;
        const char* prize;
        ArtFrame prize_icon;
    } cases[] = {
        // soul bets: the general prize, then roulette, house games and rival games over it
        {"alma",
         "veintiuno",
         1,
         "",
         1,
         "1 alma, si pierdes",
         {"alma_llama", 1},
         "Robas 2 cartas del mazo",
         {"mazo", 0}},
        {"alma",
         "ruleta",
         1,
         "",
         2,
         "2 almas, si pierdes",
         {"alma_llama", 1},
         "Robas 4 cartas (docena 6). Pleno: un sentido perdido",
         {"mazo", 0}},
        {"alma",
         "revolver",
         1,
         "",
         2,
         "2 almas, si pierdes",
         {"alma_llama", 1},
         "De 1 a 4 cartas, según cuántas veces aprietes  (x2)",
         {"mazo", 0}},
        {"alma", "ataudes", 1, "", 1, "1 alma, si pierdes", {"alma_llama", 1}, "Robas 3 cartas", {"mazo", 0}},
        {"alma",
         "dados",
         2,
         "",
         2,
         "2 almas, si pierdes",
         {"alma_llama", 1},
         "Robas 2 cartas; tu rival pierde 2 almas",
         {"mazo", 0}},
        {"alma",
         "moneda",
         2,
         "",
         1,
         "1 alma, si pierdes",
         {"alma_llama", 1},
         "Robas 1 carta; tu rival pierde 1 alma",
         {"mazo", 0}},
        // a sense against the house
        {"parte",
         "veintiuno",
         1,
         "Oídos",
         1,
         "Tus Oídos (se pierde para siempre)",
         {"sentido_oidos", 1},
         "Recuperas la parte y cobras el Beneficio del pacto",
         {"alma_llama", 0}},
        {"parte",
         "veintiuno",
         1,
         "Lengua",
         2,
         "Tu Lengua (se pierde para siempre) y 1 alma",
         {"sentido_lengua", 1},
         "Recuperas la parte y cobras el Beneficio del pacto x2",
         {"alma_llama", 0}},
        {"parte",
         "ruleta",
         1,
         "Manos",
         1,
         "Tus Manos (se pierde para siempre)",
         {"sentido_manos", 1},
         "Tu parte y el Beneficio. Pleno: +1 sentido",
         {"alma_llama", 0}},
        {"parte",
         "ruleta",
         1,
         "Olfato",
         3,
         "Tu Olfato (se pierde para siempre) y 2 almas",
         {"sentido_olfato", 1},
         "Tu parte y el Beneficio (máx. x6). Pleno: +1 sentido",
         {"alma_llama", 0}},
        {"parte",
         "ruleta",
         1,
         "",
         1,
         "La parte que hipotecaste (se pierde para siempre)",
         {"alma_llama", 1},
         "Tu parte y el Beneficio. Pleno: +1 sentido",
         {"alma_llama", 0}},
        // a duel
        {"parte",
         "dados",
         2,
         "",
         1,
         "La parte que hipotecaste y 1 alma",
         {"alma_llama", 1},
         "Recuperas tu parte y robas 1 carta",
         {"mazo", 0}},
        {"parte",
         "moneda",
         2,
         "Ojos",
         2,
         "Tus Ojos y 2 almas",
         {"sentido_ojos", 1},
         "Recuperas tu parte y robas 2 cartas",
         {"mazo", 0}},
    };
    for (const auto& c : cases) {
        const StakeInfo s = CasinoText::stake_info(c.stake, c.game, c.seats, c.part, c.mult);
        // The label of a failing row leaves out the seats; stake, game, part and multiplier are
        // still enough to tell the rows apart.
        const std::string at = fmt::sprintf("%s %s %s x%d", c.stake, c.game, c.part, c.mult);
        EXPECT_EQ(s.risk, c.risk) << at;
        EXPECT_EQ(s.risk_icon, c.risk_icon) << at;
        EXPECT_EQ(s.prize, c.prize) << at;
        EXPECT_EQ(s.prize_icon, c.prize_icon) << at;
    }
}

// Names are matched whole, after folding case and accents: OÍDOS gives oidos although Í takes two
// bytes in UTF-8, which a byte by byte tolower would not fold. A name that matches nothing comes
// back as ojos, so a caller can't tell an unknown part from the real one by the result.
TEST(CasinoText, PartIdMatchesDisplayNamesIgnoringCase) {
    EXPECT_EQ(CasinoText::_part_id("Oídos"), "oidos");
    EXPECT_EQ(CasinoText::_part_id("OÍDOS"), "oidos");
    EXPECT_EQ(CasinoText::_part_id("olfato"), "olfato");
    // Containing a known name is not enough: the article in front makes the match fail, and the
    // fallback answers.
    EXPECT_EQ(CasinoText::_part_id("los Oídos"), "ojos");
    EXPECT_EQ(CasinoText::_part_id("Nariz"), "ojos");
}

// narrate picks its line from the game, the phase and a context that says who decides and what is
// at stake. The contexts are built by copying one and changing a few fields, so a base such as
// soul has to be filled in before the copies are taken.
TEST(CasinoText, NarrateCoversEveryPhase) {
    NarrateCtx soul;
    soul.stake = "alma";
    soul.mult = 2;
    soul.mine = true;
    // Keeps the alma stake and the x2 of soul and hands the decision to another player, whose name
    // the lines then use.
    NarrateCtx other = soul;
    other.mine = false;
    other.who = "Lucía";
    NarrateCtx bust = soul, bust_other = other, window = soul, window_other = other;
    bust.bust = bust_other.bust = true;
    window.window = window_other.window = true;
    // Here mine stays true while who names somebody else: in the sabotage phase who is the player
    // of the skill when the decision is one's own, and the decider when it isn't.
    NarrateCtx sab = soul;
    sab.who = "Jugador 3";
    // With no stake set, the context counts as a staked sense, as the ruleta row below shows with
    // «Apostáis una parte».
    NarrateCtx sense;
    sense.mine = true;
    NarrateCtx bid = sense;
    bid.bid = {{"q", 3}, {"face", 5}, {"seat", 1}};
    bid.bidder = "Jugador 2";
    // A bid without a bidder's name has to read «Alguien» and not leave a gap.
    NarrateCtx anon_bid = sense;
    anon_bid.bid = bid.bid;
    NarrateCtx hand = sense;
    // The up card is a rank, so 12 is told as Q, while the total is printed as given.
    hand.up = 12;
    hand.total = 15;

    // In the skill phase a bust or an open window changes the line; without either, the plain
    // offer is told. The unknown game nada gets a general opening in the intro and an empty line
    // in step. When deciding, the stake sentence comes first and a hint for the game follows it,
    // though revolver adds none. In dados and veintiuno the line about the bid, the dice or the
    // hand takes the place of the stake sentence.
    const struct {
        const char* game;
        const char* phase;
        NarrateCtx ctx;
        const char* line;
    } cases[] = {
        {"veintiuno", "skill", bust, "Te has pasado. ¿Llamas al Fantasma?"},
        {"veintiuno", "skill", bust_other, "Lucía se ha pasado y decide si llama al Fantasma."},
        {"ruleta", "skill", window, "Última oportunidad: en cuanto pases, anuncio el resultado."},
        {"ruleta", "skill", window_other, "Lucía puede usar una Habilidad antes de que anuncie."},
        {"dados", "skill", soul, "¿Quieres un truco antes de empezar?"},
        {"dados", "skill", other, "Lucía piensa si usa una Habilidad."},
        {"moneda", "sabotage", sab, "Jugador 3 ha jugado una Habilidad. ¿La anulas con Sabotaje?"},
        {"moneda", "sabotage", other, "Lucía decide si sabotea la Habilidad."},
        {"ratas", "intro", soul, "Elige rata. Les he prometido queso a todas."},
        {"nada", "intro", other, "Empieza el juego."},
        {"guillotina", "step", other, "Chas..."},
        {"nada", "step", soul, ""},
        {"rasca", "result", other, "Se acabó. Cobro y pago al momento."},
        {"rasca", "decide", other, "Piensa Lucía... Mira la mesa."},
        {"moneda", "decide", soul, "Apuestas 2 almas. Si ganas, robas cartas. Elige un lado de la moneda."},
        {"ruleta", "decide", sense,
         "Apostáis una parte. El que pierda la pierde. Haz tu apuesta en el tapete."},
        {"revolver", "decide", soul, "Apuestas 2 almas. Si ganas, robas cartas."},
        {"dados", "decide", bid, "Jugador 2 dice «al menos 3 cincos». ¿Te lo crees o subes la puja?"},
        {"dados", "decide", anon_bid, "Alguien dice «al menos 3 cincos». ¿Te lo crees o subes la puja?"},
        {"dados", "decide", sense,
         "Tienes 2 dados que solo tú ves. Abre la puja: di cuántos dados de una cara crees que hay en la "
         "mesa."},
        {"veintiuno", "decide", hand, "Yo enseño un Q. Tú vas por 15: ¿pides carta o te plantas?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CasinoText::narrate(c.game, c.phase, c.ctx), c.line) << c.game << " " << c.phase;
    }
}

// An ace starts at 11 and drops to 1 only while the total is over 21. {1, 13, 5} starts at 26 and
// drops once to 16; four aces start at 44 and need three drops to reach 14. Without an ace nothing
// can drop, so {13, 12, 2} stays at 22.
TEST(CasinoText, TwentyOneTotalsCountAcesSoftThenHard) {
    const struct {
        std::vector<int> ranks;
        int total;
    } cases[] = {{{1, 1, 9}, 21}, {{1, 13, 5}, 16},   {{13, 12, 2}, 22},
                 {{1, 6}, 17},    {{1, 1, 1, 1}, 14}, {{}, 0}};
    for (const auto& c : cases) EXPECT_EQ(CasinoText::total21(c.ranks), c.total) << Json(c.ranks);
}

// The chance is the number of unseen cards that would bust, divided by all unseen cards of a
// 52-card deck. For {10, 6} with a 10 up the total is 16, so the eight ranks 6 to 13 bust: 32
// cards, less the 10 and the 6 in the hand and the 10 on the table, leave 29 of 49. For {10, 2}
// with no up card, ranks 10 to 13 give 16 cards less one, so 15 of 50.
TEST(CasinoText, BustChanceCountsTheCopiesLeft) {
    const struct {
        std::vector<int> ranks;
        int up;
        int busting;
        int left;
    } cases[] = {
        {{10, 6}, 10, 29, 49},      // 6-13 bust; an ace counts 1
        {{10, 2}, 0, 15, 50},       // no up card: only the hand is removed
        {{10, 5}, 5, 27, 49},       // the up card takes a copy of a rank that does not bust
        {{5, 5, 5, 5}, 5, 44, 48},  // every 5 is gone; the up card cannot take a fifth
        {{5, 6}, 10, 0, 49},        // 11 never busts
        {{1, 6}, 0, 0, 50},         // a soft 17 drops its ace instead
        {{10, 10, 1}, 0, 49, 49},   // a hard 21: everything busts, the ace too
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CasinoText::bust_chance(c.ranks, c.up), double(c.busting) / c.left) << Json(c.ranks);
    // Both ends hold exactly: from 5 even an ace at 11 only makes 16, and a hand already over 21
    // counts as bust whatever comes.
    EXPECT_EQ(CasinoText::bust_chance({2, 3}, 0), 0.0);
    EXPECT_EQ(CasinoText::bust_chance({10, 10, 5}, 7), 1.0);
}

// Walks the ids in GAMES and the laws in Ley::LEYES() and asks for their words, so a game or law
// added there without text fails here.
TEST(CasinoText, EveryGameAndLawHasItsWords) {
    for (const std::string_view g : CasinoText::GAMES) {
        const std::string id(g);
        EXPECT_FALSE(CasinoText::NAME().at(g).empty()) << id;
        EXPECT_FALSE(CasinoText::RULE().at(g).empty()) << id;
        for (const CasinoStep& s : CasinoText::STEPS().at(g)) {
            EXPECT_FALSE(s.icon.art.empty()) << id;
            EXPECT_FALSE(s.text.empty()) << id;
        }
        // The last step has to carry the flame icon that the stake table shows for souls at risk;
        // back() also needs a list with at least one step.
        EXPECT_EQ(CasinoText::STEPS().at(g).back().icon, (ArtFrame{"alma_llama", 1})) << id;
        // Compares with the opening told for unknown games, so a game that falls through for lack
        // of its own intro is caught. For step the fallback is an empty line.
        EXPECT_NE(CasinoText::narrate(g, "intro", {}), "Empieza el juego.") << id;
        EXPECT_FALSE(CasinoText::narrate(g, "step", {}).empty()) << id;
        // Prize words belong to the games in Nuevos::KINDS and to no others: an extra entry fails
        // just like a missing one.
        const bool house = std::find(Nuevos::KINDS.begin(), Nuevos::KINDS.end(), g) != Nuevos::KINDS.end();
        EXPECT_EQ(CasinoText::PRIZE().count(g), house ? 1u : 0u) << id;
    }
    EXPECT_EQ(CasinoText::NAME().size(), 10u);
    EXPECT_EQ(CasinoText::NAME().at("revolver"), "Revólver de hueso");
    // Equal sizes, together with the lookup of each law below, leave no words over for a law that
    // doesn't exist, provided the law ids differ.
    EXPECT_EQ(CasinoText::LAW_WHY().size(), Ley::LEYES().size());
    for (const Law& law : Ley::LEYES()) {
        // Stops at the first law without words, so at() below runs only with a key that is
        // present.
        ASSERT_TRUE(CasinoText::LAW_WHY().count(law.id)) << law.id;
        EXPECT_FALSE(CasinoText::LAW_WHY().at(law.id).empty()) << law.id;
    }
}

// The count alone decides between singular and plural: one six is seis and three are seises.
// bid_phrase puts «al menos» before what count_phrase would say.
TEST(CasinoText, BidPhrasesUseTheSingularOnlyForOne) {
    EXPECT_EQ(CasinoText::bid_phrase(1, 6), "al menos 1 seis");
    EXPECT_EQ(CasinoText::bid_phrase(3, 6), "al menos 3 seises");
    EXPECT_EQ(CasinoText::count_phrase(2, 1), "2 unos");
    EXPECT_EQ(CasinoText::count_phrase(1, 4), "1 cuatro");
    EXPECT_EQ(CasinoText::doubt_tip(nullptr), "No puedes dudar todavía: nadie ha pujado.");
    // An exact count favours the bidder: with 4 bid, the doubter wins with 3 or fewer on the table
    // and loses with 4.
    EXPECT_EQ(CasinoText::doubt_tip({{"q", 4}, {"face", 2}, {"seat", 0}}),
              "No te crees que haya al menos 4 doses. Se destapan TODOS los dados: si hay menos de 4, ganas; "
              "si hay 4 o más, pierdes.");
    // The same rule told from the bidder's side; the arguments are the count, the face and the
    // name of the possible doubter.
    EXPECT_EQ(
        CasinoText::raise_tip(2, 3, "Jugador 1"),
        "Dices «hay al menos 2 treses». Si Jugador 1 duda: tú ganas si hay 2 o más; pierdes si hay menos.");
}

// A bet is an object whose one key names its kind, and an empty object reads as the 0. The chances
// count 37 slots, the 0 included: a half covers 18, and the third dozen runs from 25 to 36, so 12.
TEST(CasinoText, RouletteBetsHaveLabelsAndTips) {
    const struct {
        Json bet;
        const char* label;
        const char* tip;
    } cases[] = {
        {{{"color", "rojo"}},
         "ROJO",
         "ROJO: ganas en 18 de las 37 casillas. Paga x1. Si no, o si cae el 0, pierdes."},
        {{{"paridad", "impar"}}, "IMPAR", nullptr},
        {{{"mitad", "falta"}}, "1-18", nullptr},
        {{{"mitad", "pasa"}},
         "19-36",
         "19-36: ganas en 18 de las 37 casillas. Paga x1. Si no, o si cae el 0, pierdes."},
        {{{"docena", 3}},
         "la 3ª docena",
         "3ª docena: ganas si cae del 25 al 36 (12 de 37 casillas). Paga x2. Si no, o si cae el 0, pierdes."},
        {{{"num", 17}}, "el 17", nullptr},
        {Json::object(), "el 0", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CasinoText::bet_label(c.bet), c.label) << c.bet;
        // A null tip means that the row checks the label only.
        if (c.tip) {
            EXPECT_EQ(CasinoText::bet_tip(c.bet), c.tip) << c.bet;
        }
    }
    const std::string num_tip = CasinoText::bet_tip({{"num", 17}});
    EXPECT_NE(num_tip.find("cae el 17 (1 de 37 casillas)"), std::string::npos) << num_tip;

    // Every bet of the board gets its own label.
    std::vector<Json> board(Ruleta::SIMPLE().begin(), Ruleta::SIMPLE().end());
    // The simple bets are followed by the three dozens and the numbers 1 to 36; these loops leave
    // out the 0.
    for (int d = 1; d <= 3; ++d) board.push_back({{"docena", d}});
    for (int n = 1; n <= 36; ++n) board.push_back({{"num", n}});
    std::set<std::string> labels;
    // A set keeps equal labels once, so its size falls below the board's as soon as two bets read
    // alike.
    for (const Json& bet : board) labels.insert(CasinoText::bet_label(bet));
    EXPECT_EQ(labels.size(), board.size());
}

// skill_now fills its line from the pending decision when the key it needs is there, and speaks in
// general terms when it isn't.
TEST(CasinoText, SkillNowReadsThePendingDecision) {
    const Json dice = {{"dice", {3, 5}}};
    const Json hand = {{"hand", {10, 1}}, {"dealer_up", 4}};
    // Slot 0 is a real slot and must not be taken for a missing one.
    const Json slot = {{"slot", 0}};
    // An empty hand has no last card, so asmanga falls back to its general line. garra shows the
    // text of its card, and an unknown id gives an empty line.
    const struct {
        const char* card;
        const char* game;
        Json pending;
        std::string line;
    } cases[] = {
        {"dadocargado", "dados", dice, "Tus dados: 3 y 5. Cambias uno al valor que elijas."},
        {"dadocargado", "dados", Json::object(), "Cambias uno de tus dados al valor que elijas."},
        {"cubiletedoble", "dados", dice, "Tus dados: 3 y 5. Los vuelves a tirar: puede salir mejor o peor."},
        {"asmanga", "veintiuno", hand, "Tu última carta (A) se cambia por otra del mazo."},
        {"asmanga", "veintiuno", {{"hand", Json::array()}}, "Cambias tu última carta por otra del mazo."},
        {"bolapesada", "ruleta", slot, "La bola va a caer en el 0. Puedes moverla 1 casilla a un lado."},
        {"bolapesada", "ruleta", Json::object(), "Mueves la bola 1 casilla a un lado."},
        {"fantasmacasino", "veintiuno", hand, "Si pierdes, recuperas la parte apostada pagando 1 alma."},
        {"garra", "dados", dice, std::string(Cards::def("garra")->text)},
        {"nada", "dados", dice, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CasinoText::skill_now(c.card, c.game, c.pending), c.line) << c.card;
    // Without this check the garra row could pass by comparing two empty strings.
    EXPECT_FALSE(Cards::def("garra")->text.empty());
}

// The rules run in this order: own win, own loss, both lists empty, first winner, first loser. The
// lists keep their order, so {2, 1} names seat 2 and {1, 0} names seat 1. A me of -1 matches no
// seat.
TEST(CasinoText, ResultTitleTakesTheFirstRuleThatApplies) {
    // Seats count from 0 and the names from 1. Ñoño checks that the capitals of the title work
    // beyond ASCII.
    const auto names = [](int seat) {
        return seat == 2 ? std::string("Ñoño") : fmt::sprintf("Jugador %d", seat + 1);
    };
    const struct {
        int me;
        std::vector<int> winners, losers;
        const char* title;
    } cases[] = {
        {0, {0}, {1}, "¡GANASTE!"},
        {1, {0}, {1}, "PERDISTE"},
        {0, {}, {}, "EMPATE"},
        {0, {2, 1}, {}, "GANA ÑOÑO"},
        {-1, {}, {1, 0}, "PIERDE JUGADOR 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CasinoText::result_title(c.me, c.winners, c.losers, names), c.title);
}

}  // namespace

// The card and sense vocabulary: the order of the reasons, the cost lines and
// badges, every card and sense having its texts, the pacts' rescue goals, and
// reasons that never block a card the rules engine lets the player play.
#include "core/card_text.h"

#include <fmt/printf.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/senses.h"
#include "core/view.h"
#include "support/random_driver.h"

using namespace vesko;
using vesko::testing::cards;

namespace {

// The expected sentences are written out here and compared whole, so a change of wording, accent
// or punctuation in the card texts has to be repeated in these constants.
const std::string NOT_MINE = "Ahora no es tu turno.";
const std::string PENDING = "Primero responde a la decisión abierta.";
const std::string REACTION = "Esta carta no se juega en tu turno: se usa cuando te toca reaccionar.";
const std::string COMPANION =
    "Acompaña a otra carta: elige primero la carta principal y se te ofrecerá añadirla.";
const std::string CASINO =
    "Solo se usa dentro de una partida de Casino. Con ella en la mano puedes apostar 1 alma en el Casino "
    "(botón "
    "Casino).";
const std::string NO_PA = "No te quedan PA este turno.";
const std::string SANGRIA = "La Sangría te cuesta 1 alma: necesitas 2 o más.";
const std::string JUICIO = "El Juicio Final es el último recurso: solo se juega con 2 almas o menos.";
const std::string FULL = "Tus almas ya están al máximo.";
const std::string EYES_MORTGAGED = "Tu Ojos ya está hipotecado: solo puedes hipotecar sentidos intactos.";
const std::string EYES_LOST = "Tu Ojos ya está perdido: solo puedes hipotecar sentidos intactos.";
// Compared whole like the rest, so the missing full stop is part of the expected text.
const std::string RESCUE = "No te quedan PA para cumplirlo";
const std::string ONE_PACT =
    "Solo puedes hacer un pacto por turno, y no puedes repetir el mismo ni usarlo sin un objetivo válido.";
const std::string NEEDS_PACT = "Necesitas un pacto activo sobre el que usarla.";
const std::string NO_TARGET = "Ahora mismo no hay un objetivo válido para esta carta.";

// My turn, nothing open, 2 PA.
ReasonContext turn(int pa = 2) {
    ReasonContext c;
    c.mine = true;
    c.pa = pa;
    return c;
}

// Takes the context by value and returns the changed copy, as the next two helpers do, so they can
// be nested around turn() without one table row affecting another.
ReasonContext with_souls(ReasonContext c, int souls, int max_souls = 5) {
    c.souls = souls;
    c.max_souls = max_souls;
    return c;
}

ReasonContext with_part(ReasonContext c, PartState s) {
    c.part_state = s;
    return c;
}

// The hand matters to pacts because a companion such as Prisa or a card such as Espejo can bring
// the rescue within reach. pact_cost is what the pact itself takes from the PA before the rescue
// is judged.
ReasonContext with_hand(ReasonContext c, std::vector<Card> hand, int pact_cost = 1) {
    c.hand = std::move(hand);
    c.pact_cost = pact_cost;
    return c;
}

// Many rows satisfy more than one rule at once, so the expected sentence fixes which rule is
// tested first. For example, "caliz" with 0 PA and 5 of 5 souls breaks both the PA rule and the
// full-souls rule, and must report the PA.
TEST(CardTextReason, FirstRuleThatAppliesWins) {
    // These two contexts differ from turn() in one flag each, so a different answer can come only
    // from that flag.
    ReasonContext other = turn();
    other.mine = false;
    ReasonContext open = turn();
    open.pending = true;
    struct Case {
        const char* what;
        std::string_view card;
        ReasonContext ctx;
        std::string want;
    };
    // The rescue rows compare the PA left after the pact. "vision" at 1 PA and cost 1 leaves 0 and
    // reads RESCUE, while 2 PA leaves 1 and falls through to ONE_PACT. Espejo in hand is enough at
    // 0. "serpiente" at 1 PA and cost 2 leaves -1 and is blocked, unless Prisa is in hand.
    // "sangrefresca" at 1 PA also ends at 0 but has no such test.
    const std::vector<Case> cases = {
        {"not my turn, a reaction card", "escudo", other, NOT_MINE},
        {"not my turn, an unknown card", "nada", other, NOT_MINE},
        {"open decision before the reaction rule", "espejo", open, PENDING},
        {"reaction card", "chivo", turn(), REACTION},
        {"sabotaje is a reaction before a casino skill", "sabotaje", turn(), REACTION},
        {"testigo mudo is a reaction before a pact skill", "testigomudo", turn(), REACTION},
        {"worldly skill", "prisa", turn(0), COMPANION},
        {"meta", "amplificador", turn(), COMPANION},
        {"casino skill before the PA rule", "dadocargado", turn(0), CASINO},
        {"no PA", "garra", turn(0), NO_PA},
        {"no PA before full souls", "caliz", with_souls(turn(0), 5), NO_PA},
        {"sangria at 1 soul", "sangria", with_souls(turn(), 1), SANGRIA},
        {"sangria at 2 souls", "sangria", with_souls(turn(), 2), NO_TARGET},
        {"sangria, souls unknown", "sangria", turn(), NO_TARGET},
        {"juicio at 3 souls", "juicio", with_souls(turn(), 3), JUICIO},
        {"juicio at 2 souls", "juicio", with_souls(turn(), 2), NO_TARGET},
        {"caliz at the limit", "caliz", with_souls(turn(), 3, 3), FULL},
        {"caliz below the limit", "caliz", with_souls(turn(), 4), NO_TARGET},
        {"caliz, souls unknown", "caliz", turn(), NO_TARGET},
        {"pact on mortgaged eyes", "vision", with_part(turn(), PartState::Hipotecada), EYES_MORTGAGED},
        {"pact on lost eyes", "ojoporojo", with_part(turn(), PartState::Perdida), EYES_LOST},
        {"sense state before the rescue", "vision", with_part(turn(1), PartState::Hipotecada),
         EYES_MORTGAGED},
        {"no PA left after the pact", "vision", turn(1), RESCUE},
        {"Espejo meets the rescue at 0 PA", "vision", with_hand(turn(1), cards({"espejo"})), ONE_PACT},
        {"rescue within reach", "vision", turn(2), ONE_PACT},
        {"double pact cost leaves -1 PA", "serpiente", with_hand(turn(1), {}, 2), RESCUE},
        {"Prisa pays the second card", "serpiente", with_hand(turn(1), cards({"prisa"}), 2), ONE_PACT},
        {"a pact without a rescue test", "sangrefresca", turn(1), ONE_PACT},
        {"pact skill", "prorroga", turn(), NEEDS_PACT},
        {"anything else", "cadena", turn(), NO_TARGET},
        {"an unknown card", "nada", turn(), NO_TARGET},
    };
    // EXPECT lets the remaining rows run after a failure, and the label tells which one broke.
    for (const Case& c : cases) EXPECT_EQ(CardText::reason(c.card, c.ctx), c.want) << c.what;
}

// The pact price changes only the pact's line: "garra" stays at 1 PA when it is 2, while "vision"
// goes to 2 PA and names the law. The badge is the PA number, or "+" for a card that costs none;
// "dadocargado" shows "1" although it is free as a reaction. An unknown id is priced as a plain 1
// PA card.
TEST(CardTextCost, LinesAndBadges) {
    struct Case {
        std::string_view card;
        int pact_cost;
        std::string text, badge;
    };
    const std::vector<Case> cases = {
        {"garra", 1, "1 PA", "1"},
        {"garra", 2, "1 PA", "1"},
        {"escudo", 1, "Gratis (reacción)", "+"},
        {"vision", 1, "1 PA", "1"},
        {"vision", 2, "2 PA (por la Ley de esta ronda)", "2"},
        {"prisa", 1, "0 PA (acompaña)", "+"},
        {"prisa", 2, "0 PA (acompaña)", "+"},
        {"cartafalsa", 1, "Gratis (acompaña)", "+"},
        {"sello", 1, "Gratis (acompaña)", "+"},
        {"dadocargado", 1, "1 PA en tu turno · gratis como reacción", "1"},
        {"sabotaje", 1, "Gratis", "+"},
        {"prorroga", 1, "1 PA", "1"},
        {"testigomudo", 1, "Gratis (reacción)", "+"},
        {"nada", 2, "1 PA", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CardText::cost_text(c.card, c.pact_cost), c.text) << c.card << " " << c.pact_cost;
        EXPECT_EQ(CardText::cost_badge(c.card, c.pact_cost), c.badge) << c.card << " " << c.pact_cost;
    }
}

TEST(CardTextInfo, KnownAndUnknownCards) {
    const CardInfo colmillo = CardText::info("colmillo");
    // The whole record is compared and filled by position, so reordering or adding members of
    // CardInfo affects this line and the one for the unknown card.
    EXPECT_EQ(colmillo, (CardInfo{"colmillo", "Colmillo", "mundana", "Mundana", "e8dcc0", "Ataque", "1 PA",
                                  "2 de daño a un jugador.", "Eliges a un rival.", 2}));

    // An unknown id still gives a usable record: the id doubles as the name, the family falls back
    // to the worldly one, and the type, the texts and the damage stay empty or 0. The pact price
    // of 2 leaves its cost at 1 PA because it is not a pact.
    const CardInfo none = CardText::info("nada", 2);
    EXPECT_EQ(none, (CardInfo{"nada", "nada", "mundana", "Mundana", "e8dcc0", "", "1 PA", "", "", 0}));

    // The second argument is the pact price and has to reach the cost line inside the record.
    const CardInfo dosuno = CardText::info("dosuno", 2);
    EXPECT_EQ(dosuno.family, "pacto");
    EXPECT_EQ(dosuno.type_label, "Pacto de Alianza (con otro jugador)");
    EXPECT_EQ(dosuno.cost, "2 PA (por la Ley de esta ronda)");
    EXPECT_EQ(dosuno.dmg, 0);

    // Cards of the skill family get their type label from the kind of skill, so three labels share
    // the one family "habilidad". Metahabilidad is a family of its own.
    EXPECT_EQ(CardText::info("asmanga").type_label, "Habilidad de Casino");
    EXPECT_EQ(CardText::info("fianza").type_label, "Habilidad de Pacto");
    EXPECT_EQ(CardText::info("ecosangre").type_label, "Habilidad Mundana");
    EXPECT_EQ(CardText::info("contraclausula").family, "meta");
    EXPECT_EQ(CardText::info("contraclausula").type_label, "Metahabilidad");
    EXPECT_EQ(CardText::info("fianza").family, "habilidad");
    EXPECT_EQ(CardText::family_color("fianza"), "4ea05a");
}

// Accepts exactly six lower-case hex digits without a leading "#": "e8dcc0" passes, "E8DCC0" and
// "#e8dcc0" do not.
bool is_hex_colour(std::string_view s) {
    return s.size() == 6 && s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

TEST(CardTextTables, EveryCardSenseAndStateHasItsTexts) {
    // Walks the rules' own card list, so a card added there without its texts fails here under its
    // id.
    for (const CardDef& d : Cards::DEFS) {
        const CardInfo i = CardText::info(d.id);
        EXPECT_EQ(i.name, d.name);
        EXPECT_TRUE(CardText::FAMILY.contains(i.family)) << d.id;
        EXPECT_FALSE(i.family_label.empty()) << d.id;
        EXPECT_TRUE(is_hex_colour(i.color)) << d.id;
        EXPECT_FALSE(i.type_label.empty()) << d.id;
        EXPECT_FALSE(i.who.empty()) << d.id;
        EXPECT_FALSE(i.text.empty()) << d.id;
        // Called without a pact price, so this also covers the default argument.
        EXPECT_FALSE(CardText::cost_badge(d.id).empty()) << d.id;
    }
    for (const auto& [id, f] : CardText::FAMILY) {
        EXPECT_FALSE(f.label.empty() || f.back.empty() || f.does.empty()) << id;
        EXPECT_TRUE(is_hex_colour(f.color)) << id;
    }
    // Order counts as well as content. ASSERT is used because the loop below walks the CardText
    // list, and it covers the senses of the rules only if both lists are equal.
    ASSERT_EQ(CardText::PARTS, PARTS);
    for (std::string_view part : CardText::PARTS) {
        EXPECT_TRUE(CardText::PART_NAME.contains(part)) << part;
        EXPECT_TRUE(is_hex_colour(*CardText::PART_COLOR.find(part))) << part;
        EXPECT_FALSE(CardText::PART_DOES.find(part)->empty()) << part;
    }
    // The states are listed by hand, so a new PartState has to be added here to be covered. The
    // tables are keyed by the name that part_state_name gives, not by the enum value.
    for (PartState s : {PartState::Intacta, PartState::Hipotecada, PartState::Perdida}) {
        const std::string_view id = part_state_name(s);
        EXPECT_FALSE(CardText::STATE_NAME.find(id)->empty()) << id;
        EXPECT_TRUE(is_hex_colour(*CardText::STATE_COLOR.find(id))) << id;
        EXPECT_FALSE(CardText::STATE_DOES.find(id)->empty()) << id;
    }
    for (std::string_view term : {"rescate", "pa", "mazo", "descarte", "ley"})
        EXPECT_FALSE(CardText::TERMS.find(term)->empty()) << term;
    // REACTIVE holds bare ids, so this catches an entry that names no card in the rules.
    for (std::string_view id : CardText::REACTIVE) EXPECT_TRUE(Cards::def(id)) << id;
}

TEST(CardTextTables, SenseTip) {
    // The tip is the sense's name with the state in brackets, a line break, what the sense does, a
    // blank line, and what the state does.
    EXPECT_EQ(CardText::part_tip("olfato", "hipotecada"),
              "Olfato (Hipotecado)\n" + std::string(*CardText::PART_DOES.find("olfato")) + "\n\n" +
                  std::string(*CardText::STATE_DOES.find("hipotecada")));
    // Unknown ids are printed as they stand and both descriptions are empty, which leaves just the
    // three line breaks of the layout.
    EXPECT_EQ(CardText::part_tip("cola", "rota"), "cola (rota)\n\n\n");
}

// The sense help names what the rules grant: the two hand limits, and the one
// card Carta Falsa still declares without a tongue.
TEST(CardTextTables, SenseHelpNamesWhatTheRulesGrant) {
    // The expected fragments are built from the rules' constants and the card's name, so changing
    // a hand limit or renaming the card without updating the help text fails here. "manos" appears
    // twice because the same help has to name both limits.
    const struct {
        std::string_view part;
        std::string fact;
    } cases[] = {
        {"manos", fmt::sprintf("hasta %d cartas", HAND_LIMIT)},
        {"manos", fmt::sprintf("solo %d", HAND_LIMIT_NO_HANDS)},
        {"lengua", "solo " + Cards::name("garra")},
    };
    for (const auto& c : cases) {
        const std::string_view help = *CardText::PART_DOES.find(c.part);
        // Only the fragment has to occur; the rest of the sentence may be reworded freely.
        EXPECT_NE(help.find(c.fact), std::string_view::npos) << c.part << ": " << help;
    }
}

TEST(CardTextTables, EveryPactWithARecordHasItsRescueGoal) {
    // The two duels open no pact record, so they have nothing to rescue.
    for (const CardDef& d : Cards::DEFS) {
        const bool duel_only = d.id == "pulso" || d.id == "moneda";
        const RescueText* r = CardText::RESCATE.find(d.id);
        // The check runs both ways: a card that is no pact, or is one of the duels, must have no
        // entry, so a leftover goal fails just as a missing one does.
        if (d.family != "pacto" || duel_only) {
            EXPECT_EQ(r, nullptr) << d.id;
            continue;
        }
        // Stops the test before the null pointer would be read in the next line.
        ASSERT_NE(r, nullptr) << d.id;
        EXPECT_FALSE(r->goal.empty() || r->full.empty()) << d.id;
    }
    EXPECT_EQ(CardText::RESCATE.find("mordaza")->full,
              "que tu objetivo reciba daño antes de su próximo turno");
}

TEST(CardTextContext, FromTheView) {
    View v;
    // The viewer sits at index 1 and only that player is filled in, so a context that read the
    // first player instead would not find 2 of 4 souls and the lost eyes.
    v.me = 1;
    v.pa = 1;
    v.players.resize(2);
    v.players[1].souls = 2;
    v.players[1].max_souls = 4;
    v.players[1].parts[OJOS] = PartState::Perdida;
    v.hand = cards({"vision", "garra"});
    // The law in force is what raises the pact cost to the 2 expected below; nothing else in the
    // view sets it.
    v.law_id = "pacto_doble";
    const ReasonContext c = CardText::context(v, "vision", true);
    EXPECT_TRUE(c.mine);
    EXPECT_FALSE(c.pending);
    EXPECT_EQ(c.pa, 1);
    EXPECT_EQ(c.souls, 2);
    EXPECT_EQ(c.max_souls, 4);
    EXPECT_EQ(c.part_state, PartState::Perdida);
    EXPECT_EQ(c.hand, v.hand);
    EXPECT_EQ(c.pact_cost, 2);
    // The part state belongs to the sense the card needs, not to the player as a whole: with the
    // same lost eyes "vision" reports Perdida, while "garra" reports Intacta.
    EXPECT_EQ(CardText::context(v, "garra", true).part_state, PartState::Intacta);
    // A non-empty pending record in the view counts as an open decision and outranks the other
    // rules for a card that could otherwise be paid with the 1 PA.
    v.pending = {{"kind", "bola"}};
    EXPECT_EQ(CardText::reason("garra", CardText::context(v, "garra", true)), PENDING);
}

// A card the engine lets the current player pay for must never get a sentence
// that says it is blocked. Prisa plays are left out: they are free, and at 0 PA
// the sentence still speaks of the paid play. So are the casino plays of Ojo por
// Ojo and Sangre Fresca: the casino settles them, so their rescue need not be in reach.
TEST(CardTextReason, NeverBlocksALegalPlayInRandomMatches) {
    // The three sentences that reason() ends with when no specific obstacle was found. Any other
    // sentence names a concrete obstacle, which a legal play contradicts.
    const std::set<std::string> fallback = {ONE_PACT, NEEDS_PACT, NO_TARGET};
    int checked = 0;
    for (int seed = 1; seed <= 60; ++seed) {
        // The table size runs from 2 to 6 players: seed 4 gives 6 and seed 5 gives 2 again.
        Game g(2 + seed % 5, seed, Game::FULL());
        // A generator apart from the match's own, so choosing an action does not use up the
        // match's draws, and a failing seed and step can be replayed.
        Rng pick{seed * 7919};
        // The step limit bounds matches that random play does not bring to an end.
        for (int step = 0; step < 1500 && !g.is_over(); ++step) {
            const auto legal = g.legal_actions();
            // With a decision open the right sentence is the pending one, so only positions
            // without one are checked. The match still advances in both cases.
            if (g.pending.empty()) {
                const View v = g.view(g.current);
                // One card usually has several legal actions, one per target or companion. The set
                // reduces them to one check per card, and a card left out for its Prisa play still
                // enters if it can also be played without it.
                std::set<std::string> playable;
                for (const Action& a : legal)
                    if (a.type == "play" && a.card && a.with.value_or("") != "prisa" &&
                        !(a.extra && a.extra->contains("game") && Cards::def(*a.card)->type == "solo"))
                        playable.insert(*a.card);
                for (const std::string& card : playable) {
                    const std::string why = CardText::reason(card, CardText::context(v, card, true));
                    ASSERT_TRUE(fallback.count(why)) << "seed " << seed << " step " << step << ": " << card
                                                     << " is legal but reads \"" << why << "\"";
                    ++checked;
                }
            }
            // The pick covers every legal action, answers to open decisions included, and each one
            // the engine offers must also be accepted.
            ASSERT_TRUE(g.apply(legal[pick.index(legal.size())]).accepted);
        }
    }
    // Guards against an empty pass: if the filter above stopped matching, the loops would finish
    // without having checked anything.
    EXPECT_GT(checked, 1000);
}

}  // namespace

/*
 * Pins the card table, deck building, avatar choice, sense effects and the law roll to literal
 * expected values, so a change to the game data has to be matched here. The tests share no fixture
 * and can run in any order. The card tests overlap on purpose, since deck sizes, copies per family
 * and the number of distinct ids must agree with each other. Tests that use randomness seed their
 * own generator and, where the number of draws matters, compare it with a twin on the same seed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "core/avatar.h"
#include "core/card.h"
#include "core/casino/ley.h"
#include "core/rng.h"
#include "core/senses.h"

using namespace vesko;

TEST(Cards, DeckWithAndWithoutSkills) {
    const auto full = ids(Cards::build_deck(true));
    // The total is 78 ordinary copies plus 26 from the habilidad and meta rows (12 + 5 + 6 + 3),
    // using the copy counts in the next test.
    ASSERT_EQ(full.size(), 104u);
    EXPECT_TRUE(std::all_of(full.begin(), full.begin() + 6, [](auto& c) { return c == "garra"; }));
    EXPECT_EQ(std::vector<std::string>(full.end() - 3, full.end()),
              (std::vector<std::string>{"amplificador", "sello", "contraclausula"}));

    const auto plain = ids(Cards::build_deck());
    ASSERT_EQ(plain.size(), 78u);
    EXPECT_EQ(std::vector<std::string>(plain.end() - 3, plain.end()),
              (std::vector<std::string>{"mercado", "moneda", "mordaza"}));
    EXPECT_EQ(std::count(plain.begin(), plain.end(), "prisa"), 0);
    EXPECT_TRUE(
        std::none_of(plain.begin(), plain.end(), [](auto& c) { return Cards::def(c)->family == "meta"; }));
    EXPECT_EQ(plain, ids(Cards::build_deck(false)));
    EXPECT_EQ(Card::of("hoz")->id(), "hoz");
    EXPECT_TRUE(*Card::of("hoz") == "hoz");
    EXPECT_FALSE(Card::of("Hoz"));
    EXPECT_EQ(Json(*Card::of("sello")), "sello");
    EXPECT_EQ(Json("sello").get<Card>(), *Card::of("sello"));
    EXPECT_THROW(Json("nada").get<Card>(), Json::type_error);
}

TEST(Cards, FamiliesTypesKindsAndCopies) {
    std::map<std::pair<std::string, std::string>, std::pair<int, int>> got;
    // Walks the copy table rather than the definitions, so an id that has copies but no definition
    // stops the test before the pointer is used. In each pair, first counts distinct ids and
    // second counts copies.
    for (const auto& [id, copies] : Cards::COUNTS) {
        const CardDef* d = Cards::def(id);
        ASSERT_NE(d, nullptr) << id;
        auto& e = got[{std::string(d->family), std::string(d->type)}];
        e.first += 1;
        e.second += copies;
    }
    const std::map<std::pair<std::string, std::string>, std::pair<int, int>> expected = {
        {{"mundana", "ataque"}, {13, 25}},   {{"mundana", "defensa"}, {6, 9}},
        {{"mundana", "utilidad"}, {11, 17}}, {{"pacto", "solo"}, {9, 10}},
        {{"pacto", "alianza"}, {3, 3}},      {{"pacto", "duelo"}, {3, 4}},
        {{"pacto", "rival"}, {10, 10}},      {{"casino", "habilidad"}, {12, 12}},
        {{"habpacto", "habilidad"}, {5, 5}}, {{"habmundana", "habilidad"}, {5, 6}},
        {{"meta", "meta"}, {3, 3}}};
    EXPECT_EQ(got, expected);
}

TEST(Cards, RowsAreWellFormed) {
    std::set<std::string_view> ids, rescued;
    for (const CardDef& d : Cards::DEFS) {
        EXPECT_TRUE(ids.insert(d.id).second) << "duplicate " << d.id;
        EXPECT_FALSE(d.name.empty());
        EXPECT_FALSE(d.text.empty()) << d.id;
        const bool fights = d.type == "ataque" || d.type == "defensa";
        EXPECT_EQ(d.has_power(), fights) << d.id;
        if (d.type == "defensa") {
            EXPECT_EQ(d.power, 3) << d.id;
        }
        // A negative dmg marks a card that deals no damage, so zero would still be accepted on an
        // attack.
        EXPECT_EQ(d.dmg >= 0, d.type == "ataque") << d.id;
        EXPECT_EQ(!d.part.empty(), d.family == "pacto") << d.id;
        if (!d.rescue.empty()) rescued.insert(d.id);
        if (d.family == "pacto") {
            const auto lines = std::count(d.text.begin(), d.text.end(), '\n') + 1;
            // The || binds tighter than the ?:, so alliances and pulso need four lines and every
            // other pact needs three.
            EXPECT_EQ(lines, d.type == "alianza" || d.id == "pulso" ? 4 : 3) << d.id;
        } else {
            EXPECT_EQ(d.text.find('\n'), std::string_view::npos) << d.id;
        }
    }
    // Matches the distinct ids summed over the family table above: 13 + 6 + 11 + 9 + 3 + 3 + 10 +
    // 12 + 5 + 5 + 3.
    EXPECT_EQ(ids.size(), 80u);
    EXPECT_EQ(rescued, (std::set<std::string_view>{"maldeojo", "cuervo", "vigilia", "confesor", "sirena",
                                                   "ecos", "intercambio", "testimonio", "ultima", "midas",
                                                   "titiritero", "puno", "dragon", "rastro", "flor"}));
    EXPECT_EQ(Cards::def("garra")->text, "1 de daño a un jugador.");
    EXPECT_EQ(Cards::def("escudo")->name, "Escudo de Hueso");
    const auto row = Cards::row("sangria");
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["dmg"], 3);
    // Fields that don't apply are left out of the row, not written as empty strings.
    EXPECT_FALSE(row->contains("part"));
}

TEST(Cards, Queries) {
    struct Case {
        const char* id;
        bool attack, pact, skill;
    };
    const Case cases[] = {
        {"rayo", true, false, false},    {"maldicion", true, false, false},
        {"escudo", false, false, false}, {"amplificador", false, false, true},
        {"pulso", false, true, false},   {"prorroga", false, false, true},
        {"", false, false, false},       {"nada", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cards::is_attack(c.id), c.attack) << c.id;
        EXPECT_EQ(Cards::is_pact(c.id), c.pact) << c.id;
        EXPECT_EQ(Cards::is_skill(c.id), c.skill) << c.id;
    }
    EXPECT_EQ(Cards::def("nada"), nullptr);
    EXPECT_FALSE(Cards::row(""));
}

TEST(Avatar, AssignPickStep) {
    // The human keeps 3 even though the other seat comes first, and that seat moves on to 4.
    // Between two humans, as in the third case, the earlier seat wins.
    EXPECT_EQ(Avatar::assign({3, 3}, {false, true}), (std::vector<int>{4, 3}));
    EXPECT_EQ(Avatar::assign({-1, -1, -1}, {false, false, false}), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Avatar::assign({5, 5, 7}, {true, true, false}), (std::vector<int>{5, 6, 7}));
    // The search wraps past the last avatar: 11 is taken, 0 is taken, so 1 is returned.
    EXPECT_EQ(Avatar::pick(11, std::vector<int>{11, 0}), 1);
    std::vector<int> all(12);
    for (int i = 0; i < 12; ++i) all[i] = i;
    EXPECT_EQ(Avatar::pick(7, all), 7);
    EXPECT_EQ(Avatar::step(0, -1, std::vector<int>{11}, {}), 10);
    std::vector<int> others;
    for (int i = 1; i < 12; ++i) others.push_back(i);
    // With every other avatar in the third argument, stepping ignores that list and moves anyway.
    // The fourth argument still blocks: below, 11 is skipped for 10, and blocking everything
    // leaves the avatar at 0.
    EXPECT_EQ(Avatar::step(0, 1, others, {}), 1);
    EXPECT_EQ(Avatar::step(0, -1, others, std::vector<int>{11}), 10);
    EXPECT_EQ(Avatar::step(0, 1, others, others), 0);

    const Json seats = Json::parse(R"([{"human":true,"av":2},{"av":2},{}])");
    EXPECT_EQ(Avatar::of_seats(seats), (std::vector<int>{2, 3, 4}));
    const Json odd = Json::parse(R"([{"av":1e300},{"av":"3"},{"av":4.0,"human":true}])");
    // The huge number and the string count as no choice, while 4.0 is accepted as 4.
    EXPECT_EQ(Avatar::of_seats(odd), (std::vector<int>{0, 1, 4}));
}

TEST(Avatar, ValidReduceLegacy) {
    EXPECT_TRUE(Avatar::valid(5));
    EXPECT_FALSE(Avatar::valid(5.0));
    EXPECT_FALSE(Avatar::valid("5"));
    EXPECT_FALSE(Avatar::valid(12));
    EXPECT_EQ(Avatar::reduce(5), 5);
    // Not a wrap modulo 12, which would give 5. Numbers below 12 stay as they are, and 24 is
    // already out of range.
    EXPECT_EQ(Avatar::reduce(17), 1);
    EXPECT_EQ(Avatar::reduce(24), -1);
    EXPECT_EQ(Avatar::reduce("x"), -1);
    EXPECT_EQ(Avatar::reduce(-1), -1);
    EXPECT_EQ(Avatar::from_legacy(6), 2);
    EXPECT_EQ(Avatar::from_legacy(24), -1);
    EXPECT_EQ(Avatar::name_of(11), "La Directora");
    EXPECT_EQ(Avatar::name_of(12), "");
    EXPECT_EQ(Avatar::ability("notario")->first, "Letra pequeña");
}

TEST(Senses, HintsLimitsAndTremor) {
    EXPECT_EQ(Senses::souls_hint(4, 5), "alto");
    EXPECT_EQ(Senses::souls_hint(3, 5), "medio");
    EXPECT_EQ(Senses::souls_hint(1, 5), "bajo");
    // Small totals pin the cut-offs: 2 of 3 is already alto while 3 of 5 is not, and 1 of 3 is
    // already medio.
    EXPECT_EQ(Senses::souls_hint(2, 3), "alto");
    EXPECT_EQ(Senses::souls_hint(1, 3), "medio");
    EXPECT_EQ(Senses::souls_hint(0, 0), "bajo");

    Player p;
    EXPECT_EQ(Senses::hand_limit(p), 6);
    Rng r(5), same(5);
    EXPECT_FALSE(Senses::shakes(p, r));
    EXPECT_EQ(r, same);  // with manos, nothing is drawn
    p.parts[MANOS] = PartState::Perdida;
    EXPECT_EQ(Senses::hand_limit(p), 4);
    int shakes = 0;
    for (int i = 0; i < 1000; ++i) shakes += Senses::shakes(p, r);
    // A wide band around 200 in 1000, so the check tests the rough rate and not an exact sequence.
    EXPECT_GT(shakes, 120);
    EXPECT_LT(shakes, 280);

    p.parts[OJOS] = PartState::Hipotecada;  // mortgaged still works
    EXPECT_TRUE(Senses::sees_souls(p));
    EXPECT_EQ(Senses::flags(p),
              (Json{{"ojos", true}, {"oidos", true}, {"lengua", true}, {"manos", false}, {"olfato", true}}));
    // Working eyes are not enough to see hands; the vision pact added next is also needed.
    EXPECT_FALSE(Senses::sees_hands(p));
    p.pacts.push_back(Pact{.id = "vision", .part = "ojos"});
    EXPECT_TRUE(Senses::sees_hands(p));
}

TEST(Ley, RollIsOneRawDrawModuloTen) {
    const auto& laws = Ley::LEYES();
    ASSERT_EQ(laws.size(), 10u);
    EXPECT_EQ(laws[0].id, "ataque_mas");
    EXPECT_EQ(laws[9].id, "mala_racha");
    EXPECT_EQ(laws[9].to_json(), (Json{{"id", "mala_racha"},
                                       {"text", "El Tallador se lo pone difícil al que va ganando."},
                                       {"mods", {{"luck_penalty", 0.1}}}}));
    Rng r(77), raw(77);
    // The twin generator advances once per roll, so an extra draw inside roll would push the two
    // streams apart. The index also makes list order matter: reordering the laws changes what a
    // given seed produces.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Ley::roll(r).id, laws[raw.raw() % 10].id);
}

// The decision flows of the match screen, played by a person's clicks: a pass
// asked and cancelled, an attack whose target is chosen or dropped, a play
// without its skill, a casino bet, a character's ability, a reaction in
// another person's turn at a shared device, a pact closed (also without
// hands), a doubt of a face-down card, the gulag, a fall with its notice, and
// the end screen's rematch. After each flow the match log shows what was
// sent, and a cancel sends nothing.
//
// The positions come from a search over seeds with the engine and the bots,
// played as the screen plays them, instead of hard-coded seeds that a change
// of rules would quietly break.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "ai/bot.h"
#include "core/card.h"
#include "core/card_text.h"
#include "core/casino_text.h"
#include "match_fixture.h"
#include "ui/match/end_screen.h"
#include "ui/match/player_panel.h"
#include "ui/shell/layers.h"

// gtest shows a text as text.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace vesko::testing {
namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
QString card_name(std::string_view id) {
    return QString::fromStdString(CardText::name_of(id));
}
QString rules_of(std::string_view id) {
    return QString::fromStdString(CardText::info(id).text);
}

// What a person at the device does in a position: an action, or nothing when
// the position is not one the test can answer.
using Person = std::function<std::optional<Action>(MatchGame&, int)>;
using Reached = std::function<bool(MatchGame&)>;
struct Plan {
    Person person;
    Reached reached;
};

bool free_turn(MatchGame& g, int p) {
    return !g.is_over() && g.waiting_for() == p && g.pending().empty();
}

// The person who passes every free turn and is asked nothing else.
std::optional<Action> passes(MatchGame& g, int) {
    if (g.pending().empty()) return Action::pass();
    return std::nullopt;
}

// The legal plays of one card, in their order.
std::vector<Action> plays_of(MatchGame& g, const std::string& card) {
    std::vector<Action> out;
    for (const Action& a : g.legal_actions())
        if (a.type == "play" && a.card == card) out.push_back(a);
    return out;
}

bool has_play(MatchGame& g) {
    for (const Action& a : g.legal_actions())
        if (a.type == "play") return true;
    return false;
}

// The first card of the legal plays whose card row passes `keep`, with its plays.
std::optional<std::vector<Action>> card_with(
    MatchGame& g, const std::function<bool(const CardDef&, const std::vector<Action>&)>& keep) {
    for (const Action& a : g.legal_actions()) {
        if (a.type != "play" || !a.card) continue;
        const CardDef* d = Cards::def(*a.card);
        const auto plays = plays_of(g, *a.card);
        if (d && keep(*d, plays)) return plays;
    }
    return std::nullopt;
}

// The engine options the screen opens a local match with.
Json screen_opts(const Json& seats, const Json& extra) {
    Json opts = Game::FULL();
    std::vector<int> humans;
    for (int i = 0; i < int(seats.size()); ++i)
        if (Avatar::is_human(seats[i])) humans.push_back(i);
    opts["chars"] = Avatar::of_seats(seats);
    opts["gulag"] = true;
    opts["manual"] = humans;
    for (auto it = extra.begin(); it != extra.end(); ++it) opts[it.key()] = it.value();
    return opts;
}

// A local match played as the screen plays it, without the screen: its
// options, its bots on the generator seeded with the match seed plus 1, and
// the people following a plan.
struct Rehearsal {
    Rehearsal(const Json& s, int64_t seed, const Json& extra)
        : seats(s), game(int(s.size()), seed, screen_opts(s, extra)), bots(seed + 1) {}
    // Plays the next decision; false when the plan has no answer or the match is over.
    bool step(const Person& person) {
        if (game.is_over()) return false;
        const int p = game.waiting_for();
        const auto legal = game.legal_actions();
        Action a;
        if (Avatar::is_human(seats[p])) {
            const auto chosen = person(game, p);
            if (!chosen) return false;
            a = *chosen;
        } else {
            a = Bot::choose(game.view(p), legal, text_of(seats[p], "style", "equilibrado"), bots);
            if (std::find(legal.begin(), legal.end(), a) == legal.end())
                a = legal[std::size_t(bots.range(0, int64_t(legal.size()) - 1))];
        }
        return game.apply(a).accepted;
    }
    Json seats;
    LocalGame game;
    Rng bots;
};

// The first seed whose rehearsal reaches the plan's position within `steps`
// decisions, the people never being asked what the plan cannot answer.
std::optional<int64_t> first_seed(const Json& seats, const Json& extra, const std::function<Plan()>& make,
                                  int seeds = 300, int steps = 300) {
    for (int64_t s = 1; s <= seeds; ++s) {
        const Plan plan = make();
        Rehearsal r(seats, s, extra);
        for (int k = 0; k < steps; ++k) {
            if (plan.reached(r.game)) return s;
            if (!r.step(plan.person)) break;
        }
    }
    return std::nullopt;
}

// The rehearsal of that seed, stopped at the plan's position.
std::unique_ptr<Rehearsal> reach(const Json& seats, const Json& extra, int64_t seed, const Plan& plan,
                                 int steps = 300) {
    auto r = std::make_unique<Rehearsal>(seats, seed, extra);
    for (int k = 0; k < steps && !plan.reached(r->game); ++k)
        if (!r->step(plan.person)) break;
    return r;
}

// Every text shown under an item.
QStringList texts_under(QGraphicsItem* root) {
    QStringList out;
    for (QGraphicsItem* i : items_under(root, [](QGraphicsItem* i) { return i->isVisible(); }))
        if (const QString t = ScreenProbe::text_of(i); !t.isEmpty()) out << t;
    return out;
}
bool shows(QGraphicsItem* root, const QString& part) {
    for (const QString& t : texts_under(root))
        if (t.contains(part)) return true;
    return false;
}

class MatchFlowsTest : public MatchTest {
  protected:
    // The last action line of the match log, "" when none.
    static QString last_action() {
        const QStringList lines = log_lines().filter(QRegularExpression(QStringLiteral("^> j")));
        return lines.isEmpty() ? QString() : lines.back();
    }
    static QString line_of(int seat, const Action& a) {
        return QStringLiteral("> j%1 ").arg(seat) + QString::fromStdString(dump(a.to_json()));
    }

    // The people's side of the match until `stop` holds: hand-overs are
    // confirmed, a pass goes through the pass button (and its question), a
    // card with one legal play through a click on it. A failure names why.
    ::testing::AssertionResult play_until(const Person& person, const Reached& stop, int ms = 30000) {
        QString failure;
        const bool done = wait_until(
            [&] {
                MatchScreen* m = match();
                if (!m) failure = QStringLiteral("the match screen went");
                if (!failure.isEmpty()) return true;
                if (stop(*m->game)) return true;
                if (QGraphicsItem* h = shown(QStringLiteral("handover"))) {
                    for (Button* b : buttons_under(h)) {
                        try_click(b);
                        break;
                    }
                    return false;
                }
                const int p = m->game->waiting_for();
                if (p < 0 || !m->_is_human(p) || m->viewer != p || m->animating || m->busy) return false;
                if (!m->game->pending().empty()) {
                    if (shown(QStringLiteral("choice")))
                        failure = QStringLiteral("a decision the plan has no answer for: ") +
                                  QString::fromStdString(dump(m->game->pending()));
                    return !failure.isEmpty();
                }
                Button* pass = button(QStringLiteral("Pasar turno"));
                if (!pass || pass->disabled()) return false;
                const auto a = person(*m->game, p);
                if (!a) {
                    failure = QStringLiteral("a turn the plan has no answer for");
                    return true;
                }
                const int before = action_lines();
                if (a->type == "pass") {
                    try_click(pass);
                    wait_until(
                        [&] { return action_lines() > before || button(QStringLiteral("Sí, pasar turno")); },
                        3000);
                    if (action_lines() == before) press(QStringLiteral("Sí, pasar turno"));
                } else if (a->type == "play" && a->card) {
                    try_click(shown(QStringLiteral("card:") + QString::fromStdString(*a->card)));
                } else {
                    failure = QStringLiteral("the driver cannot click ") +
                              QString::fromStdString(dump(a->to_json()));
                    return true;
                }
                if (!wait_until([&] { return action_lines() > before; }, 3000)) {
                    failure = QStringLiteral("nothing was sent for ") +
                              QString::fromStdString(dump(a->to_json())) + QStringLiteral("; open dialog: ") +
                              QStringList(dialog_options().begin(), dialog_options().end()).join('|');
                    return true;
                }
                if (last_action() != line_of(p, *a))
                    failure =
                        QStringLiteral("sent ") + last_action() + QStringLiteral(" for ") + line_of(p, *a);
                return !failure.isEmpty();
            },
            ms);
        if (!failure.isEmpty()) return ::testing::AssertionFailure() << failure.toStdString();
        if (!done) return ::testing::AssertionFailure() << "the position never came";
        return ::testing::AssertionSuccess();
    }

    // Where the match stands, for a failure message.
    std::string state() const {
        MatchScreen* m = match();
        if (!m) return "no match screen";
        const auto options = dialog_options();
        return fmt::format(
            "waiting for {} (viewer {}), over {}, pending {}, busy {}, animating {}, dialog [{}], last {}",
            m->game->waiting_for(), m->viewer, m->game->is_over(), dump(m->game->pending()), m->busy,
            m->animating, QStringList(options.begin(), options.end()).join('|').toStdString(),
            last_action().toStdString());
    }
    // Waits until the viewer p may click in its own free turn.
    bool my_turn(int p, int ms = 5000) {
        return wait_until(
            [&] {
                MatchScreen* m = match();
                if (!m) return false;
                if (QGraphicsItem* h = shown(QStringLiteral("handover")))
                    for (Button* b : buttons_under(h)) return try_click(b) && false;
                return m->viewer == p && free_turn(*m->game, p) && !m->busy && !m->animating &&
                       button(QStringLiteral("Pasar turno")) &&
                       !button(QStringLiteral("Pasar turno"))->disabled();
            },
            ms);
    }
    bool dialog_open(int ms = 3000) {
        return wait_until([&] { return shown(QStringLiteral("choice")) != nullptr; }, ms);
    }
    bool dialog_closed(int ms = 3000) {
        return wait_until([&] { return shown(QStringLiteral("choice")) == nullptr; }, ms);
    }
    // Whether some seat panel is in a targeting mode ("target" or "dim").
    static bool targeting(MatchScreen* m) {
        for (const auto& [seat, panel] : m->panels)
            if (panel && (panel->mode == "target" || panel->mode == "dim")) return true;
        return false;
    }

    // Answers every dialog with its first option (but `answered`, already
    // answered) until the next action line is written, checking that each
    // offers "Cancelar" exactly when `cancel_offered`.
    ::testing::AssertionResult answer_first(int before, bool cancel_offered,
                                            QGraphicsItem* answered = nullptr) {
        QPointer<QGraphicsObject> last = answered ? answered->toGraphicsObject() : nullptr;
        QString failure;
        const bool sent = wait_until(
            [&] {
                if (action_lines() > before) return true;
                QGraphicsItem* d = shown(QStringLiteral("choice"));
                if (!d || d->toGraphicsObject() == last) return false;
                const auto options = dialog_options();
                const bool has_cancel =
                    std::find(options.begin(), options.end(), "Cancelar") != options.end();
                if (has_cancel != cancel_offered)
                    failure = QStringLiteral("\"Cancelar\" offered: %1 in %2")
                                  .arg(has_cancel)
                                  .arg(QStringList(options.begin(), options.end()).join('|'));
                last = d->toGraphicsObject();
                for (Button* b : buttons_under(d))
                    if (b->text() != QLatin1String("Cancelar")) return try_click(b) && false;
                return false;
            },
            5000);
        if (!failure.isEmpty()) return ::testing::AssertionFailure() << failure.toStdString();
        if (!sent) return ::testing::AssertionFailure() << "nothing was sent";
        return ::testing::AssertionSuccess();
    }

    // Checks that the open flow ended with nothing sent and the turn still p's.
    void expect_nothing_sent(MatchScreen* m, int p, int lines, std::size_t events) {
        EXPECT_TRUE(dialog_closed());
        spin(60);
        EXPECT_FALSE(shown(QStringLiteral("choice")));
        EXPECT_EQ(action_lines(), lines);
        EXPECT_EQ(m->game->log().size(), events);
        EXPECT_TRUE(free_turn(*m->game, p));
        EXPECT_FALSE(m->busy);
    }
};

// ---- pass ----

// With plays left the pass asks first; "Cancelar" and Escape send nothing and
// the question comes again on the next press; "Sí, pasar turno" passes.
TEST_F(MatchFlowsTest, PassAsksWhilePlaysRemainAndOnlyTheConfirmationPasses) {
    const Json seats = Json::array({seat(true), seat(false)});
    const Reached stop = [](MatchGame& g) { return free_turn(g, 0) && has_play(g); };
    const auto seed = first_seed(seats, {}, [&] { return Plan{passes, stop}; });
    ASSERT_TRUE(seed);
    MatchScreen* m = open(seats, *seed);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(play_until(passes, stop));
    ASSERT_TRUE(my_turn(0));
    const int lines = action_lines();
    const std::size_t events = m->game->log().size();
    for (const char* how : {"Cancelar", "Escape"}) {
        SCOPED_TRACE(how);
        click(button("Pasar turno"));
        ASSERT_TRUE(dialog_open());
        QGraphicsItem* d = shown("choice");
        ASSERT_FALSE(ScreenProbe::by_text(d, "¿Pasar el turno?").empty())
            << texts_under(d).join(" | ").toStdString();
        EXPECT_FALSE(ScreenProbe::by_text(d, "Todavía puedes jugar cartas o apostar en el Casino este turno.")
                         .empty());
        EXPECT_EQ(dialog_options(), (std::vector<QString>{"Sí, pasar turno", "Cancelar"}));
        EXPECT_TRUE(m->busy);
        if (QString(how) == "Escape")
            pointer->key(Qt::Key_Escape);
        else
            click(button("Cancelar"));
        expect_nothing_sent(m, 0, lines, events);
    }
    click(button("Pasar turno"));
    ASSERT_TRUE(press("Sí, pasar turno"));
    ASSERT_TRUE(wait_until([&] { return action_lines() > lines; }, 3000));
    EXPECT_EQ(last_action(), line_of(0, Action::pass()));
    EXPECT_EQ(action_lines(), lines + 1);
}

// ---- an attack and its target ----

// An attack card with several possible targets asks for a seat on the table:
// Escape, or a click on a dimmed panel, drops the flow with nothing sent; a
// highlighted panel goes on to the card's remaining questions and sends the play.
TEST_F(MatchFlowsTest, AnAttackAsksForItsTargetAndEscapeOrADimmedPanelCancelsIt) {
    const Json seats = Json::array({seat(true), seat(false, "prudente"), seat(false, "prudente")});
    const auto attack = [](MatchGame& g) {
        return card_with(g, [](const CardDef& d, const std::vector<Action>& plays) {
            std::set<int> targets;
            for (const Action& a : plays)
                if (a.target) targets.insert(*a.target);
            return d.type == "ataque" && targets.size() >= 2;
        });
    };
    const Reached stop = [&](MatchGame& g) { return free_turn(g, 0) && attack(g); };
    const auto seed = first_seed(seats, {}, [&] { return Plan{passes, stop}; });
    ASSERT_TRUE(seed);
    MatchScreen* m = open(seats, *seed);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(play_until(passes, stop));
    ASSERT_TRUE(my_turn(0));
    const std::vector<Action> plays = *attack(*m->game);
    const std::string card = *plays.front().card;
    std::set<int> valid;
    for (const Action& a : plays)
        if (a.target) valid.insert(*a.target);
    const QString prompt =
        QStringLiteral("Elige objetivo para %1: haz clic en un jugador resaltado (Esc cancela).")
            .arg(card_name(card));
    const int lines = action_lines();
    const std::size_t events = m->game->log().size();
    int dimmed = -1;
    const auto start_targeting = [&] {
        click(shown(QStringLiteral("card:") + QString::fromStdString(card)));
        ASSERT_TRUE(wait_until([&] { return targeting(m); }, 3000)) << "no targeting";
        for (const auto& [s, panel] : m->panels) {
            ASSERT_TRUE(panel);
            EXPECT_EQ(panel->mode, valid.count(s) ? "target" : "dim") << "seat " << s;
            if (!valid.count(s)) dimmed = s;
        }
        EXPECT_TRUE(shows(m, prompt));
        EXPECT_FALSE(shown("choice"));
        EXPECT_TRUE(m->busy);
    };
    const auto ends_with_nothing = [&] {
        ASSERT_TRUE(wait_until([&] { return !m->panels.empty() && !targeting(m); }, 3000));
        expect_nothing_sent(m, 0, lines, events);
        EXPECT_FALSE(shows(m, prompt));
    };
    start_targeting();
    pointer->key(Qt::Key_Escape);
    ends_with_nothing();
    // The person's own panel is never a target here: it is dimmed.
    start_targeting();
    ASSERT_GE(dimmed, 0);
    click(m->panels.at(dimmed).data());
    ends_with_nothing();
    // A highlighted seat: the first play's target; the first option of any
    // further question keeps that very play.
    start_targeting();
    const int t = *plays.front().target;
    click(m->panels.at(t).data());
    ASSERT_TRUE(answer_first(lines, true));
    EXPECT_EQ(last_action(), line_of(0, plays.front()));
    EXPECT_EQ(action_lines(), lines + 1);
}

// A card that may go with a skill asks whether it does: "Sin Habilidad" is a
// choice of its own next to the skills and "Cancelar", and sends the play alone.
TEST_F(MatchFlowsTest, APlayWithoutItsSkillIsAChoiceOfItsOwn) {
    const Json seats = Json::array({seat(true), seat(false)});
    const auto skilled = [](MatchGame& g) {
        return card_with(g, [](const CardDef&, const std::vector<Action>& plays) {
            bool alone = false, with = false;
            for (const Action& a : plays) (a.with ? with : alone) = true;
            return alone && with;
        });
    };
    const Reached stop = [&](MatchGame& g) { return free_turn(g, 0) && skilled(g); };
    const auto seed = first_seed(seats, {}, [&] { return Plan{passes, stop}; });
    ASSERT_TRUE(seed);
    MatchScreen* m = open(seats, *seed);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(play_until(passes, stop));
    ASSERT_TRUE(my_turn(0));
    const std::vector<Action> plays = *skilled(*m->game);
    const std::string card = *plays.front().card;
    SCOPED_TRACE(card);
    const int lines = action_lines();
    click(shown(QStringLiteral("card:") + QString::fromStdString(card)));
    // Questions before the skill's take their first option.
    ASSERT_TRUE(wait_until(
        [&] {
            QGraphicsItem* d = shown("choice");
            if (!d) return false;
            if (!ScreenProbe::by_text(d, "¿Quieres acompañarla con una Habilidad?").empty()) return true;
            for (Button* b : buttons_under(d))
                if (b->text() != QLatin1String("Cancelar")) return try_click(b) && false;
            return false;
        },
        5000))
        << "no skill question";
    QGraphicsItem* d = shown("choice");
    const auto options = dialog_options();
    EXPECT_NE(std::find(options.begin(), options.end(), "Sin Habilidad"), options.end());
    EXPECT_EQ(options.back(), "Cancelar");
    for (const Action& a : plays)
        if (a.with) {
            Button* b = button(card_name(*a.with));
            ASSERT_TRUE(b) << *a.with;
            EXPECT_EQ(b->tip(), card_name(*a.with) + ": " + rules_of(*a.with));
        }
    click(button("Sin Habilidad"));
    ASSERT_TRUE(answer_first(lines, true, d));
    const QString sent = last_action();
    EXPECT_FALSE(sent.contains("\"with\"")) << sent.toStdString();
    EXPECT_TRUE(sent.startsWith(QStringLiteral("> j0 {\"card\":\"%1\"").arg(QString::fromStdString(card))))
        << sent.toStdString();
    EXPECT_EQ(action_lines(), lines + 1);
}

// ---- a casino bet ----

// The casino button asks for the game even when one game is possible, then
// for the rival when several can be bet against, then for the bet itself; a
// cancel at the first or the last step sends nothing.
TEST_F(MatchFlowsTest, ACasinoBetAsksTheGameAndItsConfirmation) {
    const Json seats = Json::array({seat(true), seat(false, "prudente"), seat(false, "prudente")});
    const auto bets = [](MatchGame& g) {
        std::vector<Action> out;
        for (const Action& a : g.legal_actions())
            if (a.type == "casino") out.push_back(a);
        return out;
    };
    const Reached stop = [&](MatchGame& g) { return free_turn(g, 0) && !bets(g).empty(); };
    const auto seed = first_seed(seats, {}, [&] { return Plan{passes, stop}; });
    ASSERT_TRUE(seed);
    MatchScreen* m = open(seats, *seed);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(play_until(passes, stop));
    ASSERT_TRUE(my_turn(0));
    const std::vector<Action> all = bets(*m->game);
    std::vector<QString> want;
    std::vector<QString> tips;
    for (const Action& a : all) {
        const std::string g = a.game.value_or("");
        const QString label = "Casino: " + qs(CasinoText::NAME().at(g));
        if (std::find(want.begin(), want.end(), label) != want.end()) continue;
        want.push_back(label);
        tips.push_back(qs(CasinoText::RULE().at(g)));
    }
    want.push_back("Cancelar");
    // The first bet is the one made: its game, its rival, its variant.
    const Action bet = all.front();
    const std::string game = *bet.game;
    std::set<int> rivals;
    for (const Action& a : all)
        if (a.game == bet.game && a.target) rivals.insert(*a.target);
    const int lines = action_lines();
    const std::size_t events = m->game->log().size();
    const auto ask_game = [&] {
        click(button("Casino"));
        ASSERT_TRUE(dialog_open());
        QGraphicsItem* d = shown("choice");
        ASSERT_FALSE(ScreenProbe::by_text(d, "Apuesta 1 alma en el Casino").empty())
            << texts_under(d).join(" | ").toStdString();
        EXPECT_TRUE(
            shows(d,
                  "Apuestas 1 alma contra otro jugador o contra el Tallador. Si ganas, robas cartas; si "
                  "pierdes, pierdes almas. Elige el juego:"));
        EXPECT_EQ(dialog_options(), want);
        for (std::size_t k = 0; k + 1 < want.size(); ++k)
            if (Button* b = button(want[k])) {
                EXPECT_EQ(b->tip(), tips[k]);
            }
    };
    // The game's rival (by the table, when it asks) and the bet's other
    // questions, up to the confirmation.
    const auto ask_bet = [&] {
        ask_game();
        QPointer<QGraphicsObject> games = shown("choice")->toGraphicsObject();
        click(button("Casino: " + qs(CasinoText::NAME().at(game))));
        if (rivals.size() > 1) {
            ASSERT_TRUE(wait_until([&] { return targeting(m); }, 3000)) << "no rival asked";
            EXPECT_TRUE(shows(m, "Elige contra quién apuestas (Esc cancela)."));
            click(m->panels.at(*bet.target).data());
        }
        const QString against =
            bet.target ? " contra " + m->_jn(*bet.target) : QStringLiteral(" contra el Tallador");
        const QString text =
            QStringLiteral("%1%2. %3 Si pierdes, pierdes almas (si te quedas sin ellas, quedas eliminado).")
                .arg(qs(CasinoText::NAME().at(game)), against, qs(CasinoText::RULE().at(game)));
        QPointer<QGraphicsObject> last = games;
        ASSERT_TRUE(wait_until(
            [&] {
                QGraphicsItem* d = shown("choice");
                if (!d || d->toGraphicsObject() == last) return false;
                if (!ScreenProbe::by_text(d, "¿Apostar 1 alma?").empty()) return true;
                last = d->toGraphicsObject();  // a question of the bet's variant: its first option
                for (Button* b : buttons_under(d))
                    if (b->text() != QLatin1String("Cancelar")) return try_click(b) && false;
                return false;
            },
            5000));
        QGraphicsItem* d = shown("choice");
        EXPECT_TRUE(shows(d, text)) << texts_under(d).join(" | ").toStdString();
        EXPECT_EQ(dialog_options(), (std::vector<QString>{"Sí, apostar 1 alma", "Cancelar"}));
    };
    ask_game();
    click(button("Cancelar"));
    expect_nothing_sent(m, 0, lines, events);
    ask_bet();
    click(button("Cancelar"));
    expect_nothing_sent(m, 0, lines, events);
    ask_bet();
    click(button("Sí, apostar 1 alma"));
    ASSERT_TRUE(wait_until([&] { return action_lines() > lines; }, 3000));
    EXPECT_EQ(last_action(), line_of(0, bet));
}

// ---- a character's ability ----

// A targeted ability asks for the rival on the table, then for its cost;
// Escape or "Cancelar" sends nothing.
TEST_F(MatchFlowsTest, ATargetedAbilityAsksForTheRivalAndItsCost) {
    const auto rivals = [](MatchGame& g) {
        std::set<int> out;
        for (const Action& a : g.legal_actions())
            if (a.type == "ability" && a.target) out.insert(*a.target);
        return out;
    };
    const Reached stop = [&](MatchGame& g) { return free_turn(g, 0) && rivals(g).size() >= 2; };
    // The first character whose ability picks a rival among several, soon.
    Json seats;
    std::optional<int64_t> seed;
    for (int av = 0; av < Avatar::CHARS && !seed; ++av) {
        seats =
            Json::array({seat(true, "equilibrado", av), seat(false, "prudente"), seat(false, "prudente")});
        seed = first_seed(
            seats, {},
            [&] {
                return Plan{passes, stop};
            },
            40, 60);
    }
    ASSERT_TRUE(seed);
    MatchScreen* m = open(seats, *seed);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(play_until(passes, stop));
    ASSERT_TRUE(my_turn(0));
    const std::set<int> valid = rivals(*m->game);
    const int t = *valid.begin();
    const auto* ability = Avatar::ability(m->game->view(0).players[0].char_id);
    ASSERT_NE(ability, nullptr);
    const QString name = qs(ability->first);
    SCOPED_TRACE(name.toStdString());
    const QString prompt =
        QStringLiteral("Elige rival para %1: haz clic en un jugador resaltado (Esc cancela).").arg(name);
    const int lines = action_lines();
    const std::size_t events = m->game->log().size();
    const auto start = [&] {
        click(m->ui_nodes.at("ability").data());
        ASSERT_TRUE(wait_until([&] { return targeting(m); }, 3000)) << "no targeting";
        for (const auto& [s, panel] : m->panels) EXPECT_EQ(panel->mode, valid.count(s) ? "target" : "dim");
        EXPECT_TRUE(shows(m, prompt));
    };
    const auto confirm = [&] {
        start();
        click(m->panels.at(t).data());
        ASSERT_TRUE(dialog_open());
        QGraphicsItem* d = shown("choice");
        EXPECT_FALSE(
            ScreenProbe::by_text(d, QStringLiteral("¿Usar «%1» contra %2?").arg(name, m->_jn(t))).empty())
            << texts_under(d).join(" | ").toStdString();
        EXPECT_EQ(dialog_options(), (std::vector<QString>{"Sí, gastar 1 PA", "Cancelar"}));
    };
    start();
    pointer->key(Qt::Key_Escape);
    ASSERT_TRUE(wait_until([&] { return !m->panels.empty() && !targeting(m); }, 3000));
    expect_nothing_sent(m, 0, lines, events);
    confirm();
    click(button("Cancelar"));
    expect_nothing_sent(m, 0, lines, events);
    confirm();
    click(button("Sí, gastar 1 PA"));
    ASSERT_TRUE(wait_until([&] { return action_lines() > lines; }, 3000));
    Action use("ability");
    use.target = t;
    EXPECT_EQ(last_action(), line_of(0, use));
}

// ---- a reaction in another person's turn ----

// Two people at one device: seat 0 attacks seat 1 in its own turn; the device
// goes to seat 1 for the reaction, whose question cannot be cancelled, and back
// to seat 0, whose turn goes on.
TEST_F(MatchFlowsTest, AReactionInTheOtherPersonsTurnHandsTheDeviceOverAndBack) {
    const Json seats = Json::array({seat(true), seat(true)});
    // An attack card of seat 0 with a single play (on seat 1): it plays at once.
    const auto single_attack = [](MatchGame& g) {
        return card_with(g, [](const CardDef& d, const std::vector<Action>& plays) {
            return d.type == "ataque" && plays.size() == 1 && plays[0].target == 1;
        });
    };
    const auto reaction = [](MatchGame& g) {
        const Json& p = g.pending();
        return !g.is_over() && text_of(p, "kind") == "reaction" && int_of(p, "player", -1) == 1 &&
               int_of(p, "src", -1) == 0;
    };
    const auto first_react = [](MatchGame& g) -> std::optional<Action> {
        for (const Action& a : g.legal_actions())
            if (a.type == "react") return a;
        return std::nullopt;
    };
    const auto make = [&] {
        auto reacted = std::make_shared<bool>(false);
        Person person = [=](MatchGame& g, int p) -> std::optional<Action> {
            if (p == 0 && g.pending().empty()) {
                if (const auto plays = single_attack(g)) return plays->front();
                return Action::pass();
            }
            if (p == 1 && g.pending().empty()) return Action::pass();
            if (p == 1 && reaction(g) && !*reacted) {
                *reacted = true;
                return first_react(g);
            }
            return std::nullopt;
        };
        // Seat 0 decides again in the same turn after the reaction.
        Reached after = [=](MatchGame& g) { return *reacted && free_turn(g, 0) && g.view(0).current == 0; };
        return Plan{person, after};
    };
    const auto seed = first_seed(seats, {}, make);
    ASSERT_TRUE(seed);
    MatchScreen* m = open(seats, *seed);
    ASSERT_NE(m, nullptr);
    const QString names[2] = {char_name(m->seats, 0), char_name(m->seats, 1)};
    ASSERT_TRUE(play_until(make().person, reaction));
    const Json pend = m->game->pending();
    const auto legal = m->game->legal_actions();
    // Still seat 0's turn, and the device goes to seat 1.
    EXPECT_EQ(m->game->view(0).current, 0);
    ASSERT_TRUE(wait_until([&] { return shown("handover") != nullptr; }, 3000));
    EXPECT_TRUE(hand_cards().empty());
    EXPECT_FALSE(ScreenProbe::by_text(shown("handover"), "Pasa el dispositivo a\n" + names[1]).empty());
    ASSERT_TRUE(press(QStringLiteral("Soy %1: mostrar mi mano").arg(names[1])));
    ASSERT_TRUE(dialog_open());
    EXPECT_EQ(m->viewer, 1);
    QGraphicsItem* d = shown("choice");
    const QString title = QStringLiteral("%1 te ataca con %2 (%3). ¿Reaccionas?")
                              .arg(names[0], card_name(text_of(pend, "card")))
                              .arg(int_of(pend, "amount", 0));
    EXPECT_FALSE(ScreenProbe::by_text(d, title).empty()) << texts_under(d).join(" | ").toStdString();
    EXPECT_GE(texts_under(d).size(), 2 + qsizetype(dialog_options().size()))
        << "an explanation under the title";
    // One option per kind of answer, in the order of the legal actions.
    std::vector<QString> want;
    std::vector<QString> tips;
    for (const Action& a : legal) {
        const QString label =
            a.type == "react" ? "Usar " + card_name(*a.card) : QStringLiteral("No reaccionar");
        if (std::find(want.begin(), want.end(), label) != want.end()) continue;
        want.push_back(label);
        tips.push_back(a.type == "react" ? card_name(*a.card) + ": " + rules_of(*a.card)
                                         : QStringLiteral("No usas ninguna carta."));
    }
    EXPECT_EQ(dialog_options(), want);
    for (std::size_t k = 0; k < want.size(); ++k)
        if (Button* b = button(want[k])) {
            EXPECT_EQ(b->tip(), tips[k]);
        }
    // No way out of a pending decision.
    const int lines = action_lines();
    pointer->key(Qt::Key_Escape);
    spin(60);
    EXPECT_TRUE(shown("choice"));
    EXPECT_EQ(action_lines(), lines);
    Action react;
    for (const Action& a : legal)
        if (a.type == "react") {
            react = a;
            break;
        }
    click(button("Usar " + card_name(*react.card)));
    ASSERT_TRUE(answer_first(lines, false, d));
    EXPECT_EQ(last_action(), line_of(1, react));
    // Back to seat 0, in its own turn.
    ASSERT_TRUE(wait_until([&] { return shown("handover") != nullptr; }, 3000));
    EXPECT_FALSE(ScreenProbe::by_text(shown("handover"), "Pasa el dispositivo a\n" + names[0]).empty());
    ASSERT_TRUE(press(QStringLiteral("Soy %1: mostrar mi mano").arg(names[0])));
    ASSERT_TRUE(my_turn(0));
    EXPECT_EQ(m->game->view(0).current, 0);
}

// ---- a pact ----

// A pact card asks for its confirmation even with a single legal play; the
// question tells the card's rules (and its rescue); cancelling sends nothing.
// Without hands a second question follows, and cancelling it drops the play too.
TEST_F(MatchFlowsTest, APactIsClosedOnlyAfterItsConfirmation) {
    const Json seats = Json::array({seat(true), seat(false)});
    const auto pact = [](MatchGame& g) {
        return card_with(g, [](const CardDef& d, const std::vector<Action>& plays) {
            return d.family == "pacto" && plays.size() == 1;
        });
    };
    const Reached stop = [&](MatchGame& g) { return free_turn(g, 0) && pact(g); };
    for (const bool hands : {true, false}) {
        SCOPED_TRACE(hands ? "with hands" : "without hands");
        const Json opts = hands ? Json::object() : Json{{"lost", {{"0", {"manos"}}}}};
        const auto seed = first_seed(seats, opts, [&] { return Plan{passes, stop}; });
        ASSERT_TRUE(seed);
        MatchScreen* m = open(seats, *seed, opts);
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(play_until(passes, stop));
        ASSERT_TRUE(my_turn(0));
        const Action play = pact(*m->game)->front();
        const std::string card = *play.card;
        const CardDef& def = *Cards::def(card);
        SCOPED_TRACE(card);
        const int lines = action_lines();
        const std::size_t events = m->game->log().size();
        const auto ask = [&] {
            click(shown(QStringLiteral("card:") + QString::fromStdString(card)));
            ASSERT_TRUE(dialog_open());
            QGraphicsItem* d = shown("choice");
            ASSERT_FALSE(
                ScreenProbe::by_text(d, QStringLiteral("¿Cerrar el pacto «%1»?").arg(card_name(card)))
                    .empty())
                << texts_under(d).join(" | ").toStdString();
            EXPECT_EQ(dialog_options(), (std::vector<QString>{"Sí, hipotecar y jugar", "Cancelar"}));
            EXPECT_TRUE(shows(d, rules_of(card)));
            const bool casino = play.extra && play.extra->contains("game");
            if (CardText::RESCATE.contains(card) && !casino) {
                EXPECT_TRUE(shows(d, " Mientras tanto ese sentido sigue funcionando."));
                EXPECT_EQ(
                    shows(d,
                          " La ronda acaba cuando les ha tocado a todos: si eres de los últimos, tienes "
                          "poco tiempo."),
                    card != "serpiente" && card != "mordaza");
            }
            if ((def.type == "alianza" || def.type == "duelo" || def.type == "rival") && play.target) {
                EXPECT_TRUE(shows(d, QStringLiteral("Objetivo: %1.").arg(m->_jn(*play.target))));
            }
        };
        // The hands' question, once the pact is confirmed.
        const auto trembles = [&] {
            QPointer<QGraphicsObject> pact_dialog = shown("choice")->toGraphicsObject();
            click(button("Sí, hipotecar y jugar"));
            ASSERT_TRUE(
                wait_until([&] { return shown("choice") && shown("choice") != pact_dialog.data(); }, 3000));
            QGraphicsItem* d = shown("choice");
            EXPECT_FALSE(
                ScreenProbe::by_text(
                    d, QStringLiteral("Te tiemblan las manos. ¿Confirmas jugar %1?").arg(card_name(card)))
                    .empty())
                << texts_under(d).join(" | ").toStdString();
            EXPECT_TRUE(shows(d, "Sin Manos a veces la carta cae sobre otro jugador al azar."));
            EXPECT_EQ(dialog_options(), (std::vector<QString>{"Sí, jugar", "Cancelar"}));
        };
        ask();
        click(button("Cancelar"));
        expect_nothing_sent(m, 0, lines, events);
        ask();
        pointer->key(Qt::Key_Escape);
        expect_nothing_sent(m, 0, lines, events);
        if (!hands) {
            ask();
            trembles();
            click(button("Cancelar"));
            expect_nothing_sent(m, 0, lines, events);
            ask();
            trembles();
            click(button("Sí, jugar"));
        } else {
            ask();
            click(button("Sí, hipotecar y jugar"));
        }
        ASSERT_TRUE(wait_until([&] { return action_lines() > lines; }, 3000));
        EXPECT_EQ(last_action(), line_of(0, play));
        EXPECT_EQ(action_lines(), lines + 1);
        EXPECT_TRUE(std::any_of(
            m->game->log().begin() + std::ptrdiff_t(events), m->game->log().end(),
            [](const Event& e) { return text_of(*e, "t") == "pact_open" && int_of(*e, "player", -1) == 0; }));
        view->host().change_screen("prueba");
        spin(20);
    }
}

// ---- a doubt of a face-down card ----

// A bot plays a card face down and declares another: the person is asked
// whether to doubt, with no way out, and "Dudar" sends the doubt.
TEST_F(MatchFlowsTest, AFaceDownCardIsDoubtedFromItsQuestion) {
    const Json seats = Json::array({seat(true), seat(false), seat(false)});
    const Reached doubt = [](MatchGame& g) {
        return !g.is_over() && text_of(g.pending(), "kind") == "duda" &&
               int_of(g.pending(), "player", -1) == 0;
    };
    const auto seed = first_seed(seats, {}, [&] { return Plan{passes, doubt}; });
    ASSERT_TRUE(seed);
    MatchScreen* m = open(seats, *seed);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(play_until(passes, doubt));
    const Json pend = m->game->pending();
    ASSERT_TRUE(dialog_open());
    QGraphicsItem* d = shown("choice");
    const QString title = QStringLiteral("%1 juega una carta boca abajo y dice que es «%2». ¿Dudas?")
                              .arg(m->_jn(int_of(pend, "from", -1)), card_name(text_of(pend, "card")));
    EXPECT_FALSE(ScreenProbe::by_text(d, title).empty()) << texts_under(d).join(" | ").toStdString();
    EXPECT_EQ(dialog_options(), (std::vector<QString>{"Dudar", "Creerla"}));
    ASSERT_TRUE(button("Dudar") && button("Creerla"));
    EXPECT_EQ(
        button("Dudar")->tip(),
        "Si la carta era falsa, su jugada se anula y él pierde 1 alma. Si era verdadera, pierdes 1 alma tú.");
    EXPECT_EQ(button("Creerla")->tip(), "Te lo crees y la jugada sigue adelante.");
    const int lines = action_lines();
    const std::size_t events = m->game->log().size();
    pointer->key(Qt::Key_Escape);
    spin(60);
    EXPECT_TRUE(shown("choice"));
    EXPECT_EQ(action_lines(), lines);
    click(button("Dudar"));
    ASSERT_TRUE(wait_until([&] { return action_lines() > lines; }, 3000));
    EXPECT_EQ(last_action(), line_of(0, Action::choose("dudar")));
    EXPECT_TRUE(std::any_of(
        m->game->log().begin() + std::ptrdiff_t(events), m->game->log().end(),
        [](const Event& e) { return text_of(*e, "t") == "duda" && int_of(*e, "player", -1) == 0; }));
}

// ---- the gulag and a fall ----

// A person who falls is asked what to stake to come back, with the odds of
// each stake and no way out. Staking nothing eliminates them, and the notice
// of the fall comes over the table while the match goes on; a stake that wins
// (a seed where the rehearsal says it does) brings them back without one.
TEST_F(MatchFlowsTest, TheGulagAsksForAStakeAndAFallShowsItsNotice) {
    struct Case {
        const char* what;
        Json seats;
        const char* stake;
        bool falls;
    };
    const Case cases[] = {
        {"one person", Json::array({seat(true), seat(false), seat(false)}), "morir", true},
        {"two people", Json::array({seat(true), seat(true), seat(false)}), "morir", true},
        {"a stake that wins", Json::array({seat(true), seat(false), seat(false)}), "gulag1", false},
    };
    const Json opts = {{"start_souls", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reached gulag = [&c](MatchGame& g) {
            const int p = int_of(g.pending(), "player", -1);
            return !g.is_over() && text_of(g.pending(), "kind") == "gulag" && Avatar::is_human(c.seats[p]);
        };
        std::optional<int64_t> seed;
        for (int64_t k = 1; k <= 300 && !seed; ++k) {
            auto r = reach(c.seats, opts, k, Plan{passes, gulag});
            if (!gulag(r->game)) continue;
            const int p = int_of(r->game.pending(), "player", -1);
            const auto res = r->game.apply(Action::choose(c.stake));
            const bool fell = std::any_of(res.events.begin(), res.events.end(), [&](const Event& e) {
                return text_of(*e, "t") == "eliminated" && int_of(*e, "player", -1) == p;
            });
            if (fell == c.falls) seed = k;
        }
        ASSERT_TRUE(seed);
        QPointer<MatchScreen> m = open(c.seats, *seed, opts);
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(play_until(passes, gulag));
        const int p = int_of(m->game->pending(), "player", -1);
        const QString name = char_name(m->seats, p);
        // With two people the device goes to the fallen one, unless it holds it already.
        ASSERT_TRUE(wait_until([&] { return shown("handover") || shown("choice"); }, 3000));
        if (shown("handover")) {
            EXPECT_GT(m->_humans(), 1);
            ASSERT_TRUE(press(QStringLiteral("Soy %1: mostrar mi mano").arg(name)));
        }
        ASSERT_TRUE(dialog_open());
        QGraphicsItem* d = shown("choice");
        EXPECT_FALSE(ScreenProbe::by_text(d, "Has caído al Gulag. ¿Qué apuestas para volver?").empty());
        std::vector<QString> want;
        for (const Action& a : m->game->legal_actions()) {
            const std::string v = a.value ? a.value->get<std::string>() : "";
            if (v == "morir") {
                want.push_back("No apostar (quedas eliminado)");
            } else {
                const int k = v.back() - '0';
                const int odds[] = {15, 30, 45};
                want.push_back(QStringLiteral("Apostar %1 sentido%2: %3 % de volver")
                                   .arg(k)
                                   .arg(k == 1 ? "" : "s")
                                   .arg(odds[k - 1]));
            }
        }
        EXPECT_GE(want.size(), 2u);
        EXPECT_EQ(dialog_options(), want);
        const int lines = action_lines();
        pointer->key(Qt::Key_Escape);
        spin(60);
        EXPECT_TRUE(shown("choice"));
        EXPECT_EQ(action_lines(), lines);
        // A slower clock from here on, so the notice is seen before the match ends.
        qputenv("VESKO_TIME_SCALE", "0.3");
        const auto legal = m->game->legal_actions();
        const auto at = std::find(legal.begin(), legal.end(), Action::choose(c.stake));
        ASSERT_NE(at, legal.end());
        click(button(want[std::size_t(at - legal.begin())]));
        ASSERT_TRUE(wait_until([&] { return action_lines() > lines; }, 3000));
        EXPECT_EQ(last_action(), line_of(p, Action::choose(c.stake)));
        // The notice: "HAS CAÍDO" for the one person at the device; with two,
        // the fallen seat's name, as nobody there is "you".
        const QString heading =
            m->_humans() == 1 ? QStringLiteral("HAS CAÍDO") : name.toUpper() + " HA CAÍDO";
        if (!c.falls) {
            // Back in the match with the gulag's souls: no notice and no sentence.
            spin(300);
            ASSERT_TRUE(m);
            EXPECT_TRUE(ScreenProbe::by_text(m, heading).empty());
            EXPECT_TRUE(Cfg::death_text.isEmpty());
            EXPECT_TRUE(m->game->view(p).players[std::size_t(p)].alive);
            qputenv("VESKO_TIME_SCALE", FAST);
            view->host().change_screen("prueba");
            spin(20);
            continue;
        }
        ASSERT_TRUE(wait_until([&] { return !m || !ScreenProbe::by_text(m, heading).empty(); }, 5000))
            << heading.toStdString();
        ASSERT_TRUE(m);
        EXPECT_FALSE(Cfg::death_text.isEmpty());
        EXPECT_FALSE(ScreenProbe::by_text(m, Cfg::death_text).empty()) << Cfg::death_text.toStdString();
        double z = 0;
        for (QGraphicsItem* i = ScreenProbe::by_text(m, heading).front(); i && i != m; i = i->parentItem())
            z = std::max(z, i->zValue());
        EXPECT_EQ(z, Layer::ELIMINATION);
        ASSERT_TRUE(button("Seguir mirando"));
        // The match goes on behind the notice (with one person the bots play on).
        if (m->_humans() == 1) {
            const int after = action_lines();
            EXPECT_TRUE(wait_until([&] { return action_lines() > after; }, 5000));
            ASSERT_TRUE(m);
        }
        ASSERT_TRUE(press("Seguir mirando"));
        EXPECT_TRUE(wait_until([&] { return !m || ScreenProbe::by_text(m, heading).empty(); }, 3000));
        EXPECT_TRUE(m);
        qputenv("VESKO_TIME_SCALE", FAST);
        view->host().change_screen("prueba");
        spin(20);
    }
}

// ---- the end screen ----

// The person falls, the bots play on to the end: the end screen tells the
// sentence of the fall, and "Revancha" opens a match of the very same seats.
TEST_F(MatchFlowsTest, TheEndScreenTellsTheFallAndItsRematchKeepsTheSeats) {
    view->host().add(QStringLiteral("end"), [] { return new EndScreen(); });
    const Json seats =
        Json::array({seat(true, "equilibrado", 3), seat(false, "agresivo"), seat(false, "prudente", 9)});
    const Json opts = {{"start_souls", 2}};
    const Reached gulag = [](MatchGame& g) {
        return !g.is_over() && text_of(g.pending(), "kind") == "gulag" &&
               int_of(g.pending(), "player", -1) == 0;
    };
    const auto seed = first_seed(seats, opts, [&] { return Plan{passes, gulag}; });
    ASSERT_TRUE(seed);
    MatchScreen* m = open(seats, *seed, opts);
    ASSERT_NE(m, nullptr);
    const std::vector<QString> names = {char_name(seats, 0), char_name(seats, 1), char_name(seats, 2)};
    ASSERT_TRUE(play_until(passes, gulag));
    ASSERT_TRUE(press("No apostar (quedas eliminado)"));
    // The notice of the fall is closed as soon as it shows; the bots play on.
    bool notice = false;
    ASSERT_TRUE(wait_until([&] { return view->host().current_name() == "end"; }, 30000,
                           [&] {
                               if (Button* b = button("Seguir mirando"); b && !notice) notice = try_click(b);
                           }))
        << state();
    EXPECT_TRUE(notice);
    EXPECT_EQ(switches, (std::vector<QString>{"match", "end"}));
    const QString sentence = Cfg::death_text;
    EXPECT_FALSE(sentence.isEmpty());
    Screen* end = view->host().current();
    const int winner = Cfg::result.value("winner", -9);
    ASSERT_NE(winner, 0);  // the person fell
    const QString verdict = winner >= 0
                                ? QStringLiteral("¡%1 gana la partida!").arg(names[std::size_t(winner)])
                                : QStringLiteral("Nadie sobrevive: el Diablo se queda con todo.");
    EXPECT_FALSE(ScreenProbe::by_text(end, verdict).empty()) << verdict.toStdString();
    if (!sentence.isEmpty()) {
        EXPECT_FALSE(ScreenProbe::by_text(end, sentence).empty());
    }
    EXPECT_FALSE(
        ScreenProbe::by_text(end, QStringLiteral("Rondas jugadas: %1").arg(Cfg::result.value("rounds", -1)))
            .empty());
    const int files = QDir(QString::fromStdString(Game::default_logdir())).entryList({"*.log"}).size();
    ASSERT_TRUE(press("Revancha"));
    ASSERT_TRUE(wait_until([&] { return switches.size() == 3 && match() && !view->host().pending(); }, 3000));
    EXPECT_EQ(switches.back(), "match");
    MatchScreen* again = match();
    EXPECT_EQ(Cfg::seats, seats);
    EXPECT_EQ(again->seats, seats);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(again->_jn(i), names[std::size_t(i)]);
    EXPECT_EQ(again->viewer, 0);
    EXPECT_TRUE(Cfg::death_text.isEmpty());
    // A new match of its own, with its own log.
    ASSERT_TRUE(wait_until([&] { return my_turn(0, 100); }, 5000));
    EXPECT_EQ(QDir(QString::fromStdString(Game::default_logdir())).entryList({"*.log"}).size(), files + 1);
    EXPECT_EQ(action_lines(0), 0);
}

}  // namespace
}  // namespace vesko::testing

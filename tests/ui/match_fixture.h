// A window for match-screen tests: the kit window with the "match" screen and
// plain stand-ins for "title" and "end", so a test sees where the match screen
// goes. The shell clock runs fast (bots pause 0.55 s, the end waits 1.8 s), the
// match log folder starts empty, and a small driver plays a person's clicks.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <functional>
#include <string>

#include "core/avatar.h"
#include "core/game.h"
#include "kit_fixture.h"
#include "ui/kit/widgets.h"
#include "ui/match/match_screen.h"
#include "ui/match/player_panel.h"
#include "ui/shell/screen_probe.h"

namespace vesko::testing {

// One seat record: a person, or a bot of a style.
inline Json seat(bool human, const char* style = "equilibrado", int av = -1) {
    Json s = {{"human", human}, {"style", style}};
    if (av >= 0) s["av"] = av;
    return s;
}

// The display name of a local seat: its character's name.
inline QString char_name(const Json& seats, int i) {
    const std::string_view n = Avatar::name_of(Avatar::of_seats(seats)[i]);
    return QString::fromUtf8(n.data(), int(n.size()));
}

// Every item under `root` (root included) that `keep` accepts.
inline std::vector<QGraphicsItem*> items_under(QGraphicsItem* root,
                                               const std::function<bool(QGraphicsItem*)>& keep) {
    std::vector<QGraphicsItem*> out;
    if (!root) return out;
    if (keep(root)) out.push_back(root);
    for (QGraphicsItem* c : root->childItems())
        for (QGraphicsItem* i : items_under(c, keep)) out.push_back(i);
    return out;
}

// The object name of an item ("" for a plain item).
inline QString name_of(const QGraphicsItem* i) {
    const QGraphicsObject* o = i ? i->toGraphicsObject() : nullptr;
    return o ? o->objectName() : QString();
}

// The buttons under `root` that are shown, in tree order.
inline std::vector<Button*> buttons_under(QGraphicsItem* root) {
    std::vector<Button*> out;
    for (QGraphicsItem* i : items_under(root, [](QGraphicsItem* i) { return i->isVisible(); }))
        if (auto* b = dynamic_cast<Button*>(i->toGraphicsObject())) out.push_back(b);
    return out;
}

class MatchTest : public KitTest {
  protected:
    // Shell delays times this; a whole bots-only match takes a second or two.
    static constexpr const char* FAST = "0.02";

    void SetUp() override {
        KitTest::SetUp();
        qputenv("VESKO_TIME_SCALE", FAST);
        QDir(QString::fromStdString(Game::default_logdir())).removeRecursively();
        view->host().add(QStringLiteral("match"), [] { return new MatchScreen(); });
        view->host().add(QStringLiteral("title"), [] { return new Screen(QStringLiteral("title")); });
        view->host().add(QStringLiteral("end"), [] { return new Screen(QStringLiteral("end")); });
        QObject::connect(&view->host(), &ScreenHost::screen_changed, view.get(),
                         [this](const QString& n) { switches.push_back(n); });
        // The offer is made only where a test asks for it.
        Cfg::load_prefs();
        Cfg::tutorial_offered = true;
    }
    void TearDown() override {
        MatchScreen::test_seed.reset();
        MatchScreen::test_opts = Json::object();
        Cfg::seats = Json::array({seat(false), seat(false)});
        Cfg::result = Json::object();
        Cfg::online = Cfg::tutorial = false;
        view->host().change_screen(QStringLiteral("prueba"));
        spin(20);
        qunsetenv("VESKO_TIME_SCALE");
        KitTest::TearDown();
    }

    // Opens a local match of these seats with this seed (and extra options).
    MatchScreen* open(const Json& seats, int64_t seed, const Json& opts = Json::object()) {
        Cfg::seats = seats;
        MatchScreen::test_seed = seed;
        MatchScreen::test_opts = opts;
        switches.clear();
        view->host().change_screen(QStringLiteral("match"));
        wait_until([&] { return !switches.empty() && !view->host().pending(); }, 2000);
        return match();
    }
    // The match screen when it is the current screen; else nullptr.
    MatchScreen* match() const { return dynamic_cast<MatchScreen*>(view->host().current()); }

    // Runs the loop until `done` holds (checking `each` at every turn of the
    // loop) or `ms` pass; whether it holds.
    bool wait_until(const std::function<bool()>& done, int ms, const std::function<void()>& each = {}) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            if (each) each();
        }
        return true;
    }

    // The shown item of that object name under the current screen, or nullptr.
    QGraphicsItem* shown(const QString& name) const {
        QGraphicsItem* root = view->host().current();
        if (!root) return nullptr;
        auto found =
            items_under(root, [&](QGraphicsItem* i) { return name_of(i) == name && i->isVisible(); });
        return found.empty() ? nullptr : found.front();
    }
    // The shown button with that text under the current screen, or nullptr.
    Button* button(const QString& text) const {
        for (Button* b : buttons_under(view->host().current()))
            if (b->text() == text) return b;
        return nullptr;
    }
    // Waits up to `ms` for a shown, enabled button with that text and clicks it;
    // false when none came.
    bool press(const QString& text, int ms = 3000) {
        if (!wait_until([&] { return button(text) && !button(text)->disabled(); }, ms)) return false;
        return try_click(button(text));
    }
    // The button texts of the open decision dialog, in order; empty when none is open.
    std::vector<QString> dialog_options() const {
        std::vector<QString> out;
        if (QGraphicsItem* d = shown(QStringLiteral("choice")))
            for (Button* b : buttons_under(d)) out.push_back(b->text());
        return out;
    }
    // The object names "card:<id>" of the hand cards shown now, left to right.
    std::vector<QGraphicsItem*> hand_cards() const {
        auto cards = items_under(view->host().current(), [](QGraphicsItem* i) {
            return i->isVisible() && name_of(i).startsWith(QLatin1String("card:"));
        });
        std::sort(cards.begin(), cards.end(),
                  [](QGraphicsItem* a, QGraphicsItem* b) { return a->scenePos().x() < b->scenePos().x(); });
        return cards;
    }
    // Clicks an item through the view, as a person would: once a dialog that
    // has just opened is laid out and shown (a fully transparent item takes no click).
    void click(QPointer<QGraphicsObject> item) {
        ASSERT_TRUE(item);
        spin(5);  // a dialog's entrance starts at the end of the frame that opened it
        wait_until([&] { return !item || item->effectiveOpacity() > 0.999; }, 1000);
        spin(5);
        ASSERT_TRUE(item && item->isVisible());
        pointer->click(centre_of(item));
    }
    void click(QGraphicsItem* item) {
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->toGraphicsObject(), nullptr);
        click(QPointer<QGraphicsObject>(item->toGraphicsObject()));
    }
    // The same for the driver, where the table may move on meanwhile: false
    // when the item went before it could be clicked.
    bool try_click(QGraphicsItem* item) {
        QPointer<QGraphicsObject> o = item ? item->toGraphicsObject() : nullptr;
        if (!o) return false;
        spin(5);
        wait_until([&] { return !o || o->effectiveOpacity() > 0.999; }, 1000);
        spin(5);
        if (!o || !o->isVisible()) return false;
        pointer->click(centre_of(o));
        return true;
    }

    // Passes the turn as a person does: the pass button, then its confirmation
    // when the turn still had something to do.
    bool pass_turn() {
        if (!try_click(button(QStringLiteral("Pasar turno")))) return false;
        // A flow that asks first keeps the screen busy until it is answered.
        if (!match() || !match()->busy) return true;
        return wait_until([&] { return button(QStringLiteral("Sí, pasar turno")) != nullptr; }, 3000) &&
               try_click(button(QStringLiteral("Sí, pasar turno")));
    }

    // The lines of the newest match log ("" lines dropped).
    static QStringList log_lines() {
        QDir dir(QString::fromStdString(Game::default_logdir()));
        const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.log")}, QDir::Files, QDir::Time);
        if (files.isEmpty()) return {};
        QFile f(files.front().filePath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The action lines of the newest match log (by a seat, or by any seat).
    static int action_lines(int seat = -1) {
        const QString prefix = seat < 0 ? QStringLiteral("> j") : QStringLiteral("> j%1 ").arg(seat);
        int k = 0;
        for (const QString& l : log_lines())
            if (l.startsWith(prefix)) ++k;
        return k;
    }

    // One step of the people at the device, by mouse only: confirm the hand-over,
    // else take the first real option of an open dialog, else the first seat
    // that targeting offers, else play the first playable card, else pass. False when nothing could be
    // clicked.
    bool person_step() {
        MatchScreen* m = match();
        if (!m) return false;
        if (QGraphicsItem* h = shown(QStringLiteral("handover"))) {
            for (Button* b : buttons_under(h)) return try_click(b);
        }
        if (QGraphicsItem* c = shown(QStringLiteral("choice"))) {
            for (Button* b : buttons_under(c))
                if (b->text() != QLatin1String("Cancelar") && !b->disabled()) return try_click(b);
            return false;
        }
        // Targeting: the first seat that may be chosen.
        for (const auto& [seat, panel] : m->panels)
            if (panel && panel->mode == QLatin1String("target")) return try_click(panel);
        if (m->busy || m->game->is_over() || m->viewer != m->game->waiting_for() ||
            !m->seats[m->viewer].value("human", false))
            return false;
        if (!m->game->pending().empty()) return false;  // its dialog opens by itself
        for (const Action& a : m->game->legal_actions())
            if (a.type == "play" && a.card)
                if (QGraphicsItem* card = shown(QStringLiteral("card:") + QString::fromStdString(*a.card)))
                    return try_click(card);
        if (Button* pass = button(QStringLiteral("Pasar turno")); pass && !pass->disabled())
            return try_click(pass);
        return false;
    }

    std::vector<QString> switches;  // screens switched to since the match opened
};

}  // namespace vesko::testing

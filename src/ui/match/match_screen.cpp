#include "ui/match/match_screen.h"

#include <QCursor>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>

#include "ai/bot.h"
#include "core/avatar.h"
#include "core/card.h"
#include "ui/kit/art.h"
#include "ui/kit/cfg.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui.h"
#include "ui/kit/widgets.h"
#include "ui/match/player_panel.h"
#include "ui/match/text_box.h"
#include "ui/shell/frame_ticker.h"
#include "ui/shell/layers.h"
#include "ui/shell/shell_view.h"

namespace vesko {

const std::vector<std::string> MatchScreen::TUTORIAL_HAND = {"garra", "caliz", "sangrefresca", "dadocargado",
                                                             "escudo"};

namespace {

// A plain holder of a drawing layer.
class Stage : public QGraphicsObject {
  public:
    Stage(QGraphicsItem* parent, double z) : QGraphicsObject(parent) {
        setFlag(ItemHasNoContents);
        setZValue(z);
    }
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A record's flag; anything but a true boolean reads false.
bool flag(const Json& rec, const char* key) {
    if (!rec.is_object()) return false;
    const auto it = rec.find(key);
    return it != rec.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

MatchScreen::MatchScreen() : Screen(QStringLiteral("match")) {
    setFlag(ItemIsFocusable);
    Cfg::load_prefs();
    seats = Cfg::seats.is_array() ? Cfg::seats : Json::array();
    online = Cfg::online;
    if (!online) {
        // The engine plays 2 to 6 seats: records past them play no part, and
        // missing ones are bots, so the screen and the engine agree on every seat.
        if (seats.size() > std::size_t(MAX_PLAYERS)) seats.erase(seats.begin() + MAX_PLAYERS, seats.end());
        while (seats.size() < std::size_t(MIN_PLAYERS))
            seats.push_back({{"human", false}, {"style", "equilibrado"}});
    }
    _tutorial_mode = Cfg::tutorial && !online;
    Cfg::tutorial = false;
    Cfg::death_text.clear();
    if (_tutorial_mode) {
        seats = Json::array({{{"human", true}, {"style", ""}},
                             {{"human", false}, {"style", "prudente"}},
                             {{"human", false}, {"style", "prudente"}}});
        Cfg::seats = seats;
    }
    // Characters and names are settled once: nothing later in the match may
    // change who a seat is, whatever the cross-screen record does meanwhile.
    _chars = Avatar::of_seats(seats);
    if (!online) _open_local();
    const int n = game ? game->n() : int(seats.size());
    for (int i = 0; i < n; ++i) {
        const int c = i < int(_chars.size()) && _chars[i] >= 0 ? _chars[i] : i % Avatar::CHARS;
        QString name = qs(Avatar::name_of(c));
        if (online && i < int(seats.size()) && seats[i].is_object()) {
            const QString own = QString::fromStdString(text_of(seats[i], "name"));
            if (!own.isEmpty()) name = own;
        }
        _names.push_back(name);
    }
    _build_layers();
    connect(&FrameTicker::instance(), &FrameTicker::frame, this, [this] { _on_frame(); });
    // The online road plugs in here later; without an adapter the table says it is connecting.
    if (!online)
        routines().start(_run());
    else
        QTimer::singleShot(0, this, [this] { _refresh(); });
}

MatchScreen::~MatchScreen() {
    routines().clear();
    Sfx::set_deaf(false);
    // The view keeps a pointer hidden by an item until the pointer moves again.
    if (_cursor_layer) _cursor_layer->unsetCursor();
}

void MatchScreen::_open_local() {
    const int n = int(seats.size());
    std::vector<int> humans;
    for (int i = 0; i < n; ++i)
        if (Avatar::is_human(seats[i])) humans.push_back(i);
    _seed = _tutorial_mode ? TUTORIAL_SEED
            : test_seed    ? *test_seed
                           : int64_t(QRandomGenerator::global()->generate());
    Json opts = Game::FULL();
    opts["logdir"] = Game::default_logdir();
    if (!_tutorial_mode) {
        opts["chars"] = _chars;
        opts["gulag"] = true;
        opts["manual"] = humans;
    }
    if (test_opts.is_object())
        for (auto it = test_opts.begin(); it != test_opts.end(); ++it) opts[it.key()] = it.value();
    _local = std::make_unique<LocalGame>(n, _seed, opts);
    game = _local.get();
    bot_rng = Rng(_seed + 1);
    if (_tutorial_mode) {
        auto& hand = _local->engine().players[0].hand;
        hand.clear();
        for (const auto& id : TUTORIAL_HAND)
            if (auto c = Card::of(id)) hand.push_back(*c);
    }
    if (humans.size() >= 2)
        _set_viewer(-1);
    else
        _set_viewer(humans.empty() ? 0 : humans[0]);
}

void MatchScreen::_build_layers() {
    _build_background();
    dyn = new Stage(this, 2);
    _build_hud();
    casino_layer = new Stage(this, 5);
    casino_layer->setObjectName(QStringLiteral("casino_layer"));
    fx_layer = new Stage(this, 6);
    info_layer = new Stage(this, 7);
    modal_layer = new Stage(this, 8);
    _overlays = Fx::install(this);
    // The fake cursor's layer spans the screen so that, without hands, the
    // system pointer is blank wherever it goes; it takes no click or hover.
    auto* cursor_layer = new QGraphicsRectItem(0, 0, W, H, this);
    cursor_layer->setPen(Qt::NoPen);
    cursor_layer->setBrush(Qt::NoBrush);
    cursor_layer->setAcceptedMouseButtons(Qt::NoButton);
    cursor_layer->setZValue(Layer::FAKE_CURSOR);
    _cursor_layer = cursor_layer;
    _cursor = Art::rect(QStringLiteral("ui_cursor"), 0, cursor_layer);
    _cursor->resize(48, 48);
    _cursor->hide();
    _notice_layer = new Stage(this, Layer::ELIMINATION);
    _exit_layer = new Stage(this, Layer::EXIT_DIALOG);
}

int MatchScreen::_humans() const {
    int k = 0;
    for (const Json& s : seats)
        if (Avatar::is_human(s)) ++k;
    return k;
}

bool MatchScreen::_is_human(int seat) const {
    return seat >= 0 && seat < int(seats.size()) && Avatar::is_human(seats[seat]);
}

QString MatchScreen::_jn(int i) const {
    const int s = std::max(i, 0);
    if (s < int(_names.size())) return _names[s];
    return qs(Avatar::name_of(s % Avatar::CHARS));
}

void MatchScreen::_set_viewer(int seat) {
    viewer = seat;
    if (_local) _local->set_you(std::max(seat, 0));
}

Task<> MatchScreen::_wait(double t) {
    co_await sleep(t);
}

Routine MatchScreen::_run() {
    co_await sleep(1.0 / 60);
    if (_quit) co_return;
    setFocus();
    _refresh();
    co_await _animate(game->log());
    if (_quit) co_return;
    _refresh();
    if (!_tutorial_mode && !Cfg::tutorial_offered && _humans() == 1) {
        co_await _offer_tutorial();
        if (_quit) co_return;
    }
    while (!game->is_over() && !_quit) {
        const int p = game->waiting_for();
        Action action;
        if (_is_human(p)) {
            co_await _enter_human(p);
            if (_quit) break;
            action = co_await _human_action(p);
        } else {
            _refresh();
            co_await _wait(0.55);
            if (_quit) break;
            action = _bot_action(p);
        }
        if (_quit) break;
        ApplyResult result = game->apply(action);
        // Only the engine's refusal calls for a replacement: an accepted action
        // may well record no event at all.
        if (!result.accepted) {
            const auto legal = game->legal_actions();
            if (legal.empty()) {
                // Nothing to replace it with: the match cannot go on, and it has no result.
                qWarning("vesko: la partida no ofrece ninguna acción legal; se detiene.");
                co_return;
            }
            const auto k = std::size_t(bot_rng.range(0, int64_t(legal.size()) - 1));
            result = game->apply(legal[k]);
        }
        co_await _animate(result.events);
        if (_quit) break;
        _refresh();
    }
    if (_quit || _finishing) co_return;
    _refresh();
    co_await _wait(1.8);
    if (_quit || _finishing) co_return;
    _finish();
}

Action MatchScreen::_bot_action(int p) {
    const auto legal = game->legal_actions();
    if (legal.empty()) return Action::pass();
    const std::string style = p < int(seats.size()) && seats[p].is_object()
                                  ? text_of(seats[p], "style", "equilibrado")
                                  : "equilibrado";
    const Action a = Bot::choose(game->view(p), legal, style, bot_rng);
    if (std::find(legal.begin(), legal.end(), a) != legal.end()) return a;
    return legal[std::size_t(bot_rng.range(0, int64_t(legal.size()) - 1))];
}

Task<> MatchScreen::_enter_human(int p) {
    if (_humans() >= 2 && p != viewer) {
        // Nothing of the person before may stay in sight: table, detail,
        // casino, sense effects, and the trembling pointer.
        _clear_dyn();
        casino_layer->hide();
        fx_layer->hide();
        if (_overlays.ojos) _overlays.ojos->hide();
        if (_overlays.oidos) _overlays.oidos->hide();
        Sfx::set_deaf(false);
        _cursor_layer->unsetCursor();
        _cursor->hide();
        _hint_box->hide();

        Modal m = Ui::modal_root(760);
        m.root->setObjectName(QStringLiteral("handover"));
        // The dimmer fades in when the dialog enters; this backdrop ignores that
        // fade, so no frame ever shows the table through it.
        const auto kids = m.root->childItems();
        auto* backdrop = new QGraphicsRectItem(0, 0, W, H, kids.isEmpty() ? m.root : kids[0]);
        backdrop->setFlag(QGraphicsItem::ItemIgnoresParentOpacity);
        backdrop->setBrush(Art::pal("cripta"));
        backdrop->setPen(Qt::NoPen);
        backdrop->setAcceptedMouseButtons(Qt::NoButton);
        // Two lines, the name under the request: a text box keeps the break.
        auto* title =
            new TextBox(QStringLiteral("Pasa el dispositivo a\n%1").arg(_jn(p)), 40, Art::pal("amarillo"));
        title->set_align(Qt::AlignCenter);
        m.vb->add(title, Qt::AlignHCenter);
        m.vb->add(
            Ui::label(QStringLiteral("Para que nadie vea las cartas de los demás."), 22, Art::pal("ceniza")),
            Qt::AlignHCenter);
        auto* go = Ui::button(QStringLiteral("Soy %1: mostrar mi mano").arg(_jn(p)), QString(), 28, 64);
        m.vb->add(go);
        connect(go, &ButtonBase::pressed, this, [this] { _choice.send(Json(true)); });
        m.root->setParentItem(modal_layer);
        QPointer<ModalRoot> root = m.root;
        co_await _choice.next();
        if (root) root->close();
        casino_layer->show();
        fx_layer->show();
        if (_quit) co_return;
    }
    _set_viewer(p);
    revealed.clear();
    _refresh();
}

Task<> MatchScreen::_offer_tutorial() {
    // Saved before any answer: closing the program now still counts as offered.
    Cfg::tutorial_offered = true;
    Cfg::save_prefs();
    busy = true;
    std::vector<DialogOption> options = {{QStringLiteral("Sí, partida guiada"), Json(true), QString()},
                                         {QStringLiteral("No, ya sé jugar"), Json(false), QString()}};
    const Json v = co_await _ask(
        QStringLiteral("¿Quieres aprender a jugar?"), std::move(options), false,
        QStringLiteral(
            "Es una partida corta contra bots que te explica cada cosa paso a paso. Siempre puedes "
            "empezarla desde el título («Aprender a jugar») y saltarla cuando quieras."));
    busy = false;
    if (_quit) co_return;
    if (v == Json(true)) {
        Cfg::tutorial = true;
        _switch(QStringLiteral("match"));
    }
}

void MatchScreen::_finish() {
    const int n = game->n();
    std::vector<Json> stats(std::size_t(n), record("dmg", 0, "parts", 0, "pacts", 0));
    const auto in = [n](int s) { return s >= 0 && s < n; };
    for (const Event& e : game->log()) {
        if (!e || !e->is_object()) continue;
        const std::string t = text_of(*e, "t");
        if (t == "damage") {
            const int src = int_of(*e, "src", -1);
            if (in(src) && src != int_of(*e, "target", -1))
                stats[src]["dmg"] = stats[src]["dmg"].get<int>() + int_of(*e, "amount", 0);
        } else if (t == "part_lost") {
            const int p = int_of(*e, "player", -1);
            if (in(p)) stats[p]["parts"] = stats[p]["parts"].get<int>() + 1;
        } else if (t == "pact_resolve" && flag(*e, "ok")) {
            const int p = int_of(*e, "player", -1);
            if (in(p)) stats[p]["pacts"] = stats[p]["pacts"].get<int>() + 1;
        }
    }
    Cfg::result = {{"winner", game->winner()}, {"stats", stats}, {"rounds", game->round()}};
    _switch(QStringLiteral("end"));
}

bool MatchScreen::_switch(const QString& name) {
    // Flags first: once a switch is asked for, no routine may ask for another,
    // even when the host refuses this one and the screen stays.
    _quit = true;
    _finishing = true;
    ScreenHost* h = host();
    return h && h->change_screen(name);
}

void MatchScreen::_on_exit() {
    if (_exit_dialog) return;
    Modal m = Ui::modal_root(780);
    m.root->setObjectName(QStringLiteral("exit_dialog"));
    m.vb->add(Ui::label(QStringLiteral("¿Salir de la partida?"), 34, Art::pal("amarillo")), Qt::AlignHCenter);
    m.vb->add(
        Ui::label(online ? QStringLiteral("Un bot jugará por ti el resto de la partida y no podrás volver.")
                         : QStringLiteral("La partida se perderá y volverás al título."),
                  24, Art::pal("hueso"), true, 740));
    auto* leave = Ui::button(QStringLiteral("Salir de la partida"), QString(), 28, 62);
    auto* stay = Ui::button(QStringLiteral("Seguir jugando"), QString(), 26, 56);
    m.vb->add(leave);
    m.vb->add(stay);
    connect(leave, &ButtonBase::pressed, this, [this] { _leave_match(); });
    connect(stay, &ButtonBase::pressed, this, [this] { _close_exit(); });
    m.root->setParentItem(_exit_layer);
    _exit_dialog = m.root;
}

void MatchScreen::_close_exit() {
    if (_exit_dialog) _exit_dialog->close();
    _exit_dialog = nullptr;
    // Its buttons took the keyboard: Escape must reach the screen again.
    if (!_quit) setFocus();
}

void MatchScreen::_leave_match() {
    // At most once, and never after another switch was asked for.
    if (_left || _finishing) return;
    _left = true;
    _quit = true;
    _finishing = true;
    _close_exit();
    // Every dialog goes and every waiting routine wakes with an empty answer;
    // each checks _quit after its wait and applies nothing.
    for (QGraphicsItem* child : modal_layer->childItems())
        if (auto* root = dynamic_cast<ModalRoot*>(child)) root->close();
    _awaiting_turn = false;
    _choice.send(Json());
    _picked.send(Action());
    if (_targeting) _target.send(-1);
    for (QGraphicsItem* child : casino_layer->childItems()) delete child;
    Cfg::online = false;
    Cfg::tutorial = false;
    if (ScreenHost* h = host()) h->change_screen(QStringLiteral("title"));
}

void MatchScreen::_on_frame() {
    if (!_cursor || !_cursor->isVisible() || !scene()) return;
    const auto views = scene()->views();
    if (views.isEmpty()) return;
    QGraphicsView* v = views.first();
    const QPointF at = v->mapToScene(v->viewport()->mapFromGlobal(QCursor::pos()));
    auto* rng = QRandomGenerator::global();
    _cursor->setPos(at + QPointF(rng->bounded(24.0) - 12, rng->bounded(24.0) - 12));
}

void MatchScreen::keyPressEvent(QKeyEvent* e) {
    if (e->isAutoRepeat()) {
        e->ignore();
        return;
    }
    if (e->key() == Qt::Key_Escape && _escape()) {
        e->accept();
        return;
    }
    e->ignore();
}

}  // namespace vesko

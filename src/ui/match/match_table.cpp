// The table view of the match screen: the fixed part (background, dealer,
// head-up display), the part rebuilt on every redraw (seat panels, right-hand
// column, turn label, hint line) and the effects of the viewer's lost senses.
// The hand and the card detail are in match_hand.cpp.
#include <QCursor>
#include <QGraphicsEffect>
#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "core/avatar.h"
#include "core/card.h"
#include "core/card_text.h"
#include "ui/kit/art.h"
#include "ui/kit/cfg.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui.h"
#include "ui/kit/widgets.h"
#include "ui/match/match_screen.h"
#include "ui/match/match_table.h"
#include "ui/match/player_panel.h"
#include "ui/match/text_box.h"
#include "ui/shell/clock.h"

namespace vesko {

using namespace table;

namespace {

// A tooltip over a rectangle of `parent`; it lets presses through.
TipArea* tip_at(QGraphicsItem* parent, QRectF r, const QString& tip) {
    // The parent item owns the area, and the rectangle is in the parent's coordinates. A tip
    // placed on `dyn` therefore goes away with the next redraw, while one on the head-up display
    // stays.
    auto* t = new TipArea(parent);
    t->setGeometry(r);
    t->set_tip(tip);
    return t;
}

QString term(std::string_view id) {
    const auto* t = CardText::TERMS.find(id);
    // An id missing from the table gives an empty string, so callers can pass the result on
    // without a null check.
    return t ? qs(*t) : QString();
}

// A flat box of the head-up display: fill, border, corner radius.
class Box : public QGraphicsWidget {
  public:
    Box(QRectF r, StyleBox style, QGraphicsItem* parent) : QGraphicsWidget(parent), _style(style) {
        setGeometry(r);
        // With no accepted buttons, a press on the box passes on to whatever lies beneath it.
        setAcceptedMouseButtons(Qt::NoButton);
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        p->setRenderHint(QPainter::Antialiasing);
        _style.paint(p, rect());
    }

  private:
    StyleBox _style;
};

// The pass button, which turns red and pulses when nothing else is left to do.
class PassButton : public Button {
  public:
    // The red face draws its own text, so the button keeps a font of its own in the same pixel
    // size that it hands to Button.
    PassButton(const QString& text, int size) : Button(text, size, 72), _font(Fx::font()) {
        _font.setPixelSize(size);
    }
    void set_red(bool red) {
        _red = red;
        update();
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem* o, QWidget* w) override {
        // A disabled button keeps the normal look even while the red flag is set.
        if (!_red || disabled()) {
            Button::paint(p, o, w);
            return;
        }
        const QColor gold = Art::pal("amarillo");
        // The tint is applied to each colour by hand because this branch bypasses Button::paint.
        // Without it, the pulse that _build_column runs through set_tint would not show on the red
        // face.
        StyleBox box = Fx::box(Tintable::apply(hex("b0141e"), tint()), Tintable::apply(gold, tint()), 4);
        box.paint(p, rect());
        p->setFont(_font);
        p->setPen(Tintable::apply(gold, tint()));
        p->drawText(rect(), Qt::AlignCenter, text());
    }

  private:
    QFont _font;
    bool _red = false;
};

}  // namespace

// ---- fixed part

void MatchScreen::_build_background() {
    _bg_layer = new Area(QRectF(0, 0, W, H), this);
    _bg_layer->setZValue(1);
    _bg = Art::rect(QStringLiteral("mesa_fondo"), 0, _bg_layer);
    _bg->resize(W, H);
    _bg->set_tint(QVector3D(0.55f, 0.55f, 0.6f));
    _bg_timer = new QTimer(this);
    // The timer fires once and its handler starts it again, so each pause can have a new random
    // length: 0.8 s plus up to 0.8 s more. A repeating timer would flip the two background frames
    // at a fixed beat.
    _bg_timer->setSingleShot(true);
    connect(_bg_timer, &QTimer::timeout, this, [this] {
        _bg_frame = 1 - _bg_frame;
        _bg->show_frame(QStringLiteral("mesa_fondo"), _bg_frame);
        _bg_timer->start(Clock::ms(0.8 + 0.8 * QRandomGenerator::global()->generateDouble()));
    });
    _bg_timer->start(Clock::ms(1.1));
    _dealer = Art::rect(QStringLiteral("tallador"), 0, _bg_layer);
    _dealer->setGeometry(720, 84, 480, 270);
    tip_at(
        _bg_layer, QRectF(720, 84, 480, 270),
        QStringLiteral("El Tallador: no es un jugador. Reparte las cartas y dirige los pactos y el casino."));
}

void MatchScreen::tallador(int frame, double dur) {
    // Each call takes a new number, and only the timer holding the latest one may restore frame 0.
    // If a 2 s frame is followed by another 2 s frame after 1 s, the first timer fires at 2 s,
    // finds a newer number and does nothing; the second restores the dealer at 3 s.
    const uint64_t gen = ++_tallador_gen;
    _dealer->show_frame(QStringLiteral("tallador"), frame);
    // Passing `this` as context drops the callback if the screen is destroyed before the time is
    // up.
    QTimer::singleShot(Clock::ms(dur), this, [this, gen] {
        if (gen == _tallador_gen) _dealer->show_frame(QStringLiteral("tallador"), 0);
    });
}

// Builds the items that survive redraws; _refresh only changes their text, frame or visibility. It
// must run before the first _refresh, which uses these labels without null checks.
void MatchScreen::_build_hud() {
    _hud = new Area(QRectF(0, 0, W, H), this);
    _hud->setZValue(3);
    QColor bar = Art::pal("cripta");
    new Box(QRectF(0, 0, W, 64), Fx::box(faded(bar, 0.88), faded(bar, 0.0), 0, 0), _hud);
    _round_label = text_at(_hud, QStringLiteral("Ronda 1"), QRectF(20, 10, 200, 44), 30, Art::pal("hueso"));
    _turn_label = text_at(_hud, QString(), QRectF(220, 8, 900, 48), 32, Art::pal("amarillo"));
    _turn_label->set_elide(true);

    // Law panel.
    auto* law =
        new Box(QRectF(18, 76, 450, 150),
                Fx::box(QColor::fromRgbF(0.16f, 0.07f, 0.02f, 0.92f), Art::pal("naranja"), 3, 10, 0), _hud);
    // Kept in a member because the panel belongs to the fixed part and is not in `ui_nodes`;
    // ui_rect answers "law" from this pointer.
    law_panel = law;
    tip_at(law, QRectF(0, 0, 450, 150), term("ley"));
    auto* wheel = Art::rect(QStringLiteral("ruleta_huesos"), 0, law);
    wheel->setGeometry(12, 12, 72, 72);
    text_at(law, QStringLiteral("LEY DE LA RONDA"), QRectF(96, 12, 340, 36), 28, Art::pal("naranja"));
    _law_label = new TextBox(QStringLiteral("Esta ronda no hay Ley."), 30, Art::pal("hueso"), 340, law);
    _law_label->setGeometry(96, 50, 344, 96);
    _law_label->set_align(Qt::AlignLeft | Qt::AlignTop);

    // Dealer panel.
    auto* dealer =
        new Box(QRectF(480, 88, 230, 180), Fx::box(faded(bar, 0.88), Art::pal("ceniza"), 2, 12, 6), _hud);
    text_at(dealer, QStringLiteral("EL TALLADOR"), QRectF(12, 10, 206, 36), 30, Art::pal("amarillo"));
    auto* what = new TextBox(QStringLiteral("No juega: reparte las cartas y dirige pactos y casino."), 24,
                             Art::pal("hueso"), 200, dealer);
    what->setGeometry(12, 50, 206, 120);
    what->set_align(Qt::AlignLeft | Qt::AlignTop);
    tip_at(
        dealer, QRectF(0, 0, 230, 180),
        QStringLiteral("El Tallador no es un jugador: reparte las cartas y dirige los pactos y el casino."));

    // Deck and discard.
    _deck_art = Art::rect(QStringLiteral("mazo"), 0, _hud);
    _deck_art->setGeometry(1218, 96, 72, 108);
    tip_at(_hud, QRectF(1218, 96, 72, 108), term("mazo"));
    _deck_label = text_at(_hud, QStringLiteral("Mazo\n0"), QRectF(1198, 206, 92, 64), 26, Art::pal("hueso"),
                          Qt::AlignCenter);
    auto* pile = Art::rect(QStringLiteral("descarte_llamas"), 0, _hud);
    pile->setGeometry(1300, 96, 72, 108);
    tip_at(_hud, QRectF(1300, 96, 72, 108), term("descarte"));
    _discard_label = text_at(_hud, QStringLiteral("Descarte\n0"), QRectF(1292, 206, 92, 64), 26,
                             Art::pal("hueso"), Qt::AlignCenter);

    // Log panel: filled by the event log once it is built.
    auto* log =
        new Box(QRectF(1392, 76, 510, 306), Fx::box(faded(bar, 0.88), Art::pal("ceniza"), 2, 12, 6), _hud);
    _log_panel = log;
    text_at(log, QStringLiteral("LO QUE HA PASADO"), QRectF(14, 8, 480, 32), 24, Art::pal("ceniza"));
    _build_log_area();

    // Details panel, hidden at first.
    auto* details =
        new Box(QRectF(18, 290, 450, 150), Fx::box(faded(bar, 0.88), Art::pal("ceniza"), 2, 12, 6), _hud);
    _details_panel = details;
    text_at(details, QStringLiteral("DETALLES"), QRectF(12, 8, 420, 28), 22, Art::pal("ceniza"));
    _details_label = new TextBox(QString(), 22, Art::pal("hueso"), 420, details);
    _details_label->setGeometry(12, 38, 426, 104);
    _details_label->set_align(Qt::AlignLeft | Qt::AlignTop);
    // _refresh writes the counts even while the panel is hidden, so the "Detalles" button only has
    // to toggle visibility to show current numbers.
    details->hide();

    // An empty container at first; _refresh deletes and recreates its children on each redraw that
    // has a game.
    _sulfur_area = new Area(QRectF(0, 0, 420, 48), _hud);
    _sulfur_area->setPos(30, 238);
    // The tip hangs from the head-up display, not from `_sulfur_area`, because _refresh deletes
    // all children of that area and would take the tip with them.
    tip_at(_hud, QRectF(30, 238, 420, 48),
           QStringLiteral("Marcador de azufre (gracias al Olfato): cuántos ataques quedan en el mazo."));

    auto* banner =
        text_at(_hud, QString(), QRectF(210, 644, 1500, 46), 42, Art::pal("amarillo"), Qt::AlignCenter);
    banner->set_outline(Art::pal("cripta"), 8);
    // The banner is made invisible through opacity, not hide(), since show_banner sets it to 1 and
    // then animates it back to 0.
    banner->setOpacity(0);
    _banner_box = banner;

    auto* hint =
        text_at(_hud, QString(), QRectF(HAND_X, 696, HAND_W, 44), 32, Art::pal("hueso"), Qt::AlignCenter);
    hint->set_elide(true);
    hint->set_backdrop(QColor(0, 0, 0, qRound(0.6 * 255)), 8);
    hint->hide();
    // Both pointers name the same item: `_hint_box` is used for showing and hiding, `_hint_text`
    // for text and colour. Hiding one hides the other.
    _hint_box = hint;
    _hint_text = hint;

    // Buttons of the top right corner, right-aligned.
    struct HudButton {
        QString text, tip;
        std::function<void()> press;
    };
    const std::vector<HudButton> buttons = {
        {QStringLiteral("Detalles"),
         QStringLiteral("Muestra u oculta datos avanzados: mazo, descarte, sentidos hipotecados."),
         [this] { _details_panel->setVisible(!_details_panel->isVisible()); }},
        {QStringLiteral("Registro"), QStringLiteral("Muestra u oculta la lista de lo que ha pasado."),
         [this] { _log_panel->setVisible(!_log_panel->isVisible()); }},
        {QStringLiteral("Ajustes"),
         QStringLiteral("Sonido, efectos de pantalla, consejos, ventana y salir de la partida."),
         [this] { Ui::settings(modal_layer, _overlays, [this] { _on_exit(); }); }},
        {QStringLiteral("Salir"), QStringLiteral("Abandona la partida. Online, un bot juega por ti."),
         [this] { _on_exit(); }},
    };
    // The list is in reading order but is walked backwards, placing buttons from the right edge
    // inwards. With W = 1920 the first right edge is 1908; a button 100 wide lands at x = 1808,
    // and the 8 px gap puts the next right edge at 1800.
    double right = W - 12;
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        auto* b = Ui::button(it->text, it->tip, 24, 46);
        b->setParentItem(_hud);
        // Clicking a button must not move keyboard focus to it, because the screen handles keys in
        // its own keyPressEvent.
        b->setFocusPolicy(Qt::NoFocus);
        const QSizeF s = b->effectiveSizeHint(Qt::PreferredSize);
        right -= s.width();
        b->setGeometry(right, 8, s.width(), std::max(46.0, s.height()));
        right -= 8;
        // connect stores a copy of the function, so the handler outlives the local `buttons` list.
        connect(b, &ButtonBase::pressed, this, it->press);
    }
}

void MatchScreen::show_banner(const QString& text, double dur) {
    // The number is tested twice, when the display time ends and on each fade step, because a new
    // banner can arrive in either phase. With the default 1.4 s, a fade runs from 1.4 s to 2.0 s;
    // a second banner at 1.7 s sets opacity to 1, and the remaining steps of the old fade are
    // ignored.
    const uint64_t gen = ++_banner_gen;
    _banner_box->set_text(text);
    _banner_box->setOpacity(1);
    QTimer::singleShot(Clock::ms(dur), this, [this, gen] {
        if (gen != _banner_gen) return;
        auto* a = new QVariantAnimation(this);
        a->setStartValue(1.0);
        a->setEndValue(0.0);
        a->setDuration(Clock::ms(0.6));
        connect(a, &QVariantAnimation::valueChanged, this, [this, gen](const QVariant& v) {
            if (gen == _banner_gen) _banner_box->setOpacity(v.toDouble());
        });
        a->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// ---- the rebuilt part

void MatchScreen::_clear_dyn() {
    // The card detail lives on `info_layer`, not on `dyn`, so emptying `dyn` would leave it open
    // over the new table.
    _close_info();
    // Out of the scene at once, deleted from the event loop: the redraw may
    // come from a click handler of one of these very items.
    for (QGraphicsItem* child : dyn->childItems()) {
        child->hide();
        // Detaching alone would leave the item in the scene as a top-level item, so removeItem
        // follows. After that the scene no longer owns it and this loop has to delete it.
        child->setParentItem(nullptr);
        if (child->scene()) child->scene()->removeItem(child);
        // Only QObject-based items have deleteLater; plain graphics items are deleted on the spot.
        if (QGraphicsObject* o = child->toGraphicsObject())
            o->deleteLater();
        else
            delete child;
    }
    // Items waiting for deleteLater still exist, so their QPointers are not null yet. Clearing the
    // maps by hand keeps panel_of and ui_rect from returning items that have already left the
    // scene.
    panels.clear();
    ui_nodes.clear();
    _layout_cache.clear();
    // Drops any offset left on the layer, so the new table starts at its design position.
    dyn->setPos(0, 0);
}

bool MatchScreen::_blind() const {
    // Before the first view arrives the viewer counts as sighted.
    return _last_view && !_last_view->senses[OJOS];
}

bool MatchScreen::_is_mine() const {
    // These tests come first because the next line uses `game` and needs a real seat; viewer is -1
    // when nobody is looking.
    if (!game || viewer < 0 || game->is_over()) return false;
    return game->waiting_for() == viewer && _is_human(viewer);
}

bool MatchScreen::_my_turn() const {
    // An empty pending record means a free turn, as opposed to a decision that has to be answered.
    // _is_mine goes first, as it also rules out a null `game`.
    return _is_mine() && game->pending().empty();
}

int MatchScreen::_pact_cost(const View& v) const {
    return v.law_id == "pacto_doble" ? 2 : 1;
}

// The order of steps matters: the seat layout feeds the panels, and the column sets
// `_something_to_do`, which the hint line reads afterwards. Every redraw asks for a fresh view and
// keeps no item from the previous `dyn`.
void MatchScreen::_refresh() {
    _clear_dyn();
    if (!game) {
        _hint_text->set_text(QStringLiteral("Conectando con la partida..."));
        _hint_box->show();
        return;
    }
    // With no viewer, the table is drawn from seat 0's view, but _is_mine stays false and no panel
    // is marked as "you".
    const View v = game->view(std::max(viewer, 0));
    // Stored before the rest is built, because _blind and ui_rect read the view from here and not
    // from a parameter.
    _last_view = v;
    _apply_senses(v);
    // An empty law in the view leaves `law_text` as it was; the default sentence appears only
    // while `law_text` itself is empty.
    if (!v.law.empty()) law_text = QString::fromStdString(v.law);
    _round_label->set_text(QStringLiteral("Ronda %1").arg(v.round));
    _law_label->set_text(law_text.isEmpty() ? QStringLiteral("Esta ronda no hay Ley.") : law_text);

    // childItems() returns a copy of the list, so deleting the children does not disturb the loop.
    for (QGraphicsItem* c : _sulfur_area->childItems()) delete c;
    // A negative value means there is no marker to show, while 0 is a real count and is displayed.
    if (v.marks_sulfur >= 0) {
        auto* flask = Art::rect(QStringLiteral("frasco_azufre"), 0, _sulfur_area);
        flask->setGeometry(0, 0, 36, 48);
        text_at(_sulfur_area, QStringLiteral("Ataques en el mazo: %1").arg(v.marks_sulfur),
                QRectF(44, 6, 376, 36), 22, Art::pal("naranja"));
    }

    _layout_seats(v);
    _build_panels(v);

    _deck_label->set_text(QStringLiteral("Mazo\n%1").arg(v.deck_count));
    _discard_label->set_text(QStringLiteral("Descarte\n%1").arg(v.discard_count));
    // The art follows the deck size: 31 cards or more give frame 0, 11 to 30 give frame 1, and 10
    // or fewer give frame 2.
    _deck_art->show_frame(QStringLiteral("mazo"), v.deck_count > 30 ? 0 : v.deck_count > 10 ? 1 : 2);
    // Counts senses, not players: someone with two mortgaged parts adds 2.
    int mortgaged = 0;
    for (const ViewPlayer& pl : v.players)
        for (PartState s : pl.parts)
            if (s == PartState::Hipotecada) ++mortgaged;
    _details_label->set_text(
        QStringLiteral("Mazo del Tallador: %1 cartas\nDescarte: %2 cartas\nSentidos hipotecados ahora: %3")
            .arg(v.deck_count)
            .arg(v.discard_count)
            .arg(mortgaged));

    const bool mine = _is_mine();
    _build_column(v, mine);
    _build_hand(v, mine);
    _update_turn_label(v);
    _update_hint(v, mine);
    _render_log();
}

void MatchScreen::_apply_senses(const View& v) {
    // A true entry means the sense still works, so each overlay is shown on the negated value. All
    // three senses are set in both directions on every redraw, which also undoes the effects when
    // a sense returns or the viewer changes.
    const bool eyes = v.senses[OJOS], ears = v.senses[OIDOS], hands = v.senses[MANOS];
    if (_overlays.ojos) _overlays.ojos->setVisible(!eyes);
    if (_overlays.oidos) _overlays.oidos->setVisible(!ears);
    Sfx::set_deaf(!ears);
    if (hands) {
        _cursor_layer->unsetCursor();
        _cursor->hide();
    } else {
        // Without hands the system pointer is blanked and the `_cursor` art is shown instead.
        _cursor_layer->setCursor(Qt::BlankCursor);
        _cursor->show();
    }
}

void MatchScreen::_layout_seats(const View& v) {
    const int n = int(v.players.size());
    // With no players the clamp below would get an upper bound of -1, under its lower bound, which
    // std::clamp does not allow.
    if (n == 0) return;
    const int own = std::clamp(v.me, 0, n - 1);
    // The row holds the n - 1 other seats with n - 2 gaps. For four players that is 3 * 354 + 2 *
    // 15 = 1092, so the row starts at (1920 - 1092) / 2 = 414 and the panels stand at 414, 783 and
    // 1152.
    const double total = (n - 1) * PANEL_W + (n - 2) * PANEL_GAP;
    const double left = std::floor((W - total) / 2);
    // The others follow in seat order from the one after the own seat, wrapping around: with own =
    // 2 and n = 4 the row shows seats 3, 0 and 1.
    for (int k = 1; k < n; ++k)
        _layout_cache[(own + k) % n] =
            QRectF(left + (k - 1) * (PANEL_W + PANEL_GAP), ROW_Y, PANEL_W, PANEL_H);
    _layout_cache[own] = QRectF(OWN_X, OWN_Y, OWN_W, OWN_H);
}

void MatchScreen::_build_panels(const View& v) {
    const int n = int(v.players.size());
    const int own = std::clamp(v.me, 0, std::max(0, n - 1));
    const bool over = game->is_over();
    for (int k = 0; k < n; ++k) {
        const int i = (own + k) % n;
        // Relies on _layout_seats having filled the cache for this view; a missing entry would be
        // created here as an empty rectangle.
        const QRectF r = _layout_cache[i];
        const ViewPlayer& pl = v.players[i];
        QString name = _jn(i);
        // Only the own panel shows the lost tongue, as a growl after the name.
        if (i == own && !v.senses[LENGUA]) name += QStringLiteral(" grr");
        // A seat with no stored character gets one from its seat number, so its portrait stays the
        // same on each redraw.
        const int av = i < int(_chars.size()) && _chars[i] >= 0 ? _chars[i] : i % Avatar::CHARS;
        const bool human = _is_human(i);
        // A missing or malformed seat record becomes an empty object, so the lookups of title and
        // colour below have an object to read.
        Json seat_rec = i < int(seats.size()) && seats[i].is_object() ? seats[i] : Json::object();
        Json o = {{"seat", i},
                  {"name", name.toStdString()},
                  {"av", av},
                  {"you", viewer >= 0 && i == viewer},
                  {"bot", !human},
                  {"kind", human ? "Jugador" : "Bot"},
                  {"title", online ? text_of(seat_rec, "title") : ""},
                  {"ncol", online ? text_of(seat_rec, "color") : ""},
                  {"active", i == game->waiting_for() && !over},
                  {"hint", pl.souls_hint.empty() ? std::string("?") : pl.souls_hint},
                  {"w", r.width()},
                  {"h", r.height()}};
        auto* panel = new PlayerPanel(dyn);
        panel->setup(o, pl);
        panel->setObjectName(QStringLiteral("panel:%1").arg(i));
        panel->setPos(r.topLeft());
        connect(panel, &PlayerPanel::clicked, this, [this](int seat) { _on_panel(seat); });
        panels[i] = panel;
    }
}

PlayerPanel* MatchScreen::panel_of(int i) const {
    const auto it = panels.find(i);
    return it == panels.end() ? nullptr : it->second.data();
}

QPointF MatchScreen::seat_center(int i) const {
    // Uses the computed layout, not the panel item, so any offset of `dyn` is not included;
    // ui_rect, in contrast, returns the item's actual place in the scene.
    const auto it = _layout_cache.find(i);
    return it == _layout_cache.end() ? QPointF(960, 500) : it->second.center();
}

QRectF MatchScreen::ui_rect(const QString& name) const {
    if (name == QLatin1String("law")) return law_panel ? law_panel->sceneBoundingRect() : QRectF();
    if (name == QLatin1String("panel_other")) {
        if (!_last_view) return {};
        const int n = int(_last_view->players.size());
        const int own = std::clamp(_last_view->me, 0, std::max(0, n - 1));
        // Picks the nearest following seat that has a panel, in the same order as the row on the
        // table.
        for (int k = 1; k < n; ++k)
            if (PlayerPanel* p = panel_of((own + k) % n)) return p->sceneBoundingRect();
        return {};
    }
    const auto it = ui_nodes.find(name);
    // An entry can outlast its item, so the QPointer is tested as well as the key.
    if (it == ui_nodes.end() || !it->second) return {};
    return it->second->sceneBoundingRect();
}

void MatchScreen::_build_column(const View& v, bool mine) {
    // True only on a free turn of the viewer. It decides whether legal actions are fetched and
    // whether the pass button is enabled.
    const bool turn = mine && game->pending().empty();
    const int pa = std::max(0, v.pa);
    auto* pa_title =
        text_at(dyn, QStringLiteral("PUNTOS DE ACCIÓN"), QRectF(COL_X, 790, 340, 30), 22, Art::pal("hueso"));
    (void)pa_title;
    tip_at(dyn, QRectF(COL_X, 790, 340, 30), term("pa"));
    // At least two pips are drawn, spent ones using frame 1. One point gives a full and an empty
    // pip; three points give three full ones.
    for (int k = 0; k < std::max(2, pa); ++k) {
        auto* pip = Art::rect(QStringLiteral("ui_pa"), k < pa ? 0 : 1, dyn);
        pip->setGeometry(COL_X + 44 * k, 826, 36, 36);
    }
    // Off turn the list stays empty, so the flags below stay false and no ability or casino button
    // is built.
    std::vector<Action> legal = turn ? game->legal_actions() : std::vector<Action>();
    bool something = false, casino = false, targeted = false, mirage = false;
    for (const Action& a : legal) {
        if (a.type == "play" || a.type == "casino" || a.type == "ability") something = true;
        if (a.type == "casino") casino = true;
        // Both abilities share one action type: with a target it is the character's ability,
        // without one it is the mirage.
        if (a.type == "ability") (a.target ? targeted : mirage) = true;
    }
    const int me = std::clamp(v.me, 0, std::max(0, int(v.players.size()) - 1));
    // The two ability buttons share one place and one name, so the targeted ability wins if both
    // are legal.
    if (targeted && me < int(v.players.size())) {
        const ViewPlayer& pl = v.players[me];
        const auto* ab = Avatar::ability(pl.char_id);
        const QString ab_name = ab ? qs(ab->first) : QStringLiteral("Habilidad");
        const QString left =
            pl.uses == 1 ? QStringLiteral("queda 1 uso") : QStringLiteral("quedan %1 usos").arg(pl.uses);
        auto* b = button_at(dyn, QStringLiteral("%1 (%2)").arg(ab_name).arg(pl.uses),
                            QStringLiteral("Cuesta 1 punto de acción. Te %1 esta partida.\n%2")
                                .arg(left, ab ? qs(ab->second) : QString()),
                            QRectF(COL_X, 712, 340, 60), 26);
        b->setObjectName(QStringLiteral("ability"));
        connect(b, &ButtonBase::pressed, this, [this] { _on_ability(); });
        ui_nodes[QStringLiteral("ability")] = b;
    } else if (mirage) {
        auto* b =
            button_at(dyn, QStringLiteral("Crear espejismo"),
                      QStringLiteral("Cuesta 2 puntos de acción y solo puedes hacerlo 1 vez por partida. El "
                                     "siguiente Ataque contra ti se lo come la copia."),
                      QRectF(COL_X, 712, 340, 60), 26);
        b->setObjectName(QStringLiteral("ability"));
        connect(b, &ButtonBase::pressed, this, [this] { _on_mirage(); });
        ui_nodes[QStringLiteral("ability")] = b;
    }

    // Built on every redraw, even off turn, when it is merely disabled.
    auto* pass = new PassButton(QStringLiteral("Pasar turno"), 32);
    pass->setParentItem(dyn);
    pass->setObjectName(QStringLiteral("pass"));
    pass->set_tip(QStringLiteral("Terminas tu turno. Las cartas que no uses se quedan en tu mano."));
    pass->setFocusPolicy(Qt::NoFocus);
    pass->setGeometry(COL_X, 876, 340, 72);
    pass->set_disabled(!turn);
    connect(pass, &ButtonBase::pressed, this, [this] { _on_pass(); });
    ui_nodes[QStringLiteral("pass")] = pass;
    if (turn && !something) {
        pass->set_red(true);
        // Loops without end, but belongs to the button and so dies with it after the next redraw.
        // Start and end values are equal, so the loop has no visible jump.
        auto* a = new QVariantAnimation(pass);
        a->setStartValue(QVector3D(1, 1, 1));
        a->setKeyValueAt(0.5, QVector3D(1.6f, 1.35f, 1.0f));
        a->setEndValue(QVector3D(1, 1, 1));
        a->setDuration(Clock::ms(1.1));
        a->setLoopCount(-1);
        connect(a, &QVariantAnimation::valueChanged, pass,
                [pass](const QVariant& t) { pass->set_tint(t.value<QVector3D>()); });
        a->start(QAbstractAnimation::DeleteWhenStopped);
    }

    if (casino) {
        auto* b = button_at(dyn, QStringLiteral("Casino"),
                            QStringLiteral("Apuesta 1 alma en el Casino: dados, moneda, veintiuno, ruleta, "
                                           "revólver, ratas y más."),
                            QRectF(COL_X, 960, 340, 60), 28);
        b->setObjectName(QStringLiteral("casino"));
        connect(b, &ButtonBase::pressed, this, [this] { _on_casino(); });
        ui_nodes[QStringLiteral("casino")] = b;
    }
    // Kept for _update_hint, which runs later in the same redraw and picks its sentence from it.
    _something_to_do = something;
}

void MatchScreen::_update_turn_label(const View& v) {
    if (game->is_over()) {
        _turn_label->set_text(QStringLiteral("Partida terminada"));
        return;
    }
    // When the game waits for nobody, the label keeps its previous text.
    if (game->waiting_for() < 0) return;
    const int pa = v.pa;
    // Names the seat whose turn it is, which can differ from the seat that owes a decision. The
    // total is at least 2: one point left reads "1/2", three read "3/3".
    _turn_label->set_text(QStringLiteral("Turno de %1%2 · PA %3/%4")
                              .arg(_jn(v.current), v.current == viewer ? QStringLiteral(" (tú)") : QString())
                              .arg(pa)
                              .arg(std::max(2, pa)));
}

void MatchScreen::_update_hint(const View& v, bool mine) {
    // A flash still running would go on writing its own colour over the one set on the next line.
    if (_hint_flash) _hint_flash->stop();
    _hint_text->set_color(Art::pal("hueso"));
    QString text;
    // An override beats every other sentence, including the bell message below, which tests for it
    // again.
    if (!_hint_override.isEmpty()) {
        text = _hint_override;
    } else if (game->is_over()) {
        text.clear();
    } else if (mine && game->pending().empty()) {
        bool play = false, casino = false;
        for (const Action& a : game->legal_actions()) {
            play = play || a.type == "play";
            casino = casino || a.type == "casino";
        }
        if (!_something_to_do)
            text = QStringLiteral("No te queda nada por hacer: pulsa «Pasar turno».");
        else if (!play && casino)
            text = QStringLiteral("No puedes usar ninguna carta: puedes ir al Casino o pasar el turno.");
        else
            text = QStringLiteral("Es tu turno: elige una carta de tu mano") +
                   (Cfg::tips ? QStringLiteral(" (pasa el ratón para ver qué hace).") : QStringLiteral("."));
    } else if (mine) {
        text = QStringLiteral("Tienes una decisión pendiente.");
    } else if (game->waiting_for() >= 0) {
        const int w = game->waiting_for();
        // "Esperando a" is for another person, online or with several people at this device; in
        // other cases the seat is said to be thinking.
        if (_is_human(w) && (online || _humans() >= 2))
            text = QStringLiteral("Esperando a %1...").arg(_jn(w));
        else
            text = QStringLiteral("%1 está pensando...").arg(_jn(w));
    }
    // The bell replaces whatever sentence was chosen above. The type and the key are checked
    // before the value is read, as a pending record need not contain "bell".
    if (_hint_override.isEmpty() && v.pending.is_object() && v.pending.contains("bell") &&
        v.pending["bell"] == true)
        text = QStringLiteral("Suena el timbre: hay un Ataque boca abajo.");
    _hint_text->set_text(text);
    _hint_box->setVisible(!text.isEmpty());
}

void MatchScreen::_flash_hint(const QString& text) {
    // The text goes straight to the label and not into `_hint_override`, so the next redraw
    // replaces it.
    _hint_text->set_text(text);
    _hint_box->setVisible(!text.isEmpty());
    const QColor base = Art::pal("hueso");
    // Two flashes at once would both write the label's colour, so the older one is stopped first.
    if (_hint_flash) _hint_flash->stop();
    auto* a = new QVariantAnimation(_hint_text);
    _hint_flash = a;
    // Starts from a tinted form of the normal colour and ends on the normal colour itself, so
    // nothing has to be reset afterwards.
    a->setStartValue(Tintable::apply(base, QVector3D(1.6f, 1.2f, 0.7f)));
    a->setEndValue(base);
    a->setDuration(Clock::ms(0.6));
    auto* box = _hint_text;
    connect(a, &QVariantAnimation::valueChanged, box,
            [box](const QVariant& c) { box->set_color(c.value<QColor>()); });
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

QString MatchScreen::_context_reason(const QString& card, const View& v, bool mine) const {
    // CardText derives what it can from the view; the lines below then set what the screen knows:
    // whether the viewer is to act, whether a decision is pending, and the pact cost under the
    // current law. With no game, nothing counts as pending.
    ReasonContext ctx = CardText::context(v, card.toStdString(), mine);
    ctx.mine = mine;
    ctx.pending = game && !game->pending().empty();
    ctx.pact_cost = _pact_cost(v);
    return QString::fromStdString(CardText::reason(card.toStdString(), ctx));
}

}  // namespace vesko

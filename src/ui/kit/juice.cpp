/*
 * Queues the items reported through Watch, decorates them in batches and answers the pointer with
 * short animations and sounds. noticed() collects, flush() passes the surviving items to
 * decorate(), and that connects a button's signals or puts the shared CardFeel filter on a card.
 * Hover and press reactions then go through Juice::animate, which keeps one running animation per
 * object. The service's state sits in a single State reached through st(), whose ctx is the
 * context of the deferred calls. start() has to run first, since it sets the Watch hook; stop()
 * clears hook and queue but leaves decorated items wired.
 */
#include "ui/kit/juice.h"

#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsWidget>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRandomGenerator>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <vector>

#include "ui/kit/art.h"
#include "ui/kit/cfg.h"
#include "ui/kit/sfx.h"
#include "ui/kit/tint.h"
#include "ui/kit/watch.h"
#include "ui/kit/widgets.h"
#include "ui/shell/clock.h"
#include "ui/shell/layers.h"
#include "ui/shell/paths.h"
#include "ui/shell/screen.h"
#include "ui/shell/shell_view.h"

namespace vesko {

// Colours are stored without '#', which hex() adds. The family name also completes a frame id in
// glow_color(), as "pacto" gives "marco_pacto".
const std::array<std::pair<std::string_view, std::string_view>, 5> Juice::FAMILY_COLOR = {{
    {"mundana", "e8dcc0"},
    {"pacto", "b0141e"},
    {"habilidad", "f6d65a"},
    {"casino", "4ea05a"},
    {"meta", "f08a24"},
}};

namespace {

// Dynamic property set on an item once it is decorated; decorate() skips marked items and stop()
// finds them by it.
const char* const MARK = "_juice";
// Object names under which animate() and pop() find their own running animation among an object's
// direct children. They differ, so neither stops the other's.
const char* const ANIM = "_juice_anim";
const char* const POP = "_juice_pop";
const QVector3D NO_TINT(1, 1, 1);

// The events of decorated card images: hover, tilt, press.
class CardFeel : public QObject {
  public:
    bool eventFilter(QObject* obj, QEvent* e) override;
};

struct State {
    bool running = false;
    QPointer<ShellView> view;
    QMetaObject::Connection fade;
    // Weak pointers, because an item can be deleted between being noticed and being flushed.
    std::vector<QPointer<QGraphicsObject>> queue;
    // True while a flush timer is pending, so a whole batch shares one timer.
    bool flush_armed = false;
    QCursor arrow{Qt::ArrowCursor};
    QCursor hand{Qt::PointingHandCursor};
    QObject ctx;  // context of the service's deferred calls
    CardFeel cards;
};

State& st() {
    static State* s = new State();  // lives for the whole run
    return *s;
}

// A random playback pitch, uniform from lo up to but not including hi, so repeated sounds vary
// slightly.
double pitch(double lo, double hi) {
    return lo + (hi - lo) * QRandomGenerator::global()->generateDouble();
}

QColor hex(std::string_view h) {
    return QColor(QStringLiteral("#") + QString::fromLatin1(h.data(), qsizetype(h.size())));
}

// Scale and rotation about the centre, also after the widget changes size.
void keep_pivot(QGraphicsWidget* w) {
    w->setTransformOriginPoint(w->rect().center());
    // animate() comes through here on every call; the property keeps the resize connection from
    // being made more than once per widget.
    if (w->property("_pivot").toBool()) return;
    w->setProperty("_pivot", true);
    QObject::connect(w, &QGraphicsWidget::geometryChanged, w,
                     [w] { w->setTransformOriginPoint(w->rect().center()); });
}

// A plain rectangle of the size Screen::W by Screen::H. It accepts no mouse buttons, so clicks
// reach what lies under it while it fades.
class Veil : public QGraphicsObject {
  public:
    explicit Veil(QColor c) : _color(c) {
        setAcceptedMouseButtons(Qt::NoButton);
        setObjectName(QStringLiteral("veil"));
    }
    QColor color() const { return _color; }
    QRectF boundingRect() const override { return QRectF(0, 0, Screen::W, Screen::H); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        p->fillRect(boundingRect(), _color);
    }

  private:
    QColor _color;
};

// A coloured rectangle stacked behind its card and 3 units larger on each side: a 40 x 60 card
// gets a 46 x 66 glow, of which the rim shows. It starts transparent and is shown by fade().
class Glow : public QGraphicsObject {
  public:
    Glow(QGraphicsWidget* card, QColor c) : QGraphicsObject(card), _card(card), _color(c) {
        setFlag(ItemStacksBehindParent);
        setAcceptedMouseButtons(Qt::NoButton);
        setOpacity(0);
        setObjectName(QStringLiteral("glow"));
        connect(card, &QGraphicsWidget::geometryChanged, this, [this] { prepareGeometryChange(); });
    }
    QColor color() const { return _color; }
    QRectF boundingRect() const override { return _card->rect().adjusted(-3, -3, 3, 3); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        p->fillRect(boundingRect(), _color);
    }

  private:
    QGraphicsWidget* _card;
    QColor _color;
};

void fade(QGraphicsObject* o, double to, double seconds) {
    // No start value is set, so the fade begins at the current opacity and can reverse a
    // half-finished one without a jump.
    auto* a = new QPropertyAnimation(o, "opacity", o);
    a->setDuration(Clock::ms(seconds));
    a->setEndValue(to);
    a->setEasingCurve(QEasingCurve::OutQuad);
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

// Looks in three places: the card's "family_color" property, then a frame image among its
// children, then the palette's orange entry "naranja". The property may be a colour or text:
// "b0141e" does not convert directly, gets its '#' and is then valid.
QColor glow_color(QGraphicsWidget* card) {
    const QVariant tag = card->property("family_color");
    if (tag.isValid()) {
        if (tag.canConvert<QColor>() && tag.value<QColor>().isValid()) return tag.value<QColor>();
        QString s = tag.toString();
        if (!s.startsWith('#')) s.prepend('#');
        if (QColor c(s); c.isValid()) return c;
    }
    for (QGraphicsItem* child : card->childItems()) {
        auto* img = dynamic_cast<ArtRect*>(child);
        if (!img) continue;
        for (const auto& [family, colour] : Juice::FAMILY_COLOR) {
            const QString id =
                QStringLiteral("marco_") + QString::fromLatin1(family.data(), qsizetype(family.size()));
            // The image is compared by address, not by pixels, so the child must show the very
            // texture object that Art returns for this id.
            if (img->id() == id && &img->image() == &Art::texture(id, 0)) return hex(colour);
        }
    }
    return Art::pal("naranja");
}

// ---- buttons

void button_enter(ButtonBase* b, bool sound) {
    if (b->disabled()) {
        b->setCursor(st().arrow);
        return;
    }
    b->setCursor(st().hand);
    if (sound) Sfx::play(QStringLiteral("hover_boton"), -20, pitch(0.97, 1.05), 0.06);
    QEasingCurve back(QEasingCurve::OutBack);
    // Rotation is left unset, so it stays as it is. OutBack overshoots, so the button briefly
    // grows past 1.07 before settling.
    Juice::animate(b, {1.07, std::nullopt, QVector3D(1.25f, 1.2f, 1.1f)}, 0.14, back);
}

// Also runs on focus loss, so a button that loses the focus goes back to its plain size and tint.
void button_rest(ButtonBase* b) {
    Juice::animate(b, {1.0, std::nullopt, NO_TINT}, 0.12, QEasingCurve::OutSine);
}

void decorate_button(ButtonBase* b) {
    b->setCursor(st().hand);
    keep_pivot(b);
    QObject::connect(b, &ButtonBase::hover_entered, b, [b] { button_enter(b, true); });
    QObject::connect(b, &ButtonBase::hover_left, b, [b] { button_rest(b); });
    QObject::connect(b, &ButtonBase::focus_lost, b, [b] { button_rest(b); });
    QObject::connect(b, &ButtonBase::mouse_down, b, [b] {
        if (b->disabled()) return;
        Juice::animate(b, {0.94, std::nullopt, QVector3D(1.5f, 1.4f, 1.2f)}, 0.05, QEasingCurve::OutSine);
    });
    // Releasing goes back to the hover look, from 0.94 up to 1.07, without playing the hover sound
    // again.
    QObject::connect(b, &ButtonBase::mouse_up, b, [b] { button_enter(b, false); });
    QObject::connect(b, &ButtonBase::pressed, b,
                     [] { Sfx::play(QStringLiteral("clic"), -6, pitch(0.97, 1.05), 0.03); });
}

// ---- cards

bool card_shaped(QSizeF s) {
    // The lower bound of 1 avoids a division by zero for an empty size. Heights from 1.35 to 1.65
    // times the width pass: 40 x 60 gives 1.5 and counts as a card, 64 x 64 gives 1.0 and does
    // not.
    const double w = std::max(1.0, s.width());
    return s.width() >= 30 && s.width() <= 80 && std::abs(s.height() / w - 1.5) <= 0.15;
}

void card_enter(QGraphicsWidget* card) {
    // Raises the card above siblings at z 0, so that its enlarged edges are not covered by them.
    card->setZValue(50);
    Sfx::play(QStringLiteral("hover_carta"), -14, pitch(0.95, 1.08), 0.08);
    Juice::animate(card, {1.13, std::nullopt, QVector3D(1.15f, 1.1f, 1.05f)}, 0.16, QEasingCurve::OutBack);
    // Hand cards grow and tint like the others but get no glow. For the rest the glow is created
    // on the first hover and reused afterwards.
    if (card->property("hand_card").toBool()) return;
    QGraphicsObject* glow = Juice::glow_of(card);
    if (!glow) glow = new Glow(card, glow_color(card));
    fade(glow, 0.5, 0.15);
}

void card_leave(QGraphicsWidget* card) {
    Juice::animate(card, {1.0, 0.0, NO_TINT}, 0.14, QEasingCurve::OutSine);
    if (QGraphicsObject* glow = Juice::glow_of(card)) fade(glow, 0, 0.12);
    // The z-value drops only after the 0.14 s shrink, or the card would slip under its neighbours
    // while still large. If the pointer has come back by then the scale is above 1.02 and the card
    // stays raised.
    QTimer::singleShot(Clock::ms(0.16), &st().ctx, [c = QPointer<QGraphicsWidget>(card)] {
        if (c && c->scale() < 1.02) c->setZValue(0);
    });
}

// One filter object serves every decorated card, so the card is taken from obj. It returns false
// throughout, which lets the card handle the same events itself.
bool CardFeel::eventFilter(QObject* obj, QEvent* e) {
    auto* card = dynamic_cast<ArtRect*>(obj);
    if (!card) return false;
    switch (e->type()) {
        case QEvent::GraphicsSceneHoverEnter:
            card_enter(card);
            break;
        case QEvent::GraphicsSceneHoverMove: {
            const double x = static_cast<QGraphicsSceneHoverEvent*>(e)->pos().x();
            const double w = std::max(1.0, card->size().width());
            // Maps the pointer from the left edge (-1) to the right edge (1). On a card 40 wide, x
            // = 30 gives 0.5 and a target of 3 degrees. Each move event covers 35 % of the
            // remaining angle: from 0 to 1.05, then to about 1.73.
            const double target = std::clamp(2 * x / w - 1, -1.0, 1.0) * Juice::TILT;
            card->setRotation(card->rotation() + 0.35 * (target - card->rotation()));
            break;
        }
        case QEvent::GraphicsSceneHoverLeave:
            card_leave(card);
            break;
        case QEvent::GraphicsSceneMousePress:
            Juice::animate(card, {1.04, std::nullopt, std::nullopt}, 0.06, QEasingCurve::OutSine);
            break;
        default:
            break;
    }
    return false;
}

void decorate_card(ArtRect* card) {
    card->setAcceptHoverEvents(true);
    card->setCursor(st().hand);
    keep_pivot(card);
    card->installEventFilter(&st().cards);
}

// ---- watching

void decorate(QGraphicsObject* o) {
    // An item may have left its scene before the flush. The mark prevents a second decoration,
    // which would connect the signals twice and double the sounds.
    if (!o->scene() || o->property(MARK).toBool()) return;
    if (auto* b = qobject_cast<ButtonBase*>(o)) {
        o->setProperty(MARK, true);
        decorate_button(b);
    } else if (auto* card = dynamic_cast<ArtRect*>(o)) {
        // An image that takes no mouse button is treated as plain picture. Items rejected here
        // stay unmarked, so they are examined again if they are reported again.
        if (card->acceptedMouseButtons() == Qt::NoButton) return;
        if (!card->property("hand_card").toBool() && !card_shaped(card->size())) return;
        o->setProperty(MARK, true);
        decorate_card(card);
    }
}

void flush() {
    State& s = st();
    // The flag is cleared and the queue moved out before any decorating, so items noticed during
    // the loop form a new batch with its own timer instead of changing the vector being walked.
    s.flush_armed = false;
    const auto queue = std::exchange(s.queue, {});
    if (!s.running) return;
    for (const QPointer<QGraphicsObject>& o : queue)
        if (o) decorate(o);
}

void noticed(QGraphicsObject* o) {
    State& s = st();
    s.queue.emplace_back(o);
    if (s.flush_armed) return;
    s.flush_armed = true;
    QTimer::singleShot(0, &s.ctx, flush);
}

// These two Qt platform plugins draw to no real screen, so the image cursors are not built for
// them.
bool has_display() {
    const QString p = QGuiApplication::platformName();
    return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

void install_cursors(ShellView* view) {
    State& s = st();
    const QImage sheet(Paths::res(QString::fromLatin1(Juice::CURSOR)));
    // A missing or unreadable file gives a null image of width 0 and ends in the platform cursors.
    // Otherwise each 16-pixel cell is enlarged three times without smoothing; the hot spot (10,
    // 10) is in the enlarged pixels.
    if (has_display() && sheet.width() >= 32 && sheet.height() >= 16) {
        const auto cell = [&](int i) {
            return QPixmap::fromImage(
                sheet.copy(16 * i, 0, 16, 16).scaled(48, 48, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        };
        s.arrow = QCursor(cell(0), 10, 10);
        s.hand = QCursor(cell(1), 10, 10);
    } else {
        s.arrow = QCursor(Qt::ArrowCursor);
        s.hand = QCursor(Qt::PointingHandCursor);
    }
    if (view) view->viewport()->setCursor(s.arrow);
}

}  // namespace

void Juice::start(ShellView* view) {
    State& s = st();
    // Nothing in the shell pauses timers or animations, so the service keeps running as it is.
    s.running = true;
    Watch::added = noticed;
    Cfg::load_prefs();
    Cfg::apply_window();
    install_cursors(view);
    // Drops the connection to the earlier view, so a repeated start() does not lay two veils over
    // one screen change.
    QObject::disconnect(s.fade);
    s.view = view;
    // Without a view the service still watches and decorates; only F11 and the screen fade are
    // left out.
    if (!view) return;
    view->on_key(Qt::Key_F11, [] { Cfg::toggle_fullscreen(); });
    s.fade = QObject::connect(&view->host(), &ScreenHost::screen_changed, &s.ctx, [v = QPointer(view)] {
        if (v) veil(&v->design(), Art::pal("cripta"), Layer::SCREEN_FADE, 0.32);
    });
}

void Juice::stop() {
    State& s = st();
    s.running = false;
    Watch::added = nullptr;
    // flush_armed is left alone: a timer already pending still fires and resets it.
    s.queue.clear();
    QObject::disconnect(s.fade);
    s.arrow = QCursor(Qt::ArrowCursor);
    s.hand = QCursor(Qt::PointingHandCursor);
    if (s.view) {
        s.view->viewport()->unsetCursor();
        // Decorated items hold their own copy of the old cursor, so each marked one in this view's
        // scene is given the platform's hand.
        for (QGraphicsItem* i : s.view->design().items())
            if (QGraphicsObject* o = i->toGraphicsObject(); o && o->property(MARK).toBool())
                o->setCursor(s.hand);
    }
    s.view = nullptr;
}

bool Juice::running() {
    return st().running;
}

// Any shape other than the pointing hand yields the arrow.
QCursor Juice::cursor(Qt::CursorShape shape) {
    return shape == Qt::PointingHandCursor ? st().hand : st().arrow;
}

QGraphicsObject* Juice::glow_of(QGraphicsItem* card) {
    // Found among the card's children rather than remembered: a screen may
    // delete them when it rebuilds the card.
    if (!card) return nullptr;
    for (QGraphicsItem* child : card->childItems())
        if (auto* glow = dynamic_cast<Glow*>(child)) return glow;
    return nullptr;
}

void Juice::animate(QGraphicsObject* o, const Target& t, double seconds, QEasingCurve curve) {
    if (!o) return;
    if (auto* old = o->findChild<QVariantAnimation*>(QString::fromLatin1(ANIM), Qt::FindDirectChildrenOnly)) {
        // Stopping only schedules the old animation for deletion, so it stays a child for a while.
        // Without its name the next lookup cannot pick it instead of the new one.
        old->setObjectName(QString());
        old->stop();
    }
    if (o->isWidget()) keep_pivot(static_cast<QGraphicsWidget*>(o));
    Tintable* tinted = Tintable::of(o);
    // Starting from the present values lets an interrupted movement continue without a jump. A
    // property missing from the new target stays where the stopped animation left it.
    const double s0 = o->scale(), r0 = o->rotation();
    const QVector3D c0 = tinted ? tinted->tint() : NO_TINT;
    auto* a = new QVariantAnimation(o);
    a->setObjectName(QString::fromLatin1(ANIM));
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(std::max(1, Clock::ms(seconds)));
    a->setEasingCurve(curve);
    QObject::connect(a, &QVariantAnimation::valueChanged, o, [o, t, s0, r0, c0, tinted](const QVariant& v) {
        const double k = v.toDouble();
        // k can pass 1 with an overshooting curve: going from 1.0 to 1.07, a k of 1.1 gives 1.077.
        if (t.scale) o->setScale(s0 + (*t.scale - s0) * k);
        if (t.rotation) o->setRotation(r0 + (*t.rotation - r0) * k);
        if (t.tint && tinted) tinted->set_tint(c0 + (*t.tint - c0) * float(k));
    });
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void Juice::pop(QGraphicsWidget* panel) {
    if (!panel || !panel->scene() || !panel->isVisible()) return;
    if (auto* old =
            panel->findChild<QAbstractAnimation*>(QString::fromLatin1(POP), Qt::FindDirectChildrenOnly)) {
        old->setObjectName(QString());
        old->stop();
    }
    keep_pivot(panel);
    // Set at once, so the panel is not drawn at full size first. Neither animation has a start
    // value; both pick up from here.
    panel->setOpacity(0);
    panel->setScale(0.94);
    auto* group = new QParallelAnimationGroup(panel);
    group->setObjectName(QString::fromLatin1(POP));
    auto* show = new QPropertyAnimation(panel, "opacity", group);
    show->setDuration(Clock::ms(0.14));
    show->setEndValue(1.0);
    show->setEasingCurve(QEasingCurve::OutQuad);
    auto* grow = new QPropertyAnimation(panel, "scale", group);
    grow->setDuration(Clock::ms(0.22));
    grow->setEndValue(1.0);
    QEasingCurve slight(QEasingCurve::OutBack);
    // Below Qt's default of about 1.7, so the panel swings only a little past full size.
    slight.setOvershoot(1.2);
    grow->setEasingCurve(slight);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

// Relies on the child order of the dialog: the first child is the dimmer, and the second holds the
// panel as its own first child. A root with fewer than two children is left as it is.
void Juice::modal(QGraphicsWidget* root) {
    if (!root || !root->scene() || !root->isVisible()) return;
    const auto kids = root->childItems();
    if (kids.size() < 2) return;
    QGraphicsItem* dimmer = kids[0];
    dimmer->setOpacity(0);
    // The dimmer is a bare QGraphicsItem without properties, so its opacity is set by hand. It is
    // captured as a raw pointer and must stay alive until the fade ends or root goes.
    auto* a = new QVariantAnimation(root);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(Clock::ms(0.16));
    a->setEasingCurve(QEasingCurve::OutQuad);
    QObject::connect(a, &QVariantAnimation::valueChanged, root,
                     [dimmer](const QVariant& v) { dimmer->setOpacity(v.toDouble()); });
    a->start(QAbstractAnimation::DeleteWhenStopped);
    const auto inner = kids[1]->childItems();
    if (!inner.isEmpty() && inner[0]->isWidget()) pop(static_cast<QGraphicsWidget*>(inner[0]));
}

void Juice::modal_closed(QGraphicsScene* scene) {
    if (!scene || !running()) return;
    QTimer::singleShot(0, &st().ctx, [s = QPointer<QGraphicsScene>(scene)] {
        // Both the scene and the service are checked again, since either may have gone before the
        // timer fires. The alpha is 0.55 * 255 = 140.25, rounded to 140.
        if (s && running()) veil(s, QColor(0, 0, 0, qRound(0.55 * 255)), Layer::MODAL_VEIL, 0.18);
    });
}

QGraphicsObject* Juice::veil(QGraphicsScene* scene, QColor color, double z, double seconds) {
    if (!scene) return nullptr;
    auto* v = new Veil(color);
    v->setZValue(z);
    scene->addItem(v);
    auto* a = new QPropertyAnimation(v, "opacity", v);
    a->setDuration(Clock::ms(seconds));
    a->setStartValue(1.0);
    a->setEndValue(0.0);
    // The scene owns the veil and the veil owns its animation, so this removes both. The returned
    // pointer is therefore good only until the fade has ended.
    QObject::connect(a, &QAbstractAnimation::finished, v, &QObject::deleteLater);
    a->start();
    return v;
}

}  // namespace vesko

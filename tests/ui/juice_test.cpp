/*
 * Tests the hover, press, glow, fade and pop effects that the running Juice service adds to kit
 * items, by driving a pointer and reading scale, tint, rotation, opacity and the effects trace.
 * The fixture starts the service before each test, so items are just put on the screen; a short
 * spin lets the service decorate them, and a longer one lets an animation settle before its end
 * value is compared. Two tests also render the scene to an image, since a glow's colour is checked
 * in its pixels.
 */
#include "ui/kit/juice.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPointer>

#include "kit_fixture.h"
#include "ui/kit/art.h"
#include "ui/kit/ui.h"
#include "ui/kit/widgets.h"
#include "ui/shell/layers.h"

namespace vesko {
namespace {

using testing::centre_of;
using testing::KitTest;
using testing::played;
using testing::spin;

// The service's veils in the scene at one z-value.
std::vector<QGraphicsObject*> veils(QGraphicsScene& scene, double z) {
    // Scanning the whole scene finds hidden and transparent veils too, so an empty result means
    // that the veil is gone, not merely faded out. The exact z-value keeps the screen fade's veil
    // apart from the dialogs'.
    std::vector<QGraphicsObject*> out;
    for (QGraphicsItem* i : scene.items())
        if (QGraphicsObject* o = i->toGraphicsObject(); o && o->objectName() == "veil" && o->zValue() == z)
            out.push_back(o);
    return out;
}

using JuiceTest = KitTest;

// The pointer goes through one full cycle: hover at 1.07, press at 0.94, back to 1.07 on release
// because it is still over the button, and 1.0 once it leaves. The disabled button must stay at
// rest throughout.
TEST_F(JuiceTest, ButtonFeelOnHoverPressAndRelease) {
    Button* b = Ui::button("Jugar");
    b->setParentItem(screen());
    b->setPos(300, 300);
    Button* off = Ui::button("Cerrado");
    off->setParentItem(screen());
    off->setPos(300, 500);
    off->set_disabled(true);
    int clicks = 0;
    QObject::connect(b, &ButtonBase::pressed, [&] { ++clicks; });
    spin(20);
    ASSERT_TRUE(b->property("_juice").toBool());
    EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);

    pointer->move(centre_of(b));
    spin(250);
    EXPECT_NEAR(b->scale(), 1.07, 1e-6);
    EXPECT_NEAR(b->tint().x(), 1.25, 1e-5);
    EXPECT_NEAR(b->tint().z(), 1.1, 1e-5);
    EXPECT_EQ(b->transformOriginPoint(), b->rect().center());
    ASSERT_EQ(played("hover_boton"), 1);
    const Sfx::Played& hover = Sfx::trace().back();
    EXPECT_EQ(hover.vol_db, -20);
    EXPECT_GE(hover.pitch, 0.97);
    EXPECT_LE(hover.pitch, 1.05);

    pointer->press(centre_of(b));
    spin(150);
    EXPECT_NEAR(b->scale(), 0.94, 1e-6);
    EXPECT_NEAR(b->tint().x(), 1.5, 1e-5);
    pointer->release(centre_of(b));
    spin(250);
    EXPECT_NEAR(b->scale(), 1.07, 1e-6);
    EXPECT_EQ(played("hover_boton"), 1);  // no second hover sound on release
    EXPECT_EQ(played("clic"), 1);
    EXPECT_EQ(Sfx::trace().back().vol_db, -6);
    EXPECT_EQ(clicks, 1);

    // Onto the disabled button: the first one rests, the disabled one does nothing.
    pointer->move(centre_of(off));
    spin(250);
    EXPECT_NEAR(b->scale(), 1.0, 1e-6);
    EXPECT_NEAR(b->tint().x(), 1.0, 1e-5);
    EXPECT_EQ(off->scale(), 1.0);
    EXPECT_EQ(off->cursor().shape(), Qt::ArrowCursor);
    pointer->press(centre_of(off));
    pointer->release(centre_of(off));
    spin(100);
    EXPECT_EQ(off->scale(), 1.0);
    EXPECT_EQ(played("hover_boton"), 1);
    EXPECT_EQ(played("clic"), 1);
}

// A button that tells how many handlers listen to its clicks.
struct Counted : Button {
    using Button::Button;
    // receivers() is protected in QObject, hence the subclass. It counts all connections to the
    // signal, so a test using this must connect no handler of its own.
    int hooks() const { return receivers(SIGNAL(pressed())); }
};

TEST_F(JuiceTest, DecoratedOnceAndGoneItemsSkipped) {
    auto* b = new Counted("Otra vez", 26, 56, screen());
    b->setPos(300, 300);
    Button* gone = Ui::button("Se va");
    gone->setParentItem(screen());
    delete gone;  // before the end of the frame
    spin(20);
    EXPECT_EQ(b->hooks(), 1);
    // Out of the scene and back: it enters again but keeps its one decoration.
    view->design().removeItem(b);
    b->setParentItem(screen());
    spin(20);
    EXPECT_EQ(b->hooks(), 1);
    pointer->move(centre_of(b));
    spin(100);
    pointer->press(centre_of(b));
    pointer->release(centre_of(b));
    spin(20);
    EXPECT_EQ(played("hover_boton"), 1);
    EXPECT_EQ(played("clic"), 1);
}

TEST_F(JuiceTest, CardsTiltGlowAndComeBack) {
    // A table card (card-shaped, with a pact frame), a hand card of any shape,
    // and two images that are never decorated.
    ArtRect* table = Art::rect("garra", 0, screen());
    // Accepting the left button is part of what marks an image as a card: the one of the same size
    // without it stays undecorated, as does the clickable square of 80 x 80.
    table->setAcceptedMouseButtons(Qt::LeftButton);
    table->resize(60, 90);
    table->setPos(400, 400);
    ArtRect* frame = Art::rect("marco_pacto", 0, table);
    frame->resize(60, 90);
    ArtRect* hand = Art::rect("garra", 0, screen());
    hand->setAcceptedMouseButtons(Qt::LeftButton);
    hand->setProperty("hand_card", true);
    hand->setPos(800, 400);
    ArtRect* through = Art::rect("garra", 0, screen());  // lets clicks through
    through->resize(60, 90);
    ArtRect* wide = Art::rect("garra", 0, screen());
    wide->setAcceptedMouseButtons(Qt::LeftButton);
    wide->resize(80, 80);
    spin(20);
    EXPECT_TRUE(table->property("_juice").toBool());
    EXPECT_TRUE(hand->property("_juice").toBool());
    EXPECT_FALSE(through->property("_juice").toBool());
    EXPECT_FALSE(wide->property("_juice").toBool());
    EXPECT_FALSE(frame->property("_juice").toBool());

    pointer->move(centre_of(table));
    spin(250);
    EXPECT_EQ(table->zValue(), 50);
    EXPECT_NEAR(table->scale(), 1.13, 1e-6);
    EXPECT_EQ(played("hover_carta"), 1);
    QGraphicsObject* glow = Juice::glow_of(table);
    ASSERT_TRUE(glow);
    EXPECT_NEAR(glow->opacity(), 0.5, 1e-6);
    // The glow's rect is the card's 60 x 90 grown by 3 on each side: 60 + 6 = 66 and 90 + 6 = 96.
    EXPECT_EQ(glow->boundingRect(), QRectF(-3, -3, 66, 96));
    EXPECT_TRUE(glow->flags() & QGraphicsItem::ItemStacksBehindParent);
    // The glow takes the pact colour of the frame image.
    QImage shot(1920, 1080, QImage::Format_RGB32);
    shot.fill(Qt::black);
    // Hover scale and tilt would move the card's edge. Laid flat, its left edge is at x = 400 and
    // the glow reaches out to 397, so the pixel at 398, halfway down, shows the glow alone.
    table->setScale(1);
    table->setRotation(0);
    {
        QPainter p(&shot);
        view->design().render(&p, QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080));
    }
    table->setScale(1.13);
    const QRgb edge = shot.pixel(400 - 2, 445);
    EXPECT_NEAR(qRed(edge), 0xb0 / 2, 10);  // b0141e at half alpha over black
    EXPECT_LT(qGreen(edge), 20);

    // The point is one unit from the card's right edge. It is mapped to the scene again for each
    // move, since the card may have turned under the pointer in between.
    for (int i = 0; i < 12; ++i) pointer->move(table->mapToScene(QPointF(59, 45)));
    EXPECT_GT(table->rotation(), 5.0);
    EXPECT_LE(table->rotation(), Juice::TILT);
    pointer->move(QPointF(1500, 900));
    spin(300);
    EXPECT_NEAR(table->rotation(), 0, 1e-6);
    EXPECT_NEAR(table->scale(), 1, 1e-6);
    EXPECT_NEAR(glow->opacity(), 0, 1e-6);
    EXPECT_EQ(table->zValue(), 0);

    // A screen that rebuilds the card's contents takes the glow along; the next hover makes another.
    qDeleteAll(table->childItems());
    EXPECT_EQ(Juice::glow_of(table), nullptr);
    pointer->move(centre_of(table));
    spin(250);
    ASSERT_TRUE(Juice::glow_of(table));
    EXPECT_NEAR(Juice::glow_of(table)->opacity(), 0.5, 1e-6);
    pointer->move(QPointF(1500, 900));
    spin(300);

    // A hand card never glows.
    pointer->move(centre_of(hand));
    spin(250);
    EXPECT_NEAR(hand->scale(), 1.13, 1e-6);
    EXPECT_EQ(Juice::glow_of(hand), nullptr);
    EXPECT_EQ(played("hover_carta"), 3);
}

TEST_F(JuiceTest, GlowColourFromTheTagElseOrange) {
    ArtRect* tagged = Art::rect("garra", 0, screen());
    tagged->setAcceptedMouseButtons(Qt::LeftButton);
    tagged->setProperty("family_color", "4ea05a");
    tagged->resize(50, 75);
    tagged->setPos(200, 200);
    ArtRect* plain = Art::rect("garra", 0, screen());
    plain->setAcceptedMouseButtons(Qt::LeftButton);
    plain->resize(40, 64);  // ratio 1.6: still card-shaped
    plain->setPos(600, 200);
    spin(20);
    QImage shot(1920, 1080, QImage::Format_RGB32);
    for (ArtRect* c : {tagged, plain}) {
        pointer->move(centre_of(c));
        spin(250);
    }
    ASSERT_TRUE(Juice::glow_of(tagged) && Juice::glow_of(plain));
    for (ArtRect* c : {tagged, plain}) {
        // Full opacity makes the rendered pixel equal the glow's own colour, so an exact
        // comparison works. The scale goes back to 1 so that x = 198 and x = 598 fall in the rim
        // of 3 left of each card; y = 230 is within both heights.
        c->setScale(1);
        Juice::glow_of(c)->setOpacity(1);
    }
    shot.fill(Qt::black);
    {
        QPainter p(&shot);
        view->design().render(&p, QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080));
    }
    EXPECT_EQ(shot.pixel(200 - 2, 230), QColor("#4ea05a").rgb());
    EXPECT_EQ(shot.pixel(600 - 2, 230), Art::pal("naranja").rgb());
}

TEST_F(JuiceTest, ScreenFadeAndModalVeils) {
    spin(400);  // the set-up's own fade is over
    EXPECT_TRUE(veils(view->design(), Layer::SCREEN_FADE).empty());
    view->host().change_screen("prueba");
    spin(5);
    std::vector<QGraphicsObject*> fade = veils(view->design(), Layer::SCREEN_FADE);
    ASSERT_EQ(fade.size(), 1u);
    // The veil goes away when its fade ends. QPointer turns null once the object is deleted, so
    // the assertion further down can tell a finished fade from a running one.
    QPointer<QGraphicsObject> veil = fade[0];
    EXPECT_EQ(veil->parentItem(), nullptr);  // the service's, not the screen's
    EXPECT_GT(veil->opacity(), 0.5);
    EXPECT_EQ(static_cast<QGraphicsItem*>(veil)->acceptedMouseButtons(), Qt::NoButton);
    spin(120);
    ASSERT_TRUE(veil);
    EXPECT_LT(veil->opacity(), 1.0);
    spin(330);
    EXPECT_TRUE(veils(view->design(), Layer::SCREEN_FADE).empty());

    // A dialog: the dimmer fades in and the panel pops; closing leaves a dark flash.
    Modal m = Ui::modal_root(500);
    m.vb->add(Ui::label("Hola"));
    m.root->setParentItem(screen());
    spin(30);
    // These lookups rely on the order of the dialog's children: the dimmer first, then a holder
    // whose first child is the panel.
    QGraphicsItem* dimmer = m.root->childItems()[0];
    auto* panel = static_cast<QGraphicsWidget*>(m.root->childItems()[1]->childItems()[0]);
    EXPECT_LT(dimmer->opacity(), 1.0);
    EXPECT_LT(panel->scale(), 1.0);
    spin(300);
    EXPECT_EQ(dimmer->opacity(), 1.0);
    EXPECT_EQ(panel->opacity(), 1.0);
    EXPECT_NEAR(panel->scale(), 1.0, 1e-9);
    EXPECT_EQ(panel->transformOriginPoint(), panel->rect().center());
    EXPECT_TRUE(veils(view->design(), Layer::MODAL_VEIL).empty());
    delete m.root;
    spin(5);
    std::vector<QGraphicsObject*> flash = veils(view->design(), Layer::MODAL_VEIL);
    ASSERT_EQ(flash.size(), 1u);
    spin(300);
    EXPECT_TRUE(veils(view->design(), Layer::MODAL_VEIL).empty());

    // Not while the service is stopped.
    Juice::stop();
    // TearDown calls stop() once more, so a second stop must do no harm.
    Modal quiet = Ui::modal_root();
    quiet.root->setParentItem(screen());
    spin(20);
    delete quiet.root;
    spin(5);
    EXPECT_TRUE(veils(view->design(), Layer::MODAL_VEIL).empty());
}

TEST_F(JuiceTest, PopAndF11) {
    auto* panel = new Panel(screen());
    panel->set_content(Ui::label("Fin de la partida"));
    panel->setPos(500, 500);
    spin(20);
    Juice::pop(panel);
    EXPECT_EQ(panel->opacity(), 0.0);
    EXPECT_NEAR(panel->scale(), 0.94, 1e-9);
    spin(300);
    EXPECT_EQ(panel->opacity(), 1.0);
    EXPECT_NEAR(panel->scale(), 1.0, 1e-9);
    auto* hidden = new Panel(screen());
    hidden->hide();
    // A pop sets its start values at once, opacity 0 among them, so finding 1 right after the call
    // shows that none was started.
    Juice::pop(hidden);
    EXPECT_EQ(hidden->opacity(), 1.0);  // not on screen: nothing happens

    // F11 toggles full screen once per press, not on repeats.
    Cfg::set_window(view.get());
    const bool full = view->isFullScreen();
    QKeyEvent f11(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &f11);
    EXPECT_TRUE(f11.isAccepted());
    EXPECT_NE(view->isFullScreen(), full);
    // The last argument marks the event as an auto-repeat. The state must still differ from the
    // one at the start, as a second toggle would have brought that back.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(view.get(), &again);
    EXPECT_NE(view->isFullScreen(), full);
    // Unregistered before TearDown destroys the view, so that Cfg isn't left with a dangling
    // pointer.
    Cfg::set_window(nullptr);
}

}  // namespace
}  // namespace vesko

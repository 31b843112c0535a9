#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "core/paths.h"
#include "spin.h"
#include "ui/shell/paths.h"
#include "ui/shell/screen_host.h"
#include "ui/shell/screen_probe.h"
#include "ui/shell/shell_view.h"

namespace vesko {
namespace {

using vesko::testing::spin;

// A button-like item that counts completed clicks.
class Knob : public QGraphicsRectItem {
  public:
    // The rectangle lies at 100,100 in the item's own coordinates while the item stays at the
    // parent's origin, so a click has to aim at the shape and not at pos().
    Knob(QGraphicsItem* parent) : QGraphicsRectItem(100, 100, 200, 80, parent) {}
    int clicks = 0;

  protected:
    // Accepting the press makes this item the mouse grabber; without it the release would not
    // arrive and no click would count.
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override {
        // The grabber gets the release wherever it happens, so one outside the rectangle must not
        // count.
        if (contains(e->pos())) ++clicks;
    }
};

// A screen with a label and a button, and a routine waiting on a channel.
class Sample : public Screen {
  public:
    Sample(const QString& name, int* dead) : Screen(name), _dead(dead) {
        auto* label = new QGraphicsSimpleTextItem(QStringLiteral("¿Jugar?"), this);
        label->setPos(100, 40);
        knob = new Knob(this);
        knob->setData(0, "knob");
        auto* named = new QGraphicsObjectWrapper(this);
        named->setObjectName("insignia");
        // Nothing in these tests sends an answer, so the routine stays suspended until its screen
        // goes away.
        routines().start(wait(this));
    }
    Channel<int> answers;
    Knob* knob;

  private:
    // Named items for the probe are QGraphicsObjects.
    class QGraphicsObjectWrapper : public QGraphicsObject {
      public:
        using QGraphicsObject::QGraphicsObject;
        QRectF boundingRect() const override { return {0, 0, 10, 10}; }
        void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
    };
    // Lives in the routine's frame, so its destructor runs when the suspended routine is
    // destroyed, even though the code after co_await is never reached.
    struct Guard {
        int* dead;
        ~Guard() { ++*dead; }
    };
    static Routine wait(Sample* self) {
        Guard g{self->_dead};
        co_await self->answers.next();
    }
    int* _dead;
};

TEST(ScreenHost, SwitchesAreDeferredCollapsedAndCancelTheOldRoutines) {
    QGraphicsScene scene;
    ScreenHost host(&scene);
    int built = 0, dead = 0;
    host.add("title", [&] {
        ++built;
        return new Sample("title", &dead);
    });
    host.add("match", [&] {
        ++built;
        return new Sample("match", &dead);
    });
    std::vector<QString> changes;
    QObject::connect(&host, &ScreenHost::screen_changed, [&](const QString& n) { changes.push_back(n); });

    // An unknown name is refused at once and leaves no change pending.
    EXPECT_FALSE(host.change_screen("nada"));
    EXPECT_FALSE(host.pending());
    EXPECT_TRUE(host.change_screen("match"));
    EXPECT_TRUE(host.change_screen("title"));
    EXPECT_TRUE(host.change_screen("title"));
    EXPECT_EQ(host.current(), nullptr);  // nothing happens on the caller's stack
    spin(20);
    // Three accepted requests, one screen built: the last name wins and "match" is never
    // constructed.
    EXPECT_EQ(built, 1);
    EXPECT_EQ(host.current_name(), "title");
    EXPECT_EQ(changes, std::vector<QString>{"title"});

    QPointer<Screen> old = host.current();
    auto* sample = static_cast<Sample*>(host.current());
    EXPECT_EQ(sample->routines().size(), 1u);
    host.change_screen("title");  // the same name again gives a fresh screen
    spin(20);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(dead, 1);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(scene.items().contains(host.current()), true);
    int top = 0;
    // One top-level item means that the old screen has left the scene and the new one was added
    // once.
    for (QGraphicsItem* i : scene.items()) top += i->parentItem() == nullptr;
    EXPECT_EQ(top, 1);
}

TEST(ScreenProbe, FindsReadsAndClicksAsAPersonWould) {
    ShellView view(false);
    int dead = 0;
    view.host().add("title", [&] { return new Sample("title", &dead); });
    view.host().change_screen("title");
    // Half the design size, so a click must be mapped through the view's scale to hit the button.
    view.resize(960, 540);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    spin(20);
    Screen* screen = view.host().current();
    ASSERT_TRUE(screen);

    const auto found = ScreenProbe::by_text(screen, "¿Jugar?");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(ScreenProbe::text_of(found[0]), "¿Jugar?");
    EXPECT_TRUE(ScreenProbe::by_text(screen, "Salir").empty());
    EXPECT_NE(ScreenProbe::by_name(screen, "insignia"), nullptr);
    // The search includes the item it starts from, not just its descendants.
    EXPECT_EQ(ScreenProbe::by_name(screen, "title"), screen);
    EXPECT_EQ(ScreenProbe::by_name(screen, "nadie"), nullptr);

    auto* knob = static_cast<Sample*>(screen)->knob;
    EXPECT_TRUE(ScreenProbe::click(knob));
    // Two clicks in quick succession must count as two, even where Qt takes the second press for a
    // double click.
    EXPECT_TRUE(ScreenProbe::click(knob));
    EXPECT_EQ(knob->clicks, 2);
    knob->hide();
    EXPECT_FALSE(ScreenProbe::click(knob));
    EXPECT_EQ(knob->clicks, 2);
}

TEST(ShellView, DesignSpaceKeepsItsAspectAndFillsTheWindow) {
    ShellView view(false);
    struct Case {
        QSize window;
        double scale;
        QPoint origin;  // where the design space's top-left corner lands
    };
    // The scale is the smaller of width / 1920 and height / 1080, and the rest is split evenly.
    // For 1000x1000 the picture is 562.5 high, which leaves 437.5 and puts the top near 218; for
    // 1600x600 it is 1066.7 wide, which puts the left edge near 267.
    for (const Case c :
         {Case{{960, 540}, 0.5, {0, 0}}, Case{{1920, 1080}, 1.0, {0, 0}},
          Case{{1000, 1000}, 1000 / 1920.0, {0, 218}}, Case{{1600, 600}, 600 / 1080.0, {267, 0}}}) {
        view.resize(c.window);
        view.show();
        QCoreApplication::processEvents();
        EXPECT_NEAR(view.transform().m11(), c.scale, 1e-9) << c.window.width();
        EXPECT_NEAR(view.transform().m22(), c.scale, 1e-9);
        const QPoint at = view.mapFromScene(QPointF(0, 0));
        // One pixel of tolerance covers the rounding of halves such as 218.75.
        EXPECT_NEAR(at.x(), c.origin.x(), 1) << c.window.width();
        EXPECT_NEAR(at.y(), c.origin.y(), 1) << c.window.width();
    }
}

TEST(ShellView, GlobalKeysFireOncePerPressAndAreConsumed) {
    ShellView view(false);
    int f11 = 0;
    view.on_key(Qt::Key_F11, [&] { ++f11; });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
    // The last argument marks the event as auto-repeat: a held key must not fire again, yet the
    // event is still consumed.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier, QString(), true);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(&view, &press);
    QCoreApplication::sendEvent(&view, &repeat);
    QCoreApplication::sendEvent(&view, &other);
    EXPECT_EQ(f11, 1);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_TRUE(repeat.isAccepted());
}

TEST(Paths, ShellAndCoreAgreeOnTheUserFolder) {
    const QByteArray saved = qgetenv("VESKO_USER_DIR");
    QTemporaryDir xdg;
    // With the override gone, Qt, the shell and the core each work out the folder by themselves,
    // and all three must arrive at "vesko" under the temporary data home.
    qunsetenv("VESKO_USER_DIR");
    qputenv("XDG_DATA_HOME", xdg.path().toUtf8());
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), Paths::user());
    EXPECT_EQ(Paths::user(), QString::fromStdString(user_dir().string()));
    EXPECT_EQ(Paths::user(), xdg.filePath("vesko"));
    // Put back before the last checks, so the override is seen to win again and later tests find
    // their folder.
    qputenv("VESKO_USER_DIR", saved);
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Paths::user(), QString::fromUtf8(saved));
    // Only the joined path is compared, so the folder does not have to exist.
    qputenv("VESKO_RES_DIR", "/tmp/recursos");
    EXPECT_EQ(Paths::res("fonts/Jersey15.ttf"), "/tmp/recursos/fonts/Jersey15.ttf");
    qunsetenv("VESKO_RES_DIR");
}

}  // namespace
}  // namespace vesko

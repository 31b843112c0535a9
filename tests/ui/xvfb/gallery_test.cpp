// The widget kit in a real window under Xvfb: a gallery of every widget in
// the theme and the settings dialog over a screen, saved as PNGs beside the
// other shots, with a few pixel probes; and the cursors installed with a display.
#include <gtest/gtest.h>

#include <QDir>
#include <QGraphicsRectItem>
#include <QTest>

#include "../pointer.h"
#include "settle.h"
#include "ui/kit/cfg.h"
#include "ui/kit/juice.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui.h"
#include "ui/shell/shell_view.h"

namespace vesko {
namespace {

const QString SHOTS = QStringLiteral(VESKO_SHOT_DIR);

// Every widget of the kit on one screen, some in their other states.
class Gallery : public Screen {
  public:
    Gallery() : Screen("galeria") {
        auto* bg = new QGraphicsRectItem(0, 0, W, H, this);
        bg->setBrush(Art::pal("purpura"));
        bg->setPen(Qt::NoPen);

        auto* left = new ListBox(Qt::Vertical, 14, this);
        left->setPos(60, 40);
        left->add(Ui::label("Galería del kit", 36, Art::pal("amarillo")));
        left->add(Ui::label("Etiqueta <b>sin marcas</b> & ñandú", 24));
        left->add(Ui::label("Una etiqueta larga que se parte entre palabras cuando no cabe en su ancho", 24,
                            Art::pal("hueso"), true, 420));
        normal = Ui::button("Botón", "Un consejo");
        left->add(normal);
        hovered = Ui::button("Botón bajo el puntero");
        left->add(hovered);
        auto* off = Ui::button("Desactivado");
        off->set_disabled(true);
        left->add(off);
        focused = Ui::button("Con el foco");
        left->add(focused);
        auto* on = new CheckBox("Casilla marcada");
        on->set_checked(true);
        left->add(on);
        left->add(new CheckBox("Casilla sin marcar"));
        slider = new Slider(0, 1, 0.01);
        slider->setMinimumSize(300, 36);
        slider->set_value(0.65);
        left->add(slider);
        left->add(new OptionList(Cfg::WINDOWS, 24));
        field = new TextField("Tu nombre");
        field->set_text("ñandú áéíóú ¿?");
        left->add(field);
        left->add(new TextField("Escribe aquí"));

        auto* panel = new Panel(this);
        panel->set_content(Ui::label("Un panel del tema", 28));
        panel->setPos(760, 40);
        panel->resize(panel->effectiveSizeHint(Qt::PreferredSize));

        auto* grid = new GridBox(3, 8);
        for (int i = 1; i <= 15; ++i) grid->add(new Button(QStringLiteral("Celda %1").arg(i), 22, 44));
        scroll = new ScrollBox(QSizeF(520, 200), this);
        scroll->setPos(760, 160);
        scroll->set_content(grid);
        scroll->set_scroll(40);

        open = new OptionList({"mundana", "pacto", "habilidad", "casino", "meta"}, 24, this);
        open->setPos(1400, 40);
        open->resize(open->effectiveSizeHint(Qt::PreferredSize) + QSizeF(40, 0));

        ArtRect* card = Art::rect("garra", 0, this);
        card->setAcceptedMouseButtons(Qt::LeftButton);
        card->resize(60, 90);
        card->setPos(1500, 600);
        table_card = card;
    }
    Button *normal, *hovered, *focused;
    Slider* slider;
    TextField* field;
    ScrollBox* scroll;
    OptionList* open;
    ArtRect* table_card;
};

class XvfbKit : public ::testing::Test {
  protected:
    void SetUp() override {
        qputenv("ALSOFT_DRIVERS", "null");
        Sfx::reset();
        Cfg::reset_prefs();
        view = std::make_unique<ShellView>(true);
        view->host().add("galeria", [] { return new Gallery(); });
        view->setGeometry(0, 0, 1920, 1080);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));  // focus frames need an active window
        Juice::start(view.get());
        view->host().change_screen("galeria");
        QTest::qWait(500);
        pointer = std::make_unique<testing::Pointer>(*view);
    }
    void TearDown() override {
        Juice::stop();
        pointer.reset();
        view.reset();
        Cfg::reset_prefs();
    }
    Gallery& gallery() { return *static_cast<Gallery*>(view->host().current()); }
    // The window once its animations are over; grabbed again until `ok` holds, for a while.
    QImage shot(const char* name, const std::function<bool(const QImage&)>& ok = nullptr) {
        QTest::qWait(400);
        EXPECT_TRUE(testing::settle(*view)) << name;
        const QImage img = ok ? testing::grab_until(*view, ok) : testing::grab_settled(*view);
        QDir().mkpath(SHOTS);
        img.save(QDir(SHOTS).filePath(name));
        return img;
    }
    static QPointF centre_of(QGraphicsItem* i) { return i->mapToScene(i->boundingRect().center()); }

    std::unique_ptr<ShellView> view;
    std::unique_ptr<testing::Pointer> pointer;
};

TEST_F(XvfbKit, GalleryOfEveryWidget) {
    Gallery& g = gallery();
    // A card hovered and left (its glow fades), a tooltip, one button under the pointer, one focused.
    pointer->move(centre_of(g.table_card));
    QTest::qWait(300);
    pointer->move(centre_of(g.normal));
    QTest::qWait(800);
    ASSERT_TRUE(Tooltip::shown(&view->design()));
    pointer->move(centre_of(g.hovered));
    Tooltip::show_text(&view->design(), "Un consejo",
                       g.normal->mapToScene(QPointF(0, g.normal->size().height())));
    g.focused->setFocus();
    const QImage img = shot("kit_gallery.png");
    ASSERT_EQ(img.size(), QSize(1920, 1080));
    const QPoint n = view->mapFromScene(g.normal->mapToScene(QPointF(0, 0)));
    EXPECT_EQ(img.pixel(n + QPoint(0, 20)), QColor("#6c6470").rgb());  // a normal frame's border
    EXPECT_EQ(img.pixel(n + QPoint(6, 20)), QColor("#2a1233").rgb());  // and its fill
    const QPoint f = view->mapFromScene(g.focused->mapToScene(QPointF(0, 0)));
    EXPECT_EQ(img.pixel(f + QPoint(0, 20)), QColor("#f6d65a").rgb());  // the focused border
    EXPECT_NEAR(g.hovered->scale(), 1.07, 1e-6);
    const QPoint h = view->mapFromScene(g.hovered->mapToScene(QPointF(8, 8)));
    EXPECT_GT(qRed(img.pixel(h)), 0x5a);  // hover fill 5a2a2a brightened by the tint

    // The option list open, and the text field with the keyboard.
    pointer->click(centre_of(g.open));
    g.field->focus();
    const QImage open = shot("kit_gallery_popup.png");
    ASSERT_TRUE(g.open->popup());
    const QPoint t = view->mapFromScene(g.field->mapToScene(QPointF(0, 0)));
    EXPECT_EQ(open.pixel(t + QPoint(0, 10)), QColor("#f6d65a").rgb());  // the focused field's border
}

TEST_F(XvfbKit, SettingsDialogOverAScreen) {
    const OverlaySet overlays = Fx::install(view->host().current());
    Ui::settings(view->host().current(), overlays, [] {});
    const auto orange = [](const QImage& img) {
        int n = 0;
        for (int x = 400; x < 960; ++x) n += img.pixel(x, 540) == Art::pal("naranja").rgb();
        return n;
    };
    const QImage img = shot("kit_settings.png", [&](const QImage& i) { return orange(i) >= 2; });
    ASSERT_EQ(img.size(), QSize(1920, 1080));
    // The dimmer: purpura at 38 % in the corner; the panel's naranja border around the centre.
    const QColor bg = Art::pal("purpura");
    EXPECT_NEAR(qRed(img.pixel(5, 1075)), qRound(bg.red() * 0.38), 2);
    EXPECT_NEAR(qBlue(img.pixel(5, 1075)), qRound(bg.blue() * 0.38), 2);
    EXPECT_GE(orange(img), 2);
}

TEST_F(XvfbKit, CursorsAre48PixelsWithTheHotSpotAt10) {
    for (const Qt::CursorShape s : {Qt::ArrowCursor, Qt::PointingHandCursor}) {
        const QCursor c = Juice::cursor(s);
        EXPECT_EQ(c.shape(), Qt::BitmapCursor);
        EXPECT_EQ(c.pixmap().size(), QSize(48, 48));
        EXPECT_EQ(c.hotSpot(), QPoint(10, 10));
    }
    EXPECT_EQ(gallery().normal->cursor().pixmap().cacheKey(),
              Juice::cursor(Qt::PointingHandCursor).pixmap().cacheKey());
    Juice::stop();
    EXPECT_EQ(Juice::cursor(Qt::PointingHandCursor).shape(), Qt::PointingHandCursor);
}

}  // namespace
}  // namespace vesko

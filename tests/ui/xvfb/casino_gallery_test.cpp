// The drawn casino pieces and the character cards in a real window under
// Xvfb, saved as PNGs beside the other shots, with a few pixel probes.
#include <gtest/gtest.h>

#include <QDir>
#include <QGraphicsRectItem>
#include <QTest>

#include "settle.h"
#include "ui/kit/casino_widgets.h"
#include "ui/kit/cfg.h"
#include "ui/kit/char_card.h"
#include "ui/kit/juice.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui.h"
#include "ui/shell/shell_view.h"

namespace vesko {
namespace {

// The folder is fixed when the test is compiled, through a macro that must expand to a string
// literal.
const QString SHOTS = QStringLiteral(VESKO_SHOT_DIR);

QGraphicsRectItem* backdrop(QGraphicsItem* parent) {
    auto* bg = new QGraphicsRectItem(0, 0, Screen::W, Screen::H, parent);
    bg->setBrush(Art::pal("purpura"));
    // Without an outline the rectangle covers exactly the screen's area and no more.
    bg->setPen(Qt::NoPen);
    return bg;
}

void caption(QGraphicsItem* parent, const QString& text, double x, double y) {
    Label* l = Ui::label(text, 24, Art::pal("ceniza"));
    l->setParentItem(parent);
    l->setPos(x, y);
    // No layout manages this label, so it is given its preferred size by hand.
    l->resize(l->effectiveSizeHint(Qt::PreferredSize));
}

// Dice faces and states, the twenty-one cards, and wheels at several rotations.
class CasinoSheet : public Screen {
  public:
    CasinoSheet() : Screen("casino") {
        backdrop(this);
        caption(this, "Dados: 1-6, tapado, resaltado, apagado", 40, 20);
        // Values 1 to 6 show the plain faces, 7 a covered die, 8 a highlighted 5 and 9 a dimmed 3.
        // The index in dice is one less, so the highlighted die is dice[7].
        for (int v = 1; v <= 9; ++v) {
            auto* d = new Die(96, std::min(v, 6), v == 7, this);
            if (v == 8) d->set_state(5, false, Die::HIGHLIGHTED);
            if (v == 9) d->set_state(3, false, Die::DIMMED);
            d->setPos(40 + (v - 1) * 124, 60);
            dice.push_back(d);
        }
        caption(this, "Cartas: boca abajo, A, 7, 10, J, Q, K", 40, 180);
        int x = 40;
        // Rank 0 is the card face down, 1 the ace, and 11 to 13 are J, Q and K.
        for (const int r : {0, 1, 7, 10, 11, 12, 13}) {
            auto* c = new Card21(r, 110, this);
            c->setPos(x, 220);
            x += 130;
        }

        // A roulette in wheel order with radial labels, at rest and turned.
        static const int ORDER[37] = {0, 32, 15, 19, 4, 21, 2,  25, 17, 34, 6,  27, 13, 36, 11, 30, 8, 23, 10,
                                      5, 24, 16, 33, 1, 20, 14, 31, 9,  22, 18, 29, 7,  28, 12, 35, 3, 26};
        static const QList<int> REDS = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
        QStringList labels;
        QList<QColor> colors;
        // Labels and colours are filled in the same pass, so entry i of both belongs to the same
        // pocket.
        for (const int n : ORDER) {
            labels << QString::number(n);
            colors << (n == 0 ? QColor("#1e6a2a") : REDS.contains(n) ? QColor("#b0141e") : QColor("#1a1210"));
        }
        caption(this, "Ruleta: 37 casillas, en reposo y girada; rueda de leyes con resaltado y bola", 40,
                420);
        for (int i = 0; i < 2; ++i) {
            auto* w = new Wheel(440, this);
            w->set_labels(labels);
            w->set_colors(colors);
            w->set_font_size(17);
            w->set_label_r(0.88);
            w->set_radial(true);
            w->set_rot(i == 0 ? 0 : 1.1);
            // Both wheels are given a ball angle, but only the turned one shows its ball.
            w->set_ball_on(i == 1);
            w->set_ball(-2.3);
            w->setPos(40 + i * 470, 460);
        }
        // The law wheel: ten pockets, law 4 under the pointer, highlighted, the ball in it.
        QStringList laws;
        QList<QColor> law_colors;
        for (int i = 0; i < 10; ++i) {
            laws << QString::number(i + 1);
            // Pockets count from 0 and laws from 1: law 4 is pocket 3, an odd index and so purple,
            // with a red pocket on either side.
            law_colors << QColor(i % 2 ? "#2a1233" : "#b0141e");
        }
        law = new Wheel(440, this);
        law->set_labels(laws);
        law->set_colors(law_colors);
        // Turns the wheel so that pocket 3 stops under the pointer, where the pixel probe looks
        // for it.
        law->set_rot(law->rot_for(3));
        law->set_hl({3});
        law->set_ball_on(true);
        law->setPos(1000, 460);
        auto* plain = new Wheel(320, this);
        plain->set_labels(laws);
        plain->set_colors(law_colors);
        plain->set_rot(0.3);
        plain->setPos(1500, 520);
        // A wheel without labels or colours has to be drawn too.
        auto* empty = new Wheel(200, this);
        empty->setPos(1600, 120);
    }
    std::vector<Die*> dice;
    Wheel* law;
};

// Character cards: own and other, with and without step buttons.
class CardSheet : public Screen {
  public:
    CardSheet() : Screen("cartas") {
        backdrop(this);
        // Does nothing when called; passing it is what gives a card its step buttons, and the two
        // cards made without it have none.
        const auto step = [](int) {};
        mine = CharCard::make(0, "Jugador 1", true, 152, step);
        CharCard* bot = CharCard::make(3, "Bot", false, 152);
        CharCard* fav = CharCard::make(7, "Tu personaje favorito", false, 112, step);
        CharCard* lobby = CharCard::make(10, "Un título larguísimo que no cabe en la carta", false, 120);
        double x = 40;
        for (CharCard* c : {mine, bot, fav, lobby}) {
            c->setParentItem(this);
            c->setPos(x, 80);
            // Cards differ in width, so each one starts 40 past the end of the one before.
            x += c->size().width() + 40;
        }
    }
    CharCard* mine;
};

class XvfbCasino : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before anything here touches the sound, so that OpenAL picks the silent driver when
        // it starts.
        qputenv("ALSOFT_DRIVERS", "null");
        Sfx::reset();
        Cfg::reset_prefs();
        view = std::make_unique<ShellView>(true);
        view->host().add("casino", [] { return new CasinoSheet(); });
        view->host().add("cartas", [] { return new CardSheet(); });
        view->setGeometry(0, 0, 1920, 1080);
        view->show();
        // Until the window is exposed there is nothing reliable to grab, so the set-up stops if
        // that never happens.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        Juice::start(view.get());
    }
    void TearDown() override {
        // Juice was started with a pointer to the view, so it stops before the view is destroyed.
        Juice::stop();
        view.reset();
        Cfg::reset_prefs();
    }
    // The screen once its fade-in is over; grabbed again until `ok` holds, for a while.
    QImage shot(const char* screen, const char* name, const std::function<bool(const QImage&)>& ok) {
        view->host().change_screen(screen);
        QTest::qWait(700);
        EXPECT_TRUE(testing::settle(*view)) << name;
        const QImage img = testing::grab_until(*view, ok);
        // Saving an image does not create missing folders.
        QDir().mkpath(SHOTS);
        img.save(QDir(SHOTS).filePath(name));
        return img;
    }
    // Goes from the item's own coordinates through the scene to a viewport pixel, so the probes
    // stay valid if a piece is moved on the sheet.
    QPoint on_screen(QGraphicsItem* i, QPointF p) { return view->mapFromScene(i->mapToScene(p)); }

    std::unique_ptr<ShellView> view;
};

TEST_F(XvfbCasino, SheetOfDiceCardsAndWheels) {
    // Looks the screen up at each call, because the sheet only becomes current inside shot().
    const auto sheet = [this] { return static_cast<CasinoSheet*>(view->host().current()); };
    const QImage img = shot("casino", "casino_widgets.png", [&](const QImage& i) {
        // The middle of a 96 wide die is at 48, where the single pip of the 1 sits.
        return i.pixel(on_screen(sheet()->dice[0], QPointF(48, 48))) == QColor("#b0141e").rgb();
    });
    ASSERT_EQ(img.size(), QSize(1920, 1080));
    auto& s = *sheet();
    // The red pip of the 1, a dark pip of the 6, the gold border of the highlighted die.
    EXPECT_EQ(img.pixel(on_screen(s.dice[0], QPointF(48, 48))), QColor("#b0141e").rgb());
    EXPECT_EQ(img.pixel(on_screen(s.dice[5], QPointF(19.2, 19.2))), QColor("#1a1210").rgb());
    EXPECT_EQ(img.pixel(on_screen(s.dice[7], QPointF(48, 2))), CasinoWidgets::GOLD.rgb());
    // The law wheel: the pointer in gold; law 4 (purple) under gold at 0.45 just below it.
    EXPECT_EQ(img.pixel(on_screen(s.law, QPointF(220, 8))), CasinoWidgets::GOLD.rgb());
    // The centre is at 220 and the point lies 0.45 * 210 = 94.5 above it, at y = 125.5, inside the
    // pocket and clear of the pointer.
    const QRgb under = img.pixel(on_screen(s.law, QPointF(220, 220 - 0.45 * 210)));
    const QColor pocket("#2a1233"), gold = CasinoWidgets::GOLD;
    // The highlight is gold at 0.45 over the pocket, so 0.55 of the purple remains: its red of 42
    // adds 23.1. The margin of 3 allows for rounding, and a red neighbour under the pointer would
    // miss it.
    EXPECT_NEAR(qRed(under), 0.55 * pocket.red() + 0.45 * gold.red(), 3);
    EXPECT_NEAR(qGreen(under), 0.55 * pocket.green() + 0.45 * gold.green(), 3);
    EXPECT_NEAR(qBlue(under), 0.55 * pocket.blue() + 0.45 * gold.blue(), 3);
}

TEST_F(XvfbCasino, CharacterCards) {
    const auto border = [this](const QImage& i) {
        const auto* s = static_cast<CardSheet*>(view->host().current());
        // Two pixels in from the left edge, within the frame of the player's own card.
        return i.pixel(on_screen(s->mine, QPointF(2, 100)));
    };
    const QImage img = shot("cartas", "char_cards.png",
                            [&](const QImage& i) { return border(i) == Art::pal("amarillo").rgb(); });
    ASSERT_EQ(img.size(), QSize(1920, 1080));
    // Checked again, because grabbing can give up before the colour appears and still return an
    // image.
    EXPECT_EQ(border(img), Art::pal("amarillo").rgb());
}

}  // namespace
}  // namespace vesko

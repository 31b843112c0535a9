/*
 * Drives the kit's widgets with simulated mouse and keyboard input and checks the values, signals,
 * texts and sizes that come out. Interactive widgets are placed under screen() at known scene
 * coordinates, pointer sends the events there, and lambdas collect the signals in local variables.
 * spin() gives the event loop time where a widget answers later, as popups and tooltips do. The
 * label and container tests mostly read size hints and positions directly.
 */
#include "ui/kit/widgets.h"

#include <QFontMetricsF>
#include <QGraphicsGridLayout>

#include "kit_fixture.h"
#include "ui/kit/ui.h"
#include "ui/shell/screen_probe.h"

namespace vesko {
namespace {

using testing::KitTest;
using testing::spin;

// Gives scene coordinates, which is what pointer takes, so the result holds wherever the item's
// parent sits.
QPointF centre_of(QGraphicsItem* i) {
    return i->mapToScene(i->boundingRect().center());
}

using WidgetsTest = KitTest;

TEST_F(WidgetsTest, SliderFollowsTheDragAndTheArrowKeys) {
    auto* s = new Slider(0, 1, 0.01, screen());
    s->setGeometry(100, 100, 314, 36);  // a track of 300 from x = 107
    // Set before the signals are connected, so 0.9 never enters seen.
    s->set_value(0.9);
    std::vector<double> seen;
    int ended = 0;
    bool changed = false;
    QObject::connect(s, &Slider::value_changed, [&](double v) { seen.push_back(v); });
    QObject::connect(s, &Slider::drag_ended, [&](bool c) {
        ++ended;
        changed = c;
    });
    pointer->press(QPointF(107 + 150, 118));  // a press on the track jumps there
    EXPECT_DOUBLE_EQ(s->value(), 0.5);
    // 75 of the track's 300 gives 75 / 300 = 0.25.
    pointer->move(QPointF(107 + 75, 118));
    EXPECT_DOUBLE_EQ(s->value(), 0.25);
    pointer->move(QPointF(20, 118));  // past the left end
    EXPECT_DOUBLE_EQ(s->value(), 0.0);
    // The end of the drag is reported on release and not while moving; its flag tells that the
    // value changed, here from 0.9 to 0.
    EXPECT_EQ(ended, 0);
    pointer->release(QPointF(20, 118));
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(changed);
    EXPECT_EQ(seen, (std::vector<double>{0.5, 0.25, 0.0}));

    pointer->key(Qt::Key_Right);
    pointer->key(Qt::Key_Right);
    // Two steps of 0.01 up from 0. The arrows reach the slider without another click, because the
    // press gave it the focus.
    EXPECT_NEAR(s->value(), 0.02, 1e-12);
    s->set_value(0.333);  // snapped to the step
    EXPECT_NEAR(s->value(), 0.33, 1e-12);
    // Three values from the drag and two from the arrow keys. Setting 0.333 from code added none.
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(WidgetsTest, OptionListOpensItsPopupAndPicks) {
    auto* list = new OptionList({"1280x720", "1600x900", "1920x1080"}, 24, screen());
    list->setGeometry(600, 900, 260, 50);  // near the bottom: the popup opens above
    list->select(2);
    std::vector<int> picked;
    QObject::connect(list, &OptionList::item_selected, [&](int i) { picked.push_back(i); });
    EXPECT_EQ(ScreenProbe::text_of(list), "1920x1080");

    pointer->click(centre_of(list));
    spin(10);
    ASSERT_TRUE(list->popup());
    ASSERT_EQ(list->popup()->rows().size(), 3u);
    Button* row = list->popup()->rows()[1];
    EXPECT_EQ(row->text(), "1600x900");
    // The row's top lies above the list's own top at 900, so the popup did open upwards.
    EXPECT_LT(row->mapToScene(QPointF(0, 0)).y(), 900);
    EXPECT_GT(list->popup()->zValue(), 100);
    pointer->click(centre_of(row));
    spin(10);
    // The pick is reported once, with the row's index. The row pointer must not be used after
    // this, as the popup is gone.
    EXPECT_EQ(picked, std::vector<int>{1});
    EXPECT_EQ(list->selected(), 1);
    EXPECT_EQ(ScreenProbe::text_of(list), "1600x900");
    EXPECT_EQ(list->popup(), nullptr);

    // A click beside the open list closes it without a choice.
    pointer->click(centre_of(list));
    spin(10);
    ASSERT_TRUE(list->popup());
    pointer->click(QPointF(100, 100));
    spin(10);
    EXPECT_EQ(list->popup(), nullptr);
    EXPECT_EQ(picked.size(), 1u);
    EXPECT_EQ(list->selected(), 1);
}

TEST_F(WidgetsTest, TextFieldTakesAccentsAndSubmitsOnEnter) {
    auto* field = new TextField("Tu nombre", 28, screen());
    field->setGeometry(300, 300, 400, 50);
    QStringList submitted;
    QObject::connect(field, &TextField::submitted, [&](const QString& t) { submitted << t; });
    pointer->click(centre_of(field));
    pointer->type(QStringLiteral("ñandú áéíóú ¿?"));
    EXPECT_EQ(field->text(), QStringLiteral("ñandú áéíóú ¿?"));
    pointer->key(Qt::Key_Backspace);
    // The key carries the text "\r", as a real Enter does, so the field has to submit instead of
    // inserting it.
    pointer->key(Qt::Key_Return, "\r");
    EXPECT_EQ(field->text(), QStringLiteral("ñandú áéíóú ¿"));  // Enter adds no line
    EXPECT_EQ(submitted, QStringList{QStringLiteral("ñandú áéíóú ¿")});

    // A long text keeps the caret in view; a limit stops typing; pasted lines fold.
    field->set_text(QString(60, 'm'));
    EXPECT_EQ(field->text().size(), 60);
    field->set_max_length(5);
    field->set_text("");
    pointer->click(centre_of(field));
    pointer->type("abcdefg");
    EXPECT_EQ(field->text(), "abcde");
    // A limit of 0 means none: the seven characters set next come through whole, although the
    // limit was 5 before.
    field->set_max_length(0);
    field->set_text("uno\ndos");
    EXPECT_EQ(field->text(), "uno dos");
}

TEST_F(WidgetsTest, TooltipShowsAfterTheDelayAndHidesOnLeave) {
    Button* b = Ui::button("Salir", "Abandonas la partida");
    b->setParentItem(screen());
    b->setPos(500, 500);
    spin(10);
    pointer->move(centre_of(b));
    spin(100);
    // After 100 ms the tooltip must still be absent and after 700 ms in all it must show, so the
    // delay has to lie between the two.
    EXPECT_EQ(Tooltip::shown(&view->design()), nullptr);
    spin(600);
    Tooltip* tip = Tooltip::shown(&view->design());
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->text(), "Abandonas la partida");
    EXPECT_GT(tip->zValue(), 126);
    // Accepting no button lets clicks pass to whatever lies under the tooltip.
    EXPECT_EQ(tip->acceptedMouseButtons(), Qt::NoButton);
    pointer->move(QPointF(50, 50));
    // Checked without running the event loop, so leaving the button must hide the tooltip at once.
    EXPECT_EQ(Tooltip::shown(&view->design()), nullptr);

    // A button that goes away while its tooltip shows takes the tooltip along,
    // also when its screen left the scene first.
    for (const bool screen_left_first : {false, true}) {
        pointer->move(centre_of(b));
        spin(700);
        ASSERT_TRUE(Tooltip::shown(&view->design()));
        // A removed item belongs to the caller, so the screen is added back below before the next
        // button is placed on it.
        if (screen_left_first) view->design().removeItem(screen());
        delete b;
        EXPECT_EQ(Tooltip::shown(&view->design()), nullptr) << screen_left_first;
        if (screen_left_first) view->design().addItem(screen());
        b = Ui::button("Salir", "Abandonas la partida");
        b->setParentItem(screen());
        b->setPos(500, 500);
        // Moves off the new button, so that the next round enters it afresh and starts the delay
        // again.
        pointer->move(QPointF(50, 50));
        spin(10);
    }
}

TEST_F(WidgetsTest, CheckBoxesAndButtonsByMouseAndKeys) {
    auto* box = new CheckBox("Líneas de escaneo", 26, screen());
    box->setPos(200, 200);
    std::vector<bool> toggles;
    QObject::connect(box, &CheckBox::toggled, [&](bool on) { toggles.push_back(on); });
    pointer->click(centre_of(box));
    EXPECT_TRUE(box->checked());
    pointer->key(Qt::Key_Space, " ");  // it has the focus now
    EXPECT_FALSE(box->checked());
    EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
    box->set_checked(true);  // from code: no signal
    EXPECT_EQ(toggles.size(), 2u);

    // A press that ends outside the button is no click.
    Button* b = Ui::button("Jugar");
    b->setParentItem(screen());
    b->setPos(600, 200);
    int clicks = 0;
    QObject::connect(b, &ButtonBase::pressed, [&] { ++clicks; });
    pointer->press(centre_of(b));
    pointer->release(QPointF(50, 50));
    EXPECT_EQ(clicks, 0);
    pointer->click(centre_of(b));
    EXPECT_EQ(clicks, 1);
    EXPECT_GE(b->size().height(), 56);
}

TEST_F(WidgetsTest, LabelsShowPlainTextAndWrap) {
    Label* name = Ui::label("<b>Ana</b> &amp;", 24);
    const QFontMetricsF m(name->font_used());
    EXPECT_EQ(name->text(), "<b>Ana</b> &amp;");
    // Measured on the literal characters, tags and entity included. If the markup were
    // interpreted, the label would be narrower.
    EXPECT_EQ(name->effectiveSizeHint(Qt::PreferredSize).width(),
              std::ceil(m.horizontalAdvance("<b>Ana</b> &amp;")));
    // The last argument sets the preferred width, although a single "x" needs far less.
    EXPECT_EQ(Ui::label("x", 24, Art::pal("hueso"), false, 200)->effectiveSizeHint(Qt::PreferredSize).width(),
              200);

    const QString text = "Las almas se venden caras en el casino del Diablo, y nadie vuelve igual";
    Label* para = Ui::label(text, 24, Art::pal("hueso"), true);
    const double one = std::ceil(QFontMetricsF(para->font_used()).height());
    // At 5000 wide the text fits on one line, which gives the height to compare with; at 200 it
    // must need at least three.
    const double wide = para->effectiveSizeHint(Qt::PreferredSize, QSizeF(5000, -1)).height();
    const double narrow = para->effectiveSizeHint(Qt::PreferredSize, QSizeF(200, -1)).height();
    EXPECT_EQ(wide, one);
    EXPECT_GE(narrow, 3 * one);
    // A word longer than the line breaks inside itself.
    Label* word = Ui::label(QString(40, 'x'), 24, Art::pal("hueso"), true);
    EXPECT_GE(word->effectiveSizeHint(Qt::PreferredSize, QSizeF(100, -1)).height(), 2 * one);
    // These labels were given no parent, so the test deletes them itself.
    delete name;
    delete para;
    delete word;
}

TEST_F(WidgetsTest, ScrollAndGridContainers) {
    auto* grid = new GridBox(3, 10);
    for (int i = 0; i < 7; ++i) {
        auto* cell = new Button(QString::number(i), 24, 40);
        cell->setMinimumWidth(100);
        grid->add(cell);
    }
    // Seven cells in three columns fill rows of 3, 3 and 1.
    EXPECT_EQ(grid->grid()->rowCount(), 3);
    EXPECT_EQ(grid->grid()->columnCount(), 3);
    auto* scroll = new ScrollBox(QSizeF(400, 120), screen());
    scroll->setPos(100, 100);
    scroll->set_content(grid);
    EXPECT_GT(scroll->max_scroll(), 0);
    const QPointF at = view->mapFromScene(QPointF(200, 150));
    // A delta of -120 is one wheel notch towards the user. The event goes to the viewport, so the
    // scene point is first mapped to viewport coordinates.
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    // One notch scrolls by 60, or less if the content ends sooner.
    EXPECT_NEAR(scroll->scroll(), std::min(60.0, scroll->max_scroll()), 1e-9);
    scroll->set_scroll(1e6);
    EXPECT_EQ(scroll->scroll(), scroll->max_scroll());
    // Scrolling moves the content up inside the box, so the offset appears as a negative y.
    EXPECT_EQ(grid->pos().y(), -scroll->max_scroll());
    EXPECT_TRUE(scroll->flags() & QGraphicsItem::ItemClipsChildrenToShape);
}

}  // namespace
}  // namespace vesko

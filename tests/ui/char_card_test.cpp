/*
 * Builds character cards and checks their layout, texts, step buttons, colours and painted pixels.
 * The helpers reach into the card's list by position: row 0 is the title, row 1 the portrait with
 * its optional step buttons, row 2 the name with the ability's name, and row 3 the ability's
 * description. A change in that order breaks the helpers before it breaks any single check. Most
 * cards are parented to the fixture's screen; the last test keeps its two cards without a parent
 * and deletes them itself.
 */
#include "ui/kit/char_card.h"

#include "core/avatar.h"
#include "kit_fixture.h"
#include "paint_log.h"
#include "ui/kit/ui.h"

namespace vesko {
namespace {

using testing::KitTest;
using testing::spin;

using CharCardTest = KitTest;

QString utf8(std::string_view s) {
    // A string_view need not end in a NUL, so the length is passed along.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Row i of the card's list.
QGraphicsWidget* row(CharCard* card, int i) {
    return dynamic_cast<QGraphicsWidget*>(card->list()->list()->itemAt(i));
}

Label* label(CharCard* card, int i) {
    // Gives null when the row is not a Label. Callers use the result unchecked, so they must ask
    // for rows 0, 2 or 3.
    return dynamic_cast<Label*>(row(card, i));
}

// The items of the portrait row, in order.
std::vector<QGraphicsWidget*> portrait_row(CharCard* card) {
    auto* r = dynamic_cast<ListBox*>(row(card, 1));
    std::vector<QGraphicsWidget*> out;
    // If row 1 is not a ListBox the result is empty, and the size assertion in the calling test
    // stops it before any item is used.
    for (int i = 0; r && i < r->list()->count(); ++i)
        out.push_back(dynamic_cast<QGraphicsWidget*>(r->list()->itemAt(i)));
    return out;
}

double centre_x(QGraphicsWidget* w) {
    // Scene coordinates let items with different parents be compared.
    return w->mapToScene(w->rect().center()).x();
}

TEST_F(CharCardTest, WithoutStepThePortraitStandsAloneCentred) {
    CharCard* card = CharCard::make(2, "Bot", false, 152);
    card->setParentItem(screen());
    // The list is the card's only direct child, so anything added to the card has to go through
    // it.
    EXPECT_EQ(card->childItems(), QList<QGraphicsItem*>{card->list()});
    ASSERT_EQ(card->list()->list()->count(), 4);
    const std::vector<QGraphicsWidget*> items = portrait_row(card);
    ASSERT_EQ(items.size(), 1u);
    QGraphicsWidget* box = items[0];
    EXPECT_EQ(box->size(), QSizeF(152, 152));
    EXPECT_NEAR(centre_x(box), centre_x(card), 1);
    ASSERT_EQ(box->childItems().size(), 1);
    auto* art = dynamic_cast<ArtRect*>(box->childItems()[0]);
    ASSERT_TRUE(art);
    EXPECT_EQ(art->id(), utf8(Avatar::IDS[2]) + "_idle");
    // Fitted with its proportions: one side fills 152, the other is centred.
    const QSizeF img = art->image().size();
    EXPECT_NEAR(art->size().width() / art->size().height(), img.width() / img.height(), 1e-6);
    EXPECT_NEAR(std::max(art->size().width(), art->size().height()), 152, 1e-6);
    // Twice the offset plus the size equals the box only when both margins are equal: art 100 wide
    // would sit at 26, and 26 * 2 + 100 = 152.
    EXPECT_NEAR(art->pos().x() * 2 + art->size().width(), 152, 1e-6);
    EXPECT_NEAR(art->pos().y() * 2 + art->size().height(), 152, 1e-6);

    EXPECT_EQ(label(card, 2)->text(), utf8(Avatar::NAMES[2]) + " · " + utf8(Avatar::ABILITIES[2].first));
    EXPECT_EQ(label(card, 3)->text(), utf8(Avatar::ABILITIES[2].second));
    EXPECT_GE(row(card, 3)->size().height(), 50);
    // The text row is at least 300 wide. The bound below allows 380 for the card: those 300, then
    // 2 of border and 8 of margin on each side, then 60 of slack.
    EXPECT_GE(row(card, 3)->size().width(), 152 + 148);
    // The ability text wraps inside the card instead of widening it.
    EXPECT_LE(card->size().width(), 152 + 148 + 2 * (2 + 8) + 60);

    // A control appended by the caller goes below the four rows, inside the card.
    const QSizeF before = card->size();
    Button* remove = Ui::button("Quitar");
    card->list()->add(remove, Qt::AlignHCenter);
    // Lets the event loop run so that the layout takes in the new button before the sizes are
    // read.
    spin(10);
    EXPECT_GE(card->size().height(), before.height() + 2 + remove->size().height());
    EXPECT_TRUE(card->sceneBoundingRect().contains(remove->sceneBoundingRect()));
}

TEST_F(CharCardTest, StepButtonsCallBackWithTheDirection) {
    std::vector<int> steps;
    CharCard* card = CharCard::make(0, "Jugador 1", false, 112, [&](int d) { steps.push_back(d); });
    card->setParentItem(screen());
    card->setPos(400, 200);
    const std::vector<QGraphicsWidget*> items = portrait_row(card);
    // Stops the test here if the callback did not bring the two buttons, since items 0 and 2 are
    // used next.
    ASSERT_EQ(items.size(), 3u);
    auto* prev = dynamic_cast<Button*>(items[0]);
    auto* next = dynamic_cast<Button*>(items[2]);
    ASSERT_TRUE(prev && next);
    EXPECT_EQ(prev->text(), "◀");
    EXPECT_EQ(next->text(), "▶");
    EXPECT_EQ(prev->tip(), "Personaje anterior");
    EXPECT_EQ(next->tip(), "Personaje siguiente");
    for (Button* b : {prev, next}) {
        // A button that takes no focus leaves it where it was when clicked; the last check of this
        // test confirms that after three real clicks.
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        EXPECT_GE(b->size().width(), 58);
        EXPECT_GE(b->size().height(), 76);
        EXPECT_NEAR(b->mapToScene(b->rect().center()).y(),
                    items[1]->mapToScene(items[1]->rect().center()).y(), 1);
    }
    // Both items belong to the same row, so local coordinates are enough. QRectF::right() is x
    // plus width, which makes the difference the exact gap.
    EXPECT_NEAR(items[1]->pos().x() - prev->geometry().right(), 6, 1e-6);
    pointer->click(prev->mapToScene(prev->rect().center()));
    pointer->click(next->mapToScene(next->rect().center()));
    pointer->click(next->mapToScene(next->rect().center()));
    spin(10);
    // One click on the left button and two on the right one, reported in click order.
    EXPECT_EQ(steps, (std::vector<int>{-1, 1, 1}));
    EXPECT_FALSE(prev->hasFocus() || next->hasFocus());
}

TEST_F(CharCardTest, ALongTitleIsCutAtTheCardsWidth) {
    CharCard* short_card = CharCard::make(1, "Bot", false, 120);
    const QString long_title = "Un título larguísimo que no cabe de ninguna manera en la carta del personaje";
    CharCard* long_card = CharCard::make(1, long_title, false, 120);
    short_card->setParentItem(screen());
    long_card->setParentItem(screen());
    EXPECT_EQ(long_card->size(), short_card->size());
    Label* title = label(long_card, 0);
    // The label keeps the whole string; only its painting is cut.
    EXPECT_EQ(title->text(), long_title);
    EXPECT_LE(title->geometry().right(), long_card->list()->size().width() + 1e-6);
    // Proves that the title is really too long for its label in the font used. Without this the
    // pixel check below could pass with nothing to cut.
    EXPECT_GT(QFontMetricsF(title->font_used()).horizontalAdvance(long_title), title->size().width());
    // Nothing painted beyond the title's width.
    QImage img(title->size().toSize() + QSize(200, 0), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, which would otherwise be counted as paint.
    img.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&img);
        title->paint(&p, nullptr, nullptr);
    }
    // The image is 200 pixels wider than the title, so paint that spills over lands in columns
    // counted as beyond. The count inside must be above zero, or a label that paints nothing would
    // pass.
    int inside = 0, beyond = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            (x < title->size().width() ? inside : beyond) += qAlpha(img.pixel(x, y)) > 0;
    EXPECT_GT(inside, 0);
    EXPECT_EQ(beyond, 0);
}

TEST_F(CharCardTest, TheOwnCardDiffersOnlyByPrefixColourAndBorder) {
    CharCard* mine = CharCard::make(5, "Jugador 1", true, 152);
    CharCard* other = CharCard::make(5, "Jugador 1", false, 152);
    EXPECT_EQ(label(mine, 0)->text(), "TÚ · Jugador 1");
    EXPECT_EQ(label(other, 0)->text(), "Jugador 1");
    EXPECT_EQ(label(mine, 0)->color(), Art::pal("amarillo"));
    EXPECT_EQ(label(other, 0)->color(), Art::pal("hueso"));
    for (int i : {2, 3}) {
        EXPECT_EQ(label(mine, i)->text(), label(other, i)->text());
        EXPECT_EQ(label(mine, i)->color(), Art::pal("hueso"));
        EXPECT_EQ(label(other, i)->color(), Art::pal("hueso"));
    }
    EXPECT_EQ(label(mine, 2)->font_used().pixelSize(), 24);
    EXPECT_EQ(label(mine, 3)->font_used().pixelSize(), 21);
    EXPECT_EQ(mine->list()->size(), other->list()->size());

    const StyleBox& a = mine->frame();
    const StyleBox& b = other->frame();
    EXPECT_EQ(a.bg, b.bg);
    // rgb() leaves the alpha out, so colour and opacity are checked apart, the opacity with a
    // tolerance for rounding.
    EXPECT_EQ(a.bg.rgb(), Art::pal("cripta").rgb());
    EXPECT_NEAR(a.bg.alphaF(), 0.88, 0.01);
    EXPECT_EQ(a.margin, 8);
    EXPECT_EQ(b.margin, 8);
    // A border of 5 against 2 adds 3 on each side, which is the 6 by 6 difference in card size
    // checked below.
    EXPECT_EQ(a.bw, 5);
    EXPECT_EQ(a.border, Art::pal("amarillo"));
    EXPECT_EQ(b.bw, 2);
    EXPECT_EQ(b.border.rgb(), Art::pal("ceniza").rgb());
    EXPECT_NEAR(b.border.alphaF(), 0.5, 0.01);
    // The thicker border only moves the content in.
    EXPECT_EQ(mine->size() - other->size(), QSizeF(6, 6));
    const QImage img = testing::render(*mine, mine->size().toSize());
    // With a border of 5 the columns 0 to 4 are yellow, so x = 4 is its innermost column.
    EXPECT_EQ(img.pixel(4, 60), Art::pal("amarillo").rgb());
    // Neither card was given a parent, so the test owns both.
    delete mine;
    delete other;
}

}  // namespace
}  // namespace vesko

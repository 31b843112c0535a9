/*
 * Builds the character card as a vertical list of rows inside a drawn frame. make chooses the
 * frame, fills the list from top to bottom and sizes the card last, once the rows can report their
 * sizes. The text rows use CardText, whose modes decide whether a long text may widen the card, is
 * cut, or wraps and grows in height. Stepping is left to the caller: the buttons just call on_step
 * with a direction and the card itself does not change.
 */
#include "ui/kit/char_card.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "core/avatar.h"
#include "ui/kit/art.h"
#include "ui/kit/ui.h"

namespace vesko {

namespace {

QString utf8(std::string_view s) {
    // A string_view need not end in a zero byte, so its length is passed along.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QColor with_alpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// Text centred in the width the card gives it. A `CLIP` line asks only for its
// minimum width, so a long text is cut at the card's edge instead of widening
// the card; a `WRAP` paragraph breaks between words at the card's width.
class CardText : public Label {
  public:
    enum Mode { LINE, CLIP, WRAP };
    CardText(const QString& text, int size, QColor color, Mode mode, double min_w = 0, double min_h = 0)
        : Label(text, size, color, mode == WRAP, min_w), _mode(mode), _min_w(min_w), _min_h(min_h) {
        updateGeometry();  // the size hints cached while Label was being built are Label's
    }

    void paint(QPainter* p, const QStyleOptionGraphicsItem* o, QWidget* w) override {
        if (_mode == LINE) return centred_line(p);
        if (_mode == CLIP) {
            // A text that fits is centred; only one that is too wide falls through to the clipped
            // drawing.
            if (QFontMetricsF(font_used()).horizontalAdvance(text()) <= size().width())
                return centred_line(p);
            p->save();
            p->setClipRect(rect());
            Label::paint(p, o, w);  // from the left edge, cut at the right one
            p->restore();
            return;
        }
        p->setPen(color());
        p->setFont(font_used());
        // The layout is rebuilt at the width actually granted, which may differ from the one
        // sizeHint measured with.
        QTextLayout layout(text(), font_used());
        lay_out(layout, size().width());
        layout.draw(p, QPointF(0, 0));
    }

  protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override {
        if (which == Qt::MaximumSize || _mode == LINE) return Label::sizeHint(which, constraint);
        const double lh = QFontMetricsF(font_used()).height();
        if (_mode == CLIP) return {_min_w, std::ceil(lh)};
        const double w = constraint.width() > 0 ? constraint.width() : _min_w;
        QTextLayout layout(text(), font_used());
        const int lines = std::max(1, lay_out(layout, w));
        return {w, std::max(_min_h, std::ceil(lines * lh))};
    }

  private:
    void centred_line(QPainter* p) {
        p->setPen(color());
        p->setFont(font_used());
        p->drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
    // Lays the paragraph out centred in lines of `width`; returns the number of lines.
    static int lay_out(QTextLayout& layout, double width) {
        QTextOption o(Qt::AlignHCenter);
        o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(o);
        const double lh = QFontMetricsF(layout.font()).height();
        int n = 0;
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(width);
            l.setPosition(QPointF(0, n * lh));
            ++n;
        }
        layout.endLayout();
        return n;
    }
    Mode _mode;
    double _min_w, _min_h;
};

// The portrait: the art fitted into size x size with its proportions kept, centred.
QGraphicsWidget* portrait(const QString& id, int size) {
    auto* box = new QGraphicsWidget();
    box->setAcceptedMouseButtons(Qt::NoButton);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Minimum, preferred and maximum are all equal, so the row keeps its size whatever the
    // picture's shape, or with no picture at all.
    box->setMinimumSize(size, size);
    box->setPreferredSize(size, size);
    box->setMaximumSize(size, size);
    ArtRect* art = Art::rect(id, 0, box);
    const QSizeF img = art->image().size();
    // The smaller ratio makes both sides fit: a 200x100 image in a size of 80 gives min(0.4, 0.8)
    // = 0.4, so 80x40 placed at (0, 20). An empty image gets 0, which avoids dividing by zero.
    const double k = img.isEmpty() ? 0 : std::min(size / img.width(), size / img.height());
    const QSizeF fit = img * k;
    art->resize(fit);
    art->setPos((size - fit.width()) / 2, (size - fit.height()) / 2);
    return box;
}

Button* step_button(const QString& text, const QString& tip, int dir,
                    const std::function<void(int)>& on_step) {
    Button* b = Ui::button(text, tip, 34, 76);
    b->setMinimumWidth(58);
    b->setFocusPolicy(Qt::NoFocus);
    // The lambda holds its own copy of on_step, so the callback outlives the call to make; with b
    // as context the connection ends with the button.
    QObject::connect(b, &ButtonBase::pressed, b, [on_step, dir] { on_step(dir); });
    return b;
}

}  // namespace

CharCard::CharCard(const StyleBox& frame) : _frame(frame), _list(new ListBox(Qt::Vertical, 2)) {
    setAcceptedMouseButtons(Qt::NoButton);
    auto* l = new QGraphicsLinearLayout(Qt::Vertical, this);
    // Insets the rows past the border and margin that paint draws: 5 + 8 = 13 for the viewer's own
    // card, 2 + 8 = 10 for the others.
    const double pad = frame.bw + frame.margin;
    l->setContentsMargins(pad, pad, pad, pad);
    l->addItem(_list);
}

CharCard* CharCard::make(int av, const QString& title, bool you, int size, std::function<void(int)> on_step) {
    const QColor amarillo = Art::pal("amarillo"), hueso = Art::pal("hueso");
    const StyleBox frame =
        you ? Fx::box(with_alpha(Art::pal("cripta"), 0.88), amarillo, 5, 8)
            : Fx::box(with_alpha(Art::pal("cripta"), 0.88), with_alpha(Art::pal("ceniza"), 0.5), 2, 8);
    auto* card = new CharCard(frame);
    ListBox* list = card->list();
    // The least width of the title and the ability text, which keeps long ones from setting the
    // card's width: a portrait of 100 gives 248.
    const double min_w = size + 148;

    list->add(new CardText(you ? QStringLiteral("TÚ · ") + title : title, 24, you ? amarillo : hueso,
                           CardText::CLIP, min_w));

    // Guards the table lookups below. An index out of range, such as -1, gets an empty portrait id
    // and empty ability texts.
    const bool known = av >= 0 && av < Avatar::CHARS;
    auto* row = new ListBox(Qt::Horizontal, 6);
    row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (on_step)
        row->add(step_button(QStringLiteral("◀"), QStringLiteral("Personaje anterior"), -1, on_step),
                 Qt::AlignVCenter);
    row->add(portrait(known ? utf8(Avatar::IDS[av]) + QStringLiteral("_idle") : QString(), size),
             Qt::AlignCenter);
    if (on_step)
        row->add(step_button(QStringLiteral("▶"), QStringLiteral("Personaje siguiente"), +1, on_step),
                 Qt::AlignVCenter);
    list->add(row, Qt::AlignHCenter);

    const auto ability = known ? Avatar::ABILITIES[av] : std::pair<std::string_view, std::string_view>();
    // The two-argument arg fills both places in one pass, so a percent sign in the name cannot be
    // taken for a placeholder.
    list->add(new CardText(QStringLiteral("%1 · %2").arg(utf8(Avatar::name_of(av)), utf8(ability.first)), 24,
                           hueso, CardText::LINE));
    // The minimum height of 50 keeps the card from shrinking when the ability's text is short.
    list->add(new CardText(utf8(ability.second), 21, hueso, CardText::WRAP, min_w, 50));

    card->resize(card->effectiveSizeHint(Qt::PreferredSize));
    return card;
}

void CharCard::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    // Child items are drawn after their parent, so the rows appear on top of this frame.
    _frame.paint(p, rect());
}

}  // namespace vesko

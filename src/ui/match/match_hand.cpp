// The hand of the match table, the card detail panel and the garbled text
// of a viewer without eyes.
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

// Every pixel the mean of a 5 x 5 grid of samples a fixed share of the item's
// size apart: the blur of a card seen without eyes. Worked out once per change.
class CardBlur : public QGraphicsEffect {
  public:
    // The step is 1.4 % of each side, so the blur grows with the card. At a width of 200 it is 2.8
    // pixels, and the samples lie about 6 and 3 pixels to either side of the centre.
    explicit CardBlur(QSizeF card) : _step(0.014 * card.width(), 0.014 * card.height()) {}

  protected:
    // Only a change of the card's content drops the cached image. Other changes, such as a move,
    // reuse it, which keeps the hover animation cheap.
    void sourceChanged(ChangeFlags flags) override {
        if (flags & SourceInvalidated) _cache = QImage();
    }
    void draw(QPainter* p) override {
        QPoint offset;
        // Logical coordinates keep the pixmap in the item's own space, so the painter's transform
        // still applies when it is drawn. `offset` is where its top left corner belongs.
        const QPixmap px = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
        // The size is compared too, so a cached image of other dimensions is never drawn.
        if (_cache.isNull() || _cache.size() != px.size()) _cache = blur(px.toImage());
        p->drawImage(offset, _cache);
    }

  private:
    QImage blur(const QImage& src) const {
        // Premultiplied colours can be averaged channel by channel without transparent pixels
        // bleeding their hidden colour into the edge.
        const QImage in = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const int w = in.width(), h = in.height();
        // An empty image must leave here: the clamps below would get an upper bound of -1, under
        // their lower bound.
        if (w == 0 || h == 0) return in;
        // The grid is separable: five samples across, then five down.
        const auto pass = [&](const QImage& from, double dx, double dy) {
            QImage out(from.size(), QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < h; ++y) {
                auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
                for (int x = 0; x < w; ++x) {
                    int r = 0, g = 0, b = 0, a = 0;
                    for (int k = -2; k <= 2; ++k) {
                        // Samples beyond the border repeat the edge pixel, so the divisor is 5
                        // everywhere and the edges do not darken.
                        const int sx = std::clamp(int(std::lround(x + k * dx)), 0, w - 1);
                        const int sy = std::clamp(int(std::lround(y + k * dy)), 0, h - 1);
                        const QRgb c = reinterpret_cast<const QRgb*>(from.constScanLine(sy))[sx];
                        r += qRed(c), g += qGreen(c), b += qBlue(c), a += qAlpha(c);
                    }
                    // Five channels of at most 255 sum to 1275, so each result fits a byte.
                    // Rounding down alike in all four keeps every colour at or below its alpha, as
                    // the premultiplied format requires.
                    row[x] = qRgba(r / 5, g / 5, b / 5, a / 5);
                }
            }
            return out;
        };
        // The second pass reads the output of the first, so each pixel averages 25 samples at the
        // cost of ten reads.
        return pass(pass(in, _step.width(), 0), 0, _step.height());
    }
    QSizeF _step;
    QImage _cache;
};

// A card of the hand: the feel service decorates it (tilt, glow) and the
// screen gets its hover and press.
class HandCard : public ArtRect {
  public:
    // A face-down card takes neither hover nor clicks, so it cannot open the detail panel or start
    // a play.
    HandCard(const QString& art, bool face, QGraphicsItem* parent) : ArtRect(art, 0, parent) {
        setProperty("hand_card", true);
        setAcceptHoverEvents(face);
        setAcceptedMouseButtons(face ? Qt::LeftButton : Qt::NoButton);
    }
    // Filled in by _build_hand() for face-up cards; an empty one is skipped.
    std::function<void()> on_enter, on_leave, on_press;

  protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* e) override {
        if (on_enter) on_enter();
        ArtRect::hoverEnterEvent(e);
    }
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* e) override {
        if (on_leave) on_leave();
        ArtRect::hoverLeaveEvent(e);
    }
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override {
        // Accepting keeps the press from going on to the items beneath, such as a neighbouring
        // card that this one overlaps.
        e->accept();
        if (on_press) on_press();
    }
};

// The card detail panel: its own frame in the card's colour.
class InfoPanel : public QGraphicsWidget {
  public:
    InfoPanel(QColor border, QGraphicsItem* parent) : QGraphicsWidget(parent), _border(border) {
        // Clicks pass through the panel to what lies under it.
        setAcceptedMouseButtons(Qt::NoButton);
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        QColor bg = Art::pal("cripta");
        bg.setAlphaF(0.97f);
        p->setRenderHint(QPainter::Antialiasing);
        Fx::box(bg, _border, 4, 10, 6).paint(p, rect());
    }

  private:
    QColor _border;
};

}  // namespace

// Creates the hand's items under `dyn` from the view. `mine` says whether the viewer may act, and
// marks for playable cards appear only if no other decision is pending.
void MatchScreen::_build_hand(const View& v, bool mine) {
    const bool turn = mine && game->pending().empty();
    const int n = int(v.hand.size());
    // With several people at one screen, the hand is face up only for the viewer who must decide
    // now. Online or with a single person it always is.
    hand_visible = online || _humans() <= 1 || (viewer >= 0 && viewer == game->waiting_for());
    auto* area = new Area(QRectF(HAND_X, HAND_Y, HAND_W, CARD_H), dyn);
    area->setObjectName(QStringLiteral("hand"));
    ui_nodes[QStringLiteral("hand")] = area;

    // A card counts as playable in any of three roles: the card played, the one played with it, or
    // the one named as `meta`.
    std::set<std::string> playable;
    if (turn)
        for (const Action& a : game->legal_actions())
            if (a.type == "play")
                for (const auto* f : {&a.card, &a.with, &a.meta})
                    if (*f) playable.insert(**f);

    // Cards sit 200 apart until they would spread too far, then move closer: five cards keep 200
    // (868 / 4 = 217), eight get 868 / 7 = 124. The first and last are thus never more than 868
    // apart, and the row is centred in the hand area.
    const double step = n <= 1 ? CARD_W : std::min(200.0, 868.0 / (n - 1));
    const double width = CARD_W + step * std::max(0, n - 1);
    const double left = HAND_X + (HAND_W - width) / 2;
    const int cost = _pact_cost(v);
    const bool blind = !v.senses[OJOS];
    for (int k = 0; k < n; ++k) {
        const std::string id(v.hand[k].id());
        const QString qid = QString::fromStdString(id);
        // Made from the position and the id; _on_card() stores this same key in `revealed` when a
        // blurred card is clicked.
        const QString key = hand_key(k, qid);
        const CardDef* def = Cards::def(id);
        // Face-down cards share one colour, since the family colour would hint at what they are.
        const QColor fam = hand_visible ? hex(CardText::family_color(id)) : Art::pal("naranja");
        auto* card = new HandCard(hand_visible ? qid : QStringLiteral("reverso_mundana"), hand_visible, dyn);
        card->setObjectName(QStringLiteral("card:") + qid);
        card->setProperty("family_color", fam);
        card->setGeometry(left + k * step, HAND_Y, CARD_W, CARD_H);
        card->setZValue(0);
        // With several copies of a card in hand, the entry keeps the first one.
        if (!ui_nodes.count(QStringLiteral("card:") + qid)) ui_nodes[QStringLiteral("card:") + qid] = card;
        // A face-down card is finished here, with no name, cost, marks or callbacks.
        if (!hand_visible) continue;

        auto* frame = Art::rect(QStringLiteral("marco_") + qs(def ? def->family : "mundana"), 0, card);
        frame->setGeometry(0, 0, CARD_W, CARD_H);
        auto* name_bg = new QGraphicsRectItem(8, 238, 176, 34, card);
        name_bg->setBrush(QColor(0, 0, 0, qRound(0.72 * 255)));
        name_bg->setPen(QPen(fam, 2));
        auto* name = text_at(card, QString::fromStdString(CardText::name_of(id)), QRectF(8, 238, 176, 34), 26,
                             Art::pal("hueso"), Qt::AlignCenter);
        name->set_elide(true);
        auto* disc = new QGraphicsEllipseItem(8, 8, 40, 40, card);
        disc->setBrush(fam);
        disc->setPen(Qt::NoPen);
        text_at(card, QString::fromStdString(CardText::cost_badge(id, cost)), QRectF(8, 8, 40, 40), 30,
                Art::pal("cripta"), Qt::AlignCenter);
        // From seven cards on the overlap hides too much of each name strip, so only the last
        // card, which nothing covers, shows its name all the time. The others show it on hover.
        const bool covered = n > 6 && k < n - 1;
        if (covered) {
            name->hide();
            name_bg->hide();
        }
        // During the viewer's turn a card is either darkened or outlined in yellow; outside it
        // neither mark is drawn.
        if (turn && !playable.count(id)) {
            auto* dark = new QGraphicsRectItem(0, 0, CARD_W, CARD_H, card);
            dark->setBrush(QColor(0, 0, 0, qRound(0.55 * 255)));
            dark->setPen(Qt::NoPen);
        } else if (turn) {
            auto* glow = new QGraphicsRectItem(-8.5, -8.5, CARD_W + 17, CARD_H + 17, card);
            glow->setPen(QPen(Art::pal("amarillo"), 5));
            glow->setBrush(Qt::NoBrush);
        }
        // Decided when the hand is built, so revealing a card shows only after a rebuild, which is
        // why _on_card() refreshes after storing the key.
        const bool blurred = blind && !revealed.count(key);
        if (blurred) card->setGraphicsEffect(new CardBlur(QSizeF(CARD_W, CARD_H)));

        // The callbacks hold a guarded pointer, so a card already deleted is left alone.
        QPointer<HandCard> self = card;
        const double home_y = HAND_Y;
        card->on_enter = [this, self, name, name_bg, covered, qid, blurred, home_y] {
            if (!self) return;
            if (covered) {
                name->show();
                name_bg->show();
            }
            // Above the neighbours, which lie at 0, so the hovered card is seen whole.
            self->setZValue(20);
            // While a target is being chosen the card comes to the front but does not rise or open
            // its details.
            if (_targeting) return;
            auto* a = new QVariantAnimation(self);
            // Starts from the present height and not from the resting one, as the card may still
            // be on its way down. The animation is a child of the card and goes with it.
            a->setStartValue(self->y());
            a->setEndValue(home_y - 44);
            a->setDuration(Clock::ms(0.08));
            connect(a, &QVariantAnimation::valueChanged, self,
                    [s = self.data()](const QVariant& y) { s->setY(y.toDouble()); });
            a->start(QAbstractAnimation::DeleteWhenStopped);
            _show_info(qid, blurred);
        };
        card->on_leave = [this, self, name, name_bg, covered, home_y] {
            if (!self) return;
            if (covered) {
                name->hide();
                name_bg->hide();
            }
            // Back among its neighbours at once, while the slide down still runs.
            self->setZValue(0);
            auto* a = new QVariantAnimation(self);
            a->setStartValue(self->y());
            a->setEndValue(home_y);
            a->setDuration(Clock::ms(0.08));
            connect(a, &QVariantAnimation::valueChanged, self,
                    [s = self.data()](const QVariant& y) { s->setY(y.toDouble()); });
            a->start(QAbstractAnimation::DeleteWhenStopped);
            _close_info();
        };
        // Captures the id and the key by value, since both are locals of the loop.
        card->on_press = [this, qid, key] { _on_card(qid, key); };
    }
}

// ---- card detail

void MatchScreen::_close_info() {
    // Hidden at once but deleted later, from the event loop, so a panel can be closed in the
    // middle of event handling.
    if (_info) {
        _info->hide();
        _info->deleteLater();
    }
    // The delayed placement in _show_info() compares against this pointer, so clearing it also
    // cancels a placement still to come.
    _info = nullptr;
}

// Replaces any open panel, so at most one is current. Without a view or a game the old one is
// closed and nothing opens.
void MatchScreen::_show_info(const QString& card, bool blurred) {
    _close_info();
    if (!_last_view || !game) return;
    const View& v = *_last_view;
    const std::string id = card.toStdString();
    // Takes the same pact cost as the badge in _build_hand(), so panel and card agree.
    const CardInfo info = CardText::info(id, _pact_cost(v));
    const QColor colour = hex(info.color);
    auto* panel = new InfoPanel(colour, info_layer);
    auto* list = new ListBox(Qt::Vertical, 6, panel);
    auto* lay = new QGraphicsLinearLayout(Qt::Vertical, panel);
    lay->setContentsMargins(14, 14, 14, 14);
    lay->addItem(list);
    panel->setMinimumWidth(INFO_W);

    auto* head = new ListBox(Qt::Horizontal, 0);
    // A family without a text entry falls back to the common card back.
    const FamilyText* fam = CardText::FAMILY.find(info.family);
    auto* back = Art::rect(qs(fam ? fam->back : "reverso_mundana"), 0);
    back->setMinimumSize(36, 54);
    back->setMaximumSize(36, 54);
    head->add(back, Qt::AlignVCenter);
    head->add(new TextBox(QStringLiteral("  ") + QString::fromStdString(info.name), 34, colour),
              Qt::AlignVCenter);
    list->add(head);
    const double wrap = 890;
    const auto line = [&](const QString& text, int size, QColor c) {
        list->add(new TextBox(text, size, c, wrap));
    };
    line(QStringLiteral("%1 · Carta %2 · Cuesta: %3")
             .arg(QString::fromStdString(info.type_label), QString::fromStdString(info.family_label),
                  QString::fromStdString(info.cost)),
         22, Art::pal("ceniza"));
    const QString rules = QString::fromStdString(info.text);
    // Only the rules are garbled; name, type, cost and target line stay readable even without
    // eyes.
    line(blurred ? garble(rules) : rules, 26, Art::pal("hueso"));
    // The explanation of the term is left out for a blurred card, since in clear text it would
    // give away part of the garbled rules.
    if (!blurred && CardText::RESCATE.contains(id))
        if (const auto* term = CardText::TERMS.find("rescate")) line(qs(*term), 22, Art::pal("naranja"));
    if (!info.who.empty())
        line(QStringLiteral("A quién: ") + QString::fromStdString(info.who), 22, Art::pal("amarillo"));
    const bool mine = _is_mine();
    // The closing line depends on the case, and blurring comes first: such a card must be revealed
    // before it can be played, so whether it is playable is not mentioned.
    if (blurred) {
        line(QStringLiteral("Sin Ojos ves borroso: pulsa la carta para leerla."), 20, Art::pal("naranja"));
    } else if (mine) {
        // Tests the same three roles as the hand's marks, and stays false while another decision
        // is pending.
        bool can = false;
        if (game->pending().empty())
            for (const Action& a : game->legal_actions())
                if (a.type == "play" &&
                    ((a.card && *a.card == id) || (a.with && *a.with == id) || (a.meta && *a.meta == id)))
                    can = true;
        if (can)
            line(QStringLiteral("Se puede jugar ahora. Púlsala."), 22, Art::pal("veneno"));
        else
            line(QStringLiteral("No se puede jugar ahora: ") + _context_reason(card, v, true), 22,
                 hex("e8402a"));
    } else if (game->waiting_for() != viewer) {
        line(QStringLiteral("Ahora no es tu turno."), 22, hex("e8402a"));
    }
    panel->resize(panel->effectiveSizeHint(Qt::PreferredSize));
    panel->setPos(500, 0);
    // Invisible until it has been measured again and placed, so it is not seen jumping from the
    // top.
    panel->setOpacity(0);
    _info = panel;
    QPointer<QGraphicsWidget> self = panel;
    // About one frame later the text has been laid out and the size can be trusted for placing.
    // The panel's bottom is set on INFO_BOTTOM, so it grows upwards, but its top never goes above
    // 4.
    QTimer::singleShot(Clock::ms(1.0 / 60), this, [this, self] {
        // By then the pointer may have left the card or reached another one; a panel that is
        // deleted or no longer current is not shown.
        if (!self || _info != self) return;
        self->resize(self->effectiveSizeHint(Qt::PreferredSize));
        self->setPos(500, std::max(4.0, INFO_BOTTOM - self->size().height()));
        self->setOpacity(1);
    });
}

// ---- garbled text

QString MatchScreen::garble(const QString& text) {
    // FNV-1a over the UTF-8 bytes: fixed across runs and platforms, unlike
    // Qt's seeded string hash.
    uint64_t h = 14695981039346656037ull;
    for (const char c : text.toUtf8()) {
        // The cast matters for accented letters: where char is signed, a byte of 0x80 or more
        // would be sign-extended and flip the upper bits of the hash as well.
        h ^= uint8_t(c);
        // The product wraps at 64 bits, which is well defined for unsigned numbers and part of the
        // hash.
        h *= 1099511628211ull;
    }
    // Seeded by the text itself, so the same rules are garbled in the same way each time the panel
    // opens and do not flicker.
    Rng rng{int64_t(h)};
    static const char32_t MARKS[5] = {U'#', U'%', U'&', U'?', U'~'};
    QString out;
    // Walks whole code points, so a character outside the basic plane is replaced as one and not
    // cut in half.
    for (const char32_t c : text.toUcs4()) {
        // Spaces are kept and draw no random number, so word lengths and line breaks stay
        // recognisable.
        if (c == U' ') {
            out += QLatin1Char(' ');
            continue;
        }
        // Each character has a 30 % chance of becoming a mark: of 40 letters, about 12 are lost.
        // The second draw, for which mark, happens only then, so adding or reordering draws
        // changes the garbling of every text.
        if (rng.real() < 0.3) {
            const char32_t m = MARKS[rng.raw() % 5];
            out += QString::fromUcs4(&m, 1);
        } else {
            out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

}  // namespace vesko

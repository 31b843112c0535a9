// Building the seat panel from its set-up record, and its modes.
#include "ui/match/player_panel.h"

#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QPainter>
#include <QPainterPath>
#include <QPauseAnimation>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QSequentialAnimationGroup>
#include <algorithm>

#include "core/avatar.h"
#include "core/card_text.h"
#include "ui/kit/juice.h"
#include "ui/kit/widgets.h"
#include "ui/shell/clock.h"

namespace vesko {

namespace {

constexpr double M = 10;           // inner margin
constexpr double PORTRAIT = 128;   // portrait side
constexpr double SENSE_ICON = 48;  // sense icon side
constexpr double SENSE_PAD = 8;    // the sense frame's pixel border: (thickness 1 + 3) x 2
// The icon plus its border on both sides: 48 + 2 x 8 = 64.
constexpr double SENSE = SENSE_ICON + 2 * SENSE_PAD;
constexpr double CHIP_H = 26;
const QColor OUTLINE(0x0b, 0x07, 0x09);
const QColor RED(0xe8, 0x40, 0x2a);

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QColor hex(std::string_view s) {
    return QColor(QStringLiteral("#") + qs(s));
}

// A missing key and a value of another type both give the fallback, so the builders below can read
// a partial record without checks of their own.
std::string str(const Json& o, const char* key, const std::string& fallback = {}) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Only a real boolean true counts; a number 1 or the text "true" reads as false.
bool flag(const Json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_boolean() && it->get<bool>();
}

// A number stored with a fraction part, even 3.0, is not an integer here and gives the fallback.
int whole(const Json& o, const char* key, int fallback = 0) {
    auto it = o.find(key);
    return it != o.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

double real(const Json& o, const char* key, double fallback) {
    auto it = o.find(key);
    return it != o.end() && it->is_number() ? it->get<double>() : fallback;
}

// The label takes its preferred size at once, because callers centre it or place a neighbour from
// size() straight after, with no layout to size it for them.
Label* label(const QString& text, int size, QColor color, QGraphicsItem* parent) {
    auto* l = new Label(text, size, color);
    l->setParentItem(parent);
    l->resize(l->effectiveSizeHint(Qt::PreferredSize));
    return l;
}

// Paints a whole item tree multiplied by a tint.
class TintEffect : public QGraphicsEffect {
  public:
    explicit TintEffect(QVector3D t) : _t(t) {}

  protected:
    // The source is fetched in device pixels, with position and scale already applied. The
    // painter's transform is therefore reset before drawing; otherwise both would be applied a
    // second time.
    void draw(QPainter* p) override {
        QPoint offset;
        const QPixmap pm = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pm.isNull()) return;
        const QImage img = Tintable::apply(pm.toImage(), _t);
        p->save();
        p->setWorldTransform(QTransform());
        p->drawImage(offset, img);
        p->restore();
    }

  private:
    QVector3D _t;
};

// A filled box with a border, carrying a tooltip: chips, the tag, the badge, strips.
class Box : public TipArea {
  public:
    Box(QColor bg, QColor border, int bw, QGraphicsItem* parent)
        : TipArea(parent), _bg(bg), _border(border), _bw(bw) {
        // Cuts off text wider than the box, which build_chips relies on when a chip is narrowed to
        // the panel's edge.
        setFlag(ItemClipsChildrenToShape);
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        Fx::box(_bg, _border, _bw, 0).paint(p, rect());
    }

  private:
    QColor _bg, _border;
    int _bw;
};

// Text with a dark outline, for the sense marks and "ELIMINADO".
class OutlinedText : public QGraphicsSimpleTextItem {
  public:
    OutlinedText(const QString& text, int size, QColor color, QGraphicsItem* parent)
        : QGraphicsSimpleTextItem(text, parent) {
        QFont f = Fx::font();
        f.setPixelSize(size);
        setFont(f);
        setBrush(color);
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        // The glyphs become a path whose baseline lies one ascent down, so the text's top stays
        // near y = 0. Eight dark copies shifted by 2 pixels form the outline, and the coloured
        // copy goes on top.
        QPainterPath path;
        const QFontMetricsF m(font());
        path.addText(0, m.ascent(), font(), text());
        p->save();
        p->setPen(Qt::NoPen);
        p->setBrush(OUTLINE);
        for (int dx = -2; dx <= 2; dx += 2)
            for (int dy = -2; dy <= 2; dy += 2)
                if (dx || dy) p->drawPath(path.translated(dx, dy));
        p->setBrush(brush());
        p->drawPath(path);
        p->restore();
    }
    QRectF boundingRect() const override {
        // The outline reaches 2 pixels beyond the glyphs. Without this margin the scene would not
        // repaint that rim when the item changes.
        return QGraphicsSimpleTextItem::boundingRect().adjusted(-2, -2, 2, 2);
    }
};

// The downward triangle above the panel.
class Arrow : public QGraphicsObject {
  public:
    // The triangle's tip is the item's origin, so setPos() places the point of the arrow, not its
    // middle.
    explicit Arrow(QGraphicsItem* parent) : QGraphicsObject(parent) { setAcceptedMouseButtons(Qt::NoButton); }
    void set_color(QColor c) {
        _color = c;
        update();
    }
    QRectF boundingRect() const override { return {-16, -20, 32, 22}; }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QPointF pts[3] = {{-14, -18}, {14, -18}, {0, 0}};
        p->setPen(QPen(OUTLINE, 2));
        p->setBrush(_color);
        p->drawPolygon(pts, 3);
    }

  private:
    QColor _color = PlayerPanel::GOLD;
};

// A card of a hand the viewer may see: over its neighbours, and larger, under the pointer.
class SeenCard : public TipArea {
  public:
    // The origin is the middle of the top edge of a card 40 wide. At scale 2.4 it becomes 96 wide,
    // growing evenly to both sides and downwards, while its top edge stays below the panel.
    explicit SeenCard(QGraphicsItem* parent) : TipArea(parent) { setTransformOriginPoint(20, 0); }

  protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* e) override {
        TipArea::hoverEnterEvent(e);
        setZValue(10);
        setScale(2.4);
    }
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* e) override {
        TipArea::hoverLeaveEvent(e);
        setZValue(0);
        setScale(1);
    }
};

struct ChipText {
    QString text;
    QColor color;
    QString tip;
};

// Collects the chips in order of precedence: won pacts, active pacts, then the other effects.
// build_chips fills its row from the front, so the last ones are the first to be folded away. `pl`
// must be a JSON object, which build() makes sure of.
std::vector<ChipText> chips_of(const Json& pl, bool you) {
    std::vector<ChipText> out;
    const Json pacts = pl.value("pacts", Json::array());
    if (pacts.is_array()) {
        for (const Json& k : pacts) {
            if (!k.is_object() || !flag(k, "won")) continue;
            const QString name = qs(CardText::name_of(str(k, "id")));
            out.push_back(
                {QStringLiteral("Pacto: ") + name, RED,
                 QStringLiteral("«%1» ganado en el Casino: el Beneficio espera a su próximo Ataque. "
                                "No tiene nada hipotecado por él.")
                     .arg(name)});
        }
        for (const Json& k : pacts) {
            if (!k.is_object() || flag(k, "won")) continue;
            const std::string id = str(k, "id");
            const QString name = qs(CardText::name_of(id));
            const std::string part = str(k, "part");
            // A part or pact without an entry in the tables still gets a chip: the raw part name
            // is shown, and the rescue paragraph is left out.
            const auto* part_name = CardText::PART_NAME.find(part);
            const RescueText* rescue = CardText::RESCATE.find(id);
            QString tip = QStringLiteral("Pacto activo «%1»: tiene hipotecado su sentido «%2». %3")
                              .arg(name, part_name ? qs(*part_name) : qs(part), qs(CardText::info(id).text));
            if (rescue)
                tip += QStringLiteral("\n\n") + qs(*CardText::TERMS.find("rescate")) +
                       QStringLiteral("\nRescate (para recuperar ese sentido y no perderlo): %1.")
                           .arg(qs(rescue->full));
            // The viewer's own chip names the goal that frees the sense, while on other panels it
            // names the pact. Without a rescue entry the viewer also sees the pact's name.
            const QString text = you && rescue ? QStringLiteral("Rescate: ") + qs(rescue->goal)
                                               : QStringLiteral("Pacto: ") + name;
            out.push_back({text, RED, tip});
        }
    }
    if (flag(pl, "skip"))
        out.push_back({QStringLiteral("Encadenado"), QColor(0xb0, 0x7a, 0xe8),
                       QStringLiteral("Encadenado: se salta su próximo turno (carta Cadena).")});
    if (flag(pl, "weak"))
        out.push_back(
            {QStringLiteral("Infiltrado"), QColor(0x8a, 0x7a, 0xb8),
             QStringLiteral("Infiltrado: su próximo Ataque hace 1 menos de daño (Sombra infiltrada de "
                            "Umbra).")});
    const Json leash = pl.value("leash", Json::array());
    if (leash.is_array() && !leash.empty()) {
        QStringList seats;
        // Seats count from 0 in the data and from 1 on screen, so seat 2 reads "Jugador 3".
        for (const Json& s : leash)
            if (s.is_number_integer()) seats << QStringLiteral("Jugador %1").arg(s.get<int>() + 1);
        out.push_back({QStringLiteral("Correa"), QColor(0xd8, 0x5a, 0x9a),
                       QStringLiteral("Correa: hasta su próximo turno no puede atacarla %1.")
                           .arg(seats.join(QStringLiteral(", ")))});
    }
    if (whole(pl, "marks") > 0)
        out.push_back(
            {QStringLiteral("Maldito"), QColor(0x4e, 0xa0, 0x5a),
             QStringLiteral("Maldito: perderá 1 alma al empezar su próximo turno (carta Maldición).")});
    return out;
}

}  // namespace

PlayerPanel::PlayerPanel(QGraphicsItem* parent) : QGraphicsWidget(parent) {
    setAcceptedMouseButtons(Qt::AllButtons);
}

PlayerPanel::~PlayerPanel() = default;

void PlayerPanel::setup(const Json& o) {
    build(o);
}

// The typed player is converted and put under "pl", replacing any entry the record had there, so
// both overloads go through the same build().
void PlayerPanel::setup(const Json& o, const ViewPlayer& pl) {
    Json with = o.is_object() ? o : Json::object();
    with["pl"] = pl;
    build(with);
}

// The plain fields come first because the builders read them: seat, character, viewer, alive and
// size. set_mode() comes last, since it needs the frame, arrow and tag. Earlier children are not
// removed, so a second call would stack another set over the first.
void PlayerPanel::build(const Json& o_in) {
    const Json o = o_in.is_object() ? o_in : Json::object();
    const Json pl = o.contains("pl") && o["pl"].is_object() ? o["pl"] : Json::object();
    seat = whole(o, "seat", -1);
    // An index outside the character table leaves char_id unchanged.
    const int av = whole(o, "av", -1);
    if (av >= 0 && av < Avatar::CHARS) char_id = qs(Avatar::IDS[av]);
    is_you = flag(o, "you");
    // A record without the key counts as alive; once the key is there, only a boolean true does.
    alive = !pl.contains("alive") || flag(pl, "alive");
    _size = QSizeF(real(o, "w", 354), real(o, "h", 246));
    resize(_size);

    const bool bot = flag(o, "bot");

    _frame = new PanelFrame(this);
    // Keeps the frame behind the other children, whatever order they are made in.
    _frame->setZValue(-10);
    build_portrait(pl, bot);
    build_texts(o, pl);
    build_hand(pl);
    build_senses(pl);
    build_chips(pl);
    build_marks();
    // An eliminated player is not shown as having the turn, even if the record says so.
    set_mode(flag(o, "active") && alive ? QStringLiteral("active") : QStringLiteral("normal"));
}

void PlayerPanel::build_portrait(const Json& pl, bool bot) {
    portrait_wrap = new TipArea(this);
    portrait_wrap->setObjectName(QStringLiteral("portrait"));
    portrait_wrap->setGeometry(M, M, PORTRAIT, PORTRAIT);
    // The mirage belongs to living players only; the same test decides the two ghost copies here
    // and the extra tooltip line below.
    const bool mirage = alive && flag(pl, "mirage");
    if (mirage) {
        for (double dx : {-22.0, 22.0}) {
            ArtRect* copy = Art::rect(char_id + QStringLiteral("_idle"), 0, portrait_wrap);
            copy->setObjectName(QStringLiteral("mirage"));
            copy->setGeometry(dx, -6, PORTRAIT, PORTRAIT);
            copy->setOpacity(0.35);
            copy->set_tint({0.6f, 1.3f, 0.6f});
            // Places both ghosts behind the portrait, which is a child of the same area with the
            // default depth of 0.
            copy->setZValue(-1);
        }
    }
    portrait = alive ? Art::rect(char_id + QStringLiteral("_idle"), 0, portrait_wrap)
                     : Art::rect(char_id + QStringLiteral("_muerte"), 3, portrait_wrap);
    portrait->setGeometry(0, 0, PORTRAIT, PORTRAIT);

    // A character missing from the table is shown by its raw id instead of a name.
    const int k = Avatar::index_of(char_id.toStdString());
    const QString char_name = k >= 0 ? qs(Avatar::NAMES[k]) : char_id;
    const QString who = is_you ? QStringLiteral("eres tú")
                        : bot  ? QStringLiteral("lo controla la máquina (bot)")
                               : QStringLiteral("otro jugador");
    QString tip =
        QStringLiteral("%1: %2. Este es su personaje; cada jugador tiene uno distinto.").arg(char_name, who);
    if (mirage) tip += QStringLiteral("\nTiene un espejismo: el siguiente Ataque contra él no le hará nada.");

    const std::string ch = str(pl, "char");
    // The ability is looked up by the player's own "char" entry, not by char_id, which comes from
    // the record's "av". If nothing is found, both the strip and the tooltip paragraph are left
    // out.
    if (const auto* ab = Avatar::ability(ch)) {
        // These two characters have abilities with a number of uses, so the strip shows the count
        // in brackets, in a smaller size to make room for it.
        const bool counted = ch == "umbra" || ch == "directora";
        const bool used = flag(pl, "ab_used");
        const int uses = whole(pl, "uses");
        const QString ab_name = qs(ab->first);
        auto* strip = new Box(QColor(0x0b, 0x07, 0x09, 200), Qt::transparent, 0, portrait_wrap);
        strip->setObjectName(QStringLiteral("ability"));
        strip->setGeometry(0, PORTRAIT - 24, PORTRAIT, 24);
        const QString text = counted ? QStringLiteral("%1 (%2)").arg(ab_name).arg(uses) : ab_name;
        Label* l = label(text, counted ? 16 : 20, used ? Art::pal("ceniza") : GOLD, strip);
        // Centres the text, but a name wider than the portrait starts at the left edge, so the
        // strip clips its end and not both sides.
        l->setPos(std::max(0.0, (PORTRAIT - l->size().width()) / 2), (24 - l->size().height()) / 2);
        // Spent takes precedence over the count: a used ability says so even if "uses" is above
        // zero.
        QString extra;
        if (used)
            extra = QStringLiteral("\n(Ya la ha gastado.)");
        else if (counted)
            extra = QStringLiteral("\nUsos restantes: %1.").arg(uses);
        tip += QStringLiteral("\nHabilidad «%1»: %2%3").arg(ab_name, qs(ab->second), extra);
    }
    portrait_wrap->set_tip(tip);
}

void PlayerPanel::build_texts(const Json& o, const Json& pl) {
    // The text column starts right of the portrait, at 10 + 128 + 10 = 148. In a panel 354 wide
    // that leaves 354 - 148 - 10 = 196; a very narrow panel gets 0 instead of a negative width.
    const double x0 = M + PORTRAIT + 10;
    const double rw = std::max(0.0, _size.width() - x0 - M);
    const bool bot = flag(o, "bot");

    const QString ncol = QString::fromStdString(str(o, "ncol"));
    // The name colour is taken only when it is six hexadecimal digits. Otherwise the seat's colour
    // is used, lightened, with an unknown seat of -1 treated as seat 0.
    static const QRegularExpression six(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    const QColor name_color = six.match(ncol).hasMatch() ? QColor(QStringLiteral("#") + ncol)
                                                         : Art::lighter(seat_color(std::max(0, seat)), 0.25);
    Label* name = label(QString::fromStdString(str(o, "name")), 30, name_color, this);
    name->setObjectName(QStringLiteral("name"));
    name->setGeometry(x0, 6, rw, 36);

    // The first match wins: a title, then the viewer's own mark, then the record's "kind", and
    // last a plain bot or player.
    QString role;
    const std::string title = str(o, "title");
    if (!title.empty())
        role = QStringLiteral("«%1»").arg(QString::fromStdString(title));
    else if (is_you)
        role = QStringLiteral("Eres tú (%1)").arg(bot ? QStringLiteral("bot") : QStringLiteral("humano"));
    else if (const std::string kind = str(o, "kind"); !kind.empty())
        role = QString::fromStdString(kind);
    else
        role = bot ? QStringLiteral("Bot") : QStringLiteral("Jugador");
    Label* role_l = label(role, 20, Art::pal("hueso"), this);
    role_l->setObjectName(QStringLiteral("role"));
    role_l->setGeometry(x0, 42, rw, 24);

    auto* souls = new TipArea(this);
    souls->setObjectName(QStringLiteral("souls"));
    souls->setGeometry(x0, 68, rw, 38);
    ArtRect* flame = Art::rect(QStringLiteral("alma_llama"), 1, souls);
    flame->setGeometry(0, 3, 32, 32);
    const int n = whole(pl, "souls");
    // A negative number means the souls are hidden from the viewer. A missing entry reads as 0 and
    // is therefore shown as a number.
    if (n >= 0) {
        souls->set_tip(TERMS_ALMAS);
        souls_label = label(QString::number(n), 34, n > 1 ? GOLD : RED, souls);
        souls_label->setPos(38, (38 - souls_label->size().height()) / 2);
        Label* max = label(QStringLiteral("/ %1").arg(whole(pl, "max_souls")), 22, Art::pal("hueso"), souls);
        max->setObjectName(QStringLiteral("max_souls"));
        // The maximum follows the width of the count: if the count is 20 wide, it starts at 38 +
        // 20 + 6 = 64.
        max->setPos(38 + souls_label->size().width() + 6, (38 - max->size().height()) / 2 + 3);
        // Arms the heartbeat that start_beat() runs once the panel is in a scene. The branch for
        // hidden souls leaves it alone, so the animation does not give the count away.
        _one_soul = n == 1 && alive;
    } else {
        souls->set_tip(
            QStringLiteral("Sin Ojos no ves cuántas almas tiene: solo si le quedan pocas, medias o muchas."));
        std::string hint = str(o, "hint");
        // The record's own hint goes first, then the player's, and a question mark if neither is
        // there.
        if (hint.empty()) hint = str(pl, "souls_hint", "?");
        souls_label =
            label(QStringLiteral("almas: ") + QString::fromStdString(hint), 24, Art::pal("hueso"), souls);
        souls_label->setPos(38, (38 - souls_label->size().height()) / 2);
    }
    souls_label->setObjectName(QStringLiteral("souls_label"));
    // The heartbeat scales this label, so the origin is its centre; from the default corner it
    // would swell to the right and downwards. The label has its final size by now.
    souls_label->setTransformOriginPoint(souls_label->rect().center());

    auto* hand = new TipArea(this);
    hand->setObjectName(QStringLiteral("hand_count"));
    hand->setGeometry(x0, 108, rw, 30);
    const int count = whole(pl, "hand_count");
    hand->set_tip(QStringLiteral("%1 carta(s) en su mano.").arg(count));
    ArtRect* back = Art::rect(QStringLiteral("reverso_mundana"), 0, hand);
    back->setGeometry(4, 1, 20, 28);
    Label* x = label(QStringLiteral("x %1").arg(count), 22, Art::pal("hueso"), hand);
    x->setPos(32, (30 - x->size().height()) / 2);
}

void PlayerPanel::build_hand(const Json& pl) {
    const Json cards = pl.value("hand", Json::array());
    // Draws a hand only for another, living player whose cards are in the record. The viewer's own
    // cards are not drawn by this panel.
    if (is_you || !alive || !cards.is_array() || cards.empty()) return;
    const int n = int(cards.size());
    const double w = _size.width();
    // Cards are 40 wide and stand 44 apart until the row would pass the panel's edges. At width
    // 354, 5 cards keep 44 and start at (354 - 216) / 2 = 69, while 10 cards get 314 / 9, about
    // 34.9, and overlap from x = 0. A single card avoids the division by zero.
    const double step = n > 1 ? std::min(44.0, (w - 40) / (n - 1)) : 0;
    const double x0 = (w - (40 + step * (n - 1))) / 2;
    for (int i = 0; i < n; ++i) {
        const std::string id = cards[i].is_string() ? cards[i].get<std::string>() : std::string();
        auto* card = new SeenCard(this);
        card->setObjectName(QStringLiteral("seen_card"));
        // The row hangs 6 pixels below the panel, outside its own rectangle.
        card->setGeometry(x0 + step * i, _size.height() + 6, 40, 58);
        ArtRect* art = Art::rect(QString::fromStdString(id), 0, card);
        art->setGeometry(0, 0, 40, 58);
        ArtRect* frame = Art::rect(QStringLiteral("marco_") + qs(CardText::ui_family(id)), 0, card);
        frame->setGeometry(0, 0, 40, 58);
        card->set_tip(QStringLiteral("%1\n%2").arg(qs(CardText::name_of(id)), qs(CardText::info(id).text)));
    }
}

void PlayerPanel::build_senses(const Json& pl) {
    const Json parts = pl.value("parts", Json::object());
    // The senses sit just above the row of chips: in a panel 246 high, y is 246 - 10 - 26 - 6 - 64
    // = 140, right under the portrait, which ends at 138.
    const double y = _size.height() - M - CHIP_H - 6 - SENSE;
    const double slot = (_size.width() - 2 * M) / N_PARTS;
    // Frames shrink when the slots are narrow, keeping a gap of at least 2: a slot of 50 gives a
    // side of 48, and one of 80 stays at 64.
    const double side = std::min(SENSE, slot - 2);
    for (int i = 0; i < N_PARTS; ++i) {
        const std::string part(PARTS[i]);
        // A part without a state, or a record without parts, counts as intact.
        const std::string state = parts.is_object() ? str(parts, part.c_str(), "intacta") : "intacta";
        const auto* state_color = CardText::STATE_COLOR.find(state);
        const QColor color = state_color ? hex(*state_color) : hex("4ea05a");
        auto* area = new TipArea(this);
        area->setObjectName(QStringLiteral("sense_") + qs(part));
        area->setGeometry(M + slot * i + (slot - side) / 2, y, side, side);
        area->set_tip(QString::fromStdString(CardText::part_tip(part, state)));
        auto* frame = new PanelFrame(area);
        frame->set_box(&pixbox(Art::pal("purpura"), color, 1, 2), {side, side});
        const bool lost = state == "perdida";
        const bool held = state == "hipotecada";
        ArtRect* icon = Art::rect(QStringLiteral("sentido_") + qs(part), lost ? 1 : 0, area);
        // The border scales down with small frames: a side of 64 keeps 8 pixels, a side of 36 gets
        // 6.
        const double inset = std::min(SENSE_PAD, side / 6);
        icon->setGeometry(inset, inset, side - 2 * inset, side - 2 * inset);
        if (lost) icon->set_tint({0.45f, 0.45f, 0.45f});
        if (held) icon->set_tint({1.25f, 1.0f, 0.75f});
        // Keeps the icon under its part's name, so that it can be found again after the build.
        sense_nodes[qs(part)] = icon;
        if (lost || held) {
            auto* mark = new OutlinedText(lost ? QStringLiteral("X") : QStringLiteral("H"), 22,
                                          Art::lighter(color, 0.25), area);
            // The mark sits at the lower right corner, pushed slightly past it to make up for the
            // empty margin in its bounding rectangle.
            mark->setPos(side - mark->boundingRect().width() + 2, side - mark->boundingRect().height() + 4);
        }
    }
}

void PlayerPanel::build_chips(const Json& pl) {
    const std::vector<ChipText> chips = chips_of(pl, is_you);
    const double y = _size.height() - M - CHIP_H;
    const double right = _size.width() - M;
    if (chips.empty()) {
        auto* none = new TipArea(this);
        none->setObjectName(QStringLiteral("chips_none"));
        none->set_tip(QStringLiteral("Aquí aparecen sus pactos, si está encadenado o maldito."));
        Label* l = label(QStringLiteral("Sin pactos ni efectos activos"), 18, Art::pal("ceniza"), none);
        // The area is only as wide as its text, so the tooltip does not answer over the empty rest
        // of the row.
        none->setGeometry(M, y, std::min(l->size().width(), right - M), CHIP_H);
        l->setGeometry(0, (CHIP_H - l->size().height()) / 2, right - M, l->size().height());
        return;
    }
    double x = M;
    for (std::size_t i = 0; i < chips.size(); ++i) {
        QFont f = Fx::font();
        f.setPixelSize(18);
        // The chip's width is the text rounded up plus 9 pixels on each side, matching the label's
        // x of 9 below. A text of 80.3 gives 81 + 18 = 99. The font must be the size the label
        // uses.
        const double natural = std::ceil(QFontMetricsF(f).horizontalAdvance(chips[i].text)) + 18;
        // The first chip is placed even if it is too wide, and is then cut at the edge. A later
        // one that does not fit ends the row with a count of those left, their texts in the
        // tooltip. With the edge at 344, chips of 150, 150 and 100 start at 10, 168 and 326; the
        // third would end at 426, so "+1" takes its place.
        if (i > 0 && x + natural > right) {
            QStringList rest;
            for (std::size_t j = i; j < chips.size(); ++j) rest << chips[j].text;
            auto* more = new TipArea(this);
            more->setObjectName(QStringLiteral("chips_more"));
            more->set_tip(rest.join(QLatin1Char('\n')));
            Label* l = label(QStringLiteral("+%1").arg(rest.size()), 20, Art::pal("hueso"), more);
            more->setGeometry(x, y, l->size().width(), CHIP_H);
            l->setPos(0, (CHIP_H - l->size().height()) / 2);
            return;
        }
        auto* chip = new Box(chips[i].color, OUTLINE, 1, this);
        chip->setObjectName(QStringLiteral("chip"));
        chip->set_tip(chips[i].tip);
        chip->setGeometry(x, y, std::min(natural, right - x), CHIP_H);
        Label* l = label(chips[i].text, 18, OUTLINE, chip);
        l->setPos(9, (CHIP_H - l->size().height()) / 2);
        x += natural + 8;
    }
}

void PlayerPanel::build_marks() {
    if (is_you) {
        auto* badge = new Box(GOLD, OUTLINE, 2, this);
        badge->setObjectName(QStringLiteral("you_badge"));
        Label* l = label(QStringLiteral("TÚ"), 20, OUTLINE, badge);
        // The badge ends 4 pixels short of the panel's right edge and straddles its top edge, half
        // above and half below.
        badge->setGeometry(_size.width() - l->size().width() - 24, -14, l->size().width() + 20, 28);
        l->setPos(10, (28 - l->size().height()) / 2);
        badge->setZValue(5);
    }
    // Arrow and tag are made hidden for every panel, because set_mode() shows them later and gives
    // up early if either is missing.
    auto* arrow = new Arrow(this);
    arrow->setObjectName(QStringLiteral("arrow"));
    arrow->setPos(_size.width() / 2, -6);
    arrow->setZValue(6);
    arrow->hide();
    _arrow = arrow;
    _tag = new Box(GOLD, OUTLINE, 2, this);
    _tag->setObjectName(QStringLiteral("tag"));
    _tag->setZValue(6);
    _tag->hide();
    _tag_label = label(QString(), 20, OUTLINE, _tag);

    if (!alive) {
        auto* dead = new OutlinedText(QStringLiteral("ELIMINADO"), 44, RED, this);
        // This text is a plain graphics item, not a QObject, so it has no object name; the data
        // slot identifies it instead.
        dead->setData(0, QStringLiteral("eliminado"));
        const QRectF r = dead->boundingRect();
        dead->setPos((_size.width() - r.width()) / 2, (_size.height() - r.height()) / 2);
        // Above the arrow and the tag, which are at 6, and the badge at 5.
        dead->setZValue(8);
    }
}

// Ends the loops that belong to a mode. The heartbeat is not among them, since it depends on the
// souls and the scene and goes on through mode changes.
void PlayerPanel::stop_loops() {
    for (QPointer<QAbstractAnimation>* a : {&_bob, &_pulse}) {
        if (*a) {
            (*a)->stop();
            (*a)->deleteLater();
        }
        *a = nullptr;
    }
    // Stopping an animation leaves its last value in place, so arrow and frame are put back by
    // hand. set_mode() takes the arrow's current position as its rest position; without this the
    // arrow would drift with each change. The point must match the one in build_marks().
    if (_arrow) _arrow->setPos(_size.width() / 2, -6);
    if (_frame) _frame->set_tint({1, 1, 1});
}

// Each call first undoes the previous mode (loops, arrow, tag, cursor) and then applies the new
// one, so modes can follow each other in any order. An unknown name looks like "normal".
void PlayerPanel::set_mode(const QString& m) {
    mode = m;
    stop_loops();
    if (_arrow) _arrow->hide();
    if (_tag) _tag->hide();
    unsetCursor();
    // Being eliminated outranks the mode, so a dead player's panel stays grey even when the others
    // are dimmed or lit.
    if (!alive)
        _base_tint = {0.5f, 0.5f, 0.5f};
    else if (m == QLatin1String("dim"))
        _base_tint = {0.55f, 0.55f, 0.6f};
    else
        _base_tint = {1, 1, 1};
    apply_tint();

    const bool active = m == QLatin1String("active");
    const bool target = m == QLatin1String("target");
    const QColor border = active ? GOLD : target ? RED : seat_color(std::max(0, seat));
    QColor fill = Art::pal("cripta");
    fill.setAlphaF(0.92f);
    if (_frame) _frame->set_box(&pixbox(fill, border, active || target ? 2 : 1, 4), _size);
    // Only the active and target modes go on to the arrow, the tag and the loops.
    if (!(active || target) || !_arrow || !_tag) return;

    static_cast<Arrow*>(_arrow)->set_color(active ? GOLD : RED);
    _arrow->show();
    // A Box takes its colours at construction, so the tag is replaced instead of recoloured.
    // Deleting it also deletes its child label, which is why _tag_label must be set again below.
    delete _tag;
    _tag = active ? new Box(GOLD, OUTLINE, 2, this) : new Box(hex("b0141e"), RED, 2, this);
    _tag->setObjectName(QStringLiteral("tag"));
    _tag->setZValue(6);
    _tag_label = label(active ? QStringLiteral("TURNO") : QStringLiteral("ELEGIR"), 20,
                       active ? OUTLINE : hex("f6ecd8"), _tag);
    _tag->setGeometry(-8, -16, _tag_label->size().width() + 20, 28);
    _tag_label->setPos(10, (28 - _tag_label->size().height()) / 2);
    if (target)
        setCursor(Juice::running() ? Juice::cursor(Qt::PointingHandCursor) : QCursor(Qt::PointingHandCursor));

    // itemChange() starts only the heartbeat when the panel enters a scene, so the arrow's loop
    // begins with the next set_mode() call made there.
    if (!scene()) return;  // built in this mode: shown still
    auto* bob = new QSequentialAnimationGroup(this);
    const QPointF rest = _arrow->pos();
    // One step up by 12 and one back: the second ends where the first begins, so the endless loop
    // has no jump.
    for (const auto& [from, to] :
         {std::pair{rest, rest - QPointF(0, 12)}, std::pair{rest - QPointF(0, 12), rest}}) {
        auto* a = new QPropertyAnimation(_arrow, "pos", bob);
        a->setStartValue(from);
        a->setEndValue(to);
        a->setDuration(Clock::ms(0.42));
        a->setEasingCurve(QEasingCurve::InOutSine);
        bob->addAnimation(a);
    }
    bob->setLoopCount(-1);
    bob->start();
    _bob = bob;
    if (!target) return;
    auto* pulse = new QSequentialAnimationGroup(this);
    // Only the frame's tint pulses, not the whole panel, and it starts and ends at plain white,
    // the value stop_loops() restores.
    for (const auto& [from, to] : {std::pair{QVector3D(1, 1, 1), QVector3D(1.5f, 1.2f, 1.2f)},
                                   std::pair{QVector3D(1.5f, 1.2f, 1.2f), QVector3D(1, 1, 1)}}) {
        auto* a = new QPropertyAnimation(_frame, "tint", pulse);
        a->setStartValue(from);
        a->setEndValue(to);
        a->setDuration(Clock::ms(0.45));
        pulse->addAnimation(a);
    }
    pulse->setLoopCount(-1);
    pulse->start();
    _pulse = pulse;
}

// A tint of white changes nothing, so the effect is removed and the panel is spared being drawn
// through an image first. setGraphicsEffect() owns the effect and deletes the previous one, so
// nothing needs freeing here.
void PlayerPanel::apply_tint() {
    set_tint(_base_tint);
    if (_base_tint == QVector3D(1, 1, 1))
        setGraphicsEffect(nullptr);
    else
        setGraphicsEffect(new TintEffect(_base_tint));
}

void PlayerPanel::start_beat() {
    // The check on _beat keeps a second loop from fighting over the same label's scale.
    if (!_one_soul || _beat || !souls_label) return;
    auto* beat = new QSequentialAnimationGroup(this);
    // Each step starts where the last one ended: 1 to 1.28, back to 1, up to 1.18, back to 1. A
    // pause then separates one double beat from the next.
    double from = 1.0;
    for (double to : {1.28, 1.0, 1.18, 1.0}) {
        auto* a = new QPropertyAnimation(souls_label, "scale", beat);
        a->setStartValue(from);
        a->setEndValue(to);
        a->setDuration(Clock::ms(0.13));
        beat->addAnimation(a);
        from = to;
    }
    beat->addPause(Clock::ms(0.55));
    beat->setLoopCount(-1);
    beat->start();
    _beat = beat;
}

// The pointer is a QPointer, so a loop that was dropped or deleted simply reads as not running.
bool PlayerPanel::bobbing() const {
    return _bob && _bob->state() == QAbstractAnimation::Running;
}

bool PlayerPanel::pulsing() const {
    return _pulse && _pulse->state() == QAbstractAnimation::Running;
}

bool PlayerPanel::beating() const {
    return _beat && _beat->state() == QAbstractAnimation::Running;
}

// Gives the centre in scene coordinates. Before the build there is no portrait, so the place it
// will take is used: 10 + 64 = 74 on both axes.
QPointF PlayerPanel::portrait_center() const {
    return portrait_wrap ? portrait_wrap->mapToScene(QPointF(PORTRAIT / 2, PORTRAIT / 2))
                         : mapToScene(QPointF(M + PORTRAIT / 2, M + PORTRAIT / 2));
}

// The notice arrives after the change, so scene() is already the new one, or null when the panel
// was taken out. Clearing _beat on leaving lets start_beat() make a new loop if the panel comes
// back.
QVariant PlayerPanel::itemChange(GraphicsItemChange change, const QVariant& value) {
    if (change == ItemSceneHasChanged) {
        if (scene())
            start_beat();
        else if (_beat) {
            _beat->stop();
            _beat->deleteLater();
            _beat = nullptr;
        }
    }
    return QGraphicsWidget::itemChange(change, value);
}

void PlayerPanel::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    // Presses of every button stop here and do not reach items underneath, but only the left one
    // is reported. The signal is sent in any mode, so the receiver decides whether the click
    // counts.
    e->accept();
    if (e->button() == Qt::LeftButton) emit clicked(seat);
}

// The panel draws nothing itself; its look comes from its children, with the PanelFrame as the
// background.
void PlayerPanel::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

}  // namespace vesko

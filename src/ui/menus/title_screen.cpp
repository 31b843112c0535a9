/*
 * Builds both views once and afterwards only shows, hides or refreshes them. The set-up is held in
 * _count, _kinds, Cfg::avatars and Cfg::favorite; a widget's signal leads to a _set_ or _step_
 * method, which changes those values and calls _sync to redraw the cards and store Cfg::seats.
 * Characters pass through two stages: _setup_seats gives the seats' own choices, and
 * Avatar::of_seats turns them into the characters shown and dealt. The build methods must run
 * before the first _sync, which uses the widgets they create.
 */
#include "ui/menus/title_screen.h"

#include <QCoreApplication>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "core/avatar.h"
#include "net/net.h"
#include "ui/kit/art.h"
#include "ui/kit/cfg.h"
#include "ui/kit/char_card.h"
#include "ui/kit/juice.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui.h"
#include "ui/kit/widgets.h"
#include "ui/shell/shell_view.h"

namespace vesko {

const std::array<QString, 5> TitleScreen::KINDS = {
    QStringLiteral("Humano"), QStringLiteral("Bot azar"), QStringLiteral("Bot agresivo"),
    QStringLiteral("Bot prudente"), QStringLiteral("Bot equilibrado")};
// Runs parallel to KINDS: a value of _kinds indexes both arrays, so an entry added or moved in one
// must be added or moved in the other. HUMAN (0) is the entry with no style.
const std::array<QString, 5> TitleScreen::STYLES = {QString(), QStringLiteral("azar"),
                                                    QStringLiteral("agresivo"), QStringLiteral("prudente"),
                                                    QStringLiteral("equilibrado")};

namespace {

// Layout of the 1920 x 1080 design space.
constexpr double CELL_W = 340, CELL_H = 360, CELL_GAP = 16;
// Three columns end at 40 + 3 * 340 + 2 * 16 = 1092, left of SIDE_X, and two rows end at 226 + 2 *
// 360 + 16 = 962, inside the 1080 height.
constexpr double GRID_X = 40, GRID_Y = 226;
constexpr double SIDE_X = 1150;

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

bool valid_av(int av) {
    // False for -1, which _step_favorite writes to mean that seat 0 has no choice of its own.
    return av >= 0 && av < Avatar::CHARS;
}

// A holder of a group of items that takes no click of its own.
QGraphicsWidget* holder(QGraphicsItem* parent, const QString& name) {
    auto* w = new QGraphicsWidget(parent);
    w->setObjectName(name);
    w->setAcceptedMouseButtons(Qt::NoButton);
    return w;
}

// A widget placed at its preferred size.
template <class T>
T* placed(T* w, QGraphicsItem* parent, double x, double y) {
    w->setParentItem(parent);
    w->adjustSize();
    w->setPos(x, y);
    return w;
}

// A large menu entry: character faces, a title and two lines of description.
class Entry : public ButtonBase {
  public:
    Entry(const QString& title, const QString& line1, const QString& line2, const QStringList& faces,
          QGraphicsItem* parent)
        : ButtonBase(parent) {
        setProperty("text", title);  // what probes and people read it by
        const double face = 150;
        // x runs from left to right: with one face it goes 24, then 182, then 198, where the three
        // texts start.
        double x = 24;
        for (const QString& id : faces) {
            ArtRect* art = Art::rect(id + QStringLiteral("_idle"), 0, this);
            art->setGeometry(x, (H - face) / 2, face, face);
            x += face + 8;
        }
        x += 16;
        text(title, 56, Art::pal("amarillo"), x, 40);
        text(line1, 26, Art::pal("hueso"), x, 124);
        text(line2, 26, Art::pal("hueso"), x, 164);
        // Measured after all faces and texts are in place, so a long line widens the entry beyond
        // W. Equal minimum and maximum then fix that size.
        const double w = std::max(W, childrenBoundingRect().right() + 32);
        setMinimumSize(w, H);
        setMaximumSize(w, H);
        resize(w, H);
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override { frame().paint(p, rect()); }

  private:
    static constexpr double W = 760, H = 250;
    void text(const QString& s, int size, QColor c, double x, double y) {
        Label* l = placed(Ui::label(s, size, c), this, x, y);
        // The label lets presses through, so a click on the words still reaches the entry.
        l->setAcceptedMouseButtons(Qt::NoButton);
    }
};

}  // namespace

TitleScreen::TitleScreen() : Screen(QStringLiteral("title")) {
    // The preferences come first because the _sync below draws the cards from the favourite and
    // the saved characters.
    Cfg::load_prefs();
    Cfg::online = false;
    _build_frame();
    _build_home();
    _build_setup();
    _show(_home);
    _overlays = Fx::install(this);
    _sync();
    // Once the screen is in the scene, at the end of the opening frame.
    QTimer::singleShot(0, this, [this] {
        // Keys reach the title whatever has the focus (nothing on it takes text).
        if (scene()) scene()->installEventFilter(this);
        // Calls _show again for the view that is already visible, so that its pop plays when the
        // screen can be seen. The timer has this object as its context, so nothing runs if the
        // screen is gone by then.
        _show(_home->isVisible() ? _home : _setup);
        _who();
    });
}

// The name check. A player without a name would be sent to the access screen,
// which comes with online play; until then the badge just stays empty.
void TitleScreen::_who() {
    const Net& net = Net::instance();
    if (net.player_name.isEmpty()) return;
    _badge->set_text(QStringLiteral("%1 · %2").arg(
        net.player_name, net.is_account() ? QStringLiteral("cuenta") : QStringLiteral("invitado")));
    // The badge was sized for an empty text when it was built, so it has to be measured again.
    _badge->adjustSize();
}

// ---- building

void TitleScreen::_build_frame() {
    ArtRect* bg = Art::rect(QStringLiteral("titulo"), 0, this);
    bg->resize(W, H);
    bg->set_tint(QVector3D(0.45f, 0.45f, 0.5f));
    Label* title = Ui::label(QStringLiteral("VESKO MORGALIA"), 110, Art::pal("amarillo"));
    // The width is needed to work out the centred x, so the label is sized here, before placed()
    // does the same.
    title->adjustSize();
    placed(title, this, (W - title->size().width()) / 2, 24);
    Label* tag = Ui::label(QStringLiteral("Hipoteca tus sentidos, vence al Diablo y sé el último con almas."),
                           32, Art::pal("hueso"));
    tag->adjustSize();
    placed(tag, this, (W - tag->size().width()) / 2, 156);
    // Who is playing: filled by the name check at the end of the opening frame.
    _badge = placed(Ui::label(QString(), 24, Art::pal("hueso")), this, 24, 16);
    _badge->setObjectName(QStringLiteral("badge"));
}

void TitleScreen::_build_home() {
    _home = holder(this, QStringLiteral("home"));
    _home->resize(W, H);
    auto* solo = new Entry(
        QStringLiteral("Jugar solo"), QStringLiteral("Contra bots, o por turnos con quien tengas al lado."),
        QStringLiteral("En este ordenador. Sin internet."), {QStringLiteral("esqueleto")}, _home);
    solo->setObjectName(QStringLiteral("jugar_solo"));
    solo->setPos(180, 330);
    connect(solo, &ButtonBase::pressed, this, [this] { _show(_setup); });

    auto* row = new ListBox(Qt::Horizontal, 24);
    // The action parameter is auto because each lambda below has its own type; connect accepts any
    // of them.
    const auto add = [&](const QString& text, const QString& tip, auto action) {
        Button* b = Ui::button(text, tip, 30, 64);
        row->add(b, Qt::AlignVCenter);
        connect(b, &ButtonBase::pressed, this, action);
    };
    add(QStringLiteral("Aprender a jugar"),
        QStringLiteral("Partida guiada contra bots: aprendes haciendo, paso a paso."), [this] { _learn(); });
    add(QStringLiteral("Ajustes"),
        QStringLiteral("Sonido, efectos de pantalla, consejos y tamaño de ventana."),
        [this] { _settings(); });
    add(QStringLiteral("Salir"), QStringLiteral("Cierra el juego."), [] { QCoreApplication::quit(); });
    placed(row, _home, 180, 640);

    _fav_slot = holder(_home, QStringLiteral("favorito"));
    _fav_slot->setPos(1260, 300);
    placed(Ui::label(QStringLiteral("F11: pantalla completa"), 24, Art::pal("ceniza")), _home, 24, 1036);
}

void TitleScreen::_build_setup() {
    _setup = holder(this, QStringLiteral("setup"));
    _setup->resize(W, H);
    for (int i = 0; i < SEATS; ++i) {
        Cell& c = _cells[i];
        c.box = holder(_setup, QStringLiteral("seat:%1").arg(i));
        // Fills the grid row by row: seat 4 falls in column 1 of row 1, at x = 40 + 356 = 396 and
        // y = 226 + 376 = 602.
        c.box->setPos(GRID_X + (i % 3) * (CELL_W + CELL_GAP), GRID_Y + (i / 3) * (CELL_H + CELL_GAP));
        c.box->resize(CELL_W, CELL_H);
        c.kind = new OptionList(QStringList(KINDS.begin(), KINDS.end()), 26);
        c.kind->set_tip(QStringLiteral(
            "Humano: lo juega una persona. Bot: lo juega la máquina (el estilo cambia cómo juega)."));
        c.kind->setObjectName(QStringLiteral("kind:%1").arg(i));
        c.kind->select(_kinds[i]);
        placed(c.kind, c.box, 0, 0);
        c.kind->resize(CELL_W, c.kind->size().height());
        // The seat number is captured by value, since i changes as the loop goes on.
        connect(c.kind, &OptionList::item_selected, this, [this, i](int k) { _set_kind(i, k); });
    }

    auto* side = new ListBox(Qt::Vertical, 22);
    auto* count_row = new ListBox(Qt::Horizontal, 16);
    count_row->add(Ui::label(QStringLiteral("Jugadores"), 32, Art::pal("amarillo")), Qt::AlignVCenter);
    _count_list = new OptionList({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                  QStringLiteral("5"), QStringLiteral("6")},
                                 28);
    _count_list->setObjectName(QStringLiteral("jugadores"));
    _count_list->set_tip(QStringLiteral("Cuántos jugadores hay en la mesa (tú y los demás)."));
    // The list starts at two players, so index and count differ by 2: a count of 4 selects index
    // 2. _set_count and the handler below use the same offset.
    _count_list->select(_count - 2);
    _count_list->setMinimumWidth(110);
    connect(_count_list, &OptionList::item_selected, this, [this](int k) { _set_count(k + 2); });
    count_row->add(_count_list, Qt::AlignVCenter);
    side->add(count_row);
    side->add(Ui::label(QStringLiteral("Cambia el personaje de cada uno con las flechas."), 26,
                        Art::pal("ceniza")));
    _plays_as = Ui::label(QString(), 30, Art::pal("hueso"), false, 600);
    _plays_as->setObjectName(QStringLiteral("juegas_como"));
    side->add(_plays_as);
    Button* deal = Ui::button(QStringLiteral("Repartir cartas"),
                              QStringLiteral("Partida en este ordenador con estos jugadores."), 40, 84);
    deal->setMinimumWidth(480);
    connect(deal, &ButtonBase::pressed, this, [this] { _start(); });
    side->add(deal);
    Button* back = Ui::button(QStringLiteral("Volver al menú"),
                              QStringLiteral("Vuelve a elegir entre jugar solo u online."), 28, 60);
    back->setMinimumWidth(480);
    connect(back, &ButtonBase::pressed, this, [this] { _show(_home); });
    side->add(back);
    placed(side, _setup, SIDE_X, GRID_Y + 20);
}

// ---- views and re-sync

void TitleScreen::_show(QGraphicsWidget* view) {
    // The argument must be _home or _setup; with any other widget both views would be hidden.
    _home->setVisible(view == _home);
    _setup->setVisible(view == _setup);
    Juice::pop(view);
}

Json TitleScreen::_setup_seats() const {
    Json seats = Json::array();
    for (int i = 0; i < _count; ++i) {
        const bool human = _kinds[i] == HUMAN;
        int av = Cfg::avatars[i];
        // Only seat 0 falls back to the favourite. The other seats hand on their stored value as
        // it is, even when it is no valid character, and leave it to Avatar::of_seats.
        if (i == 0 && !valid_av(av)) av = Cfg::favorite;
        seats.push_back({{"human", human},
                         {"style", human ? std::string("equilibrado") : STYLES[_kinds[i]].toStdString()},
                         {"av", av}});
    }
    return seats;
}

std::vector<int> TitleScreen::assignment() const {
    // Worked out afresh on each call from the kinds, the count and the preferences, so the result
    // changes as soon as one of these is written.
    return Avatar::of_seats(_setup_seats());
}

// Brings all widgets in line with the current values and can be called after any change. Cards are
// replaced rather than updated; hiding the old one at once keeps it from showing together with its
// successor until deleteLater takes effect.
void TitleScreen::_sync() {
    // A card may be rebuilt from its own arrow's press: the old one goes at the end of the frame.
    const auto replace = [](CharCard*& slot, CharCard* card, QGraphicsItem* parent, double x, double y) {
        if (slot) {
            slot->hide();
            slot->deleteLater();
        }
        slot = card;
        card->setParentItem(parent);
        card->setPos(x, y);
    };
    replace(_fav_card,
            CharCard::make(Cfg::favorite, QStringLiteral("Tu personaje favorito"), false, 112,
                           [this](int dir) { _step_favorite(dir); }),
            _fav_slot, 0, 0);

    const std::vector<int> chars = assignment();
    for (int i = 0; i < SEATS; ++i) {
        Cell& c = _cells[i];
        c.box->setVisible(i < _count);
        c.kind->select(_kinds[i]);
        // A seat beyond the count keeps its old card, hidden along with its box, until a higher
        // count brings the seat back and the card is replaced. It must be skipped here because
        // chars is only read for seats below the count.
        if (i >= _count) continue;
        const bool human = _kinds[i] == HUMAN;
        CharCard* card =
            CharCard::make(chars[i], human ? QStringLiteral("Jugador %1").arg(i + 1) : QStringLiteral("Bot"),
                           i == 0 && human, 152, [this, i](int dir) { _step_seat(i, dir); });
        card->setObjectName(QStringLiteral("seat_card:%1").arg(i));
        replace(c.card, card, c.box, std::max(0.0, (CELL_W - card->size().width()) / 2),
                c.kind->size().height() + 10);
    }
    _plays_as->set_text(
        _kinds[0] == HUMAN ? QStringLiteral("Juegas como %1").arg(qs(Avatar::name_of(chars[0]))) : QString());
    // These records hold the seats' own choices; _start overwrites them with the resolved
    // characters.
    Cfg::seats = _setup_seats();
}

// ---- changes of the set-up

void TitleScreen::_set_count(int n) {
    // The clamp keeps every loop up to _count inside _kinds and _cells, and guarantees that seat 0
    // exists.
    _count = std::clamp(n, 2, SEATS);
    _count_list->select(_count - 2);
    _sync();
}

void TitleScreen::_set_kind(int seat, int k) {
    // Both values are used as array indexes later, so a bad one is dropped before anything
    // changes.
    if (seat < 0 || seat >= SEATS || k < 0 || k >= int(KINDS.size())) return;
    _kinds[seat] = k;
    _sync();
}

void TitleScreen::_step_seat(int seat, int dir) {
    if (seat < 0 || seat >= _count) return;
    // Taken before Cfg::avatars is written, because assignment() reads from there. If three seats
    // show 4, 7 and 2 and seat 1 steps, then 4, 7, 2 are stored first and only the 7 is replaced.
    const std::vector<int> chars = assignment();
    std::vector<int> others;
    for (int j = 0; j < _count; ++j)
        if (j != seat) others.push_back(chars[j]);
    // Every visible seat keeps what it shows; only this one moves.
    for (int j = 0; j < _count; ++j) Cfg::avatars[j] = chars[j];
    Cfg::avatars[seat] = Avatar::step(chars[seat], dir, others, others);
    Cfg::save_prefs();
    _sync();
}

void TitleScreen::_step_favorite(int dir) {
    // In C++ the remainder of a negative number is negative, hence the second round: with 10
    // characters, stepping back from 0 gives -1, then 9.
    Cfg::favorite = ((Cfg::favorite + dir) % Avatar::CHARS + Avatar::CHARS) % Avatar::CHARS;
    Cfg::avatars[0] = -1;  // seat 0 follows the new favourite
    Cfg::save_prefs();
    _sync();
}

// ---- leaving

void TitleScreen::_start() {
    Json seats = _setup_seats();
    const std::vector<int> chars = Avatar::of_seats(seats);
    // Writes the resolved character into each record, so the match gets the same characters as the
    // cards show.
    for (std::size_t i = 0; i < seats.size(); ++i) seats[i]["av"] = chars[i];
    Cfg::seats = seats;
    // Cleared explicitly because _learn sets it, and the flag lives outside this screen.
    Cfg::tutorial = false;
    _switch(QStringLiteral("match"));
}

void TitleScreen::_learn() {
    // The seat records are left as the last _sync stored them; the flag is what sets this start
    // apart from _start.
    Cfg::tutorial = true;
    Cfg::tutorial_offered = true;
    Cfg::save_prefs();
    _switch(QStringLiteral("match"));
}

void TitleScreen::_settings() {
    ModalRoot* root = Ui::settings(this, _overlays);
    root->setZValue(80);  // over both views, under the screen overlays
}

bool TitleScreen::_switch(const QString& name) {
    ScreenHost* h = host();
    // Without a host nothing happens and the result is false.
    return h && h->change_screen(name);
}

bool TitleScreen::eventFilter(QObject* watched, QEvent* e) {
    // M mutes everything while the title shows; F9 (the sound test) has no screen yet.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool plain = !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // Held keys repeat, and each repeat would flip the sound again, so only the first press
        // counts. Shift is not excluded, while Ctrl and Alt are. Returning true keeps the key from
        // going any further.
        if (k->key() == Qt::Key_M && plain && !k->isAutoRepeat()) {
            Sfx::set_muted(!Sfx::muted);
            return true;
        }
    }
    return Screen::eventFilter(watched, e);
}

}  // namespace vesko

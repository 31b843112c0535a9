/*
 * Builds the screen that closes a match out of the stored result: verdict, cause of death, rounds,
 * a table of statistics and, offline, the buttons to go on. The constructor adds the pieces to the
 * panel's list and also notes those after the verdict in _elements, whose order sets the order in
 * which they appear. _build_entrance walks that vector and the table's cells, so it has to run
 * after everything is in place. The animation starts on the next pass of the event loop, and the
 * buttons leave through _go(), which asks the host for another screen.
 */
#include "ui/match/end_screen.h"

#include <QGraphicsGridLayout>
#include <QGraphicsView>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "core/avatar.h"
#include "ui/kit/art.h"
#include "ui/kit/cfg.h"
#include "ui/kit/juice.h"
#include "ui/kit/ui.h"
#include "ui/kit/widgets.h"
#include "ui/match/player_panel.h"
#include "ui/match/text_box.h"
#include "ui/shell/clock.h"
#include "ui/shell/shell_view.h"

namespace vesko {

// Factors for the verdict's colour channels at the peak of the flare: above 1 brightens, below 1
// darkens. The second one raises red and halves green and blue, so a match without a winner flares
// reddish.
const QVector3D EndScreen::FLARE_WON(2.2f, 1.8f, 1.0f);
const QVector3D EndScreen::FLARE_NOBODY(2.2f, 0.5f, 0.5f);

namespace {

const QVector3D NO_TINT(1, 1, 1);

// A figure of a statistics entry as a whole number; 0 when missing or not a number.
int figure(const Json& entry, const char* key) {
    if (!entry.is_object()) return 0;
    const auto it = entry.find(key);
    if (it == entry.end()) return 0;
    if (it->is_number_integer()) return it->get<int>();
    // Rounds to the nearest whole, so 2.6 gives 3. Infinity and NaN are kept away from lround,
    // which has no defined result for them, and end as 0.
    if (it->is_number_float() && std::isfinite(it->get<double>())) return int(std::lround(it->get<double>()));
    return 0;
}

// The seat record of seat i, or null beyond the list.
Json seat_record(int i) {
    const Json& seats = Cfg::seats;
    if (!seats.is_array() || i < 0 || i >= int(seats.size())) return Json();
    return seats[std::size_t(i)];
}

// Seats past the records are bots: the match screen fills them so.
bool is_bot(int i) {
    const Json s = seat_record(i);
    return s.is_null() || !Avatar::is_human(s);
}

// Character index of seat i from the assignment over the seat records.
int character_of(int i) {
    const std::vector<int> chars = Avatar::of_seats(Cfg::seats);
    const int a = i < int(chars.size()) ? chars[std::size_t(i)] : -1;
    // A seat without a valid assignment still gets a face: its own number wrapped around the count
    // of characters.
    return a >= 0 && a < Avatar::CHARS ? a : i % Avatar::CHARS;
}

// An opacity fade from 0 to 1 over `seconds`, after a pause of `at` seconds.
QAbstractAnimation* fade_in(QGraphicsObject* o, double at, double seconds) {
    // Made invisible right away, not when the fade begins; otherwise the item would show during
    // the pause and then vanish.
    o->setOpacity(0);
    auto* seq = new QSequentialAnimationGroup();
    seq->addPause(Clock::ms(at));
    auto* a = new QPropertyAnimation(o, "opacity");
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    // At least one millisecond, even if the clock turns the time into zero.
    a->setDuration(std::max(1, Clock::ms(seconds)));
    seq->addAnimation(a);
    return seq;
}

}  // namespace

EndScreen::EndScreen() : Screen(QStringLiteral("end")) {
    Cfg::load_prefs();
    const Json& result = Cfg::result;
    // A missing winner reads as -1, which means that nobody survived; the verdict and the flare
    // both follow from it.
    const int winner = int_of(result, "winner", -1);

    auto* bg = Art::rect(QStringLiteral("titulo"), 0, this);
    bg->resize(W, H);
    bg->set_tint(QVector3D(0.5f, 0.5f, 0.55f));

    _panel = new Panel(this);
    _panel->setObjectName(QStringLiteral("end_panel"));
    _panel->setZValue(1);
    _panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _panel->setMinimumWidth(PANEL_W);
    auto* list = new ListBox(Qt::Vertical, 18);
    _panel->set_content(list);
    // Keeps the panel centred whenever its size changes. Moving it can raise the signal again, but
    // the same size gives the same position, so it settles at once.
    connect(_panel, &QGraphicsWidget::geometryChanged, this, [this] {
        _panel->setPos(std::round((W - _panel->size().width()) / 2),
                       std::round((H - _panel->size().height()) / 2));
    });

    const QString verdict = winner >= 0 ? QStringLiteral("¡%1 gana la partida!").arg(display_name(winner))
                                        : QStringLiteral("Nadie sobrevive: el Diablo se queda con todo.");
    _verdict = new TextBox(verdict, 56, Art::pal("amarillo"), WRAP);
    _verdict->setObjectName(QStringLiteral("verdict"));
    _verdict->set_align(Qt::AlignHCenter | Qt::AlignVCenter);
    _verdict->setMaximumWidth(WRAP);
    // The verdict is left out of _elements because it gets the flare instead of a plain fade.
    list->add(_verdict, Qt::AlignHCenter);

    if (!Cfg::death_text.isEmpty()) {
        auto* death = new TextBox(Cfg::death_text, 30, QColor(0xe8, 0x40, 0x2a), WRAP);
        death->setObjectName(QStringLiteral("death_text"));
        death->set_align(Qt::AlignHCenter | Qt::AlignVCenter);
        death->setMaximumWidth(WRAP);
        list->add(death, Qt::AlignHCenter);
        _elements.push_back(death);
    }

    auto* rounds = Ui::label(QStringLiteral("Rondas jugadas: %1").arg(int_of(result, "rounds", 0)), 28,
                             Art::pal("ceniza"));
    rounds->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    list->add(rounds, Qt::AlignHCenter);
    _elements.push_back(rounds);

    // A result that is not an object, or has no array of statistics, gives an empty list, and the
    // table then shows just its headings.
    const auto stats_it = result.is_object() ? result.find("stats") : result.end();
    _build_table(stats_it != result.end() && stats_it->is_array() ? *stats_it : Json::array(), winner);
    list->add(_table, Qt::AlignHCenter);
    _elements.push_back(_table);

    // The online reward box and the room's buttons come with the online road.
    if (!Cfg::online) {
        QGraphicsWidget* buttons = _build_buttons();
        list->add(buttons, Qt::AlignHCenter);
        _elements.push_back(buttons);
    }
    // Done after the last piece is added, so the hint covers the whole content; the new size also
    // triggers the centring above.
    _panel->resize(_panel->effectiveSizeHint(Qt::PreferredSize));

    Fx::install(this);
    _build_entrance(winner >= 0 ? FLARE_WON : FLARE_NOBODY);
    // Waits for the event loop, so the constructor has finished before anything moves. With this
    // as context, the call is dropped if the screen is gone by then.
    QTimer::singleShot(0, this, [this] {
        Juice::pop(_panel);
        _entrance->start();
    });
}

EndScreen::~EndScreen() {
    // The animations go before the items they move.
    delete _entrance;
}

// Online, the name comes from the result, then from the seat record, then from the default; an
// empty name counts as missing. Offline the default name is used directly.
QString EndScreen::display_name(int i) {
    if (Cfg::online) {
        const auto names = Cfg::result.is_object() ? Cfg::result.find("names") : Cfg::result.end();
        if (names != Cfg::result.end() && names->is_array() && i >= 0 && i < int(names->size()) &&
            (*names)[std::size_t(i)].is_string()) {
            const QString own = QString::fromStdString((*names)[std::size_t(i)].get<std::string>());
            if (!own.isEmpty()) return own;
        }
        const QString own = QString::fromStdString(text_of(seat_record(i), "name"));
        if (!own.isEmpty()) return own;
    }
    return PlayerPanel::default_name(i);
}

QAbstractAnimation* EndScreen::entrance() const {
    return _entrance;
}

void EndScreen::_build_table(const Json& stats, int winner) {
    _table = new GridBox(COLUMNS, 12);
    _table->setObjectName(QStringLiteral("stats"));
    QGraphicsGridLayout* grid = _table->grid();
    grid->setColumnMinimumWidth(0, FACE);
    grid->setColumnMinimumWidth(1, 420);
    for (int c = 2; c < COLUMNS; ++c) grid->setColumnMinimumWidth(c, 170);

    // Cells keep their own size, so the alignment places them in their column.
    const auto add = [&](QGraphicsWidget* cell, Qt::Alignment align) {
        cell->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        _table->add(cell);
        grid->setAlignment(cell, align);
    };
    const QColor head = Art::pal("naranja");
    // Cells are added without a position, so the column of faces needs an empty heading to keep
    // the titles over their own columns.
    auto* blank = new QGraphicsWidget();
    blank->setMinimumSize(FACE, 1);
    add(blank, Qt::AlignCenter);
    add(Ui::label(QStringLiteral("Jugador"), 26, head), Qt::AlignLeft | Qt::AlignVCenter);
    for (const char* title : {"Daño causado", "Sentidos perdidos", "Pactos cumplidos"})
        add(Ui::label(QString::fromUtf8(title), 26, head), Qt::AlignCenter);

    // The position in the list is the seat number, which the name, face, colour and winner mark
    // are all looked up by.
    for (int i = 0; i < int(stats.size()); ++i) {
        const Json& entry = stats[std::size_t(i)];
        const bool won = i == winner;
        ArtRect* face = won ? PlayerPanel::face(character_of(i), QStringLiteral("_idle"), 0)
                            : PlayerPanel::face(character_of(i), QStringLiteral("_muerte"), 3);
        face->setMinimumSize(FACE, FACE);
        face->setMaximumSize(FACE, FACE);
        face->setPreferredSize(FACE, FACE);
        add(face, Qt::AlignCenter);
        // Both marks can stand together, as in "Ana (bot)  ★ ganador".
        const QString name = display_name(i) + (is_bot(i) ? QStringLiteral(" (bot)") : QString()) +
                             (won ? QStringLiteral("  ★ ganador") : QString());
        add(Ui::label(name, 26, Art::lighter(PlayerPanel::seat_color(i), 0.2)),
            Qt::AlignLeft | Qt::AlignVCenter);
        // The keys follow the order of the three titles above; changing one list means changing
        // the other.
        for (const char* key : {"dmg", "parts", "pacts"})
            add(Ui::label(QString::number(figure(entry, key)), 26, Art::pal("hueso")), Qt::AlignCenter);
    }
}

QGraphicsWidget* EndScreen::_build_buttons() {
    auto* row = new ListBox(Qt::Horizontal, 24);
    row->setObjectName(QStringLiteral("end_buttons"));
    Button* again = Ui::button(QStringLiteral("Revancha"),
                               QStringLiteral("Otra partida con los mismos jugadores."), 28, 60);
    Button* title = Ui::button(QStringLiteral("Título"), QStringLiteral("Vuelve al menú principal."), 28, 60);
    // Two equal buttons: both as wide as the wider one, and never narrow.
    double w = 320;
    // Widths of 180 and 350 make both buttons 350; 180 and 200 leave them at 320.
    for (Button* b : {again, title}) w = std::max(w, b->effectiveSizeHint(Qt::PreferredSize).width());
    for (Button* b : {again, title}) {
        // Minimum and maximum are the same, which pins the width whatever the row has to spare.
        b->setMinimumWidth(w);
        b->setMaximumWidth(w);
        row->add(b);
    }
    connect(again, &ButtonBase::pressed, this, [this] {
        // The seats stay as they are; a rematch of the guided match is an ordinary one.
        Cfg::tutorial = false;
        _go(QStringLiteral("match"));
    });
    connect(title, &ButtonBase::pressed, this, [this] { _go(QStringLiteral("title")); });
    return row;
}

void EndScreen::_build_entrance(const QVector3D& flare) {
    // The parts run in parallel and each starts with its own pause, so their times are counted
    // from one common start.
    _entrance = new QParallelAnimationGroup(this);

    // The verdict comes from nothing into an over-bright flare, then settles.
    TextBox* verdict = _verdict;
    const QColor base = Art::pal("amarillo");
    verdict->setOpacity(0);
    auto* flash = new QSequentialAnimationGroup();
    flash->addPause(Clock::ms(FLARE_AT));
    auto* up = new QVariantAnimation();
    up->setStartValue(0.0);
    up->setEndValue(1.0);
    up->setDuration(std::max(1, Clock::ms(FLARE)));
    // The verdict is the context object, so the connection ends with it and the captured pointer
    // is not used afterwards.
    connect(up, &QVariantAnimation::valueChanged, verdict, [verdict, base, flare](const QVariant& v) {
        const float k = v.toFloat();
        verdict->setOpacity(k);
        // Moves the tint from neutral to the flare along with the opacity: halfway to a red factor
        // of 2.2 it is 1 + 1.2 * 0.5 = 1.6.
        verdict->set_color(Tintable::apply(base, NO_TINT + (flare - NO_TINT) * k));
    });
    auto* down = new QVariantAnimation();
    down->setStartValue(0.0);
    down->setEndValue(1.0);
    down->setDuration(std::max(1, Clock::ms(SETTLE)));
    connect(down, &QVariantAnimation::valueChanged, verdict, [verdict, base, flare](const QVariant& v) {
        // Starts from the full flare, where the rise ended, so the colour does not jump, and ends
        // on the plain base colour.
        verdict->set_color(Tintable::apply(base, flare + (NO_TINT - flare) * v.toFloat()));
    });
    flash->addAnimation(up);
    flash->addAnimation(down);
    _entrance->addAnimation(flash);

    for (std::size_t k = 0; k < _elements.size(); ++k) {
        // Elements start one after another: the third one begins two steps after FADE_AT.
        const double at = FADE_AT + FADE_STEP * double(k);
        // The table is not faded as a whole, since its opacity would multiply with that of its
        // cells.
        if (_elements[k] != _table) {
            _entrance->addAnimation(fade_in(_elements[k], at, FADE));
            continue;
        }
        // Each cell of the table on its own, row by row.
        QGraphicsGridLayout* grid = _table->grid();
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < COLUMNS; ++c) {
                // A grid position can be empty, and a layout item need not be a graphics object
                // with an opacity property; both cases are passed over.
                QGraphicsLayoutItem* item = grid->itemAt(r, c);
                QGraphicsObject* cell =
                    item && item->graphicsItem() ? item->graphicsItem()->toGraphicsObject() : nullptr;
                // Cells of one row start together, and each row starts ROW_STEP after the one
                // above it.
                if (cell) _entrance->addAnimation(fade_in(cell, at + ROW_STEP * r, FADE));
            }
    }
}

void EndScreen::_go(const QString& screen) {
    // A screen without a host, such as one built on its own, ignores the request.
    if (ScreenHost* h = host()) h->change_screen(screen);
}

}  // namespace vesko

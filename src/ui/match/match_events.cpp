// Event playback of the match screen: every event the engine returns is
// noted (the elimination notice and the event log learn of it) and played in
// order, and the log of the head-up display is redrawn after each one. Also
// the display names put into the engine's sentences and the elimination notice.
#include <QGraphicsLinearLayout>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include "core/avatar.h"
#include "ui/kit/art.h"
#include "ui/kit/cfg.h"
#include "ui/kit/fx.h"
#include "ui/kit/ui.h"
#include "ui/kit/widgets.h"
#include "ui/match/match_screen.h"
#include "ui/match/match_table.h"
#include "ui/match/player_panel.h"
#include "ui/match/text_box.h"
#include "ui/shell/layers.h"

namespace vesko {

using namespace table;

namespace {

// How long one event with a line of its own holds the table while no event
// animator plays it, in seconds (scaled by the shell clock).
constexpr double PLAY_PAUSE = 0.1;
constexpr double LOG_W = 480, LOG_H = 250;
constexpr int LOG_SIZE = 27;

// The elimination notice's framed panel; it keeps clicks from the table behind it.
class NoticePanel : public QGraphicsWidget {
  public:
    explicit NoticePanel(QGraphicsItem* parent)
        : QGraphicsWidget(parent),
          _style(Fx::box(QColor::fromRgbF(0.08f, 0.01f, 0.02f, 0.97f), hex("e8402a"), 5, 22, 8)) {
        setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        p->setRenderHint(QPainter::Antialiasing);
        _style.paint(p, rect());
    }

  protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override { e->accept(); }

  private:
    StyleBox _style;
};

}  // namespace

Task<> MatchScreen::_animate(std::vector<Event> events) {
    animating = true;
    // No event animator plays the events yet: the table shows at once where
    // the batch led (the engine is already there), and each event with a line
    // of its own holds the log for a moment; events that change no line go by
    // without one.
    if (!events.empty()) _refresh();
    for (std::size_t i = 0; i < events.size() && !_quit; ++i) {
        const bool changed = events[i] && _note(*events[i]);
        _ahead.assign(events.begin() + std::ptrdiff_t(i) + 1, events.end());
        if (changed) {
            _render_log();
            co_await _wait(PLAY_PAUSE);
        }
    }
    _ahead.clear();
    if (!_quit) {
        _render_log();
        co_await _wait(0.25);
    }
    animating = false;
}

int MatchScreen::_me() const {
    return online || _humans() == 1 ? viewer : -1;
}

bool MatchScreen::_sees(const Json& e) const {
    if (text_of(e, "t") != "skill") return true;
    // Online, before the first state, nothing is known yet: the card may be named.
    if (!game) return true;
    if (online) return viewer < 0 || game->view(viewer).senses[OJOS];
    for (int i = 0; i < game->n(); ++i)
        if (_is_human(i) && !game->view(i).senses[OJOS]) return false;
    return true;
}

bool MatchScreen::_note(const Json& e) {
    // The casino context and the guided match's overlay would learn of the
    // event here; neither exists on this screen yet.
    const auto who = [this](int s) { return _jn(s).toStdString(); };
    const int me = _me();
    const std::string sentence = _death.feed(e, who, me, _sees(e));
    if (!sentence.empty()) {
        const int p = int_of(e, "player", -1);
        const int n = game ? game->n() : int(seats.size());
        if (p >= 0 && p < n && (online ? p == viewer : _is_human(p))) {
            Cfg::death_text = qs(sentence);
            _show_death(p, me, Cfg::death_text);
        }
    }
    return _log.note(e, who, int(seats.size()));
}

QString MatchScreen::_replace_names(const QString& text) const {
    const auto who = [this](int s) { return _jn(s).toStdString(); };
    return qs(EventLog::replace_names(text.toStdString(), who, int(seats.size())));
}

void MatchScreen::_build_log_area() {
    // Under the title of the log panel; the lines stack up from its bottom, so
    // the newest always shows and a long line pushes the oldest out of sight.
    auto* area = new QGraphicsRectItem(0, 0, LOG_W, LOG_H, _log_panel);
    area->setPos(14, 44);
    area->setPen(Qt::NoPen);
    area->setBrush(Qt::NoBrush);
    area->setAcceptedMouseButtons(Qt::NoButton);
    area->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    _log_area = area;
    for (std::size_t k = 0; k < EventLog::SHOWN; ++k) {
        auto* line = new TextBox(QString(), LOG_SIZE, Art::pal("hueso"), LOG_W, area);
        line->setObjectName(QStringLiteral("log_line"));
        line->set_align(Qt::AlignLeft | Qt::AlignTop);
        line->hide();
        _log_rows.push_back(line);
    }
}

void MatchScreen::_render_log() {
    if (!_log_area) return;
    // Online the deafness counts only once the first state came, which is when the adapter exists.
    const bool deaf = game && viewer >= 0 && viewer < game->n() && !game->view(viewer).senses[OIDOS];
    const std::vector<LogEntry> shown = _log.window();
    const std::size_t first = _log_rows.size() - shown.size();
    double y = LOG_H;
    for (std::size_t k = _log_rows.size(); k-- > 0;) {
        TextBox* row = _log_rows[k];
        if (k < first) {
            row->hide();
            continue;
        }
        const LogEntry& entry = shown[k - first];
        QColor c = entry.dim         ? Art::pal("ceniza")
                   : entry.seat >= 0 ? Art::lighter(PlayerPanel::seat_color(entry.seat), 0.25)
                                     : Art::pal("hueso");
        if (k + 1 == _log_rows.size() && !entry.dim) c = Art::lighter(c, 0.2);
        row->set_text(qs(EventLog::shown_text(entry, deaf)));
        row->set_color(c);
        const double h = row->effectiveSizeHint(Qt::PreferredSize).height();
        y -= h;
        row->setGeometry(0, y, LOG_W, h);
        row->show();
    }
}

void MatchScreen::_show_death(int p, int me, const QString& sentence) {
    // A later fall replaces the notice of an earlier one.
    if (_notice) {
        _notice->hide();
        _notice->deleteLater();
    }
    auto* panel = new NoticePanel(_notice_layer);
    panel->setObjectName(QStringLiteral("death_notice"));
    auto* col = new QGraphicsLinearLayout(Qt::Vertical, panel);
    col->setContentsMargins(27, 27, 27, 27);  // border and margin
    col->setSpacing(14);
    const QString head =
        p == me ? QStringLiteral("HAS CAÍDO") : QStringLiteral("%1 HA CAÍDO").arg(_jn(p).toUpper());
    auto* title = new TextBox(head, 64, hex("e8402a"), 860);
    title->set_align(Qt::AlignHCenter | Qt::AlignTop);
    auto* text = new TextBox(sentence, 38, Art::pal("hueso"), 860);
    text->set_align(Qt::AlignHCenter | Qt::AlignTop);
    auto* go = Ui::button(QStringLiteral("Seguir mirando"), QString(), 28, 58);
    go->setMinimumWidth(320);
    go->setFocusPolicy(Qt::NoFocus);
    col->addItem(title);
    col->setAlignment(title, Qt::AlignHCenter);
    col->addItem(text);
    col->setAlignment(text, Qt::AlignHCenter);
    col->addItem(go);
    col->setAlignment(go, Qt::AlignHCenter);
    QPointer<NoticePanel> self = panel;
    connect(go, &ButtonBase::pressed, this, [self] {
        if (!self) return;
        self->hide();
        self->deleteLater();
    });
    connect(panel, &QGraphicsWidget::geometryChanged, panel, [panel] {
        panel->setPos(std::round((W - panel->size().width()) / 2),
                      std::round((H - panel->size().height()) / 2));
    });
    panel->resize(panel->effectiveSizeHint(Qt::PreferredSize));
    _notice = panel;
}

}  // namespace vesko

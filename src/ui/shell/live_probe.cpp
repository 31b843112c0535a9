/*
 * Writes a JSON picture of the current screen to a file whenever it changes, and saves screenshots
 * on request. A timer started by arm() calls snapshot(), which lists the enabled buttons and adds
 * a part for a match or for the end screen. Positions are global screen points, so an outside
 * program can point the mouse at them.
 */
#include "ui/shell/live_probe.h"

#include <QFile>
#include <QSaveFile>
#include <QTimer>
#include <memory>
#include <set>

#include "ui/kit/cfg.h"
#include "ui/kit/widgets.h"
#include "ui/match/match_screen.h"
#include "ui/match/player_panel.h"
#include "ui/shell/scene_find.h"
#include "ui/shell/screen_probe.h"
#include "ui/shell/shell_view.h"

namespace vesko::LiveProbe {

namespace {

constexpr int PERIOD_MS = 100;

// The global screen point that shows the item's centre, as "x" and "y".
Json centre(ShellView& view, const QGraphicsItem* item) {
    const QPointF scene = item->mapToScene(item->boundingRect().center());
    const QPoint at = view.viewport()->mapToGlobal(view.mapFromScene(scene));
    return {{"x", at.x()}, {"y", at.y()}};
}

bool inside_choice(const QGraphicsItem* item) {
    // The walk starts at the item itself, so an item named "choice" counts as inside.
    for (const QGraphicsItem* i = item; i; i = i->parentItem())
        if (scene::name_of(i) == QLatin1String("choice")) return true;
    return false;
}

Json match_part(ShellView& view, MatchScreen& m) {
    const MatchGame* g = m.game;
    // The null test on the game comes first, since the later terms use it. Cards are listed only
    // when this holds, whereas targets are listed regardless.
    const bool may_act =
        g && !g->is_over() && m.viewer == g->waiting_for() && !m.busy && !m.animating && g->pending().empty();
    Json targets = Json::array();
    for (const auto& [seat, panel] : m.panels)
        if (panel && panel->isVisible() && panel->mode == QLatin1String("target")) {
            Json t = centre(view, panel);
            t["seat"] = seat;
            targets.push_back(std::move(t));
        }
    Json cards = Json::array();
    if (may_act) {
        std::set<std::string> seen;
        for (const Action& a : g->legal_actions())
            if (a.type == "play" && a.card && seen.insert(*a.card).second)
                if (QGraphicsItem* card = scene::shown(&m, "card:" + QString::fromStdString(*a.card))) {
                    Json c = centre(view, card);
                    c["id"] = *a.card;
                    cards.push_back(std::move(c));
                }
    }
    return {{"may_act", may_act},
            {"viewer", m.viewer},
            {"seats", m.seats},
            {"targets", std::move(targets)},
            {"cards", std::move(cards)}};
}

}  // namespace

Json snapshot(ShellView& view) {
    ScreenHost& host = view.host();
    Json out = {{"screen", host.current_name().toStdString()}, {"pending", host.pending()}};
    Json buttons = Json::array();
    for (ButtonBase* b : scene::enabled<ButtonBase>(host.current())) {
        Json j = centre(view, b);
        j["text"] = ScreenProbe::text_of(b).toStdString();
        j["choice"] = inside_choice(b);
        j["opaque"] = b->effectiveOpacity() >= 0.999;
        buttons.push_back(std::move(j));
    }
    out["buttons"] = std::move(buttons);
    if (auto* m = dynamic_cast<MatchScreen*>(host.current())) out["match"] = match_part(view, *m);
    if (host.current_name() == QLatin1String("end")) {
        // end() stands for a missing "stats" as well as for a result that is no object, so one
        // comparison covers both before the iterator is read.
        const auto stats = Cfg::result.is_object() ? Cfg::result.find("stats") : Cfg::result.end();
        out["end"] = {{"rows", stats != Cfg::result.end() && stats->is_array() ? stats->size() : 0},
                      {"winner", int_of(Cfg::result, "winner", -1) >= 0}};
    }
    return out;
}

void arm(ShellView& view, const QString& path) {
    struct State {
        std::string last;
        int64_t seq = 0;
    };
    // Shared with the lambda, which keeps the state alive after arm() has returned.
    auto state = std::make_shared<State>();
    auto* timer = new QTimer(&view);
    QObject::connect(timer, &QTimer::timeout, &view, [&view, path, state] {
        const QString request = path + QStringLiteral(".shot-request");
        if (QFile req(request); req.open(QIODevice::ReadOnly)) {
            const QString target = QString::fromUtf8(req.readAll()).trimmed();
            req.close();
            if (!target.isEmpty()) view.grab_screen().save(target, "PNG");
            // Removed only after the save has been tried, so the request file stays in place while
            // the screenshot is being made.
            QFile::remove(request);
        }
        Json now = snapshot(view);
        std::string text = now.dump();
        // Compared without "seq", which is added afterwards; with the number included, no two
        // texts would be equal and the file would be rewritten on each tick.
        if (text == state->last) return;
        state->last = std::move(text);
        now["seq"] = ++state->seq;
        // QSaveFile puts the new content in place on commit, so a reader never finds a
        // half-written file.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return;
        f.write(QByteArray::fromStdString(now.dump()));
        f.commit();
    });
    timer->start(PERIOD_MS);
}

}  // namespace vesko::LiveProbe

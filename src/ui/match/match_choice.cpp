// How the match screen asks the person at this device: the decision dialog,
// narrowing a list of legal actions to one by questions, targeting by a click
// on a seat panel, and the human decision the run loop awaits. A casino
// decision is the one left on a plain list of its legal actions, until a
// casino table stages it. The click flows of the table are in match_flows.cpp.
#include <QGraphicsLinearLayout>
#include <algorithm>
#include <cmath>

#include "core/avatar.h"
#include "core/card.h"
#include "core/card_text.h"
#include "core/casino_text.h"
#include "core/game.h"
#include "ui/kit/art.h"
#include "ui/kit/ui.h"
#include "ui/kit/widgets.h"
#include "ui/match/match_screen.h"
#include "ui/match/narrowing.h"
#include "ui/match/player_panel.h"
#include "ui/match/text_box.h"

namespace vesko {

namespace {

QString card_name(const std::string& id) {
    return MatchLabels::card_name(id);
}

QString sense_name(const std::string& id) {
    return MatchLabels::sense_name(id);
}

QString game_name(const std::string& id) {
    return MatchLabels::game_name(id);
}

QString text_form(const Json& v) {
    return MatchLabels::text_form(v);
}

// Passes the length along because a string_view need not end in a null character.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Most options are short; long lists go in a grid, and taller ones scroll.
constexpr int GRID_FROM = 9;
constexpr double LIST_MAX_H = 640;

}  // namespace

// A seat number outside the list gets the plain name with no suffix. A bot is marked as a bot
// whatever its connection says, and a person counts as connected unless the record says false. The
// contains test has to come first, because [] on a const Json requires the key to exist.
QString MatchScreen::_seat_name(int i) const {
    QString n = _jn(i);
    if (i >= 0 && i < int(seats.size()) && seats[i].is_object()) {
        if (!Avatar::is_human(seats[i]))
            n += QStringLiteral(" (bot)");
        else if (seats[i].contains("connected") && seats[i]["connected"] == false)
            n += QStringLiteral(" (desc.)");
    }
    return n;
}

// Ties an answer to one dialog. A cancelled dialog gives an object whose "answer" is null, which
// stays distinct from the bare null that releases every waiter.
Json MatchScreen::addressed(uint64_t dialog, Json answer) {
    return {{"dialog", dialog}, {"answer", std::move(answer)}};
}

// Searches from the newest dialog back, skipping those whose root is gone or hidden; 0 means none
// is open.
uint64_t MatchScreen::open_dialog() const {
    for (auto it = _dialogs.rbegin(); it != _dialogs.rend(); ++it)
        if (it->root && it->root->isVisible()) return it->id;
    return 0;
}

// The casino decision's plain list: every legal action in words.
QString MatchScreen::_label(const Action& a) const {
    const auto seat_name = [this](int s) { return _seat_name(s); };
    const Json extra = a.extra.value_or(Json::object());
    QString out;
    // These two return before the details at the end are added, so their buttons carry the bare
    // words.
    if (a.type == "pass") return QStringLiteral("Pasar turno");
    if (a.type == "decline") return QStringLiteral("No reaccionar");
    if (a.type == "play") {
        out = card_name(a.card.value_or(""));
        if (extra.contains("as") && extra["as"].is_string())
            out += QStringLiteral(" boca abajo, declarada como %1")
                       .arg(card_name(extra["as"].get<std::string>()));
    } else if (a.type == "react") {
        out = QStringLiteral("Usar ") + card_name(a.card.value_or(""));
    } else if (a.type == "casino") {
        out = QStringLiteral("Casino: ") + game_name(a.game.value_or(""));
        out += a.target ? QStringLiteral(" contra ") + seat_name(*a.target)
                        : QStringLiteral(" contra el Tallador");
        // Returns here because game and opponent are already named; going on would append the
        // target a second time.
        return out;
    } else if (a.type == "ability") {
        if (!a.target) return QStringLiteral("Crear espejismo");
        const View v = game->view(std::max(viewer, 0));
        // Keeps the index inside the player list. With no players it becomes 0, and the size test
        // on the next line then prevents the access.
        const int me = std::clamp(v.me, 0, std::max(0, int(v.players.size()) - 1));
        const auto* ab = me < int(v.players.size()) ? Avatar::ability(v.players[me].char_id) : nullptr;
        return (ab ? qs(ab->first) : QStringLiteral("Habilidad")) + QStringLiteral(" contra ") +
               seat_name(*a.target);
    } else if (a.type == "choose" || a.type == "side") {
        // The kind of decision is needed because the same value can read differently: a card in
        // "bola" or "cuervo" shows its name alone, elsewhere its power too. Strings are tried as a
        // gulag stake, a card, a sense and a known choice, in that order.
        const std::string kind = text_of(game->pending(), "kind");
        const Json v = a.value.value_or(Json());
        if (a.type == "side") out = QStringLiteral("Apuesta lateral: ");
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            if (kind == "gulag" && s == "morir") {
                out += QStringLiteral("No apostar (quedas eliminado)");
            } else if (kind == "gulag" && s.size() == 6 && s.rfind("gulag", 0) == 0 && s[5] >= '1' &&
                       s[5] <= '3') {
                // The tests above limit k to 1, 2 or 3, which keeps the index into GULAG_ODDS
                // valid: "gulag2" gives k = 2 and reads entry 1. Rounding matters, since a product
                // like 0.29 * 100 falls just under 29 and a plain cast would show 28.
                const int k = s[5] - '0';
                out += QStringLiteral("Apostar %1 sentido%2: %3 % de volver")
                           .arg(k)
                           .arg(k == 1 ? QString() : QStringLiteral("s"))
                           .arg(int(std::lround(GULAG_ODDS[k - 1] * 100)));
            } else if (const CardDef* d = Cards::def(s)) {
                if (kind == "bola" || kind == "cuervo")
                    out += qs(d->name);
                else
                    out += QStringLiteral("%1 (poder %2)").arg(qs(d->name)).arg(std::max(0, d->power));
            } else if (CardText::PART_NAME.contains(s)) {
                out += QStringLiteral("Apostar ") + sense_name(s);
            } else if (const auto* c = MatchLabels::CHOICES.find(s)) {
                out += qs(*c);
            } else {
                // An unknown word is shown as it is with a capital first letter; the empty test
                // protects t[0].
                QString t = QString::fromStdString(s);
                if (!t.isEmpty()) t[0] = t[0].toUpper();
                out += t;
            }
        } else if (v.is_object() && v.contains("bid") && v.contains("face")) {
            // A dice bid is an object too, so it must be tested before the general case, which
            // would word it as a bet.
            out += QStringLiteral("Pujo ") +
                   QString::fromStdString(CasinoText::bid_phrase(int_of(v, "bid", 0), int_of(v, "face", 0)));
        } else if (v.is_object()) {
            out += QString::fromStdString(CasinoText::bet_label(v));
        } else if (a.bet) {
            out += QString::fromStdString(CasinoText::bet_label(*a.bet));
        } else if (!v.is_null()) {
            out += text_form(v);
        }
        // A string value and its bet are both shown. For a value that is neither string nor
        // object, the bet was already the main text above and is not repeated.
        if (a.bet && v.is_string())
            out += QStringLiteral(" · ") + QString::fromStdString(CasinoText::bet_label(*a.bet));
    } else {
        out = QString::fromStdString(a.type);
    }
    // The details that tell one variant from another.
    if (a.with) out += QStringLiteral(" + ") + card_name(*a.with);
    if (a.meta) out += QStringLiteral(" + ") + card_name(*a.meta);
    if (a.target) out += QStringLiteral(" contra ") + seat_name(*a.target);
    // The same field has two meanings: with the card "llave" it is the sense to win back,
    // otherwise the sense staked.
    if (a.part) {
        if (a.card && *a.card == "llave")
            out += QStringLiteral(" (recuperar %1)").arg(sense_name(*a.part));
        else
            out += QStringLiteral(" (apuestas %1)").arg(sense_name(*a.part));
    }
    if (a.game && a.type != "casino") out += QStringLiteral(" · en el Casino: ") + game_name(*a.game);
    // extra has to be an object when present, because key() throws on an array's iterator. Unknown
    // keys end up as "key: value", so variants that differ only there can still be told apart.
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
        // A play has already worked the declared card into its main text.
        if (k == "as") continue;
        if (k == "game" && v.is_string())
            out += QStringLiteral(" · en el Casino: ") + game_name(v.get<std::string>());
        else if (k == "foe" && v.is_number_integer())
            out += QStringLiteral(" · contra ") + seat_name(v.get<int>());
        else if (k == "new" && v.is_string())
            out += QStringLiteral(" · cambiar a ") + sense_name(v.get<std::string>());
        else if (k == "part" && v.is_string())
            out += QStringLiteral(" · ") + sense_name(v.get<std::string>());
        else if (k == "die" && v.is_number_integer())
            out += QStringLiteral(" · dado %1").arg(v.get<int>() + 1);
        else if (k == "value" && v.is_number_integer())
            out += QStringLiteral(" · poner un %1").arg(v.get<int>());
        else if (k == "dir" && v.is_number())
            out += v.get<double>() < 0 ? QStringLiteral(" · bola a la izquierda")
                                       : QStringLiteral(" · bola a la derecha");
        else
            out += QStringLiteral(" · %1: %2").arg(QString::fromStdString(k), text_form(v));
    }
    return out;
}

// The arguments are taken by value so that the coroutine owns them while it is suspended. The
// result is null for a cancel as well as for a release, so callers check _quit too.
Task<Json> MatchScreen::_ask(QString title, std::vector<DialogOption> options, bool cancel,
                             QString explanation) {
    const uint64_t id = ++_dialog_seq;
    Modal m = Ui::modal_root(780);
    m.root->setObjectName(QStringLiteral("choice"));
    if (!title.isEmpty()) m.vb->add(new TextBox(title, 34, Art::pal("amarillo"), 740));
    if (!explanation.isEmpty()) m.vb->add(new TextBox(explanation, 22, Art::pal("hueso"), 740));
    // Nine options make a grid of three columns with smaller buttons; eight stay in a single
    // column.
    const bool grid = int(options.size()) >= GRID_FROM;
    const int columns = grid ? 3 : 1;
    auto* box = new GridBox(columns, grid ? 8 : 14);
    for (const DialogOption& o : options) {
        auto* b = Ui::button(o.text, o.tip, grid ? 22 : 28, grid ? 46 : 62);
        if (grid) b->setMaximumWidth(560);
        box->add(b);
        // The handler keeps its own copies of the id and the value, so a press does not depend on
        // the loop variable or on the options list.
        connect(b, &ButtonBase::pressed, this, [this, id, v = o.value] { _choice.send(addressed(id, v)); });
    }
    // The list is measured before it is placed, since its wanted height decides whether it goes in
    // directly or inside a scrolling box.
    const QSizeF want = box->effectiveSizeHint(Qt::PreferredSize);
    if (want.height() > LIST_MAX_H) {
        auto* scroll = new ScrollBox(QSizeF(want.width() + 24, LIST_MAX_H));
        scroll->set_content(box);
        m.vb->add(scroll);
    } else {
        m.vb->add(box);
    }
    if (cancel) {
        auto* c = Ui::button(QStringLiteral("Cancelar"), QStringLiteral("Vuelve atrás sin hacer nada (Esc)."),
                             24, 52);
        m.vb->add(c);
        connect(c, &ButtonBase::pressed, this, [this, id] { _choice.send(addressed(id, Json())); });
    }
    m.root->setParentItem(modal_layer);
    // The root can be deleted while this coroutine waits; the guarded pointer then turns null and
    // the close below is skipped.
    QPointer<ModalRoot> root = m.root;
    // Registered before the first wait, so that open_dialog and _escape can find it while it is
    // open.
    _dialogs.push_back({id, root, cancel});
    // Every answer reaches every waiter: this dialog takes only its own, or
    // the release (a bare null) that wakes everything when the match is left.
    Json answer;
    for (;;) {
        const Json v = co_await _choice.next();
        if (_quit || v.is_null()) break;
        if (v.is_object() && v.contains("dialog") && v["dialog"] == Json(id)) {
            answer = v.value("answer", Json());
            break;
        }
    }
    if (root) root->close();
    // Removed by id, not by position, because other dialogs may have opened or closed during the
    // wait.
    std::erase_if(_dialogs, [id](const OpenDialog& d) { return d.id == id; });
    if (!_quit) setFocus();
    co_return answer;
}

// Asks one question after another until Narrowing has none left, then returns its result. A cancel
// at any question gives up the whole choice instead of going back one step, and so does an answer
// Narrowing refuses.
Task<std::optional<Action>> MatchScreen::_pick_action(std::vector<Action> actions, QString title, bool cancel,
                                                      Json pending) {
    Narrowing n(std::move(actions), std::move(title), std::move(pending),
                [this](int s) { return _seat_name(s); });
    while (auto q = n.question()) {
        const Json v = co_await _ask(q->title, q->options, cancel, q->explanation);
        if (_quit || v.is_null() || !n.answer(v)) co_return std::nullopt;
    }
    co_return n.result();
}

Task<std::optional<Action>> MatchScreen::_pick_from_list(std::vector<Action> actions, QString title) {
    std::vector<DialogOption> options;
    std::map<QString, int> seen;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        // The counter runs on the unnumbered text, so three actions that all read "X" become "X",
        // "X (2)" and "X (3)".
        QString text = _label(actions[i]);
        // Two variants that read alike still get buttons of their own.
        if (const int k = seen[text]++; k > 0) text += QStringLiteral(" (%1)").arg(k + 1);
        // The value is the action's index, not its text, so each button leads to its own action.
        options.push_back({text, Json(int(i)), QString()});
    }
    const Json v = co_await _ask(title, std::move(options), false, QString());
    // There is no cancel button here, so null comes from the release; the range test below guards
    // the index.
    if (_quit || !v.is_number_integer()) co_return std::nullopt;
    const int i = v.get<int>();
    if (i < 0 || i >= int(actions.size())) co_return std::nullopt;
    co_return actions[std::size_t(i)];
}

// Returns the chosen seat, or -1 for no choice. A single valid target is taken at once, without
// waiting for a click.
Task<int> MatchScreen::_choose_target(std::vector<int> valid, QString prompt) {
    if (valid.size() == 1) co_return valid.front();
    // While this is set, _escape may answer the wait below with -1.
    _targeting = true;
    _hint_override = prompt;
    if (_last_view) _update_hint(*_last_view, _is_mine());
    // The tutorial overlay hears of targeting here once there is one.
    _close_info();
    for (auto& [seat, panel] : panels)
        if (panel)
            panel->set_mode(std::find(valid.begin(), valid.end(), seat) != valid.end()
                                ? QStringLiteral("target")
                                : QStringLiteral("dim"));
    const int seat = co_await _target.next();
    // Done before the seat is checked, so the panels and the hint go back to normal on every way
    // out. A seat that is not valid ends the targeting; it does not wait for another click.
    _end_targeting();
    if (_quit || std::find(valid.begin(), valid.end(), seat) == valid.end()) co_return -1;
    co_return seat;
}

void MatchScreen::_end_targeting() {
    _targeting = false;
    _hint_override.clear();
    for (auto& [seat, panel] : panels)
        if (panel) panel->set_mode(QStringLiteral("normal"));
    // The hint override and panel modes are reset first, so the refresh already works with the
    // normal state. It is skipped when the match is being left.
    if (!_quit) _refresh();
}

Task<Action> MatchScreen::_human_action(int p) {
    const auto legal = game->legal_actions();
    // No pending decision means an ordinary turn, which is answered through the table's clicks
    // instead of a dialog.
    if (game->pending().empty()) {
        // A turn action comes by click; the clicks count only from now on.
        _awaiting_turn = true;
        _refresh();
        const Action a = co_await _picked.next();
        // Dropped as soon as an action arrives, so later clicks do not count for a turn that is
        // over.
        _awaiting_turn = false;
        co_return a;
    }
    // The question is built from this seat's own view of the match, while the options come from
    // the legal actions read above.
    const View v = game->view(p);
    const auto name = [this](int s) { return _jn(s); };
    std::optional<Action> chosen;
    if (text_of(v.pending, "kind") == "casino")
        chosen = co_await _pick_from_list(legal,
                                          QStringLiteral("Casino: ") + game_name(text_of(v.pending, "game")));
    else
        chosen = co_await _pick_action(legal, MatchLabels::pending_title(v.pending, name), false, v.pending);
    if (chosen) co_return *chosen;
    // The run loop always gets an action back: with no choice made, as when the match is left, it
    // is the first legal one, or an empty Action if there are none.
    co_return legal.empty() ? Action() : legal.front();
}

bool MatchScreen::_escape() {
    // Escape speaks to the topmost dialog only: not to one under the exit
    // dialog, the settings or any other dialog opened over it.
    if (_exit_dialog) return false;
    ModalRoot* top = nullptr;
    // Qt returns child items in stacking order, lowest first, so the last visible root found is
    // the one on top.
    for (QGraphicsItem* child : modal_layer->childItems())
        if (auto* r = dynamic_cast<ModalRoot*>(child); r && r->isVisible()) top = r;
    // A dialog opened during targeting takes precedence; only without one does Escape end the
    // targeting, by sending a number that is no seat.
    if (_targeting && !top) {
        _target.send(-1);
        return true;
    }
    if (!top) return false;
    for (const OpenDialog& d : _dialogs)
        if (d.root == top) {
            // A dialog that must be answered ignores Escape, and the key is reported as not
            // handled.
            if (!d.cancel) return false;
            // The same message the cancel button sends, so _ask handles both alike.
            _choice.send(addressed(d.id, Json()));
            return true;
        }
    // The top dialog was not opened by _ask, so the key is left to others.
    return false;
}

}  // namespace vesko

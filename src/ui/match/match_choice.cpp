// How the match screen asks the person at this device: the plain decision
// dialog, which lists legal actions as buttons with readable Spanish texts,
// and the click flows of the table (hand card, pass, casino, ability) that
// open it. Every chosen action goes through the answer channels.
#include <QGraphicsLinearLayout>
#include <algorithm>
#include <cmath>

#include "core/avatar.h"
#include "core/card.h"
#include "core/card_text.h"
#include "core/casino_text.h"
#include "core/game.h"
#include "ui/kit/art.h"
#include "ui/kit/sfx.h"
#include "ui/kit/ui.h"
#include "ui/kit/widgets.h"
#include "ui/match/match_screen.h"
#include "ui/match/text_box.h"

namespace vesko {

namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QString card_name(const std::string& id) {
    return QString::fromStdString(CardText::name_of(id));
}

QString sense_name(const std::string& id) {
    if (const auto* n = CardText::PART_NAME.find(id)) return qs(*n);
    return QString::fromStdString(id);
}

QString game_name(const std::string& id) {
    const auto& names = CasinoText::NAME();
    const auto it = names.find(id);
    return it == names.end() ? QString::fromStdString(id) : qs(it->second);
}

// Button texts of the plain answers of pending decisions.
const TextTable<std::string_view, 9> CHOICES = {{{
    {"aceptar", "Aceptar"},
    {"rechazar", "Rechazar"},
    {"dudar", "Dudar"},
    {"creer", "Creerla"},
    {"pedir", "Pedir carta"},
    {"plantarse", "Plantarse"},
    {"cara", "Cara"},
    {"cruz", "Cruz"},
    {"dudo", "¡Dudo!"},
}}};

QString text_form(const Json& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    return QString::fromStdString(dump(v));
}

// Most options are short; long lists go in a grid, and taller ones scroll.
constexpr int GRID_FROM = 9;
constexpr double LIST_MAX_H = 640;

}  // namespace

QString MatchScreen::_label(const Action& a) const {
    const auto seat_name = [this](int s) {
        QString n = _jn(s);
        if (!_is_human(s)) n += QStringLiteral(" (bot)");
        return n;
    };
    const Json extra = a.extra.value_or(Json::object());
    QString out;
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
        return out;
    } else if (a.type == "ability") {
        if (!a.target) return QStringLiteral("Crear espejismo");
        const View v = game->view(std::max(viewer, 0));
        const int me = std::clamp(v.me, 0, std::max(0, int(v.players.size()) - 1));
        const auto* ab = me < int(v.players.size()) ? Avatar::ability(v.players[me].char_id) : nullptr;
        return (ab ? qs(ab->first) : QStringLiteral("Habilidad")) + QStringLiteral(" contra ") +
               seat_name(*a.target);
    } else if (a.type == "choose" || a.type == "side") {
        const std::string kind = text_of(game->pending(), "kind");
        const Json v = a.value.value_or(Json());
        if (a.type == "side") out = QStringLiteral("Apuesta lateral: ");
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            if (kind == "gulag" && s == "morir") {
                out += QStringLiteral("No apostar (quedas eliminado)");
            } else if (kind == "gulag" && s.size() == 6 && s.rfind("gulag", 0) == 0 && s[5] >= '1' &&
                       s[5] <= '3') {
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
            } else if (const auto* c = CHOICES.find(s)) {
                out += qs(*c);
            } else {
                QString t = QString::fromStdString(s);
                if (!t.isEmpty()) t[0] = t[0].toUpper();
                out += t;
            }
        } else if (v.is_object() && v.contains("bid") && v.contains("face")) {
            out += QStringLiteral("Pujo ") +
                   QString::fromStdString(CasinoText::bid_phrase(int_of(v, "bid", 0), int_of(v, "face", 0)));
        } else if (v.is_object()) {
            out += QString::fromStdString(CasinoText::bet_label(v));
        } else if (a.bet) {
            out += QString::fromStdString(CasinoText::bet_label(*a.bet));
        } else if (!v.is_null()) {
            out += text_form(v);
        }
        if (a.bet && v.is_string())
            out += QStringLiteral(" · ") + QString::fromStdString(CasinoText::bet_label(*a.bet));
    } else {
        out = QString::fromStdString(a.type);
    }
    // The details that tell one variant from another.
    if (a.with) out += QStringLiteral(" + ") + card_name(*a.with);
    if (a.meta) out += QStringLiteral(" + ") + card_name(*a.meta);
    if (a.target) out += QStringLiteral(" contra ") + seat_name(*a.target);
    if (a.part) {
        if (a.card && *a.card == "llave")
            out += QStringLiteral(" (recuperar %1)").arg(sense_name(*a.part));
        else
            out += QStringLiteral(" (apuestas %1)").arg(sense_name(*a.part));
    }
    if (a.game && a.type != "casino") out += QStringLiteral(" · en el Casino: ") + game_name(*a.game);
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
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

Task<Json> MatchScreen::_ask(QString title, std::vector<std::pair<QString, Json>> options, bool cancel,
                             QString explanation) {
    Modal m = Ui::modal_root(780);
    m.root->setObjectName(QStringLiteral("choice"));
    if (!title.isEmpty()) m.vb->add(new TextBox(title, 34, Art::pal("amarillo"), 740));
    if (!explanation.isEmpty()) m.vb->add(new TextBox(explanation, 22, Art::pal("hueso"), 740));
    const bool grid = int(options.size()) >= GRID_FROM;
    const int columns = grid ? 3 : 1;
    auto* box = new GridBox(columns, grid ? 8 : 14);
    for (const auto& [text, value] : options) {
        auto* b = Ui::button(text, QString(), grid ? 22 : 28, grid ? 46 : 62);
        if (grid) b->setMaximumWidth(560);
        box->add(b);
        connect(b, &ButtonBase::pressed, this, [this, v = value] { _choice.send(v); });
    }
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
        connect(c, &ButtonBase::pressed, this, [this] { _choice.send(Json()); });
    }
    m.root->setParentItem(modal_layer);
    QPointer<ModalRoot> root = m.root;
    _dialog = m.root;
    _cancelable = cancel;
    const Json v = co_await _choice.next();
    if (root) root->close();
    if (_dialog == root) {
        _dialog = nullptr;
        _cancelable = false;
    }
    if (!_quit) setFocus();
    co_return v;
}

Task<std::optional<Action>> MatchScreen::_pick_action(std::vector<Action> actions, QString title,
                                                      bool cancel) {
    std::vector<std::pair<QString, Json>> options;
    std::map<QString, int> seen;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        QString text = _label(actions[i]);
        // Two variants that read alike still get buttons of their own.
        if (const int k = seen[text]++; k > 0) text += QStringLiteral(" (%1)").arg(k + 1);
        options.emplace_back(text, Json(int(i)));
    }
    const Json v = co_await _ask(title, std::move(options), cancel, QString());
    if (_quit || !v.is_number_integer()) co_return std::nullopt;
    const int i = v.get<int>();
    if (i < 0 || i >= int(actions.size())) co_return std::nullopt;
    co_return actions[std::size_t(i)];
}

QString MatchScreen::_pending_title(const Json& pend) const {
    const std::string kind = text_of(pend, "kind");
    const auto from = [&] {
        if (pend.contains("from") && pend["from"].is_number_integer()) return _jn(pend["from"].get<int>());
        if (pend.contains("src") && pend["src"].is_number_integer()) return _jn(pend["src"].get<int>());
        return _jn(0);
    };
    const QString card = card_name(text_of(pend, "card"));
    if (kind == "reaction")
        return QStringLiteral("%1 te ataca con %2 (%3). ¿Reaccionas?")
            .arg(_jn(int_of(pend, "src", 0)), card)
            .arg(int_of(pend, "amount", 0));
    if (kind == "pulso") return QStringLiteral("Pulso: elige una carta boca abajo (Ataque o Defensa).");
    if (kind == "alianza")
        return QStringLiteral("%1 te propone la Alianza «%2». Hipotecas la misma parte.").arg(from(), card);
    if (kind == "duda")
        return QStringLiteral("%1 juega una carta boca abajo y dice que es «%2». ¿Dudas?")
            .arg(from(), card_name(text_of(pend, "as", text_of(pend, "card"))));
    if (kind == "testigo")
        return QStringLiteral("%1 juega una Habilidad de Pacto. ¿La anulas con Testigo Mudo?").arg(from());
    if (kind == "gulag") return QStringLiteral("Has caído al Gulag. ¿Qué apuestas para volver?");
    if (kind == "bola") return QStringLiteral("Bola de Cristal: ¿con qué carta te quedas?");
    if (kind == "cuervo")
        return QStringLiteral("Ojo del Cuervo: ¿qué carta le quitas a %1?")
            .arg(_jn(int_of(pend, "target", 0)));
    if (kind == "choose_part")
        return QStringLiteral("%1 te reta con «%2». ¿Qué parte apuestas?").arg(from(), card);
    if (kind == "casino") return QStringLiteral("Casino: ") + game_name(text_of(pend, "game"));
    return QStringLiteral("Decide");
}

Task<Action> MatchScreen::_human_action(int p) {
    const auto legal = game->legal_actions();
    if (game->pending().empty()) {
        // A turn action comes by click; the clicks count only from now on.
        _awaiting_turn = true;
        _refresh();
        const Action a = co_await _picked.next();
        _awaiting_turn = false;
        co_return a;
    }
    const View v = game->view(p);
    const auto chosen = co_await _pick_action(legal, _pending_title(v.pending), false);
    if (chosen) co_return *chosen;
    co_return legal.empty() ? Action() : legal.front();
}

bool MatchScreen::_turn_click_ok() const {
    return _awaiting_turn && !animating && !busy && !_quit && _my_turn();
}

void MatchScreen::_send_pick(const Action& a) {
    // One pick per wait: a second click before the loop resumes is dropped.
    if (!_awaiting_turn || _quit) return;
    _awaiting_turn = false;
    _picked.send(a);
}

void MatchScreen::_on_card(const QString& card, const QString& key) {
    if (!_turn_click_ok()) {
        // Only the deciding viewer's clicks start anything; others learn why not.
        if (!busy && !animating && _last_view) _flash_hint(_context_reason(card, *_last_view, false));
        return;
    }
    if (_blind() && !revealed.count(key)) {
        revealed.insert(key);
        _refresh();
        const std::string id = card.toStdString();
        _flash_hint(
            QStringLiteral("%1: %2").arg(card_name(id), QString::fromStdString(CardText::info(id).text)));
        return;
    }
    routines().start(_card_flow(card, key));
}

Routine MatchScreen::_card_flow(QString card, QString key) {
    (void)key;
    busy = true;
    std::vector<Action> actions;
    for (const Action& a : game->legal_actions())
        if (a.type == "play" && a.card && QString::fromStdString(*a.card) == card) actions.push_back(a);
    if (actions.empty()) {
        busy = false;
        if (_last_view) _flash_hint(_context_reason(card, *_last_view, true));
        co_return;
    }
    const auto chosen = co_await _pick_action(actions, card_name(card.toStdString()), true);
    busy = false;
    if (_quit || !chosen) co_return;
    Sfx::play(QStringLiteral("carta"));
    _send_pick(*chosen);
}

Routine MatchScreen::_list_flow(std::vector<Action> actions, QString title) {
    busy = true;
    const auto chosen = co_await _pick_action(std::move(actions), title, true);
    busy = false;
    if (_quit || !chosen) co_return;
    Sfx::play(QStringLiteral("carta"));
    _send_pick(*chosen);
}

void MatchScreen::_on_pass() {
    if (!_turn_click_ok()) return;
    _send_pick(Action::pass());
}

void MatchScreen::_on_casino() {
    if (!_turn_click_ok()) return;
    std::vector<Action> bets;
    for (const Action& a : game->legal_actions())
        if (a.type == "casino") bets.push_back(a);
    if (bets.empty()) return;
    routines().start(_list_flow(std::move(bets), QStringLiteral("Apuesta 1 alma en el Casino")));
}

void MatchScreen::_on_ability() {
    if (!_turn_click_ok()) return;
    std::vector<Action> uses;
    for (const Action& a : game->legal_actions())
        if (a.type == "ability") uses.push_back(a);
    if (uses.empty()) return;
    routines().start(_list_flow(std::move(uses), QStringLiteral("Habilidad")));
}

void MatchScreen::_on_panel(int seat) {
    if (_targeting) _target.send(seat);
}

}  // namespace vesko

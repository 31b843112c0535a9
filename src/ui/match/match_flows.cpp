// The click flows of the match table: a hand card, the casino button, the
// ability buttons and the pass button. Each narrows the legal actions by
// targeting and dialogs and sends the one chosen on `_picked`, or nothing
// when the person cancels. `busy` keeps a second flow from starting meanwhile.
#include <algorithm>

#include "core/avatar.h"
#include "core/card.h"
#include "core/card_text.h"
#include "core/sense_ids.h"
#include "ui/kit/sfx.h"
#include "ui/match/match_screen.h"

namespace vesko {

namespace {

// The length is passed along because a string_view need not end in a null byte.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The distinct targets the actions name, in order of first appearance.
std::vector<int> targets_of(const std::vector<Action>& actions) {
    // With actions aimed at seats 2, 0, 2 and one aimed at nobody, the result is 2, 0. The flows
    // ask for a target only when this list is long enough to need a choice.
    std::vector<int> out;
    for (const Action& a : actions)
        if (a.target && std::find(out.begin(), out.end(), *a.target) == out.end()) out.push_back(*a.target);
    return out;
}

// Actions without a target go as well. A seat that no action names, such as a negative one, leaves
// an empty list, which the flows take as a cancelled choice.
std::vector<Action> with_target(std::vector<Action> actions, int seat) {
    std::erase_if(actions, [seat](const Action& a) { return !a.target || *a.target != seat; });
    return actions;
}

}  // namespace

// The gate shared by the click handlers. It holds only while the turn loop waits for a pick, no
// events are playing, no other flow is open and the screen is not closing.
bool MatchScreen::_turn_click_ok() const {
    return _awaiting_turn && !animating && !busy && !_quit && _my_turn();
}

void MatchScreen::_send_pick(const Action& a) {
    // One pick per wait: a second click before the loop resumes is dropped.
    if (!_awaiting_turn || _quit) return;
    // Cleared before the send, so whatever runs in response already finds the wait closed.
    _awaiting_turn = false;
    _picked.send(a);
}

// The texts are taken by value because a coroutine outlives the call that starts it, and
// references could dangle after the first suspension.
Task<bool> MatchScreen::_ask_yes(QString title, QString explanation, QString yes) {
    std::vector<DialogOption> options;
    options.push_back({std::move(yes), Json(true), QString()});
    const Json v = co_await _ask(std::move(title), std::move(options), true, std::move(explanation));
    // Only the yes option carries Json(true), so any other answer, a cancelled dialog included,
    // counts as no.
    co_return v == Json(true);
}

void MatchScreen::_on_card(const QString& card, const QString& key) {
    // Outside a valid turn click the card only explains itself, and stays silent while a flow or
    // an animation is running or before any view exists.
    if (!_turn_click_ok()) {
        // Only the deciding viewer's clicks start anything; others learn why not.
        if (!busy && !animating && _last_view) _flash_hint(_context_reason(card, *_last_view, false));
        return;
    }
    // Without eyes the first click on a card only reveals it and shows its tip. The key is then in
    // `revealed`, so the next click on the same card goes on to play it.
    if (_blind() && !revealed.count(key)) {
        revealed.insert(key);
        _refresh();
        _flash_hint(MatchLabels::card_tip(card.toStdString()));
        return;
    }
    routines().start(_card_flow(card, key));
}

// Both strings are copied into the coroutine frame, since the handler that starts the flow returns
// while a dialog may still be open.
Routine MatchScreen::_card_flow(QString card, QString key) {
    (void)key;
    // Set before the first suspension and cleared on the way out, whether the person chose or
    // cancelled. The early returns on `_quit` leave it set, which changes nothing for
    // _turn_click_ok(), as that refuses clicks once `_quit` holds.
    busy = true;
    const std::string id = card.toStdString();
    const QString name = MatchLabels::card_name(id);
    std::vector<Action> actions;
    for (const Action& a : game->legal_actions())
        if (a.type == "play" && a.card == id) actions.push_back(a);
    // No legal play of this card: the flow ends with the reason as a hint instead of an empty
    // choice.
    if (actions.empty()) {
        busy = false;
        if (_last_view) _flash_hint(_context_reason(card, *_last_view, true));
        co_return;
    }
    // One target needs no question. With targets 1 and 3 the person picks a seat, and only the
    // actions on that seat remain.
    if (const auto targets = targets_of(actions); targets.size() > 1) {
        const int seat = co_await _choose_target(
            targets, QStringLiteral("Elige objetivo para %1: haz clic en un jugador resaltado (Esc cancela).")
                         .arg(name));
        // The screen may have begun to close during any wait, so `_quit` is tested after each one,
        // before the game or the widgets are used again.
        if (_quit) co_return;
        actions = with_target(std::move(actions), seat);
    }
    std::optional<Action> chosen;
    // An empty list here means that targeting was cancelled; `chosen` then stays empty and nothing
    // is sent.
    if (!actions.empty()) {
        chosen = co_await _pick_action(actions, QString(), true);
        if (_quit) co_return;
        const CardDef* d = Cards::def(id);
        // A pact is confirmed separately, with text built from the chosen action, so this must
        // come after _pick_action().
        if (chosen && d && d->family == "pacto") {
            const bool ok =
                co_await _ask_yes(QStringLiteral("¿Cerrar el pacto «%1»?").arg(name),
                                  MatchLabels::pact_text(id, *chosen, [this](int s) { return _jn(s); }),
                                  QStringLiteral("Sí, hipotecar y jugar"));
            if (_quit) co_return;
            if (!ok) chosen.reset();
        }
        // A refused pact has already emptied `chosen`, so this question is skipped. An accepted
        // pact played without hands is confirmed twice. The viewer can be -1, hence the lower
        // bound of 0 for the seat.
        if (chosen && !game->view(std::max(viewer, 0)).senses[MANOS]) {
            const bool ok = co_await _ask_yes(
                QStringLiteral("Te tiemblan las manos. ¿Confirmas jugar %1?").arg(name),
                QStringLiteral("Sin Manos a veces la carta cae sobre otro jugador al azar."),
                QStringLiteral("Sí, jugar"));
            if (_quit) co_return;
            if (!ok) chosen.reset();
        }
    }
    // Released before the pick goes out, so the flow no longer blocks clicks when the turn loop
    // moves on.
    busy = false;
    if (!chosen) co_return;
    Sfx::play(QStringLiteral("carta"));
    _send_pick(*chosen);
}

void MatchScreen::_on_casino() {
    if (!_turn_click_ok()) return;
    routines().start(_casino_flow());
}

// Narrows the bets in steps: first the game, then the opponent, then any choice still open, and
// last a confirmation.
Routine MatchScreen::_casino_flow() {
    busy = true;
    std::vector<Action> bets;
    std::vector<std::string> games;
    for (const Action& a : game->legal_actions()) {
        if (a.type != "casino") continue;
        bets.push_back(a);
        // A bet that names no game is filed under the empty name, and the filter below reads it
        // the same way, so both steps agree.
        const std::string g = a.game.value_or("");
        if (std::find(games.begin(), games.end(), g) == games.end()) games.push_back(g);
    }
    std::vector<DialogOption> options;
    for (const std::string& g : games)
        options.push_back(
            {QStringLiteral("Casino: ") + MatchLabels::game_name(g), Json(g), MatchLabels::game_rule(g)});
    // Asked even for a single game: the person sees what the bet is before it is made.
    const Json v =
        co_await _ask(QStringLiteral("Apuesta 1 alma en el Casino"), std::move(options), true,
                      QStringLiteral("Apuestas 1 alma contra otro jugador o contra el Tallador. Si "
                                     "ganas, robas cartas; si pierdes, pierdes almas. Elige el juego:"));
    if (_quit) co_return;
    std::optional<Action> chosen;
    // The options carry the game's name as a string; any other answer is a cancel and skips
    // straight to the clean-up.
    if (v.is_string()) {
        const std::string g = v.get<std::string>();
        std::erase_if(bets, [&g](const Action& a) { return a.game.value_or("") != g; });
        // Counted after the filter by game, so only opponents available for the chosen game are
        // offered. With fewer than two, _pick_action() settles what remains.
        if (const auto targets = targets_of(bets); targets.size() > 1) {
            const int seat = co_await _choose_target(
                targets, QStringLiteral("Elige contra quién apuestas (Esc cancela)."));
            if (_quit) co_return;
            bets = with_target(std::move(bets), seat);
        }
        if (!bets.empty()) {
            chosen = co_await _pick_action(bets, QString(), true);
            if (_quit) co_return;
        }
        if (chosen) {
            const std::string cg = chosen->game.value_or(g);
            // A bet without a target is one against the dealer.
            const QString against = chosen->target ? QStringLiteral(" contra ") + _jn(*chosen->target)
                                                   : QStringLiteral(" contra el Tallador");
            const bool ok = co_await _ask_yes(
                QStringLiteral("¿Apostar 1 alma?"),
                QStringLiteral(
                    "%1%2. %3 Si pierdes, pierdes almas (si te quedas sin ellas, quedas eliminado).")
                    .arg(MatchLabels::game_name(cg), against, MatchLabels::game_rule(cg)),
                QStringLiteral("Sí, apostar 1 alma"));
            if (_quit) co_return;
            if (!ok) chosen.reset();
        }
    }
    busy = false;
    if (!chosen) co_return;
    Sfx::play(QStringLiteral("carta"));
    _send_pick(*chosen);
}

void MatchScreen::_on_ability() {
    if (!_turn_click_ok()) return;
    routines().start(_ability_flow());
}

// Covers abilities aimed at a rival; the untargeted use is sent by _on_mirage().
Routine MatchScreen::_ability_flow() {
    busy = true;
    std::vector<Action> uses;
    for (const Action& a : game->legal_actions())
        if (a.type == "ability" && a.target) uses.push_back(a);
    const auto targets = targets_of(uses);
    QString ability = QStringLiteral("Habilidad");
    // The name is only for the prompts. Without a view, a valid own seat or a known ability, the
    // general word above stays.
    if (_last_view && _last_view->me >= 0 && _last_view->me < int(_last_view->players.size()))
        if (const auto* ab = Avatar::ability(_last_view->players[std::size_t(_last_view->me)].char_id))
            ability = qs(ab->first);
    // Stays -1 when there is no target or the choice is cancelled, and the confirmation is then
    // skipped.
    int seat = -1;
    // Unlike a card, an ability asks for its target even when there is only one.
    if (!targets.empty()) {
        seat = co_await _choose_target(
            targets, QStringLiteral("Elige rival para %1: haz clic en un jugador resaltado (Esc cancela).")
                         .arg(ability));
        if (_quit) co_return;
    }
    bool ok = false;
    if (seat >= 0) {
        ok = co_await _ask_yes(QStringLiteral("¿Usar «%1» contra %2?").arg(ability, _jn(seat)), QString(),
                               QStringLiteral("Sí, gastar 1 PA"));
        if (_quit) co_return;
    }
    busy = false;
    if (!ok) co_return;
    // Built afresh from the type and the seat, since those two are all that the flow has settled.
    Action a("ability");
    a.target = seat;
    _send_pick(a);
}

void MatchScreen::_on_mirage() {
    // Sent at once, with no target and no confirmation.
    if (!_turn_click_ok()) return;
    _send_pick(Action("ability"));
}

Routine MatchScreen::_pass_flow() {
    // Passing is questioned only if a card, a bet or an ability is still possible; otherwise the
    // pass goes out without a dialog.
    bool left = false;
    for (const Action& a : game->legal_actions())
        left = left || a.type == "play" || a.type == "casino" || a.type == "ability";
    if (left) {
        busy = true;
        const bool ok = co_await _ask_yes(
            QStringLiteral("¿Pasar el turno?"),
            QStringLiteral("Todavía puedes jugar cartas o apostar en el Casino este turno."),
            QStringLiteral("Sí, pasar turno"));
        if (_quit) co_return;
        busy = false;
        if (!ok) co_return;
    }
    _send_pick(Action::pass());
}

void MatchScreen::_on_pass() {
    if (!_turn_click_ok()) return;
    routines().start(_pass_flow());
}

void MatchScreen::_on_panel(int seat) {
    // Panel clicks count only while a target is being chosen; at other times they are dropped.
    if (_targeting) _target.send(seat);
}

}  // namespace vesko

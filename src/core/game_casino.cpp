// Game: a casino game played inside the match. Each of the game's decisions
// becomes a "casino" decision; casino skills are offered before a seat's first
// decision and in windows after a closing decision, each skill may be
// sabotaged, and a seat that falls cancels the game. The payouts are in
// game_casino_pay.cpp.
#include <algorithm>
#include <string>

#include <fmt/printf.h>

#include "core/casino/casino.h"
#include "core/casino/veintiuno.h"
#include "core/game.h"
#include "core/skills.h"

namespace vesko {

namespace {

bool has(const std::vector<int>& v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

bool has(const std::vector<std::string>& v, std::string_view x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

// Whether decision v of game g opens the skill windows before it is applied.
bool closing(std::string_view g, const Json& v) {
    // Other decisions in veintiuno and dados are applied at once, so a seat can go on playing
    // without a skill window after every step.
    if (g == "veintiuno") return v == "plantarse";
    if (g == "dados") return v == "dudo";
    // These three games have no windows at all, while in the remaining ones, such as ruleta and
    // moneda, every decision opens them.
    return g != "revolver" && g != "guillotina" && g != "mayor_menor";
}

// The keys of game cg that every seat may see.
Json public_keys(const CasinoGame& cg) {
    const std::string& g = cg.kind();
    Json out = Json::object();
    if (g == "veintiuno") {
        out["hand"] = cg.peek("player", Json::array());
        const Json dealer = cg.peek("dealer", Json::array());
        // Just the dealer's first card is shown: a dealer holding 10 and 7 shows the 10. An empty
        // hand gives null.
        out["dealer_up"] = dealer.is_array() && !dealer.empty() ? dealer[0] : Json();
    } else if (g == "dados") {
        out["bid"] = cg.peek("bid");
        // Counts two dice per seat, so two seats make 4. The dice themselves stay out of the
        // public keys; _cas_pending gives the deciding seat its own.
        out["total_dice"] = 2 * int(cg.seats().size());
    } else if (g == "ruleta") {
        out["side"] = cg.peek("side", Json::array());
    } else if (g == "revolver" || g == "guillotina") {
        out["pasos"] = cg.peek("pasos");
        out["cortadas"] = cg.peek("cortadas");
    } else if (g == "mayor_menor") {
        out["cartas"] = cg.peek("cartas");
    }
    return out;
}

}  // namespace

bool Game::CasPhase::fantasma(int seat) const {
    return has(ghosts, seat);
}

// Adding a seat again changes nothing, so ghosts holds no duplicates.
void Game::CasPhase::add_fantasma(int seat) {
    if (!has(ghosts, seat)) ghosts.push_back(seat);
}

// ---- entry points ----

void Game::_casino_bet(std::string_view g, int t) {
    const int p = current;
    pa -= 1;
    _ev(record("t", "casino_bet", "player", p, "game", std::string(g), "target", t, "msg",
               fmt::sprintf("%s apuesta 1 alma en el Casino (%s)%s.", _nm(p), std::string(g),
                            t >= 0 ? " contra " + _nm(t) : std::string())));
    // The bettor has to come first: the bust window, the side bets and their return all look at
    // seats[0]. A negative t means playing without an opponent.
    std::vector<int> seats{p};
    if (t >= 0) seats.push_back(t);
    _cas_start(g, std::move(seats), _stake_record("alma"), CasMode{"bet", p, t, "", "", ""});
}

// Creates the game, makes it the running phase with its stake and mode, and hands control to
// _cas_next. The mode is kept in ctx because _cas_finish and _cas_cancel choose the settlement by
// it.
void Game::_cas_start(std::string_view game, std::vector<int> seats, Stake stake, CasMode mode) {
    auto cg = Casino::create(game);
    if (!cg) return;  // only the ten known ids reach here
    const std::string kind(game);
    auto events = cg->start(rng, seats, std::move(stake));
    _cas = std::make_unique<CasPhase>();
    _cas->cg = std::move(cg);
    _cas->ctx = std::move(mode);
    _ev(record("t", "casino_start", "kind", kind, "seats", seats, "msg",
               fmt::sprintf("El Tallador abre el juego: %s.", kind)));
    // The game's own events were collected by start and are sent after casino_start, so the
    // opening is announced before anything that happens in it.
    for (Json& e : events) _ev(std::move(e));
    _cas_next();
}

// ---- the flow ----

void Game::_cas_next() {
    // Runs the game until a seat has to decide or it can be settled. It is entered again after
    // each answer, so what has already been offered must be remembered in _cas and not in locals.
    if (_over || !_cas) return;
    CasinoGame& cg = *_cas->cg;
    // The limit bounds the automatic steps in one call; running out of steps or of legal actions
    // leads to the code after the loop.
    for (int i = 0; i < 200 && !cg.is_done(); ++i) {
        const auto& legal = cg.legal();
        if (legal.empty()) break;
        const int w = cg.waiting_for();
        // A negative seat means that nobody has to choose, so the first legal action is played for
        // the game. It is copied because apply moves the game on.
        if (w < 0) {
            const Action first = legal[0];
            for (Json& e : cg.apply(first)) _ev(std::move(e));
            continue;
        }
        // The offer is marked when made, so a declined offer is not made again.
        if (!has(_cas->prepped, w)) {
            _cas->prepped.push_back(w);
            // A seat that has already played a skill, for instance a sabotage, goes straight to
            // its decision.
            if (!has(_cas->used, w)) {
                auto opts = _cas_opts(w, false);
                if (!opts.empty()) {
                    // After the answer _cas_after comes back to this function. The seat is in
                    // prepped by then, so the second pass asks for the decision itself.
                    _cas->after = "decide";
                    _cas_pending(w, "skill", std::move(opts), false);
                    return;
                }
            }
        }
        Json options = Json::array();
        // An action without a value is listed as null, which keeps the options in the same order
        // and number as the legal actions.
        for (const Action& a : legal) options.push_back(a.value ? *a.value : Json());
        _cas_pending(w, "decide", std::move(options), false);
        return;
    }
    // Going over 21 gives the first seat one last offer, limited to fantasmacasino, before
    // settlement. A total of 21 does not trigger it. The bust flag is set before the offer, so
    // returning here does not offer it twice.
    if (cg.kind() == "veintiuno" && !_cas->bust &&
        Veintiuno::total(cg.peek("player", Json::array()).get<std::vector<int>>()) > 21) {
        _cas->bust = true;
        const int s = cg.seats().empty() ? -1 : cg.seats()[0];
        if (s >= 0 && !has(_cas->used, s) && has(_cas_opts(s, true), "fantasmacasino")) {
            _cas->after = "decide";
            _cas_pending(s, "skill", Json::array({"fantasmacasino"}), true, true);
            return;
        }
    }
    _cas_finish();
}

// Filters the casino cards playable from the seat's hand by the rules of this match. The window
// flag tells a window after a decision from the offer made before it. An empty result means the
// seat is not asked.
std::vector<std::string> Game::_cas_opts(int s, bool window) const {
    const CasinoGame& cg = *_cas->cg;
    const CasMode& m = _cas->ctx;
    std::vector<std::string> out;
    for (std::string& c : Skills::casino_playable_at(cg.kind(), players[s].hand, window)) {
        if (c == "fantasmacasino") {
            // Requires something of the seat's own at stake: a solo game, the challenger's side of
            // a duel, or the other side when st names a stake. In "bet" mode the card is therefore
            // not offered.
            const bool at_stake = m.mode == "solo" || (m.mode == "duel" && (s == m.p || !m.st.empty()));
            if (!at_stake) continue;
        }
        // Needs the slot to be 0. A game without a slot reads as -1 and is ruled out too.
        if (c == "casillamaldita" && cg.peek("slot", -1) != 0) continue;
        if (c == "ojocubilete" && window) continue;
        out.push_back(std::move(c));
    }
    return out;
}

void Game::_cas_pending(int w, std::string_view phase, Json options, bool window, bool bust) {
    const CasinoGame& cg = *_cas->cg;
    const std::string& g = cg.kind();
    // The public part, then the decision: the public keys plus the decider's own.
    Json pub = public_keys(cg);
    pub["phase"] = phase;
    pub["game"] = g;
    pub["stake"] = cg.stake().kind;
    pub["mult"] = _cas->mult_;
    if (bust) pub["bust"] = true;
    // Copying here separates the two views: keys added to pending from now on, such as the seat's
    // dice or the slot, do not reach pub.
    pending = pub;
    pending["kind"] = "casino";
    pending["player"] = w;
    pending["options"] = std::move(options);
    pending["window"] = window;
    if (const Json* dice = _cas_dice(w)) pending["dice"] = *dice;
    // During a window the decision is still held back in act, so the seat sees what it would be
    // reacting to: slot and bet in ruleta, the call in moneda.
    if (window && _cas->act && _cas->act->value) {
        if (g == "ruleta") {
            pending["slot"] = cg.peek("slot");
            pending["bet"] = *_cas->act->value;
        } else if (g == "moneda") {
            pending["call"] = *_cas->act->value;
        }
    }
    pending["public"] = std::move(pub);
    waiting_for = w;
}

// Lists the legal answers to the open casino decision, according to its phase. Without a running
// game or a valid player the list is empty.
std::vector<Action> Game::_casino_actions() const {
    std::vector<Action> out;
    if (!_cas) return out;
    const CasinoGame& cg = *_cas->cg;
    const int p = pending.value("player", -1);
    if (p < 0 || p >= n) return out;
    const std::string phase = pending.value("phase", "");
    if (phase == "decide") {
        out = cg.legal();
        if (cg.kind() != "ruleta") return out;
        // The count is fixed first because out grows inside the loop. Each intact part is paired
        // with each normal bet: 3 bets and 2 intact parts give 3 + 6 = 9 actions.
        const std::size_t bets = out.size();
        for (int k = 0; k < N_PARTS; ++k) {
            if (players[p].parts[k] != PartState::Intacta) continue;
            for (std::size_t i = 0; i < bets; ++i) {
                Action a("side");
                a.part = std::string(PARTS[k]);
                a.bet = out[i].value;
                out.push_back(std::move(a));
            }
        }
        return out;
    }
    if (phase == "skill") {
        // The sello variant shuts out sabotage, which needs a second seat, so it is left out when
        // one seat plays alone.
        const bool alone = cg.seats().size() == 1;
        for (const Json& c : pending["options"]) {
            const std::string card = c.get<std::string>();
            // One action is made per parameter set, so a card for which casino_params returns none
            // cannot be played here. An empty set is left out of the action, and _cas_react reads
            // that as an empty object.
            for (const Json& extra : Skills::casino_params(card, cg, p)) {
                Action a("react");
                a.card = card;
                if (!extra.empty()) a.extra = extra;
                out.push_back(a);
                std::vector<Action> vars;
                _meta_vars(p, a, card, vars);
                for (Action& v : vars)
                    if (!(alone && v.meta == "sello")) out.push_back(std::move(v));
            }
        }
        out.push_back(Action::decline());
        return out;
    }
    if (phase == "sabotage") {
        Action a("react");
        a.card = "sabotaje";
        out.push_back(a);
        _meta_vars(p, a, "sabotaje", out);
        out.push_back(Action::decline());
    }
    return out;
}

// ---- decisions, side bets and windows ----

void Game::_cas_choose(const Action& a) {
    const int w = pending.value("player", -1);
    _ev(record("t", "casino_choice", "player", w, "msg",
               fmt::sprintf("%s toma su decisión en el Casino.", _nm(w))));
    // The decision is only stored here. _cas_window applies it once the windows are over, which
    // lets skills act before it counts.
    _cas->act = a;
    // The queue stays empty for a decision that opens no windows, and _cas_window then applies it
    // right away.
    _cas->queue.clear();
    if (a.value && closing(_cas->cg->kind(), *a.value))
        for (int s : _cas->cg->seats())
            if (players[s].alive) _cas->queue.push_back(s);
    pending = Json::object();
    _cas_window();
}

// Offers the queued seats their skills one at a time, then applies the stored decision and goes on
// with _cas_next. _cas_after returns here after each answer.
void Game::_cas_window() {
    if (_over || !_cas) return;
    while (!_cas->queue.empty()) {
        const int s = _cas->queue.front();
        _cas->queue.pop_front();
        // Checked when the seat's turn comes and not when it is queued, since it may have used its
        // play on a sabotage in an earlier window.
        if (has(_cas->used, s)) continue;
        auto opts = _cas_opts(s, true);
        if (opts.empty()) continue;
        _cas->after = "window";
        _cas_pending(s, "skill", std::move(opts), true);
        return;
    }
    pending = Json::object();
    if (_cas->act) {
        // The decision is taken out of act before it is applied, so coming back here cannot apply
        // it a second time.
        const Action act = *_cas->act;
        _cas->act.reset();
        for (Json& e : _cas->cg->apply(act)) _ev(std::move(e));
    }
    _cas_next();
}

void Game::_cas_side(const Action& a) {
    const int p = pending.value("player", -1);
    const std::string part = a.part.value_or("");
    const int k = part_index(part);
    if (k < 0 || !a.bet) return;
    // The mortgaged part is no longer intact, so _casino_actions stops offering it for further
    // side bets.
    players[p].parts[k] = PartState::Hipotecada;
    // The list is read as a copy, extended and written back; changing the copy alone would not
    // reach the game.
    Json sides = _cas->cg->peek("side", Json::array());
    sides.push_back({{"part", part}, {"bet", *a.bet}});
    _cas->cg->set_value("side", std::move(sides));
    _ev(record("t", "part_stake", "player", p, "part", part, "msg",
               fmt::sprintf("%s apuesta también %s en la Ruleta.", _nm(p), part_name(part))));
    pending = Json::object();
    // The same seat is asked again, so it can add more side bets before it makes the main one.
    _cas_next();
}

// ---- skills and sabotage ----

void Game::_cas_react(const Action& a) {
    const int s = pending.value("player", -1);
    const std::string phase = pending.value("phase", "");
    const std::string meta = a.meta.value_or("");
    if (phase == "skill") {
        if (a.type == "decline") {
            _ev(record("t", "decline", "player", s, "msg", fmt::sprintf("%s no juega Habilidades.", _nm(s))));
            // Declining does not put the seat in used, so it can still be offered a skill in a
            // later window.
            _cas_after();
            return;
        }
        const std::string card = a.card.value_or("");
        // Marks the seat's one play for this casino game. Offers, windows and sabotage all check
        // this list.
        _cas->used.push_back(s);
        _discard_skill(s, card);
        if (!meta.empty()) _discard_skill(s, meta);
        _cas_pay(s);
        _skill_ev(s, card, meta);
        // The effect is put off until the possible saboteurs have answered. The cards and the PA
        // are already spent, and a sabotage does not give them back.
        _cas->queued = CasQueued{s, card, meta, a.extra.value_or(Json::object())};
        _cas->sab.clear();
        // With sello nobody is asked and the skill takes effect directly. Otherwise the other
        // living seats that hold a sabotaje and have not used their play are asked in seat order.
        if (meta != "sello")
            for (int r : _cas->cg->seats())
                if (r != s && players[r].alive && !has(_cas->used, r) && _holds(r, "sabotaje"))
                    _cas->sab.push_back(r);
        pending = Json::object();
        _cas_sab_next();
        return;
    }
    if (phase != "sabotage") return;
    pending = Json::object();
    if (a.type == "decline") {
        _ev(record("t", "decline", "player", s, "msg", fmt::sprintf("%s deja pasar la Habilidad.", _nm(s))));
        _cas_sab_next();
        return;
    }
    // A sabotage costs the seat its own play for the rest of this casino game.
    _cas->used.push_back(s);
    _discard_skill(s, "sabotaje");
    if (!meta.empty()) _discard_skill(s, meta);
    _cas_pay(s);
    _skill_ev(s, "sabotaje", meta);
    const int victim = _cas->queued ? _cas->queued->seat : -1;
    if (victim >= 0)
        _ev(record("t", "skill_annul", "player", victim, "msg",
                   fmt::sprintf("La Habilidad de %s queda anulada.", _nm(victim))));
    // Clearing queued cancels the effect, and clearing sab ends the round of questions, so one
    // successful sabotage is enough.
    _cas->queued.reset();
    _cas->sab.clear();
    // This loss may bring the victim down or end the match; _cas_after looks for both before the
    // game continues.
    if (meta == "contraclausula" && victim >= 0) _lose(victim, 1, -1);
    _cas_after();
}

// Asks the next possible saboteur. When none is left, the queued skill takes effect and the flow
// returns through _cas_after.
void Game::_cas_sab_next() {
    if (_over || !_cas) return;
    if (!_cas->sab.empty()) {
        const int r = _cas->sab.front();
        _cas->sab.pop_front();
        const int from = _cas->queued ? _cas->queued->seat : -1;
        const std::string& g = _cas->cg->kind();
        pending = {{"kind", "casino"},
                   {"phase", "sabotage"},
                   {"player", r},
                   {"game", g},
                   {"options", Json::array({"sabotaje"})},
                   {"mult", _cas->mult_},
                   {"public", {{"phase", "sabotage"}, {"game", g}, {"mult", _cas->mult_}, {"from", from}}}};
        waiting_for = r;
        return;
    }
    if (_cas->queued) {
        const CasQueued q = *_cas->queued;
        _cas->queued.reset();
        // The held decision is passed along for skills that depend on it. A skill played before
        // any decision gets an empty object.
        const Json closing_act = _cas->act ? _cas->act->to_json() : Json::object();
        std::string secret = Skills::casino_apply(*_cas->cg, *_cas, q.seat, q.card, q.meta == "amplificador",
                                                  q.extra, closing_act);
        // What the skill reveals is stored for the seat that played it and is wiped by _cas_drop
        // when the game ends.
        if (!secret.empty()) _secret[q.seat].push_back(std::move(secret));
    }
    _cas_after();
}

void Game::_cas_after() {
    if (_over || !_cas) return;
    pending = Json::object();
    const auto& seats = _cas->cg->seats();
    // A fallen seat cancels the game before any further window or decision.
    if (std::any_of(seats.begin(), seats.end(), [&](int s) { return !players[s].alive; })) {
        _cas_cancel();
        return;
    }
    // Returns to whoever made the offer: _cas_window for a window after a decision, _cas_next for
    // the offer before one and for the bust window.
    if (_cas->after == "window")
        _cas_window();
    else
        _cas_next();
}

// Charges 1 PA to the player whose turn it is. Other seats play their skills for nothing, and so
// does the current player with no PA left or under the free_casino_skills modifier.
void Game::_cas_pay(int s) {
    if (s != current || pa <= 0 || _mod<bool>("free_casino_skills", false)) return;
    pa -= 1;
}

// ---- the end ----

const Json* Game::_cas_dice(int seat) const {
    // Returns a pointer into the game's state or nullptr. The caller should copy the dice at once,
    // because the pointer does not outlive that state.
    if (!_cas || _cas->cg->kind() != "dados") return nullptr;
    const Json& state = _cas->cg->state();
    const auto all = state.find("dice");
    if (all == state.end()) return nullptr;
    // The dice are keyed by the seat number as text, so seat 1 is found under "1".
    const auto it = all->find(std::to_string(seat));
    return it == all->end() ? nullptr : &*it;
}

void Game::_cas_drop() {
    _cas.reset();
    for (auto& s : _secret) s.clear();
}

void Game::_cas_cancel() {
    // Everything needed below is copied first, because _cas_drop destroys the phase and the game.
    const CasMode m = _cas->ctx;
    const std::string kind = _cas->cg->kind();
    const auto seats = _cas->cg->seats();
    const Json sides = _cas->cg->peek("side", Json::array());
    // Side bets belong to the first seat, so the mortgaged parts go back to that player, if still
    // alive.
    if (!seats.empty() && players[seats[0]].alive)
        for (const Json& b : sides)
            if (const int k = part_index(b.value("part", "")); k >= 0) _part_back(seats[0], k);
    _ev(record("t", "casino_end", "kind", kind, "cancelled", true, "msg",
               "Un jugador ha caído: el Tallador cancela el juego."));
    _cas_drop();
    pending = Json::object();
    if (m.mode != "duel") return;
    // In a duel each side gets its staked part back if it is still alive. A stake that is not a
    // part gives a negative index and is skipped.
    if (players[m.p].alive)
        if (const int k = part_index(m.part); k >= 0) _part_back(m.p, k);
    if (m.t >= 0 && players[m.t].alive)
        if (const int k = part_index(m.st); k >= 0) _part_back(m.t, k);
}

// Reads the result, closes the phase and settles according to the mode the game was started in.
void Game::_cas_finish() {
    const CasinoResult res = _cas->cg->result();
    const CasMode m = _cas->ctx;
    const int mult = _cas->mult_;
    const std::vector<int> ghosts = _cas->ghosts;
    const std::string kind = _cas->cg->kind();
    const auto seats = _cas->cg->seats();
    const Json sides = _cas->cg->peek("side", Json::array());
    const int slot = _cas->cg->peek("slot", 0).get<int>();
    // From here on _cas is null, so the settlement works from the copies taken above.
    _cas_drop();
    pending = Json::object();
    _ev(record("t", "casino_end", "kind", kind, "msg", res.text));
    if (kind == "ruleta" && !seats.empty()) _cas_side_end(seats[0], sides, slot);
    // Settling the side bets can end the match, and the main stake is then left unsettled.
    if (_over) return;
    if (m.mode == "duel")
        _duel_end(DuelStakes{m.p, m.t, m.st, m.part, m.card}, res, mult, ghosts);
    else if (m.mode == "bet")
        _bet_end(res, mult, seats.size() == 1);
    else if (m.mode == "solo")
        _solo_end(m, res, mult, ghosts);
}

}  // namespace vesko

// Skills: what a casino skill does to a running casino game, and which pacts a
// pact skill may go on and what it does to them.
#include <algorithm>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <fmt/printf.h>
#include <fmt/ranges.h>

#include "core/card.h"
#include "core/casino/casino_context.h"
#include "core/casino/casino_game.h"
#include "core/casino/ruleta.h"
#include "core/game.h"
#include "core/skills.h"

namespace vesko {

namespace {

// Whether `dice` holds the seat's pair.
bool has_pair(const Json& dice, const std::string& key) {
    // Seats are keyed by their number as text. The size test lets callers index 0 and 1 freely.
    if (!dice.is_object()) return false;
    const auto it = dice.find(key);
    return it != dice.end() && it->is_array() && it->size() == 2;
}

// Works on a local copy of the dice, which reaches the game only through set_value. The empty text
// means there is nothing to tell the player, whether the dice changed or not.
std::string dado_cargado(CasinoGame& game, int seat, int times, const Json& extra) {
    Json dice = game.peek("dice", Json::object());
    const std::string key = std::to_string(seat);
    if (!has_pair(dice, key)) return {};
    const int value = int_of(extra, "value", 1);
    if (times > 1) {
        // Both dice take the value, so "die" is not read: value 6 gives {6, 6}.
        dice[key] = {value, value};
    } else {
        const int die = int_of(extra, "die", 0);
        // Only the seat's two dice; an index past them would grow the pair.
        if (die != 0 && die != 1) return {};
        dice[key][die] = value;
    }
    game.set_value("dice", std::move(dice));
    return {};
}

std::string cubilete_doble(CasinoGame& game, int seat) {
    Json dice = game.peek("dice", Json::object());
    const std::string key = std::to_string(seat);
    if (!has_pair(dice, key)) return {};
    // Drawn only once the pair is known to exist, so a seat without dice uses up no random
    // numbers.
    const int64_t a = game.rng().range(1, 6);
    const int64_t b = game.rng().range(1, 6);
    dice[key] = {a, b};
    game.set_value("dice", std::move(dice));
    return {};
}

// Looks under the cup of one random other seat and changes nothing in the game. Without amp one
// die of the two is told, with amp both.
std::string ojo_cubilete(CasinoGame& game, int seat, bool amp) {
    std::vector<int> others;
    for (int s : game.seats())
        if (s != seat) others.push_back(s);
    if (others.empty()) return {};
    // This draw and the next come before the pair check and do not depend on amp, so the generator
    // advances equally for both strengths of the skill.
    const int o = others[game.rng().index(others.size())];
    const int64_t which = game.rng().range(0, 1);
    const Json dice = game.peek("dice", Json::object());
    const std::string key = std::to_string(o);
    if (!has_pair(dice, key)) return {};
    // On a const Json, operator[] needs the key to exist; has_pair has just made sure of it.
    const Json& pair = dice[key];
    if (amp)
        return fmt::sprintf("Bajo el cubilete de Jugador %d hay un %d y un %d.", o + 1, pair[0].get<int>(),
                            pair[1].get<int>());
    return fmt::sprintf("Bajo el cubilete de Jugador %d hay un %d.", o + 1, pair[which].get<int>());
}

std::string as_manga(CasinoGame& game, int times) {
    Json hand = game.peek("player", Json::array());
    Json deck = game.peek("deck", Json::array());
    if (!hand.is_array() || !deck.is_array()) return {};
    // Both ends are tested before each exchange because back() on an empty array is not allowed.
    for (int i = 0; i < times && !hand.empty() && !deck.empty(); ++i) {
        // The hand's last card is overwritten, so the hand keeps its length: hand [5, 9] and deck
        // [3, 10] become [5, 10] and [3].
        hand.back() = deck.back();
        deck.erase(deck.size() - 1);
    }
    game.set_value("player", std::move(hand));
    game.set_value("deck", std::move(deck));
    return {};
}

std::string carta_marcada(const CasinoGame& game, int times) {
    // The next card is the deck's last element, the end as_manga takes from, so reading goes
    // backwards: deck [4, 9, 2] with times 2 tells "2, 9". A short deck tells what it has.
    const Json deck = game.peek("deck", Json::array());
    std::vector<std::string> seen;
    if (deck.is_array())
        for (std::size_t i = 0; i < std::size_t(times) && i < deck.size(); ++i)
            seen.push_back(std::to_string(deck[deck.size() - 1 - i].get<int>()));
    return fmt::sprintf("Las próximas cartas del mazo: %s.", fmt::format("{}", fmt::join(seen, ", ")));
}

// The caller wants the coin to match its call, the other seat wants it not to;
// a flip keeps the new face only when it turns the coin the player's way.
std::string moneda_doble(CasinoGame& game, int seat, int times, const Json& closing) {
    if (game.seats().empty()) return {};
    const std::string call = text_of(closing, "value", "cara");
    // The first seat in seats() is the caller; any other seat plays against the call.
    const bool wants_match = seat == game.seats()[0];
    const Json shown = game.peek("coin", "cara");
    std::string coin = shown.is_string() ? shown.get<std::string>() : "cara";
    for (int i = 0; i < times; ++i) {
        // One number is drawn on each pass even when the coin already suits the player, so the
        // draws depend on times alone.
        const std::string face = game.rng().raw() % 2 == 0 ? "cara" : "cruz";
        // With call "cara" and coin "cruz", the caller gets "cara" as soon as a flip shows it.
        // After that neither test can hold again, so a second flip never spoils a good first one.
        if (wants_match && coin != call && face == call) coin = face;
        if (!wants_match && coin == call && face != call) coin = face;
    }
    game.set_value("coin", coin);
    return {};
}

}  // namespace

// Picks the effect by card id; an unknown id changes nothing. Only ojocubilete and cartamarcada
// return a sentence, the rest return empty text. The effects of cubiletedoble, casillamaldita and
// fantasmacasino are the same with amp and without.
std::string Skills::casino_apply(CasinoGame& game, CasinoContext& ctx, int seat, std::string_view card,
                                 bool amp, const Json& extra, const Json& closing) {
    const int times = amp ? 2 : 1;
    if (card == "dadocargado") return dado_cargado(game, seat, times, extra);
    if (card == "cubiletedoble") return cubilete_doble(game, seat);
    if (card == "ojocubilete") return ojo_cubilete(game, seat, amp);
    if (card == "asmanga") return as_manga(game, times);
    if (card == "cartamarcada") return carta_marcada(game, times);
    if (card == "bancasudorosa") {
        // Adds to what is there, so repeated uses pile up; a missing "extra" counts as 0.
        game.set_value("extra", int_of(game.state(), "extra", 0) + times);
    } else if (card == "bolapesada") {
        const int slot = int_of(game.state(), "slot", 0);
        // The sign of "dir" gives the direction and times the distance: dir -1 with amp asks
        // Ruleta::move for -2.
        game.set_value("slot", Ruleta::move(slot, int_of(extra, "dir", 1) * times));
    } else if (card == "casillamaldita") {
        // The default is -1 here, not 0, so that a game with no slot yet is not taken for one that
        // landed on 0.
        if (int_of(game.state(), "slot", -1) == 0) game.set_value("slot", game.rng().range(1, 36));
    } else if (card == "monedadoble") {
        return moneda_doble(game, seat, times, closing);
    } else if (card == "dobleonada") {
        ctx.scale_mult(amp ? 4 : 2);
    } else if (card == "fantasmacasino") {
        ctx.add_fantasma(seat);
    }
    return {};
}

namespace {

// The seat's first pact that is not won and mortgages `part`, or nullptr. Looked
// up afresh after anything that may drop pacts.
Pact* open_pact(Player& pl, std::string_view part) {
    for (Pact& pk : pl.pacts)
        if (!pk.won && pk.part == part) return &pk;
    return nullptr;
}

}  // namespace

// Lists the choices for one card as records: "part" names the pact, and for sustituto "extra"
// holds the new part, in the form pact_apply reads. An invalid seat or unknown card gives an empty
// list.
std::vector<Json> Skills::pact_options(const Game& match, int seat, std::string_view card) {
    std::vector<Json> out;
    if (seat < 0 || seat >= match.n) return out;
    const Player& pl = match.players[seat];
    for (const Pact& pk : pl.pacts) {
        // A pact takes one skill: pact_apply stores the card's id in it, and from then on it is
        // passed over here.
        if (!pk.skill.empty() || pk.won) continue;
        // A partner of -1 means the pact was made alone.
        const bool alliance = pk.partner >= 0;
        if (card == "prorroga") {
            if (pk.id != "mordaza" && pk.id != "serpiente") out.push_back(record("part", pk.part));
        } else if (card == "fianza") {
            // The bail costs a loss of 1 in pact_apply, so a seat on its last soul is not offered
            // it.
            if (pk.id != "mordaza" && pk.id != "serpiente" && pl.souls >= 2)
                out.push_back(record("part", pk.part));
        } else if (card == "sustituto") {
            if (alliance) continue;
            // Another sense: one freed by Llave del Infierno is intact but is no new stake.
            for (int s = 0; s < N_PARTS; ++s)
                if (pl.parts[s] == PartState::Intacta && PARTS[s] != pk.part)
                    out.push_back(record("part", pk.part, "extra", record("new", PARTS[s])));
        } else if (card == "rescision") {
            // Has the same price as fianza but no exclusion by pact id; alliances are left out
            // instead.
            if (!alliance && pl.souls >= 2) out.push_back(record("part", pk.part));
        }
    }
    return out;
}

// Expects a choice taken from pact_options: the limits on souls, alliances and pact ids are not
// tested again here. A part without an open pact makes the call do nothing.
void Skills::pact_apply(Game& match, int seat, std::string_view part_in, std::string_view card_in,
                        const Json& extra, bool amp) {
    if (seat < 0 || seat >= match.n) return;
    // Own copies: the caller's texts may live in the very pact this changes or removes.
    const std::string part(part_in), card(card_in);
    Pact* pk = open_pact(match.players[seat], part);
    if (!pk) return;
    // Taken now because rescision erases the pact before its message is written.
    const std::string name = Cards::name(pk->id);
    const auto modified = [&] {
        match._ev(record("t", "pact_mod", "player", seat, "msg",
                         fmt::sprintf("El pacto «%s» de %s cambia de condiciones.", name, match._nm(seat))));
    };
    std::string held = part;  // where the pact sits once the skill has worked

    if (card == "prorroga") {
        pk->defer += amp ? 2 : 1;
        modified();
    } else if (card == "fianza") {
        // Paying the bail is not the kind of loss Sangre Fresca guards against.
        std::optional<bool> breached;
        for (const Pact& other : match.players[seat].pacts)
            if (other.id == "sangrefresca") {
                breached = other.broken;
                break;
            }
        // The loss may mark the sangrefresca pact as broken, so its flag is noted before and put
        // back after. With no such pact the optional stays empty and nothing is restored.
        match._lose(seat, 1, -1);
        Player& pl = match.players[seat];
        if (breached)
            for (Pact& other : pl.pacts)
                if (other.id == "sangrefresca") {
                    other.broken = *breached;
                    break;
                }
        if (!pl.alive) return;
        // The pointer found before the loss is not used again; if the pact went with it, the skill
        // ends here.
        pk = open_pact(pl, part);
        if (!pk) return;
        pk->fian = amp ? 2 : 1;
        modified();
    } else if (card == "sustituto") {
        Player& pl = match.players[seat];
        const std::string fresh = text_of(extra, "new", "");
        const int to = part_index(fresh);
        const int from = part_index(pk->part);
        if (to >= 0 && from >= 0 && to != from && pl.parts[to] == PartState::Intacta) {
            // The two parts trade states, so the number of mortgaged parts stays the same: going
            // from part 0 to part 3 frees 0 and mortgages 3.
            pl.parts[from] = PartState::Intacta;
            pl.parts[to] = PartState::Hipotecada;
            pk->part = fresh;
            // The lookup at the end goes by part, and the old one no longer leads to this pact.
            held = fresh;
            modified();
        }
    } else if (card == "rescision") {
        match._lose(seat, 1, -1);
        Player& pl = match.players[seat];
        if (!pl.alive) return;
        const auto it = std::find_if(pl.pacts.begin(), pl.pacts.end(),
                                     [&](const Pact& p) { return !p.won && p.part == part; });
        if (it == pl.pacts.end()) return;
        // Copied first, since the erase invalidates the iterator and the event still needs the id.
        const std::string id = it->id;
        pl.pacts.erase(it);
        const int k = part_index(part);
        if (k >= 0) match._part_back(seat, k);
        match._ev(record("t", "pact_resolve", "player", seat, "part", part, "pact", id, "ok", false, "msg",
                         fmt::sprintf("El pacto «%s» de %s se cierra.", name, match._nm(seat))));
    } else {
        // An unknown card leaves before the mark below, so the pact stays open to a real skill.
        return;
    }

    Player& pl = match.players[seat];
    if (!pl.alive) return;
    // Marks the pact as used for pact_options. The null test matters after rescision, whose pact
    // is already gone.
    if (Pact* still = open_pact(pl, held)) still->skill = card;
}

}  // namespace vesko

/*
 * Plays a whole match from a seed, with one fixed way of playing for every seat. The constructor
 * shuffles and deals, then run() repeats play_round(), which gives each living seat a turn(): pay
 * a curse, honour a skip, draw, then up to two rounds of choose_card() and play_card(). Damage
 * ends in lose_souls(), and every card spent goes through take() to the discard pile, which draw()
 * later turns back into the deck. All of it shares one state and one generator, so the number and
 * order of random draws are part of the result.
 */
#include "sim/sim.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace vesko {

namespace {

constexpr int deck_size() {
    int total = 0;
    for (const auto& [card, copies] : Sim::DECK) total += copies;
    return total;
}
// Changing the copies in DECK stops the build until DECK_SIZE agrees.
static_assert(deck_size() == Sim::DECK_SIZE);

bool contains(const std::vector<int>& seats, int p) {
    return std::find(seats.begin(), seats.end(), p) != seats.end();
}

// The cards that settle an open Ojo por Ojo, all of them played through hit(). Maldicion has a
// strength in POWER but only leaves a curse, so it keeps the debt open.
bool ends_oo(Sim::Card c) {
    return c == Sim::Card::garra || c == Sim::Card::colmillo || c == Sim::Card::hoz ||
           c == Sim::Card::sangria;
}

}  // namespace

// Indexed by the enum value, so the names must stay in the order of Card.
std::string_view Sim::id(Card c) {
    static constexpr std::array<std::string_view, 12> IDS = {"garra",   "colmillo", "hoz",       "maldicion",
                                                             "sangria", "escudo",   "espejo",    "caliz",
                                                             "cadena",  "mano",     "ojoporojo", "pulso"};
    return IDS[static_cast<std::size_t>(c)];
}

// Strength ranks attacks and decides a Pulso; it is not the damage, which play_card() sets: hoz
// has strength 3 but hits for 1.
std::optional<int> Sim::power(Card c) {
    for (const auto& [card, strength] : POWER)
        if (card == c) return strength;
    return std::nullopt;
}

Sim::Sim(int n, int64_t seed, Options opts) : _rng(seed), _opts(std::move(opts)) {
    assert(n >= 1);
    _st.seats.resize(static_cast<std::size_t>(std::max(n, 0)));
    for (const auto& [seat, senses] : _opts.lost) {
        if (seat < 0 || seat >= n) continue;
        for (Sense s : senses) _st.seats[seat].part(s) = LOST;
    }
    for (const auto& [card, copies] : DECK) _st.deck.insert(_st.deck.end(), copies, card);
    _rng.shuffle(_st.deck);  // the generator's shuffle is exactly the last-to-first pass
    // Each seat takes its whole hand before the next one, so a short deck hurts the last seats.
    // With 8 seats and a catch-up of 1, the first seven take 4 + 6 * 5 = 34 cards and the last
    // gets the remaining 3.
    for (int p = 0; p < n; ++p) {
        const int count = START_HAND + (p > 0 ? _opts.catchup : 0);
        // A big table or catch-up can empty the deck; the rest of the deal is simply not there.
        for (int k = 0; k < count && !_st.deck.empty(); ++k) {
            _st.seats[p].hand.push_back(_st.deck.back());
            _st.deck.pop_back();
        }
    }
}

Sim::Result Sim::run() {
    while (alive().size() > 1 && _st.round <= MAX_ROUNDS) play_round();
    const auto living = alive();
    // play_round() has already moved the counter on, hence the - 1. No winner is named when
    // several seats outlive the round limit or the last ones fall together.
    return {living.size() == 1 ? living.front() : -1, _st.round - 1};
}

std::vector<int> Sim::alive() const {
    std::vector<int> out;
    for (int p = 0; p < int(_st.seats.size()); ++p)
        if (_st.seats[p].souls > 0) out.push_back(p);
    return out;
}

void Sim::play_round() {
    for (int p = 0; p < int(_st.seats.size()); ++p)
        if (_st.seats[p].souls > 0 && alive().size() > 1) turn(p);
    // An Ojo por Ojo that no attack settled during the round costs the eyes for good.
    for (Seat& s : _st.seats) {
        if (!s.oo_active) continue;
        s.oo_active = false;
        s.part(Sense::ojos) = LOST;
    }
    // The list of seats is taken before anyone starves, so two last seats with 1 soul each both
    // fall and the match has no winner.
    if (alive().size() > 1 && _st.round >= HUNGER_ROUND)
        for (int p : alive()) lose_souls(p, 1);
    ++_st.round;
}

void Sim::turn(int p) {
    Seat& me = _st.seats[p];
    _st.pact_this_turn = false;
    // The curse comes before the skip, so a chained seat still pays it, and it may kill before any
    // card is drawn.
    if (me.curse > 0) {
        const int curse = me.curse;
        me.curse = 0;
        lose_souls(p, curse);
    }
    if (me.souls <= 0) return;
    if (me.skip) {
        me.skip = false;
        return;
    }
    draw(p);
    for (int points : {2, 1}) {
        if (alive().size() <= 1 || me.souls <= 0) return;
        const auto card = choose_card(p, points);
        if (!card) return;
        play_card(p, *card);
    }
}

// The order of the checks is the strategy: urgent healing, pacts (first card of the turn only),
// attacks, then healing, cadena and mano. A passive seat reaches only the caliz and mano choices.
std::optional<Sim::Card> Sim::choose_card(int p, int points) {
    const Seat& me = _st.seats[p];
    if (me.souls <= 2 && holds(p, Card::caliz)) return Card::caliz;
    if (!is_passive(p)) {
        if (may_pact(p) && points == 2 && !_st.pact_this_turn) {
            const auto best = best_attack(p);
            if (holds(p, Card::pulso) && me.part(Sense::manos) == INTACT && best && *power(*best) >= 2)
                return Card::pulso;
            if (holds(p, Card::ojoporojo) && me.part(Sense::ojos) == INTACT && !me.oo_active &&
                (holds(p, Card::garra) || holds(p, Card::colmillo) || holds(p, Card::sangria) ||
                 holds(p, Card::hoz)))
                return Card::ojoporojo;
        }
        const int target = choose_target(p);
        if (target >= 0) {
            if (holds(p, Card::sangria) && me.souls >= 3 && _st.seats[target].souls <= 3)
                return Card::sangria;
            if (holds(p, Card::hoz) && alive().size() > 2) return Card::hoz;
            for (Card c : {Card::colmillo, Card::maldicion, Card::garra})
                if (holds(p, c)) return c;
        }
    }
    if (holds(p, Card::caliz) && me.souls < MAX_SOULS) return Card::caliz;
    if (!is_passive(p) && holds(p, Card::cadena) && alive().size() > 2) return Card::cadena;
    if (holds(p, Card::mano)) return Card::mano;
    return std::nullopt;
}

bool Sim::play_card(int p, Card c) {
    if (!take(p, c)) return false;
    ++_st.cards_played[std::string(id(c))];
    // Drawn for every card, even a caliz that aims at nobody; skipping it would shift all later
    // random picks. It may differ from the target choose_card() weighed.
    const int target = choose_target(p);
    Seat& me = _st.seats[p];
    const int bonus = me.oo_active ? 2 : 0;
    bool landed = false;
    switch (c) {
        case Card::garra:
            if (target >= 0) landed = hit(p, target, 1 + bonus);
            break;
        case Card::colmillo:
            if (target >= 0) landed = hit(p, target, 2 + bonus);
            break;
        case Card::hoz: {
            bool first = true;
            for (int v : alive()) {
                if (v == p) continue;
                // hit() stands left of the || so that it runs for every enemy; the other way
                // round, the first landed hit would end the sweep. Only the first enemy takes the
                // bonus.
                landed = hit(p, v, 1 + (first ? bonus : 0)) || landed;
                first = false;
            }
            break;
        }
        case Card::maldicion:
            if (target >= 0) ++_st.seats[target].curse;
            break;
        case Card::sangria:
            lose_souls(p, 1);
            if (me.souls > 0 && target >= 0) landed = hit(p, target, 3 + bonus);
            break;
        case Card::caliz:
            me.souls = std::min(MAX_SOULS, me.souls + 1);
            break;
        case Card::cadena:
            if (target >= 0) _st.seats[target].skip = true;
            break;
        case Card::mano: {
            std::vector<int> holders;
            for (int v : alive())
                if (v != p && !_st.seats[v].hand.empty()) holders.push_back(v);
            // Nobody to take from: the pick has no range, so nothing is drawn.
            if (holders.empty()) break;
            auto& from = _st.seats[holders[_rng.index(holders.size())]].hand;
            const std::size_t k = _rng.index(from.size());
            me.hand.push_back(from[k]);
            from.erase(from.begin() + std::ptrdiff_t(k));
            break;
        }
        case Card::ojoporojo:
            me.oo_active = true;
            me.part(Sense::ojos) = HYPOTHECATED;
            ++_st.stats.oo_played;
            _st.pact_this_turn = true;
            break;
        case Card::pulso:
            if (target >= 0) pulso(p, target);
            _st.pact_this_turn = true;
            break;
        case Card::escudo:
        case Card::espejo:
            break;  // defences are never chosen; played by hand they only leave the hand
    }
    // A landed hit gives the eyes back; a blocked one, or no hit at all, loses them.
    if (me.oo_active && ends_oo(c)) {
        me.oo_active = false;
        me.part(Sense::ojos) = landed ? INTACT : LOST;
        if (landed) ++_st.stats.oo_kept;
    }
    return true;
}

int Sim::choose_target(int p) {
    const Seat& me = _st.seats[p];
    std::vector<int> enemies;
    for (int v : alive())
        if (v != p) enemies.push_back(v);
    // Only lost eyes aim blindly; pledged ones still find the weakest enemy.
    if (me.part(Sense::ojos) == LOST) return random_enemy(enemies);
    if (me.part(Sense::manos) == LOST && _rng.real() < SHAKE_CHANCE) return random_enemy(enemies);
    if (enemies.empty()) return -1;
    int fewest = MAX_SOULS + 1;
    for (int v : enemies) fewest = std::min(fewest, _st.seats[v].souls);
    std::vector<int> weakest;
    for (int v : enemies)
        if (_st.seats[v].souls == fewest) weakest.push_back(v);
    return weakest[_rng.index(weakest.size())];  // drawn even for a single candidate
}

int Sim::random_enemy(const std::vector<int>& enemies) {
    if (enemies.empty()) return -1;
    return enemies[_rng.index(enemies.size())];
}

// The shield is spent before the mirror, so a seat with both keeps its mirror. Reflected damage
// skips hit(), so the attacker cannot block it or bounce it back.
bool Sim::hit(int attacker, int target, int amount) {
    if (take(target, Card::escudo)) return false;
    if (take(target, Card::espejo)) {
        lose_souls(attacker, amount);
        return false;
    }
    lose_souls(target, amount);
    return true;
}

// Both seats spend their strongest attack, and the challenged one adds 1 if it has any. Colmillo
// against garra is 2 to 1 + 1, a tie that costs each 1 soul; sangria against no attack is 4 to 0,
// cut to 3 souls.
void Sim::pulso(int p, int f) {
    ++_st.stats.pulso_played;
    const auto mine = best_attack(p);
    if (mine) take(p, *mine);
    const auto theirs = best_attack(f);
    if (theirs) take(f, *theirs);
    const int pp = mine ? *power(*mine) : 0;
    const int fp = theirs ? *power(*theirs) + 1 : 0;
    if (pp == fp) {
        lose_souls(p, 1);
        lose_souls(f, 1);
        return;
    }
    const bool challenger_won = pp > fp;
    if (challenger_won) ++_st.stats.pulso_challenger_won;
    const int loser = challenger_won ? f : p;
    lose_souls(loser, std::clamp(std::abs(pp - fp), 1, 3));
    Seat& l = _st.seats[loser];
    if (!challenger_won) {
        l.part(Sense::manos) = LOST;
    } else {
        // A beaten defender loses one sense, hands first, and the eyes only if the hands are
        // already gone.
        for (Sense s : {Sense::manos, Sense::ojos}) {
            if (l.part(s) != INTACT) continue;
            l.part(s) = LOST;
            break;
        }
    }
}

void Sim::draw(int p) {
    if (_st.deck.empty()) {
        _st.deck.swap(_st.discard);
        _rng.shuffle(_st.deck);
    }
    auto& hand = _st.seats[p].hand;
    // The limit is checked only here, so a card won by mano or a large starting hand can exceed
    // it.
    if (_st.deck.empty() || int(hand.size()) >= hand_limit(p)) return;
    hand.push_back(_st.deck.back());
    _st.deck.pop_back();
}

void Sim::lose_souls(int p, int amount) {
    Seat& s = _st.seats[p];
    s.souls = std::max(0, s.souls - amount);
    if (s.souls > 0) return;
    // A fallen seat's cards return to circulation through the next refill.
    _st.discard.insert(_st.discard.end(), s.hand.begin(), s.hand.end());
    s.hand.clear();
}

bool Sim::is_passive(int p) const {
    return contains(_opts.passive, p);
}

bool Sim::may_pact(int p) const {
    return !contains(_opts.no_pact, p);
}

bool Sim::holds(int p, Card c) const {
    const auto& hand = _st.seats[p].hand;
    return std::find(hand.begin(), hand.end(), c) != hand.end();
}

bool Sim::take(int p, Card c) {
    auto& hand = _st.seats[p].hand;
    const auto it = std::find(hand.begin(), hand.end(), c);
    if (it == hand.end()) return false;
    hand.erase(it);
    _st.discard.push_back(c);
    return true;
}

std::optional<Sim::Card> Sim::best_attack(int p) const {
    std::optional<Card> best;
    int best_power = -1;
    for (Card c : _st.seats[p].hand) {
        // Strictly greater, so between equals such as colmillo and maldicion the one earlier in
        // the hand wins.
        const auto strength = power(c);
        if (strength && *strength > best_power) {
            best = c;
            best_power = *strength;
        }
    }
    return best;
}

int Sim::hand_limit(int p) const {
    return _st.seats[p].part(Sense::manos) == LOST ? HAND_LIMIT_NO_HANDS : HAND_LIMIT;
}

}  // namespace vesko

// A small stand-alone model of the match rules that plays a whole match in one
// call: twelve card kinds, two senses, two pacts and one fixed way of playing
// for every seat. It shares nothing with the rules engine or the bot, and its
// rules differ from theirs on purpose; its only tie to the rest is `Rng`, so a
// seed always plays the same match.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/rng.h"

namespace vesko {

class Sim {
  public:
    enum class Card : uint8_t {
        garra,
        colmillo,
        hoz,
        maldicion,
        sangria,
        escudo,
        espejo,
        caliz,
        cadena,
        mano,
        ojoporojo,
        pulso
    };
    enum class Sense : uint8_t { ojos, manos };
    enum SenseState : uint8_t { INTACT = 0, HYPOTHECATED = 1, LOST = 2 };

    static constexpr int MAX_SOULS = 5;  // souls at the start and the healing cap
    static constexpr int HAND_LIMIT = 6;
    static constexpr int HAND_LIMIT_NO_HANDS = 4;  // once `manos` is lost
    static constexpr int START_HAND = 4;
    static constexpr int HUNGER_ROUND = 7;
    static constexpr int MAX_ROUNDS = 40;
    static constexpr double SHAKE_CHANCE = 0.2;
    // Copies per card, in the order the deck is built before its shuffle (37 cards).
    static constexpr std::array<std::pair<Card, int>, 12> DECK = {{{Card::garra, 6},
                                                                   {Card::colmillo, 4},
                                                                   {Card::hoz, 2},
                                                                   {Card::maldicion, 3},
                                                                   {Card::sangria, 2},
                                                                   {Card::escudo, 4},
                                                                   {Card::espejo, 2},
                                                                   {Card::caliz, 4},
                                                                   {Card::cadena, 3},
                                                                   {Card::mano, 3},
                                                                   {Card::ojoporojo, 2},
                                                                   {Card::pulso, 2}}};
    static constexpr int DECK_SIZE = 37;
    // The cards that count as attacks, with their strength.
    static constexpr std::array<std::pair<Card, int>, 5> POWER = {
        {{Card::garra, 1}, {Card::colmillo, 2}, {Card::hoz, 3}, {Card::maldicion, 2}, {Card::sangria, 4}}};

    struct Options {
        std::vector<int> passive;                // seats that never attack
        std::vector<int> no_pact;                // seats that never play pacts
        std::map<int, std::vector<Sense>> lost;  // seat -> senses lost from the start
        int catchup = 1;                         // extra starting cards for every seat after seat 0
    };

    struct Result {
        int winner = -1;  // the only seat with souls, or -1
        int rounds = 0;   // the last round played
        bool operator==(const Result&) const = default;
    };

    struct Stats {
        int oo_played = 0;
        int oo_kept = 0;
        int pulso_played = 0;
        int pulso_challenger_won = 0;
        bool operator==(const Stats&) const = default;
    };

    struct Seat {
        int souls = MAX_SOULS;
        std::vector<Card> hand;
        bool skip = false;                                // skips its next turn
        int curse = 0;                                    // pending curse souls
        std::array<SenseState, 2> parts{INTACT, INTACT};  // by Sense
        bool oo_active = false;
        bool operator==(const Seat&) const = default;

        SenseState& part(Sense s) { return parts[static_cast<std::size_t>(s)]; }
        SenseState part(Sense s) const { return parts[static_cast<std::size_t>(s)]; }
    };

    struct State {
        std::vector<Seat> seats;
        bool pact_this_turn = false;
        std::vector<Card> deck;  // the end is the top
        std::vector<Card> discard;
        int round = 1;
        std::map<std::string, int> cards_played;  // card id -> plays
        Stats stats;
        bool operator==(const State&) const = default;
    };

    // A match of `n` seats (n >= 1), dealt from a deck shuffled by `seed`.
    Sim(int n, int64_t seed, Options opts);
    // The same with default options.
    Sim(int n, int64_t seed) : Sim(n, seed, Options{}) {}

    // Plays the match to its end (one seat or none left, or the round limit).
    Result run();
    // The seats with souls above 0, in seat order.
    std::vector<int> alive() const;
    // Plays per card id so far.
    const std::map<std::string, int>& cards_played() const { return _st.cards_played; }
    // Pact counters so far.
    const Stats& stats() const { return _st.stats; }
    // The whole state, for reading.
    const State& state() const { return _st; }
    // The generator, for comparing how far it has gone.
    const Rng& rng() const { return _rng; }

    // The card id of a card kind.
    static std::string_view id(Card c);
    // The strength of an attack card, or nothing for any other card.
    static std::optional<int> power(Card c);

    // Single steps, public so tests can set up a position through edit() and
    // play one rule at a time; run() is made only of these.

    // The state, for changing it (tests only).
    State& edit() { return _st; }
    // One round: every living seat's turn, the end of open Ojo por Ojo, hunger.
    void play_round();
    // Seat `p`'s whole turn.
    void turn(int p);
    // The card seat `p` plays with `points` action points (2 or 1), or nothing; an
    // attacking seat draws a target to decide, and playing draws one again.
    std::optional<Card> choose_card(int p, int points);
    // Seat `p` plays `c` from its hand; false, changing nothing, when it holds none.
    bool play_card(int p, Card c);
    // The living enemy seat `p` aims at, or -1 when there is none; a pick from no one draws nothing.
    int choose_target(int p);
    // A hit; true when it landed, false when a shield or a mirror blocked it.
    bool hit(int attacker, int target, int amount);
    // The Pulso challenge of `p` against `f`.
    void pulso(int p, int f);
    // Seat `p` draws one card, refilling the deck from the discard pile first when it is empty.
    void draw(int p);
    // Seat `p` loses `amount` souls, not below 0; at 0 its hand goes to the discard pile.
    void lose_souls(int p, int amount);

  private:
    bool is_passive(int p) const;
    bool may_pact(int p) const;
    bool holds(int p, Card c) const;
    bool take(int p, Card c);
    std::optional<Card> best_attack(int p) const;
    int hand_limit(int p) const;
    int random_enemy(const std::vector<int>& enemies);

    Rng _rng;
    Options _opts;
    State _st;
};

}  // namespace vesko

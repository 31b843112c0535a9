// CasinoGame: what the ten casino mini-games share. A game is a small rules
// object driven by the rules engine: start it with the match generator, the
// seats and the stake, then ask who decides, offer that seat its legal actions
// and apply one, until it is done; then read its result. Casino skills read and
// change the game's state between decisions through peek() and set_value().
// Every random number comes from the match generator, so a casino phase
// replays exactly from the match seed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/action.h"
#include "core/json.h"
#include "core/rng.h"

namespace vesko {

// What is at stake, as the rules engine hands it to a game.
struct Stake {
    std::string kind = "parte";  // "parte": a sense is at stake; "alma": a soul (a casino bet)
    double luck_penalty = 0.0;   // 0.1 under the law mala_racha
    int luck_seat = -1;          // the seat that alone has the most souls; -1 when nobody does
};

// What one seat gets or pays; the rules engine decides what is actually paid.
struct Payout {
    int souls = 0;  // 0 or negative
    int cards = 0;
    bool operator==(const Payout&) const = default;
};

// The outcome of a game. A tied seat is in neither list and has no payout entry.
struct CasinoResult {
    std::vector<int> winners;
    std::vector<int> losers;
    std::map<int, Payout> payout;
    std::string text;
    std::optional<int> mult;    // roulette, on a win only
    std::optional<bool> pleno;  // roulette, on a win only
};

class CasinoGame {
  public:
    // A game of the given id, not started.
    explicit CasinoGame(std::string kind) : _kind(std::move(kind)) {}
    virtual ~CasinoGame() = default;
    CasinoGame(const CasinoGame&) = delete;
    CasinoGame& operator=(const CasinoGame&) = delete;

    // Keeps the generator (not owned; it must outlive the game), copies the seats
    // (the first opened the game) and the stake, runs the set-up and returns its
    // events: [] except for a twenty-one dealt 21, which ends inside start.
    std::vector<Json> start(Rng& rng, std::vector<int> seats, Stake stake);

    // The seat that must decide now; -1 before start and once done.
    virtual int waiting_for() const { return -1; }
    // The actions open to that seat, in the game's fixed order; [] before start and once done.
    virtual std::vector<Action> legal_actions() const { return {}; }
    // legal_actions(), kept until the state changes (start, apply, set_value): the
    // rules engine asks for it several times per decision.
    const std::vector<Action>& legal() const;
    // Applies one legal action and returns its casino steps. Anything else (or any
    // action once done) reports "Acción de casino ilegal: %s" on standard error,
    // changes nothing and returns [].
    std::vector<Json> apply(const Action& action);

    // Whether the result is set.
    bool is_done() const { return _done; }
    // Empty lists, payout and text until the game is done.
    const CasinoResult& result() const { return _result; }
    // The state under `key`, or `def` when the game has no such key.
    Json peek(std::string_view key, const Json& def = nullptr) const;
    // Writes the state under `key` (casino skills, roulette side bets).
    void set_value(std::string_view key, Json value);

    // The game id.
    const std::string& kind() const { return _kind; }
    // The seats given at start, the opener first.
    const std::vector<int>& seats() const { return _seats; }
    // The stake given at start.
    const Stake& stake() const { return _stake; }
    // The game's own values, keyed as each game documents.
    const Json& state() const { return _state; }
    // The match generator; only valid once started.
    Rng& rng() const { return *_rng; }

  protected:
    // Fills the state, drawing from the generator; may end the game at once.
    virtual std::vector<Json> _setup() = 0;
    // The effect of one legal action.
    virtual std::vector<Json> _apply(const Action&) { return {}; }

    // True while started and not done: the games decide only then.
    bool _running() const { return _rng != nullptr && !_done; }
    // {type: "choose", value: v}
    static Action _choose(Json value) { return Action::choose(std::move(value)); }
    // The record as a casino step of this game.
    Json _step(Json record) const;
    // The luck penalty of mala_racha for `seat`; draws one real only when the
    // stake has a penalty and `seat` is its leader.
    bool _luck_hit(int seat);
    // Ends the game: each winner gets `win_cards`, each loser loses `lose_souls`.
    // Returns the final step.
    Json _finish(std::vector<int> winners, std::vector<int> losers, std::string text, int win_cards = 1,
                 int lose_souls = 1);

    Json _state = Json::object();
    CasinoResult _result;

  private:
    std::string _kind;
    Rng* _rng = nullptr;
    std::vector<int> _seats;
    Stake _stake;
    bool _done = false;
    mutable std::optional<std::vector<Action>> _legal;
};

}  // namespace vesko

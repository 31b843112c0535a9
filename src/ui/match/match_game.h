// The one face through which the match screen reads and drives a match: the
// local rules engine (LocalGame) and, later, the online adapter both offer it,
// so the screen never touches the rules directly. It offers only what an
// adapter fed from server state messages can also offer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/action.h"
#include "core/game.h"
#include "core/json.h"
#include "core/view.h"

namespace vesko {

class MatchGame {
  public:
    virtual ~MatchGame() = default;
    // Number of seats.
    virtual int n() const = 0;
    // Every seat's view player entry, as the adapter's own seat sees them.
    virtual std::vector<ViewPlayer> players() const = 0;
    // The seat that must decide now; -1 when nobody (before the first online state).
    virtual int waiting_for() const = 0;
    // The open decision of the deciding seat; an empty record when none.
    virtual Json pending() const = 0;
    // Action points left to the current player.
    virtual int pa() const = 0;
    // The round number.
    virtual int round() const = 0;
    // The events so far, oldest first.
    virtual const std::vector<Event>& log() const = 0;
    // The match has ended.
    virtual bool is_over() const = 0;
    // The winner once over; -1 for none.
    virtual int winner() const = 0;
    // The actions the deciding seat may take now; empty once over.
    virtual std::vector<Action> legal_actions() const = 0;
    // Plays (or, online, sends) one action: `accepted` says whether it was taken.
    virtual ApplyResult apply(const Action& action) = 0;
    // Seat p's view.
    virtual View view(int p) const = 0;
};

// A local match: owns the rules engine.
class LocalGame final : public MatchGame {
  public:
    // A new engine of n seats, that seed and those options.
    LocalGame(int n, int64_t seed, const Json& opts);

    int n() const override { return _game.n; }
    std::vector<ViewPlayer> players() const override;
    int waiting_for() const override { return _game.waiting_for; }
    Json pending() const override { return _game.pending; }
    int pa() const override { return _game.pa; }
    int round() const override { return _game.round; }
    const std::vector<Event>& log() const override { return _game.log; }
    bool is_over() const override { return _game.is_over(); }
    int winner() const override { return _game.winner(); }
    std::vector<Action> legal_actions() const override { return _game.legal_actions(); }
    ApplyResult apply(const Action& action) override { return _game.apply(action); }
    View view(int p) const override { return _game.view(p); }

    // The seat whose eyes players() takes (the screen keeps it on its viewer).
    void set_you(int seat) { _you = seat; }
    // The engine itself, for the tutorial, which hands seat 0 cards and souls.
    Game& engine() { return _game; }
    const Game& engine() const { return _game; }

  private:
    Game _game;
    int _you = 0;
};

}  // namespace vesko

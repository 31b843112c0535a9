// The match as the match screen reads it during an online match: filled from
// the server's state messages, and answering `apply` by sending the position
// of the chosen action instead of playing it. The events of a move arrive
// later, with the next state.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/json.h"
#include "core/view.h"
#include "ui/match/match_game.h"

namespace vesko {

class NetGame final : public MatchGame {
  public:
    // Receives each "act" message (the match screen passes it to the connection).
    using Sender = std::function<void(const Json&)>;
    // Local monotonic time in milliseconds.
    using Now = std::function<int64_t()>;

    static constexpr std::size_t LOG_MAX = 400;

    // A new adapter; `now` defaults to the process's monotonic clock.
    explicit NetGame(Sender sender, Now now = {});

    // Takes a state message; the new events it brought, in order (none when
    // the message is malformed, older than the current one or a repeat).
    std::vector<Event> ingest(const Json& state);

    int n() const override { return _n; }
    std::vector<ViewPlayer> players() const override { return _view.players; }
    int waiting_for() const override { return _waiting_for; }
    Json pending() const override { return _pending; }
    int pa() const override { return _pa; }
    int round() const override { return _round; }
    const std::vector<Event>& log() const override { return _log; }
    bool is_over() const override { return _over; }
    int winner() const override { return _winner; }
    // The last legal list; empty unless this seat must act.
    std::vector<Action> legal_actions() const override;
    // Sends the position of `action` in the legal list, once per state. Never
    // any events: `accepted` says whether the choice went out.
    ApplyResult apply(const Action& action) override;
    // The last view; another seat's copy hides the hand, the secret and the decision.
    View view(int seat) const override;

    int you() const { return _you; }
    int64_t seq() const { return _seq; }
    int64_t deadline_ms() const { return _deadline_ms; }
    // A choice has gone out for the current state.
    bool sent() const { return _sent; }
    // Lets the choice go out again (the match screen calls it when the line is back).
    void clear_sent() { _sent = false; }
    // Milliseconds left on the current decision's clock, never below 0.
    int64_t ms_left() const;

    // `value` with every real that is exactly whole and below 10^15 in magnitude
    // turned into a whole number, inside lists and records too.
    static Json norm(const Json& value);
    // The seat records of a room's non-empty seats, in order.
    static Json seats_from_room(const Json& room);

  private:
    Sender _sender;
    Now _now;
    int _n = 0;
    int _you = -1;
    int _waiting_for = -1;
    Json _pending = Json::object();
    int _pa = 0;
    int _round = 1;
    std::vector<Event> _log;
    int64_t _seq = -1;
    int64_t _deadline_ms = 0;
    int64_t _arrived_ms = 0;
    bool _sent = false;
    View _view;
    Json _legal = Json::array();
    bool _over = false;
    int _winner = -1;
};

}  // namespace vesko

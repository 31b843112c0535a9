// Plays one seat of a match through its client as a person acting at random
// would: on every state that asks the seat to decide it picks a random position
// of the legal list after a think time (which also keeps it under the message
// rate) and sends the act. It keeps what it chose and how long each act took to
// come back as a state. Shared by the end-to-end tests and the load benchmark.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/json.h"
#include "core/rng.h"
#include "ws_client.h"

namespace vesko::test {

class Autoplay {
  public:
    // Thinks between `min_ms` and `max_ms` before each act (`max_ms` < 0: exactly `min_ms`).
    Autoplay(WsClient& client, int64_t seed, int min_ms, int max_ms = -1);
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // Stops acting (the client stays).
    void stop() { _on = false; }
    // True from an over message (or an ended state) until the next match's first state.
    bool over() const { return _over; }
    int64_t last_seq() const { return _seq; }
    int matches_over() const { return _matches_over; }

    struct Choice {
        int64_t seq;
        int64_t i;
        Json action;
    };
    const std::vector<Choice>& choices() const { return _choices; }
    // Milliseconds from each act to the state that answered it.
    const std::vector<double>& latencies() const { return _latencies; }
    void clear_latencies() { _latencies.clear(); }

  private:
    void _on_state(const Json& state);
    void _act(int64_t seq);

    WsClient& _client;
    Rng _rng;
    int _min_ms;
    int _max_ms;
    bool _on = true;
    bool _over = false;
    int _matches_over = 0;
    int64_t _seq = 0;
    Json _legal;
    int64_t _sent_seq = -1;
    int64_t _sent_at_us = 0;
    std::vector<Choice> _choices;
    std::vector<double> _latencies;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace vesko::test

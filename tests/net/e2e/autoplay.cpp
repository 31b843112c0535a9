/*
 * Plays a seat off the client's message handler: a state with legal actions starts a think timer,
 * and when it fires a random index is sent if that state is still the latest. The seq of the sent
 * act then picks out the state whose arrival gives the latency.
 */
#include "autoplay.h"

#include <QTimer>
#include <chrono>

namespace vesko::test {

namespace {

int64_t now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Autoplay::Autoplay(WsClient& client, int64_t seed, int min_ms, int max_ms)
    : _client(client), _rng(seed), _min_ms(min_ms), _max_ms(max_ms < 0 ? min_ms : max_ms) {
    _client.on_message = [this](const Json& m) {
        const std::string t = kind_of(m);
        if (t == "state") _on_state(m);
        if (t == "over" && !_over) {
            _over = true;
            ++_matches_over;
        }
    };
}

Autoplay::~Autoplay() {
    *_alive = false;
    _client.on_message = nullptr;
}

void Autoplay::_on_state(const Json& state) {
    const int64_t seq = state.value("seq", int64_t(0));
    // An act sent on seq 7 is timed only by state 8; -1 means no act is waiting.
    if (_sent_seq >= 0 && seq == _sent_seq + 1) {
        _latencies.push_back(double(now_us() - _sent_at_us) / 1000.0);
        _sent_seq = -1;
    }
    // A first state starts a match (a rematch, too).
    if (seq == 1) _over = false;
    // Stored before the return below, so even a state that asks for nothing makes a pending timer
    // stale.
    _seq = seq;
    _legal = state.value("legal", Json::array());
    if (!_on || _over || state.value("over", false) || _legal.empty()) return;
    const int think = int(_rng.range(_min_ms, _max_ms));
    // The timer hangs on the socket, which may outlive this object; the callback checks this
    // pointer before it touches a member.
    const std::weak_ptr<bool> alive = _alive;
    QTimer::singleShot(think, &_client.socket(), [this, alive, seq] {
        if (const auto on = alive.lock(); on && *on) _act(seq);
    });
}

void Autoplay::_act(int64_t seq) {
    // A later state (the clock ran out, or the seat was played) makes this one stale.
    if (!_on || _over || seq != _seq || _legal.empty() || !_client.is_open()) return;
    const int64_t i = int64_t(_rng.index(_legal.size()));
    _choices.push_back({seq, i, _legal[std::size_t(i)]});
    _sent_seq = seq;
    _sent_at_us = now_us();
    _client.send(record("t", "act", "seq", seq, "i", i));
}

}  // namespace vesko::test

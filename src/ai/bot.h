// The bot: one legal action for a seat, chosen from that seat's view alone,
// exactly as a person would have to. Static rules without memory: the same
// view, actions, style and generator state always give the same choice.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/action.h"
#include "core/card.h"
#include "core/rng.h"
#include "core/view.h"

namespace vesko {

// What a bot draws from. Replays of local and online matches depend on the
// exact draws of every decision, so a test can put a script or a recorder here.
class BotDraws {
  public:
    virtual ~BotDraws() = default;
    virtual int64_t range(int64_t a, int64_t b) = 0;
    virtual uint32_t raw() = 0;
    virtual double real() = 0;
    std::size_t index(std::size_t size) { return static_cast<std::size_t>(range(0, int64_t(size) - 1)); }
};

// The caller's own seeded generator, never the match's.
class RngDraws final : public BotDraws {
  public:
    explicit RngDraws(Rng& rng) : _rng(rng) {}
    int64_t range(int64_t a, int64_t b) override { return _rng.range(a, b); }
    uint32_t raw() override { return _rng.raw(); }
    double real() override { return _rng.real(); }

  private:
    Rng& _rng;
};

struct Bot {
    // One of `actions` (a "pass" when the list is empty). Style "azar", "agresivo", "prudente" or
    // "equilibrado", optionally with the suffix "-sinpactos"; any other text
    // plays as "equilibrado".
    static Action choose(const View& view, const std::vector<Action>& actions, std::string_view style,
                         BotDraws& draws);
    static Action choose(const View& view, const std::vector<Action>& actions, std::string_view style,
                         Rng& rng) {
        RngDraws d(rng);
        return choose(view, actions, style, d);
    }
    // The highest Pulso strength among the cards; 0 when none has one.
    static int hand_power(const std::vector<Card>& hand);
};

}  // namespace vesko

// Runner: one whole seeded match with a bot in every seat, and the figures the
// balance report sums over many of them. It drives the rules engine exactly as
// the match screen does (waiting_for, legal_actions, view, apply), with one bot
// generator per seat, so a result is reproducible from its seed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/action.h"
#include "core/json.h"
#include "core/rng.h"
#include "core/view.h"

namespace vesko {

// Figures counted over a match's event log.
struct RunnerStats {
    std::map<std::string, int64_t> played;  // card id -> "play" events of that card (summed over batches)
    int64_t oo_played = 0;                  // Ojo por Ojo pacts opened
    int64_t oo_kept = 0;                    // ... settled as kept
    int64_t oo_blocked = 0;                 // ... failed although its holder attacked after opening it
    int64_t oo_unused = 0;                  // ... failed with no attack after opening it
    int64_t pulso_played = 0;               // Pulsos decided by the picked cards
    int64_t pulso_challenger_won = 0;       // ... won by the challenger

    // Adds every figure of `o` (played card by card).
    RunnerStats& operator+=(const RunnerStats& o);
    bool operator==(const RunnerStats&) const = default;
};

// A match that ended: the winning seat (-1 none), its last round, its event count.
struct RunnerFinished {
    int winner = -1;
    int rounds = 0;
    int events_count = 0;
    RunnerStats stats;
};
// A match that did not end within the step limit.
struct RunnerTimeout {};
// A bot answered an action that was not legal.
struct RunnerIllegal {
    Action action;
};
using RunnerResult = std::variant<RunnerFinished, RunnerTimeout, RunnerIllegal>;

Json to_json(const RunnerStats& s);
// {winner, rounds, events_count, stats}, {timeout: true} or {illegal: true, action}.
Json to_json(const RunnerResult& r);

struct Runner {
    // The most actions a runner match may take.
    static constexpr int MAX_STEPS = 4000;

    // What answers for a seat: the bot's `choose` in the real runner.
    using Chooser =
        std::function<Action(const View&, const std::vector<Action>&, std::string_view style, Rng&)>;

    // Plays a match of `n` seats from `seed` with match options `opts` (which name no log
    // folder); seat i plays styles[i % styles.size()] (every seat the bot's default
    // style when the list is empty) and draws from its own generator seeded seed * 7 + i + 1.
    static RunnerResult play(int n, int64_t seed, const std::vector<std::string>& styles,
                             const Json& opts = Json::object());
    // The same with another chooser and step limit, for tests.
    static RunnerResult play(int n, int64_t seed, const std::vector<std::string>& styles, const Json& opts,
                             const Chooser& choose, int max_steps);

    // The figures of an event log, walked once in order.
    static RunnerStats stats(const std::vector<Event>& log);
};

}  // namespace vesko

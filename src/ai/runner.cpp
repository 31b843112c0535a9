/*
 * Plays a match by asking a chooser for the waiting seat's action, checking the answer against the
 * legal list and applying it until the game is over. A match ends as finished, timed out or
 * illegal, and only a finished one carries figures. These are not gathered during play but read
 * from the event log afterwards, in one ordered walk that remembers the latest challenger and who
 * attacked.
 */
#include "ai/runner.h"

#include <algorithm>
#include <set>

#include "ai/bot.h"
#include "core/card.h"
#include "core/game.h"

namespace vesko {

RunnerStats& RunnerStats::operator+=(const RunnerStats& o) {
    // Indexing creates a missing card at 0, so batches that saw different cards can be summed.
    for (const auto& [card, k] : o.played) played[card] += k;
    oo_played += o.oo_played;
    oo_kept += o.oo_kept;
    oo_blocked += o.oo_blocked;
    oo_unused += o.oo_unused;
    pulso_played += o.pulso_played;
    pulso_challenger_won += o.pulso_challenger_won;
    return *this;
}

Json to_json(const RunnerStats& s) {
    return record("played", s.played, "oo_played", s.oo_played, "oo_kept", s.oo_kept, "oo_blocked",
                  s.oo_blocked, "oo_unused", s.oo_unused, "pulso_played", s.pulso_played,
                  "pulso_challenger_won", s.pulso_challenger_won);
}

Json to_json(const RunnerResult& r) {
    if (const auto* f = std::get_if<RunnerFinished>(&r))
        return record("winner", f->winner, "rounds", f->rounds, "events_count", f->events_count, "stats",
                      to_json(f->stats));
    if (const auto* i = std::get_if<RunnerIllegal>(&r))
        return record("illegal", true, "action", i->action.to_json());
    // Timeout is what remains once the other two alternatives are ruled out, so a new alternative
    // needs its own test above.
    return record("timeout", true);
}

RunnerResult Runner::play(int n, int64_t seed, const std::vector<std::string>& styles, const Json& opts) {
    const Chooser bot = [](const View& v, const std::vector<Action>& acts, std::string_view style, Rng& rng) {
        return Bot::choose(v, acts, style, rng);
    };
    return play(n, seed, styles, opts, bot, MAX_STEPS);
}

RunnerResult Runner::play(int n, int64_t seed, const std::vector<std::string>& styles, const Json& opts,
                          const Chooser& choose, int max_steps) {
    Game g(n, seed, opts);
    std::vector<Rng> gens;
    // Seed 10 gives the seats 71, 72, 73 and so on, and seed 11 starts at 78, so up to seven seats
    // share no generator seed with the neighbouring match.
    for (int i = 0; i < g.n; ++i) gens.emplace_back(seed * 7 + i + 1);
    int steps = 0;
    while (!g.is_over()) {
        // Exactly max_steps actions may be applied. A match that ends with the last of them still
        // counts as finished, because is_over() is tested first.
        if (++steps > max_steps) return RunnerTimeout{};
        const int seat = g.waiting_for;
        const std::vector<Action> legal = g.legal_actions();
        // An empty list plays the bot's default style rather than dividing by zero.
        const std::string style = styles.empty() ? std::string() : styles[std::size_t(seat) % styles.size()];
        Action a = choose(g.view(seat), legal, style, gens[std::size_t(seat)]);
        // The comparison covers every field, so an action with an extra or missing key is illegal.
        // It is tested before apply() and ends the match with the action kept for the report.
        if (std::find(legal.begin(), legal.end(), a) == legal.end()) return RunnerIllegal{std::move(a)};
        g.apply(a);
    }
    return RunnerFinished{g.winner(), g.round, int(g.log.size()), stats(g.log)};
}

RunnerStats Runner::stats(const std::vector<Event>& log) {
    RunnerStats s;
    std::set<int> attacked;  // players who played an attack card since opening their Ojo por Ojo
    int challenger = -1;     // the player of the latest Pulso card
    for (const Event& ev : log) {
        const Json& e = *ev;
        const std::string t = text_of(e, "t");
        const int player = int_of(e, "player", -1);
        if (t == "play") {
            const std::string card = text_of(e, "card");
            ++s.played[card];
            if (card == "pulso") challenger = player;
            if (Cards::is_attack(card)) attacked.insert(player);
        } else if (t == "pact_open" && text_of(e, "pact") == "ojoporojo") {
            ++s.oo_played;
            // Opening the pact forgets earlier attacks. Attack, open, fail counts as unused; open,
            // attack, fail counts as blocked.
            attacked.erase(player);
        } else if (t == "pact_resolve") {
            const std::string pact = text_of(e, "pact");
            if (pact == "ojoporojo") {
                // Only a boolean true counts as kept; a missing or differently typed "ok" falls
                // through to the failed cases.
                const auto ok = e.find("ok");
                if (ok != e.end() && ok->is_boolean() && ok->get<bool>())
                    ++s.oo_kept;
                else if (attacked.count(player))
                    ++s.oo_blocked;
                else
                    ++s.oo_unused;
            } else if (pact == "pulso") {
                ++s.pulso_played;
                if (player == challenger) ++s.pulso_challenger_won;
            }
        }
    }
    return s;
}

}  // namespace vesko

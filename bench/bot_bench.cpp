// Plays seeded bot-only matches, every seat in one style, and prints how fast
// the bots decide, style by style: one decision is view() of the deciding seat
// + legal_actions() + Bot::choose + apply(), and the share of that time spent
// in Bot::choose. Match m has 2 + m % 5 seats and the seed first_seed + m; seat
// s draws from its own generator, seeded seed x 7 + s + 1.
//   bot_bench [matches_per_style=1000] [first_seed=1]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ai/bot.h"
#include "core/game.h"

namespace {

constexpr int MAX_STEPS = 4000;
const char* const STYLES[] = {"azar", "agresivo", "prudente", "equilibrado", "equilibrado-sinpactos"};

}  // namespace

int main(int argc, char** argv) {
    const int matches = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int64_t first_seed = argc > 2 ? std::atoll(argv[2]) : 1;
    if (matches <= 0) {
        std::fprintf(stderr, "bot_bench: the number of matches must be positive\n");
        return 2;
    }
    using clock = std::chrono::steady_clock;
    const auto secs = [](clock::duration d) { return std::chrono::duration<double>(d).count(); };
    long long all_decisions = 0;
    double all_seconds = 0, all_choose = 0;
    int checksum = 0;
    for (const char* style : STYLES) {
        long long decisions = 0;
        double seconds = 0, choose_seconds = 0;
        int timeouts = 0;
        for (int m = 0; m < matches; ++m) {
            const int players = 2 + m % 5;
            const int64_t seed = first_seed + m;
            vesko::Game g(players, seed);
            std::vector<vesko::Rng> gens;
            for (int s = 0; s < players; ++s) gens.emplace_back(seed * 7 + s + 1);
            const auto t0 = clock::now();
            int step = 0;
            for (; !g.is_over() && step < MAX_STEPS; ++step) {
                const int seat = g.waiting_for;
                const vesko::View v = g.view(seat);
                const auto legal = g.legal_actions();
                const auto tc = clock::now();
                const vesko::Action a = vesko::Bot::choose(v, legal, style, gens[seat]);
                choose_seconds += secs(clock::now() - tc);
                checksum += int(g.apply(a).events.size());
            }
            seconds += secs(clock::now() - t0);
            decisions += step;
            if (!g.is_over()) ++timeouts;
            checksum += g.winner();
        }
        std::printf(
            "%-22s %8lld decisions, %8.0f decisions/s, %6.2f us/decision, choose %4.1f%%, %.0f per match",
            style, decisions, decisions / seconds, 1e6 * seconds / double(decisions),
            100 * choose_seconds / seconds, double(decisions) / matches);
        if (timeouts) std::printf(", %d past %d steps", timeouts, MAX_STEPS);
        std::printf("\n");
        all_decisions += decisions;
        all_seconds += seconds;
        all_choose += choose_seconds;
    }
    std::printf("all: %lld decisions, %.0f decisions/s, %.2f us/decision, choose %.1f%% (checksum %d)\n",
                all_decisions, all_decisions / all_seconds, 1e6 * all_seconds / double(all_decisions),
                100 * all_choose / all_seconds, checksum);
    return 0;
}

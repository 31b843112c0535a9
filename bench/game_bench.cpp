// Plays seeded matches choosing a random legal action and prints how fast the
// rules engine decides: one decision is legal_actions() + apply() + view() of
// the deciding seat.
//   game_bench [matches=300] [first_seed=1]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/game.h"

int main(int argc, char** argv) {
    const int matches = argc > 1 ? std::atoi(argv[1]) : 300;
    const int64_t first_seed = argc > 2 ? std::atoll(argv[2]) : 1;
    if (matches <= 0) {
        std::fprintf(stderr, "game_bench: the number of matches must be positive\n");
        return 2;
    }
    using clock = std::chrono::steady_clock;
    long long decisions = 0, events = 0;
    double seconds = 0, view_seconds = 0;
    int checksum = 0;
    for (int players = 2; players <= 6; ++players) {
        long long d0 = decisions;
        double s0 = seconds;
        for (int m = 0; m < matches; ++m) {
            const int64_t seed = first_seed + m;
            vesko::Game g(players, seed, {{"gulag", true}});
            // The picks come from their own generator, seeded from the match seed, so the same
            // arguments draw the same random indices on a later run.
            vesko::Rng pick(seed ^ 0x5eed);
            const auto t0 = clock::now();
            // A match that has not ended after 4000 decisions is dropped there, and the decisions
            // it took still count in the figures.
            for (int step = 0; !g.is_over() && step < 4000; ++step) {
                // Read before apply(), which may pass the turn on; the view below must be that of
                // the seat that decided.
                const int seat = g.waiting_for;
                const auto legal = g.legal_actions();
                const auto r = g.apply(legal[pick.index(legal.size())]);
                // This interval lies inside the one started at t0, so view_seconds is a part of
                // seconds and not an addition to it. The extra clock reads are counted in seconds
                // too.
                const auto tv = clock::now();
                const vesko::View v = g.view(seat);
                view_seconds += std::chrono::duration<double>(clock::now() - tv).count();
                // Using the view and the events in a printed sum keeps the compiler from dropping
                // the work being timed.
                checksum += v.pa + int(r.events.size());
                events += long(r.events.size());
                ++decisions;
            }
            seconds += std::chrono::duration<double>(clock::now() - t0).count();
        }
        // The totals run on over all player counts, so the difference from the values saved at the
        // top of the loop gives the figures of this count alone.
        const long long d = decisions - d0;
        const double s = seconds - s0;
        std::printf("%d players: %lld decisions, %.0f decisions/s, %.2f us/decision\n", players, d, d / s,
                    1e6 * s / double(d));
    }
    std::printf("all: %lld decisions, %lld events, %.0f decisions/s, %.2f us/decision (checksum %d)\n",
                decisions, events, decisions / seconds, 1e6 * seconds / double(decisions), checksum);
    std::printf("of which view(): %.2f us/decision; %.1f events per decision\n",
                1e6 * view_seconds / double(decisions), double(events) / double(decisions));
    return 0;
}

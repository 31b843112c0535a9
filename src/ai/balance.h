// The balance report: batches of seeded bot-only matches and the win rates,
// draws, match lengths, pact and deck figures they give, printed as fixed lines.
// Every match is seeded from a fixed base, so a report is reproducible. Matches
// are independent, so they are played on several threads and folded in match
// order: the printed bytes do not depend on the number of threads.
#pragma once

#include <array>
#include <climits>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vesko {

// What the report's command line asks for.
struct BalanceArgs {
    int matches = 400;                  // matches per measurement
    std::vector<std::string> sections;  // in the order to run them
};

struct Balance {
    static constexpr int DEFAULT_MATCHES = 400;
    // The most matches per measurement: four measurements of a section still count in an int.
    static constexpr int MAX_MATCHES = INT_MAX / 4;
    static constexpr std::array<std::string_view, 4> SECTIONS = {"core", "pactos", "mazo", "estilos"};

    // One printed line, without its line break.
    using LineSink = std::function<void(const std::string&)>;
    // How far a section is: its name, matches played, matches in all.
    using ProgressSink = std::function<void(std::string_view section, int done, int total)>;

    // The report's settings from its arguments (those after the mode option), or the
    // Spanish message for standard error when an argument is not a known section or
    // the match count is not a whole number in [1, MAX_MATCHES].
    static std::variant<BalanceArgs, std::string> parse(const std::vector<std::string>& args);
    // Plays and prints every section of `args` on `threads` threads (at least 1); the
    // lines reach `out` in the order one thread would print them. `progress` may be empty.
    static void report(const BalanceArgs& args, int threads, const LineSink& out,
                       const ProgressSink& progress = {});
    // The report as the program's main loop: standard output carries only the report,
    // progress goes to standard error when it is a terminal. VESKO_BALANCE_THREADS (a
    // positive whole number) sets the threads, else every core plays. Returns the exit
    // status: 0, 1 when the report could not be written, or 2 after a message on
    // standard error for bad arguments.
    static int main(const std::vector<std::string>& args);
};

}  // namespace vesko

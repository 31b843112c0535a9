// The balance report run as the real program: its argument rules and errors,
// the shape of every printed line, the figures' own invariants, and the same
// bytes run after run and on any number of threads.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

// `vesko --balance ARGS` with `env` (assignments or "env -u NAME") in front.
Outcome balance(const std::string& args, const std::string& env = "VESKO_BALANCE_THREADS=1") {
    static int k = 0;
    const auto err_file = std::filesystem::temp_directory_path() /
                          ("vesko-balance-" + std::to_string(getpid()) + "-" + std::to_string(k++));
    const std::string cmd =
        env + " '" VESKO_EXE "' --balance " + args + " 2>'" + err_file.string() + "' </dev/null";
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, got);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream in(err_file);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    std::filesystem::remove(err_file);
    return r;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Every real in a text of the form "12.5", in order.
std::vector<double> reals_in(const std::string& text) {
    static const std::regex real(R"((\d+\.\d+))");
    std::vector<double> out;
    for (std::sregex_iterator it(text.begin(), text.end(), real), end; it != end; ++it)
        out.push_back(std::stod((*it)[1]));
    return out;
}

const std::string T = R"((\d+\.\d))";  // a figure rounded to the tenth
const std::string MAZO_FIRST = "MAZO 104 cartas, 26 Habilidades (25%), 12 de casino";

TEST(Balance, MazoAloneOverTwoHundredMatches) {
    const Outcome r = balance("200 mazo");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0], MAZO_FIRST);
    EXPECT_TRUE(
        std::regex_match(lines[1], std::regex(R"(MAZO Habilidades jugadas/partida \d+\.\d\d )"
                                              R"(\{\w+: \d+(, \w+: \d+)*\} \| casinos/partida \d+\.\d\d)")))
        << lines[1];
    EXPECT_TRUE(
        std::regex_match(lines[2], std::regex(R"(MAZO mano llena al pasar \d+\.\d% \| cartas en mano )"
                                              R"(al pasar \d+\.\d\d \(Habilidades \d+\.\d\d\))")))
        << lines[2];
    EXPECT_EQ(r.err, "");  // no terminal: no progress
    // The last count wins.
    EXPECT_EQ(balance("9 200 mazo").out, r.out);
    EXPECT_NE(balance("9 mazo").out, r.out);
}

TEST(Balance, BadArgumentsStopBeforeAnyMatch) {
    for (const char* args : {"6 nada", "core Core", "core ''", "0", "-3 mazo", "mazo 5 0", "99999999999 mazo",
                             "536870912 mazo", "mazo core 6 --rapido"}) {
        const Outcome r = balance(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_NE(r.err, "") << args;
    }
    EXPECT_NE(balance("6 nada").err.find("«nada»"), std::string::npos);
    EXPECT_NE(balance("0").err.find("mayor que 0"), std::string::npos);
}

// Checks every line of a full report of `m` matches per measurement and its invariants.
void check_full_report(const std::vector<std::string>& all) {
    std::vector<std::string> lines;
    int hung = 0;
    for (const std::string& l : all) {
        if (l.starts_with("!! partida colgada/ilegal ")) {
            EXPECT_TRUE(std::regex_match(l, std::regex(R"(!! partida colgada/ilegal \d+ \{.*\})"))) << l;
            ++hung;
        } else {
            lines.push_back(l);
        }
    }
    ASSERT_EQ(lines.size(), 12u);
    for (int n = 2; n <= 4; ++n) {
        const std::string& l = lines[std::size_t(n - 2)];
        std::string list = T;
        for (int s = 1; s < n; ++s) list += ", " + T;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m,
                                     std::regex("CORE " + std::to_string(n) + "J rondas " + T + " empates " +
                                                T + "% victorias \\[" + list + "\\]")))
            << l;
        const double rounds = std::stod(m[1]);
        EXPECT_GE(rounds, 1.0) << l;
        EXPECT_LE(rounds, 60.0) << l;
        double sum = 0;
        for (std::size_t k = 2; k < m.size(); ++k) {
            const double v = std::stod(m[k]);
            EXPECT_GE(v, 0.0) << l;
            EXPECT_LE(v, 100.0) << l;
            sum += v;
        }
        if (hung == 0) {
            EXPECT_NEAR(sum, 100.0, 0.05 * (n + 1) + 1e-9) << l;
        }
    }
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        lines[3], m,
        std::regex(R"(OXO jugados (\d+) rescatados (\d+\.\d)% \| bloqueado (\d+) sin_atacar (\d+))")))
        << lines[3];
    EXPECT_LE(std::stoi(m[3]) + std::stoi(m[4]), std::stoi(m[1])) << lines[3];
    ASSERT_TRUE(std::regex_match(lines[4], std::regex(R"(PULSO jugados \d+ retador gana \d+\.\d%)")))
        << lines[4];
    EXPECT_TRUE(std::regex_match(lines[5], std::regex(R"(PACTOS vs ignorarlos \(2J\) )" + T + "%")))
        << lines[5];
    EXPECT_TRUE(std::regex_match(lines[6], std::regex(R"(SIN OJOS \(2J\) )" + T + "%"))) << lines[6];
    EXPECT_TRUE(std::regex_match(lines[7], std::regex(R"(AZAR vs equilibrado \(2J\) )" + T + "%")))
        << lines[7];
    EXPECT_EQ(lines[8], MAZO_FIRST);
    EXPECT_TRUE(std::regex_match(lines[9],
                                 std::regex(R"(MAZO Habilidades jugadas/partida \d+\.\d\d )"
                                            R"(\{(\w+: \d+(, \w+: \d+)*)?\} \| casinos/partida \d+\.\d\d)")))
        << lines[9];
    EXPECT_TRUE(
        std::regex_match(lines[10], std::regex(R"(MAZO mano llena al pasar \d+\.\d% \| cartas en mano )"
                                               R"(al pasar \d+\.\d\d \(Habilidades \d+\.\d\d\))")))
        << lines[10];
    ASSERT_TRUE(std::regex_match(lines[11], std::regex("ESTILOS 4J \\{equilibrado: " + T + ", agresivo: " +
                                                       T + ", prudente: " + T + ", azar: " + T + "\\}")))
        << lines[11];
    double styles = 0;
    for (double v : reals_in(lines[11])) styles += v;
    EXPECT_LE(styles, 100.0 + 0.2 + 1e-9) << lines[11];
    // Every percentage of the report lies in [0, 100].
    for (std::size_t i : {3u, 4u, 5u, 6u, 7u, 10u, 11u}) {
        const std::string& l = lines[i];
        static const std::regex pct(R"((\d+\.\d+)%)");
        for (std::sregex_iterator it(l.begin(), l.end(), pct), end; it != end; ++it)
            EXPECT_LE(std::stod((*it)[1]), 100.0) << l;
    }
}

TEST(Balance, FullSmallReportLinesAndInvariants) {
    const Outcome r = balance("6");
    ASSERT_EQ(r.status, 0) << r.err;
    check_full_report(lines_of(r.out));
    // The same bytes again, and sections in the order named.
    EXPECT_EQ(balance("6").out, r.out);
    const auto full = lines_of(r.out);
    const auto picked = lines_of(balance("estilos 6 core").out);
    ASSERT_EQ(picked.size(), 4u);
    EXPECT_EQ(picked[0], full.back());
    EXPECT_EQ(std::vector<std::string>(picked.begin() + 1, picked.end()),
              std::vector<std::string>(full.begin(), full.begin() + 3));
}

TEST(Balance, EveryThreadCountPrintsTheSameBytes) {
    // Enough matches that every thread takes many, and "mazo" crosses a chunk of results.
    const Outcome one = balance("40");
    ASSERT_EQ(one.status, 0) << one.err;
    check_full_report(lines_of(one.out));
    EXPECT_EQ(balance("40", "env -u VESKO_BALANCE_THREADS").out, one.out);
    EXPECT_EQ(balance("40", "VESKO_BALANCE_THREADS=7").out, one.out);
    const Outcome mazo = balance("1100 mazo");
    EXPECT_EQ(balance("1100 mazo", "env -u VESKO_BALANCE_THREADS").out, mazo.out);
}

}  // namespace

// The report of 40 matches, pinned: any change of a seed base, a duel's measured
// seat, the styles' rotation or the figures summed shows here. Update it
// deliberately, with a line in the commit message, when the rules or the bots
// are meant to change.
TEST(Balance, PinnedReportOfFortyMatches) {
    const Outcome r = balance("40");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "CORE 2J rondas 5.1 empates 0.0% victorias [55.0, 45.0]\n"
              "CORE 3J rondas 5.6 empates 0.0% victorias [30.0, 35.0, 35.0]\n"
              "CORE 4J rondas 6.8 empates 0.0% victorias [27.5, 30.0, 22.5, 20.0]\n"
              "OXO jugados 3 rescatados 100.0% | bloqueado 0 sin_atacar 0\n"
              "PULSO jugados 16 retador gana 56.2%\n"
              "PACTOS vs ignorarlos (2J) 47.5%\n"
              "SIN OJOS (2J) 60.0%\n"
              "AZAR vs equilibrado (2J) 12.5%\n" +
                  MAZO_FIRST +
                  "\n"
                  "MAZO Habilidades jugadas/partida 1.95 {habpacto: 9, habmundana: 34, casino: 35} | "
                  "casinos/partida 1.43\n"
                  "MAZO mano llena al pasar 22.5% | cartas en mano al pasar 3.97 (Habilidades 1.65)\n"
                  "ESTILOS 4J {equilibrado: 27.5, agresivo: 30.0, prudente: 37.5, azar: 5.0}\n");
}

// A report that cannot be written is a failure, not a success.
TEST(Balance, UnwritableOutputFails) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const int st =
        std::system("VESKO_BALANCE_THREADS=1 '" VESKO_EXE "' --balance 1 mazo >/dev/full 2>/dev/null");
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 1);
}

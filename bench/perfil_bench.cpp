// Throughput and latency of the real vesko-perfil under 64 concurrent callers,
// for the two calls the game server makes most, "profile" and "match", and for
// one round of "register" and "login" (the Argon2id calls). Each caller keeps one
// connection and waits for every reply before the next call.
// Prints figures only; nothing here fails on a time.
//
// Usage: perfil_bench [calls per caller, default 200]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "perfil_process.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
constexpr int CALLERS = 64;

std::string pid_of(int n) {
    char buf[65];
    std::snprintf(buf, sizeof buf, "%064x", n);
    return buf;
}

json match_report(int caller, int call) {
    json players = json::array();
    for (int k = 0; k < 4; ++k) {
        const int who = caller * 4 + k;
        players.push_back({{"pid", pid_of(who)},
                           {"name", "Jugador " + std::to_string(who)},
                           {"char", "monja"},
                           {"won", k == call % 4},
                           {"left", false},
                           {"rescues", call % 3},
                           {"pacts", 1},
                           {"gulags", 0},
                           {"senses_lost", 1}});
    }
    // Rounds differ per call so that no report repeats an earlier one.
    return {{"op", "match"},
            {"match", {{"rounds", 3 + caller * 100000 + call}, {"humans_started", 4}, {"players", players}}}};
}

struct Figures {
    double seconds = 0;
    size_t calls = 0, failed = 0;
    std::vector<double> ms;
};

template <class MakeRequest>
Figures run(vesko::test::PerfilProcess& svc, int calls, MakeRequest make) {
    std::vector<std::vector<double>> per(CALLERS);
    std::atomic<size_t> failed{0};
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < CALLERS; ++c) {
        threads.emplace_back([&, c] {
            vesko::test::PerfilConn conn(svc.port());
            ++ready;
            while (!go) std::this_thread::yield();
            for (int i = 0; i < calls; ++i) {
                const std::string body = make(c, i).dump();
                const auto t0 = Clock::now();
                const vesko::test::HttpReply r = conn.post(body, svc.key());
                per[size_t(c)].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                if (r.status != 200 || r.body.find("\"ok\":true") == std::string::npos) ++failed;
            }
        });
    }
    while (ready < CALLERS) std::this_thread::yield();
    const auto t0 = Clock::now();
    go = true;
    for (auto& t : threads) t.join();
    Figures f;
    f.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    for (auto& v : per) f.ms.insert(f.ms.end(), v.begin(), v.end());
    std::sort(f.ms.begin(), f.ms.end());
    f.calls = f.ms.size();
    f.failed = failed;
    return f;
}

double quantile(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))];
}

void print(const char* op, const Figures& f) {
    std::printf("%-8s %6zu calls  %8.0f req/s  p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms  failed %zu\n", op,
                f.calls, double(f.calls) / f.seconds, quantile(f.ms, 0.50), quantile(f.ms, 0.99),
                f.ms.empty() ? 0 : f.ms.back(), f.failed);
}

}  // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "perfil-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    int rc = 0;
    {
        vesko::test::PerfilProcess svc(VESKO_PERFIL_EXE, tmpl + "/perfil.db");
        if (!svc.running()) {
            std::fprintf(stderr, "vesko-perfil did not start\n");
            rc = 1;
        } else {
            std::printf("vesko-perfil, %d concurrent callers, %d calls each, keep-alive connections\n",
                        CALLERS, calls);
            // Profiles exist before the "profile" round, as they would after a first match.
            print("match", run(svc, calls, match_report));
            print("profile", run(svc, calls, [](int c, int i) {
                      return json{{"op", "profile"}, {"pid", pid_of(c * 4 + i % 4)}, {"name", "Jugador"}};
                  }));
            // Logins hash (interactive Argon2id) on the service threads: one per caller shows the queue.
            const std::string secret(64, 'c');
            print("register", run(svc, 1, [&](int c, int) {
                      return json{{"op", "register"},
                                  {"pid", pid_of(c * 4)},
                                  {"name", "Jugador"},
                                  {"user", "user" + std::to_string(c)},
                                  {"secret", secret}};
                  }));
            print("login", run(svc, 1, [&](int c, int) {
                      return json{{"op", "login"},
                                  {"pid", pid_of(c * 4)},
                                  {"name", "Jugador"},
                                  {"user", "user" + std::to_string(c)},
                                  {"secret", secret}};
                  }));
        }
    }
    std::error_code ec;
    fs::remove_all(tmpl, ec);
    return rc;
}

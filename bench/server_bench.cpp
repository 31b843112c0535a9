// The game server under a full load: the real `vesko --server` and
// `vesko-perfil`, 64 connections in 32 rooms, each room with two people who act
// at random legal positions after a random think time and two bots, every match
// followed by a rematch. Prints the act-to-state latency the people see (from
// sending an act to receiving the state it caused), the server's CPU share
// (utime + stime over wall time) and its peak memory (VmHWM).
//   server_bench [seconds=30] [time_scale=1] [think_min_ms=100] [think_max_ms=500]
#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "autoplay.h"
#include "perfil_process.h"
#include "server_process.h"
#include "ws_client.h"

namespace {

using vesko::Json;
using vesko::record;
using vesko::test::Autoplay;
using vesko::test::kind_of;
using vesko::test::WsClient;

constexpr int ROOMS = 32;
constexpr int BOTS_PER_ROOM = 2;

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Takes the vector by value because it sorts it, which leaves the caller's order alone. The rank
// is cut down to a whole index: with 200 values, p = 99 reads index 198. The min keeps p = 100 on
// the last element, and an empty vector gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t k = std::min(v.size() - 1, std::size_t(p / 100.0 * double(v.size())));
    return v[k];
}

// 32 hexadecimal digits that differ for each n and stay the same from run to run: n = 5 gives
// "be0c0005" followed by 23 zeros and a 5.
std::string device_key(int n) {
    char buf[33];
    std::snprintf(buf, sizeof buf, "%08x%024x", 0xbe0c0000u + unsigned(n), n);
    return buf;
}

int fail(const char* what) {
    std::fprintf(stderr, "server_bench: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Must exist before the event loops, the timers and the clients below, which depend on it.
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30;
    const double scale = argc > 2 ? std::atof(argv[2]) : 1;
    const int think_min = argc > 3 ? std::atoi(argv[3]) : 100;
    const int think_max = argc > 4 ? std::atoi(argv[4]) : 500;
    if (seconds <= 0 || scale <= 0 || think_min < 0 || think_max < think_min) {
        std::fprintf(stderr,
                     "usage: server_bench [seconds>0] [time_scale>0] [think_min_ms] [think_max_ms]\n");
        return 2;
    }

    // Declared before both processes, so it is destroyed after them and the folder outlives the
    // objects that use it.
    QTemporaryDir tmp;
    const std::filesystem::path root = tmp.path().toStdString();
    std::filesystem::create_directories(root / "perfil");
    std::filesystem::create_directories(root / "server");
    // Has to be running before the server is started, because its port is one of the server's
    // options.
    vesko::test::PerfilProcess perfil(VESKO_PERFIL_EXE, (root / "perfil" / "perfil.db").string(),
                                      {"--fast-hash"});
    if (!perfil.running()) return fail("vesko-perfil did not start");
    vesko::test::ServerProcess::Options o;
    o.user_dir = (root / "server").string();
    o.time_scale = scale;
    o.perfil_port = perfil.port();
    o.perfil_key = (root / "perfil" / "perfil.key").string();
    vesko::test::ServerProcess server(VESKO_EXE, o);
    if (!server.running()) return fail("vesko --server did not start");
    const QUrl url(QString("ws://127.0.0.1:%1").arg(server.port()));

    // Two people per room; the host opens it, the guest joins, the host adds the bots.
    std::vector<std::unique_ptr<WsClient>> people;
    // Person 2r hosts room r and person 2r + 1 is its guest; the loops below rely on this
    // numbering.
    for (int k = 0; k < 2 * ROOMS; ++k) {
        people.push_back(std::make_unique<WsClient>(url));
        if (!people.back()->open() ||
            !people.back()->hello(QString("P%1").arg(k).toStdString(), "", device_key(k)))
            return fail("a connection was refused");
        people.back()->keep_alive(15000);
    }
    // Waits for a "room" message that also passes `match`. The result tests false when none came,
    // and each caller then ends the run.
    auto room_of = [](WsClient& c, const std::function<bool(const Json&)>& match) {
        return c.next([&](const Json& m) { return kind_of(m) == "room" && match(m); });
    };
    for (int r = 0; r < ROOMS; ++r) {
        WsClient& host = *people[std::size_t(2 * r)];
        WsClient& guest = *people[std::size_t(2 * r + 1)];
        host.send(record("t", "create"));
        // The reply to "create" is recognised by its non-empty name; its code is what the guest
        // needs to join.
        const auto made = room_of(host, [](const Json& m) { return !m.value("name", "").empty(); });
        if (!made) return fail("a room was not created");
        guest.send(record("t", "join", "code", made->value("code", "")));
        if (!room_of(guest, [](const Json&) { return true; })) return fail("a join failed");
        for (int b = 0; b < BOTS_PER_ROOM; ++b) host.send(record("t", "add_bot", "style", "equilibrado"));
        // A room message sent before both bots sat down shows fewer than four taken seats and is
        // passed over, so the setup goes on only once the room is full.
        const auto full = room_of(host, [](const Json& m) {
            int taken = 0;
            for (const Json& s : m.at("seats")) taken += s.value("kind", "") != "empty";
            return taken == 2 + BOTS_PER_ROOM;
        });
        if (!full) return fail("the bots were not added");
    }

    std::vector<std::unique_ptr<Autoplay>> seats;
    for (int k = 0; k < 2 * ROOMS; ++k)
        seats.push_back(std::make_unique<Autoplay>(*people[std::size_t(k)], 1000 + k, think_min, think_max));
    // Time of the next "start" for each room; 0 means that none is planned.
    std::vector<double> restart_at(ROOMS, 0);
    for (int r = 0; r < ROOMS; ++r) people[std::size_t(2 * r)]->send(record("t", "start"));
    // A host starts the rematch a second after its match ended.
    QTimer rematch;
    // Runs every 200 ms and looks at the host's seat only. If the end of a match is noticed at
    // 10.0 s, "start" goes out at the first tick from 11.0 s on. The time then moves 5 s ahead, so
    // the ticks that follow do not repeat the message, yet it is sent again if the match is still
    // over by then. Once a new match is under way the entry returns to 0, ready for the next
    // ending.
    QObject::connect(&rematch, &QTimer::timeout, [&] {
        for (int r = 0; r < ROOMS; ++r) {
            if (!seats[std::size_t(2 * r)]->over()) {
                restart_at[std::size_t(r)] = 0;
                continue;
            }
            if (restart_at[std::size_t(r)] == 0) restart_at[std::size_t(r)] = seconds_now() + 1;
            if (seconds_now() >= restart_at[std::size_t(r)]) {
                people[std::size_t(2 * r)]->send(record("t", "start"));
                restart_at[std::size_t(r)] = seconds_now() + 5;
            }
        }
    });
    rematch.start(200);

    // The bench has to wait inside an event loop: the rematch timer fires only while one runs, and
    // a plain sleep would stop the load.
    auto run_for = [](double s) {
        QEventLoop loop;
        QTimer::singleShot(int(s * 1000), &loop, &QEventLoop::quit);
        loop.exec();
    };
    // Warm up, then measure.
    run_for(3);
    // Latencies from the first three seconds, when all rooms start at once, are dropped here.
    // States and ended matches cannot be reset that way, so their counts are saved and subtracted
    // later.
    for (auto& s : seats) s->clear_latencies();
    std::size_t states_before = 0;
    for (auto& p : people) states_before += p->all("state").size();
    int over_before = 0;
    // Both people of a room see the same match end, so only the hosts are asked; asking everyone
    // would count each match twice.
    for (int r = 0; r < ROOMS; ++r) over_before += seats[std::size_t(2 * r)]->matches_over();
    // CPU and wall time are read side by side at both ends of the run, so their ratio covers the
    // same stretch.
    const double cpu0 = server.cpu_seconds();
    const double wall0 = seconds_now();
    run_for(seconds);
    const double cpu1 = server.cpu_seconds();
    const double wall1 = seconds_now();
    // A high-water mark of the whole life of the process, so the setup and the warm-up are in it.
    // It is read while the server object still exists.
    const long peak = server.peak_kib();

    std::vector<double> lat;
    for (auto& s : seats) lat.insert(lat.end(), s->latencies().begin(), s->latencies().end());
    // Unlike states, errors and closed connections have no starting count taken off: they cover
    // the setup and the warm-up too.
    std::size_t states = 0, errors = 0, closed = 0;
    for (auto& p : people) {
        states += p->all("state").size();
        errors += p->all("error").size();
        closed += p->closed() ? 1 : 0;
    }
    int over = 0;
    for (int r = 0; r < ROOMS; ++r) over += seats[std::size_t(2 * r)]->matches_over();
    // The rates divide by the time that really passed, not by the seconds asked for, since the
    // loop may return a little late.
    const double wall = wall1 - wall0;
    std::printf(
        "server_bench: %d connections, %d rooms (2 people, %d bots each), %.0f s measured, "
        "VESKO_TIME_SCALE %g, think %d-%d ms\n",
        2 * ROOMS, ROOMS, BOTS_PER_ROOM, wall, scale, think_min, think_max);
    std::printf("acts: %zu (%.1f/s); act-to-state latency: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                lat.size(), double(lat.size()) / wall, percentile(lat, 50), percentile(lat, 99),
                lat.empty() ? 0.0 : *std::max_element(lat.begin(), lat.end()));
    std::printf("states received: %zu (%.1f/s); matches ended: %d; errors: %zu; connections closed: %zu\n",
                states - states_before, double(states - states_before) / wall, over - over_before, errors,
                closed);
    // One core fully busy is 100%, so a server working on several threads can go above it.
    std::printf("server CPU: %.2f s over %.2f s = %.1f%% of one core\n", cpu1 - cpu0, wall,
                100.0 * (cpu1 - cpu0) / wall);
    std::printf("server peak memory (VmHWM): %ld KiB\n", peak);
    // Each Autoplay was built on a reference to its client, so the seats go before the people.
    seats.clear();
    people.clear();
    return 0;
}

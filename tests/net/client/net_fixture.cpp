/*
 * Builds client services for tests, records what they signal, and runs the Qt event loop while a
 * test waits. make_net creates a service, attaches a recorder and keeps the pair in _nets. The
 * waiting helpers all go through wait_until, which delivers the events that change a service's
 * status and fill its log. Time scale and user folder reach a service through environment
 * variables, so they must be set before it is made.
 */
#include "net_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>

namespace vesko::test {

namespace fs = std::filesystem;

// The lambdas hold this log's address, so the log must stay where it is while the service signals.
// make_net keeps it behind a pointer for that reason.
NetLog::NetLog(Net& net) {
    auto add = [this](const char* signal, Json args) {
        _entries.push_back({signal, std::move(args), now_ms()});
    };
    auto text = [](const QString& s) { return s.toStdString(); };
    QObject::connect(&net, &Net::status_changed, &net, [=](const QString& s) { add("status", text(s)); });
    QObject::connect(&net, &Net::closed, &net, [=](const QString& r) { add("closed", text(r)); });
    QObject::connect(&net, &Net::error, &net, [=](const QString& code, const QString& detail) {
        add("error", Json::array({text(code), text(detail)}));
    });
    QObject::connect(&net, &Net::room_changed, &net, [=](const Json& room) { add("room", room); });
    QObject::connect(&net, &Net::state_received, &net, [=](const Json& s) { add("state", s); });
    QObject::connect(&net, &Net::over, &net, [=](const Json& m) { add("over", m); });
    QObject::connect(&net, &Net::chat_received, &net, [=](int seat, const QString& name, const QString& t) {
        add("chat", Json::array({seat, text(name), text(t)}));
    });
    QObject::connect(&net, &Net::emote_received, &net, [=](int seat, int id) {
        add("emote", Json::array({seat, id}));
    });
    QObject::connect(&net, &Net::rooms_received, &net, [=](const Json& rooms) { add("rooms", rooms); });
    QObject::connect(&net, &Net::perfil_received, &net,
                     [=](const QString& op, const Json& data, const QString& error) {
                         add("perfil", record("op", text(op), "data", data, "error", text(error)));
                     });
    QObject::connect(&net, &Net::reward_received, &net, [=](const Json& r) { add("reward", r); });
}

std::vector<NetLog::Entry> NetLog::all(const std::string& signal) const {
    std::vector<Entry> out;
    for (const auto& e : _entries)
        if (e.signal == signal) out.push_back(e);
    return out;
}

std::vector<std::string> NetLog::statuses() const {
    std::vector<std::string> out;
    for (const auto& e : all("status")) out.push_back(e.args.get<std::string>());
    return out;
}

std::vector<Json> NetLog::perfils() const {
    std::vector<Json> out;
    for (const auto& e : all("perfil")) out.push_back(e.args);
    return out;
}

void NetTest::SetUp() {
    ServerTest::SetUp();
    // The variable outlives a test case within the process, so a scale left by an earlier case is
    // reset here.
    set_scale(1.0);
}

void NetTest::TearDown() {
    // The services go before the base fixture tears down.
    _nets.clear();
    ServerTest::TearDown();
}

void NetTest::set_scale(double scale) {
    setenv("VESKO_TIME_SCALE", QByteArray::number(scale, 'g', 10).constData(), 1);
}

fs::path NetTest::user_dir(const std::string& who) const {
    return dir() / ("client_" + who);
}

Net& NetTest::make_net(const std::string& who, int port, const QString& name) {
    fs::create_directories(user_dir(who));
    // The variable is process-wide and names the latest folder, so it is set right before the
    // constructor runs.
    setenv("VESKO_USER_DIR", user_dir(who).c_str(), 1);
    auto net = std::make_unique<Net>();
    net->host = QStringLiteral("127.0.0.1");
    net->port = port;
    if (!name.isEmpty()) net->player_name = name;
    auto log = std::make_unique<NetLog>(*net);
    _nets.push_back({std::move(net), std::move(log)});
    // The reference stays valid when _nets grows, because only the pointers move.
    return *_nets.back().net;
}

NetLog& NetTest::log_of(const Net& net) {
    for (auto& m : _nets)
        if (m.net.get() == &net) return *m.log;
    throw std::logic_error("not a service of this case");
}

bool NetTest::wait_until(const std::function<bool()>& done, int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    // The condition is tested before the deadline, so a timeout of 0 still checks it once.
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents returns at once when nothing is pending; this short loop waits about 2 ms
        // instead of spinning.
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void NetTest::pump(int ms) {
    wait_until([] { return false; }, ms);
}

bool NetTest::wait_status(Net& net, const QString& status, int timeout_ms) {
    // Polls the current status, so one that comes and goes between two checks is missed;
    // statuses() still has it.
    return wait_until([&] { return net.status() == status; }, timeout_ms);
}

bool NetTest::go_online(Net& net, int timeout_ms) {
    net.connect_server();
    return wait_status(net, QStringLiteral("online"), timeout_ms);
}

std::optional<Json> NetTest::perfil_answer(Net& net, std::size_t index, int timeout_ms) {
    NetLog& log = log_of(net);
    // The index counts from the service's creation, so index 3 needs four answers in the log.
    if (!wait_until([&] { return log.perfils().size() > index; }, timeout_ms)) return std::nullopt;
    return log.perfils()[index];
}

}  // namespace vesko::test

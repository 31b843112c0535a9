// The fixture of the client service's tests: the real server and profile
// service of the end-to-end fixture, plus one or more `Net` services of this
// process, each with its own user folder, and a recorder of everything they
// signal. Delays of this process follow VESKO_TIME_SCALE like the client's.
#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/json.h"
#include "net/net.h"
#include "server_fixture.h"

namespace vesko::test {

// Every signal of one service, in order, with the time it came.
class NetLog {
  public:
    struct Entry {
        std::string signal;
        Json args;
        int64_t at_ms;
    };
    explicit NetLog(Net& net);
    const std::vector<Entry>& entries() const { return _entries; }
    std::vector<Entry> all(const std::string& signal) const;
    int count(const std::string& signal) const { return int(all(signal).size()); }
    // The statuses in the order they were signalled.
    std::vector<std::string> statuses() const;
    // The profile answers {op, data, error} in order.
    std::vector<Json> perfils() const;

  private:
    std::vector<Entry> _entries;
};

class NetTest : public ServerTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // This process's delays (and the services made after) scaled by `scale`.
    static void set_scale(double scale);
    // A service with its own user folder `who` under this case's folder, pointed at
    // 127.0.0.1:`port`, with `name` unless empty. It reads that folder's "net.cfg".
    Net& make_net(const std::string& who, int port, const QString& name = QString());
    // The folder of service `who`.
    std::filesystem::path user_dir(const std::string& who) const;
    NetLog& log_of(const Net& net);

    // Runs the event loop until `done` holds or `timeout_ms` passed: whether it holds.
    static bool wait_until(const std::function<bool()>& done, int timeout_ms);
    // Runs the event loop for `ms`.
    static void pump(int ms);
    // Waits for a status.
    static bool wait_status(Net& net, const QString& status, int timeout_ms = 10000);
    // Connects and waits for "online".
    bool go_online(Net& net, int timeout_ms = 10000);
    // Waits for the profile answer number `index` (0 = the first ever) of `net`.
    std::optional<Json> perfil_answer(Net& net, std::size_t index, int timeout_ms = 15000);

  private:
    struct Made {
        std::unique_ptr<Net> net;
        std::unique_ptr<NetLog> log;
    };
    std::vector<Made> _nets;
};

}  // namespace vesko::test

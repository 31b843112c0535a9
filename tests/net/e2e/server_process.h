// Runs the real `vesko --server` as a child process on a free port, keeps every
// line it writes on standard output, and reads its CPU time and peak memory.
// Shared by the end-to-end tests and the load benchmark.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace vesko::test {

class ServerProcess {
  public:
    struct Options {
        std::string user_dir;            // VESKO_USER_DIR of the server
        double time_scale = 1.0;         // VESKO_TIME_SCALE
        int perfil_port = 0;             // --perfil-port
        std::string perfil_key;          // --perfil-key, the service's shared key file
        int port = 0;                    // --port; 0 picks a free one
        std::vector<std::string> extra;  // further arguments, such as the TLS pair
    };

    // Starts the server and waits up to 20 s for its listening line; check running().
    ServerProcess(const std::string& exe, Options options);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool running() const;
    int port() const { return _port; }
    qint64 pid() const { return _proc.processId(); }

    // Everything the server wrote on standard output so far.
    std::string output();
    // Its lines, without the line ends.
    std::vector<std::string> lines();
    // Waits up to `timeout_ms` for a line holding `needle`.
    bool wait_line(const std::string& needle, int timeout_ms);
    // Waits up to `timeout_ms` for the process to end: its exit code, or -1.
    int wait_exit(int timeout_ms);
    // Asks the server to end (SIGTERM) and waits for it; kills it after 5 s.
    void stop();

    // CPU time the server has used (user + system), in seconds; -1 when unreadable.
    double cpu_seconds() const;
    // Its peak resident memory (VmHWM), in KiB; -1 when unreadable.
    long peak_kib() const;

  private:
    void _drain();

    QProcess _proc;
    std::string _out;
    int _port = 0;
};

}  // namespace vesko::test

/*
 * Runs the server executable as a child process and collects its standard output in one growing
 * string. That string is both the log that tests search and the place where the constructor finds
 * the port. The constructor blocks until the server announces that it listens or the start fails,
 * and running() tells the two apart. The waiting calls need Qt's event handling in the calling
 * thread.
 */
#include "server_process.h"

#include <unistd.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <fstream>
#include <sstream>

namespace vesko::test {

ServerProcess::ServerProcess(const std::string& exe, Options options) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VESKO_USER_DIR", QString::fromStdString(options.user_dir));
    env.insert("VESKO_TIME_SCALE", QString::number(options.time_scale, 'g', 10));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    _proc.setProcessEnvironment(env);
    // Its warnings show in the test output; standard output is the log under test.
    _proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args = {"--server", "--port", QString::number(options.port)};
    if (options.perfil_port > 0) args << "--perfil-port" << QString::number(options.perfil_port);
    if (!options.perfil_key.empty()) args << "--perfil-key" << QString::fromStdString(options.perfil_key);
    for (const auto& a : options.extra) args << QString::fromStdString(a);
    QObject::connect(&_proc, &QProcess::readyReadStandardOutput, &_proc, [this] { _drain(); });
    _proc.start(QString::fromStdString(exe), args);
    if (!_proc.waitForStarted(10000)) return;
    // The line "[vesko] escuchando en el puerto 40123 ..." gives 40123. The space required after
    // the digits keeps a number that has only partly arrived from being taken as the port.
    static const QRegularExpression listening(R"(\[vesko\] escuchando en el puerto (\d+) )");
    if (!wait_line("escuchando en el puerto", 20000)) return;
    for (const auto& line : lines()) {
        const auto m = listening.match(QString::fromStdString(line));
        if (m.hasMatch()) {
            _port = m.captured(1).toInt();
            break;
        }
    }
}

ServerProcess::~ServerProcess() {
    stop();
}

// A live process that never announced its port does not count as running.
bool ServerProcess::running() const {
    return _proc.state() == QProcess::Running && _port > 0;
}

void ServerProcess::_drain() {
    _out += _proc.readAllStandardOutput().toStdString();
}

std::string ServerProcess::output() {
    _drain();
    return _out;
}

std::vector<std::string> ServerProcess::lines() {
    std::vector<std::string> out;
    std::istringstream in(output());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Searches everything printed since the start, so a line that came before the call also satisfies
// it.
bool ServerProcess::wait_line(const std::string& needle, int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    QEventLoop loop;
    QTimer tick;
    // The timer ends loop.exec() every 5 ms so that the log is searched again; meanwhile the loop
    // delivers events to other Qt objects of this thread.
    QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start(5);
    while (true) {
        for (const auto& line : lines())
            if (line.find(needle) != std::string::npos) return true;
        if (deadline.hasExpired() || _proc.state() == QProcess::NotRunning) {
            // Output may arrive between the last search and the exit or deadline, so it is read
            // and searched once more.
            _proc.waitForReadyRead(0);
            for (const auto& line : lines())
                if (line.find(needle) != std::string::npos) return true;
            return false;
        }
        loop.exec();
    }
}

// Returns -1 both for a timeout and for a crash.
int ServerProcess::wait_exit(int timeout_ms) {
    if (_proc.state() != QProcess::NotRunning && !_proc.waitForFinished(timeout_ms)) return -1;
    _drain();
    return _proc.exitStatus() == QProcess::NormalExit ? _proc.exitCode() : -1;
}

// Asks the process to end, and kills it if it is still there after five seconds. The last drain
// keeps the log readable afterwards.
void ServerProcess::stop() {
    if (_proc.state() == QProcess::NotRunning) return;
    _proc.terminate();
    if (!_proc.waitForFinished(5000)) {
        _proc.kill();
        _proc.waitForFinished(5000);
    }
    _drain();
}

double ServerProcess::cpu_seconds() const {
    std::ifstream f("/proc/" + std::to_string(pid()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The command name may hold spaces: the fields are counted after its closing parenthesis.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    // Skipping the parenthesis and the space after it puts the stream at field 3.
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    long utime = -1, stime = -1;
    // Fields 3.. follow; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    if (utime < 0 || stime < 0) return -1;
    // The times are in clock ticks: 250 at 100 per second are 2.5 seconds.
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

// Reads the peak resident size from Linux's status file. std::stol skips the blanks and stops at
// the unit, so "VmHWM:   51200 kB" gives 51200; -1 means the line was not found.
long ServerProcess::peak_kib() const {
    std::ifstream f("/proc/" + std::to_string(pid()) + "/status");
    for (std::string line; std::getline(f, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

}  // namespace vesko::test

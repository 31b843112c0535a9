// Runs the real vesko-perfil as a child process on a free loopback port and
// talks to it over plain HTTP/1.1 sockets. Shared by the tests and the benchmark.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vesko::test {

struct HttpReply {
    int status = 0;  // 0 when nothing came back
    std::string body;
};

// One keep-alive connection to the service; reconnects when the service closed it.
class PerfilConn {
  public:
    explicit PerfilConn(int port) : _port(port) {}
    ~PerfilConn() { close_socket(); }
    PerfilConn(const PerfilConn&) = delete;
    PerfilConn& operator=(const PerfilConn&) = delete;

    // POST `body` to /rpc with the key header when `key` is given.
    HttpReply post(const std::string& body, const std::optional<std::string>& key) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (_fd < 0 && !connect_socket()) return {};
            std::string req = "POST /rpc HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
            if (key) req += "X-Vesko-Key: " + *key + "\r\n";
            req += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
            if (send_all(req)) {
                HttpReply r = read_reply();
                if (r.status != 0) return r;
            }
            close_socket();
        }
        return {};
    }

  private:
    bool connect_socket() {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (_fd < 0) return false;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(_port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close_socket();
            return false;
        }
        int one = 1;
        ::setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        _buf.clear();
        return true;
    }
    void close_socket() {
        if (_fd >= 0) ::close(_fd);
        _fd = -1;
    }
    bool send_all(const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(_fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += size_t(n);
        }
        return true;
    }
    // Reads more bytes into the buffer; false on close, error or 10 s of silence.
    bool fill() {
        pollfd p{_fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) return false;
        char chunk[16384];
        const ssize_t n = ::recv(_fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        _buf.append(chunk, size_t(n));
        return true;
    }
    HttpReply read_reply() {
        size_t end;
        while ((end = _buf.find("\r\n\r\n")) == std::string::npos)
            if (!fill()) return {};
        const std::string head = _buf.substr(0, end);
        HttpReply r;
        if (std::sscanf(head.c_str(), "HTTP/1.%*d %d", &r.status) != 1) return {};
        size_t length = 0;
        std::istringstream lines(head);
        for (std::string line; std::getline(lines, line);) {
            for (auto& c : line) c = char(std::tolower(static_cast<unsigned char>(c)));
            if (line.rfind("content-length:", 0) == 0) length = std::stoul(line.substr(15));
        }
        while (_buf.size() < end + 4 + length)
            if (!fill()) return {};
        r.body = _buf.substr(end + 4, length);
        _buf.erase(0, end + 4 + length);
        return r;
    }

    int _port;
    int _fd = -1;
    std::string _buf;
};

// The service as a child process with its own database file.
class PerfilProcess {
  public:
    // Starts the executable with `db` and `extra` arguments on a free port; check running().
    PerfilProcess(const std::string& exe, const std::string& db, std::vector<std::string> extra = {})
        : _db(db) {
        int out[2];
        if (::pipe(out) != 0) return;
        std::vector<std::string> args = {exe, "--port", "0", "--db", db};
        args.insert(args.end(), extra.begin(), extra.end());
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        char c;
        while (::poll(&p, 1, 20000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        const auto colon = line.rfind(':');
        if (line.find("escuchando en 127.0.0.1:") != std::string::npos && colon != std::string::npos)
            _port = std::atoi(line.c_str() + colon + 1);
        std::ifstream key_file(db.substr(0, db.rfind('/') + 1) + "perfil.key");
        std::getline(key_file, _key);
    }
    ~PerfilProcess() { stop(SIGTERM); }
    PerfilProcess(const PerfilProcess&) = delete;
    PerfilProcess& operator=(const PerfilProcess&) = delete;

    bool running() const { return _pid > 0 && _port > 0; }
    int port() const { return _port; }
    const std::string& key() const { return _key; }

    // Ends the child with `sig` and waits for it.
    void stop(int sig) {
        _conn.reset();
        if (_pid <= 0) return;
        ::kill(_pid, sig);
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _pid = -1;
    }

    // One call with the right key: the reply's JSON (null when it is not JSON).
    nlohmann::json call(const nlohmann::json& request, int* status = nullptr) {
        const HttpReply r = post(request.dump(), _key);
        if (status) *status = r.status;
        return nlohmann::json::parse(r.body, nullptr, false);
    }

    HttpReply post(const std::string& body, const std::optional<std::string>& key) {
        if (!_conn) _conn = std::make_unique<PerfilConn>(_port);
        return _conn->post(body, key);
    }

  private:
    std::string _db;
    pid_t _pid = -1;
    int _port = 0;
    std::string _key;
    std::unique_ptr<PerfilConn> _conn;
};

}  // namespace vesko::test

// vesko-perfil: the profile service the game server calls over HTTP, on the
// loopback interface only. One route, POST /rpc, one JSON object each way; every
// call must carry the shared key (header X-Vesko-Key) from the key file, which
// is made on first start with owner-only permissions.
//
// Several service threads answer at once (see PerfilWorker), so that the slow
// password hashing of a few logins does not hold up every other call.
//
// Options: --port N (3302; 0 picks a free port), --db PATH, --key-file PATH,
// --threads N (service threads; default the cores, at most 8), and the test seams
// --clock-offset SECONDS, --ticket-ttl SECONDS, --fast-hash.
// The bound port is printed on standard output: "[vesko-perfil] escuchando en 127.0.0.1:%d".
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/paths.h"
#include "perfil/perfil_crypto.h"
#include "perfil/perfil_fields.h"
#include "perfil/perfil_service.h"
#include "perfil/perfil_store.h"
#include "perfil/perfil_worker.h"

namespace {

constexpr int MAX_THREADS = 64;

struct Settings {
    int port = 3302;
    int threads = std::clamp(QThread::idealThreadCount(), 1, 8);
    QString db;
    QString key_file;
    int64_t clock_offset = 0;
    vesko::PerfilService::Options service;
};

void say(const char* text) {
    std::fprintf(stderr, "[vesko-perfil] %s\n", text);
}

std::optional<Settings> read_args(const QStringList& args) {
    Settings s;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool has_value = i + 1 < args.size();
        bool ok = true;
        if (a == "--fast-hash") {
            s.service.fast_hash = true;
        } else if (!has_value) {
            return std::nullopt;
        } else if (a == "--port") {
            s.port = args[++i].toInt(&ok);
            ok = ok && s.port >= 0 && s.port <= 65535;
        } else if (a == "--threads") {
            s.threads = args[++i].toInt(&ok);
            ok = ok && s.threads >= 1 && s.threads <= MAX_THREADS;
        } else if (a == "--db") {
            s.db = args[++i];
        } else if (a == "--key-file") {
            s.key_file = args[++i];
        } else if (a == "--clock-offset") {
            s.clock_offset = args[++i].toLongLong(&ok);
        } else if (a == "--ticket-ttl") {
            s.service.ticket_ttl = args[++i].toLongLong(&ok);
            ok = ok && s.service.ticket_ttl > 0;
        } else {
            return std::nullopt;
        }
        if (!ok) return std::nullopt;
    }
    if (s.db.isEmpty()) s.db = QString::fromStdString((vesko::user_dir() / "perfil.db").string());
    if (s.key_file.isEmpty())
        s.key_file = QFileInfo(s.db).absoluteDir().filePath(QStringLiteral("perfil.key"));
    return s;
}

// The shared key: read from its file, or made there on first start, readable by the owner only.
std::optional<std::string> shared_key(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (::stat(p.constData(), &st) != 0) {
        const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) return std::nullopt;
        const std::string key = vesko::PerfilCrypto::new_key() + "\n";
        const bool written = ::write(fd, key.data(), key.size()) == ssize_t(key.size()) && ::fsync(fd) == 0;
        ::close(fd);
        if (!written) return std::nullopt;
    } else if ((st.st_mode & 077) != 0) {
        say("el fichero de la clave no debe poder leerlo nadie más que su dueño");
        return std::nullopt;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const std::string key = f.read(256).trimmed().toStdString();
    if (!vesko::fields::is_hex(key, 64)) return std::nullopt;
    return vesko::fields::lower_ascii(key);
}

// The one listening socket every service thread accepts from, on 127.0.0.1 only;
// `port` 0 picks a free one. Nothing when it cannot be made; else the descriptor and the bound port.
std::optional<std::pair<int, int>> listen_socket(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return std::pair{fd, int(ntohs(addr.sin_port))};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto settings = read_args(app.arguments());
    if (!settings) {
        say("uso: vesko-perfil [--port N] [--db RUTA] [--key-file RUTA] [--clock-offset S] [--ticket-ttl S] "
            "[--threads N] [--fast-hash]");
        return 2;
    }
    if (!vesko::PerfilCrypto::init()) {
        say("libsodium no arranca");
        return 1;
    }
    QDir().mkpath(QFileInfo(settings->db).absolutePath());
    const auto key = shared_key(settings->key_file);
    if (!key) {
        say("no se pudo leer ni crear el fichero de la clave");
        return 1;
    }
    {
        // Brings the schema up to date once, before the threads open their own connections.
        vesko::PerfilStore store;
        if (!store.open(settings->db)) {
            say("no se pudo abrir la base de datos");
            return 1;
        }
    }
    const auto listening = listen_socket(settings->port);
    if (!listening) {
        say("no se pudo abrir el puerto");
        return 1;
    }
    std::mutex writes;
    vesko::PerfilTurns turns(settings->threads);
    std::vector<std::unique_ptr<vesko::PerfilWorker>> workers;
    std::vector<std::future<bool>> ready;
    for (int i = 0; i < settings->threads; ++i) {
        workers.push_back(std::make_unique<vesko::PerfilWorker>(
            vesko::PerfilWorker::Setup{settings->db, *key, settings->service, settings->clock_offset,
                                       listening->first, &writes, &turns, i}));
        ready.push_back(workers.back()->start());
    }
    bool serving = true;
    for (auto& r : ready) serving = r.get() && serving;
    // Every thread has its own duplicate now.
    ::close(listening->first);
    if (!serving) {
        say("no se pudo abrir la base de datos");
        return 1;
    }
    std::printf("[vesko-perfil] escuchando en 127.0.0.1:%d\n", listening->second);
    std::fflush(stdout);
    return app.exec();
}

// vesko-perfil: the profile service the game server calls over HTTP, on the
// loopback interface only. One route, POST /rpc, one JSON object each way; every
// call must carry the shared key (header X-Vesko-Key) from the key file, which
// is made on first start with owner-only permissions.
//
// Options: --port N (3302; 0 picks a free port), --db PATH, --key-file PATH,
// and the test seams --clock-offset SECONDS, --ticket-ttl SECONDS, --fast-hash.
// The bound port is printed on standard output: "[vesko-perfil] escuchando en 127.0.0.1:%d".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <cstdio>
#include <optional>
#include <string>

#include "core/paths.h"
#include "perfil/perfil_crypto.h"
#include "perfil/perfil_fields.h"
#include "perfil/perfil_http.h"
#include "perfil/perfil_service.h"
#include "perfil/perfil_store.h"

namespace {

using vesko::Json;

constexpr qsizetype MAX_BODY_BYTES = 65536;

struct Settings {
    int port = 3302;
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

vesko::PerfilHttp::Answer answer(const Json& body) {
    const std::string error = body.value("error", "");
    const int status = error == "no_autorizado" ? 403 : error == "bad_msg" ? 400 : 200;
    return {status, QByteArray::fromStdString(body.dump())};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto settings = read_args(app.arguments());
    if (!settings) {
        say("uso: vesko-perfil [--port N] [--db RUTA] [--key-file RUTA] [--clock-offset S] [--ticket-ttl S] "
            "[--fast-hash]");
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
    vesko::PerfilStore store;
    if (!store.open(settings->db)) {
        say("no se pudo abrir la base de datos");
        return 1;
    }
    vesko::PerfilService service(store, settings->service);
    // The service's one clock; the offset lets tests move through days and weeks.
    const int64_t offset = settings->clock_offset;
    auto now = [offset] { return int64_t(QDateTime::currentSecsSinceEpoch()) + offset; };

    vesko::PerfilHttp http([&](const QHttpServerRequest& req) {
        const std::string given = req.value("X-Vesko-Key").trimmed().toLower().toStdString();
        if (!vesko::PerfilCrypto::same(given, *key))
            return answer(vesko::PerfilService::failure("no_autorizado"));
        const QByteArray body = req.body();
        const auto request =
            body.size() <= MAX_BODY_BYTES
                ? vesko::PerfilService::parse(std::string_view(body.constData(), size_t(body.size())))
                : std::nullopt;
        if (!request) return answer(vesko::PerfilService::failure("bad_msg"));
        return answer(service.handle(*request, now()));
    });
    const quint16 port = http.listen(QHostAddress::LocalHost, quint16(settings->port));
    if (port == 0) {
        say("no se pudo abrir el puerto");
        return 1;
    }
    std::printf("[vesko-perfil] escuchando en 127.0.0.1:%d\n", int(port));
    std::fflush(stdout);
    return app.exec();
}

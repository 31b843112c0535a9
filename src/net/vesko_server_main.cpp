// The server mode of the program: its command line, an optional certificate for
// wss://, and a headless event loop that runs until SIGINT or SIGTERM.
#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <optional>

#include "core/paths.h"
#include "net/vesko_server.h"

namespace vesko {

namespace {

// Carries a shutdown request from the signal handler to the event loop. The handler does nothing
// but set it, because Qt calls and logging are not allowed inside a signal handler; a timer in
// run_server polls it and does the real work.
volatile std::sig_atomic_t g_stop = 0;

void on_signal(int) {
    g_stop = 1;
}

struct Args {
    VeskoServer::Options options;
    QString cert;
    QString key;
};

// A whole port number 0-65535, or nothing.
std::optional<int> port_arg(const QString& text) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < 0 || v > 65535) return std::nullopt;
    return v;
}

// Gives nothing for an unknown option, a missing value or a bad port, which run_server answers
// with the usage line and status 2. A repeated option keeps its last value.
std::optional<Args> read_args(const QStringList& args) {
    Args a;
    int perfil_port = Perfil::DEFAULT_PORT;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == "--server") continue;
        if (i + 1 >= args.size()) return std::nullopt;
        // Takes the next argument whatever it looks like: in `--port --server` the text "--server"
        // becomes the port value and is refused.
        const QString& value = args[++i];
        if (arg == "--port" || arg == "--perfil-port") {
            const auto p = port_arg(value);
            if (!p) return std::nullopt;
            (arg == "--port" ? a.options.port : perfil_port) = *p;
        } else if (arg == "--perfil-key") {
            a.options.perfil_key_file = value;
        } else if (arg == "--tls-cert") {
            a.cert = value;
        } else if (arg == "--tls-key") {
            a.key = value;
        } else {
            return std::nullopt;
        }
    }
    // Certificate and key come together or not at all; one alone is a usage error.
    if (a.cert.isEmpty() != a.key.isEmpty()) return std::nullopt;
    a.options.perfil_url = Perfil::url_for(perfil_port);
    // Matches the profile service's own default, which puts perfil.key beside its database in the
    // same user directory.
    if (a.options.perfil_key_file.isEmpty())
        a.options.perfil_key_file = QString::fromStdString((user_dir() / "perfil.key").string());
    return a;
}

std::optional<QSslConfiguration> tls_config(const QString& cert_file, const QString& key_file) {
    QFile cf(cert_file), kf(key_file);
    if (!cf.open(QIODevice::ReadOnly) || !kf.open(QIODevice::ReadOnly)) return std::nullopt;
    const auto certs = QSslCertificate::fromData(cf.readAll(), QSsl::Pem);
    // Kept in memory because the key may be parsed twice, and a second readAll would return
    // nothing.
    const QByteArray key_pem = kf.readAll();
    QSslKey key(key_pem, QSsl::Rsa, QSsl::Pem);
    // QSslKey must be told the algorithm, so an RSA parse that yields a null key is retried as
    // elliptic curve.
    if (key.isNull()) key = QSslKey(key_pem, QSsl::Ec, QSsl::Pem);
    if (certs.isEmpty() || key.isNull()) return std::nullopt;
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificateChain(certs);
    conf.setPrivateKey(key);
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    return conf;
}

}  // namespace

int run_server(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto args = read_args(app.arguments());
    if (!args) {
        std::fputs(
            "uso: vesko --server [--port N] [--perfil-port N] [--perfil-key FICHERO] "
            "[--tls-cert FICHERO --tls-key FICHERO]\n",
            stderr);
        return 2;
    }
    if (!args->cert.isEmpty()) {
        args->options.tls = tls_config(args->cert, args->key);
        if (!args->options.tls) {
            std::fputs("vesko: no se pudo leer el certificado o su clave\n", stderr);
            return 1;
        }
    }
    // A peer or a log reader that goes away must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);

    // Declared after app, so it is destroyed first, while the application object still exists.
    VeskoServer server(args->options);
    if (!server.start()) return 1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (!g_stop) return;
        // Without this, the 50 ms ticks would call stop() again, about four times, during the 200
        // ms before quit.
        watch.stop();
        server.stop();
        // A moment for the close frames to leave.
        QTimer::singleShot(200, &app, &QCoreApplication::quit);
    });
    watch.start(50);
    return app.exec();
}

}  // namespace vesko

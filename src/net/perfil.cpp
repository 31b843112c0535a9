#include "net/perfil.h"

#include <QFile>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace vesko {

namespace {

Json no_connection() {
    return record("ok", false, "error", "sin_conexion");
}

}  // namespace

QString Perfil::url_for(int port) {
    return QStringLiteral("http://127.0.0.1:%1/rpc").arg(port);
}

Perfil::Perfil(QString base_url, QString key_file, QObject* parent)
    : QObject(parent), base_url(std::move(base_url)), _key_file(std::move(key_file)) {
    // The service is on this machine: a proxy from the environment must not carry the key away.
    _nam.setProxy(QNetworkProxy::NoProxy);
    _read_key();
}

void Perfil::_read_key() {
    if (_key_file.isEmpty()) return;
    QFile f(_key_file);
    if (!f.open(QIODevice::ReadOnly)) return;
    _key = f.read(256).trimmed();
}

void Perfil::ask(const Json& request, Callback callback) {
    if (!enabled()) {
        // Always through the event loop, as a real answer would come.
        QTimer::singleShot(0, this, [callback = std::move(callback)] { callback(no_connection()); });
        return;
    }
    if (_key.isEmpty()) _read_key();
    QNetworkRequest req{QUrl(base_url)};
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!_key.isEmpty()) req.setRawHeader(QByteArrayLiteral("X-Vesko-Key"), _key);
    const std::string body = dump(request);
    QNetworkReply* reply = _nam.post(req, QByteArray(body.data(), qsizetype(body.size())));
    // The whole exchange has 5 s, not only each silence within it.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    timer->start(timeout_ms);
    connect(reply, &QNetworkReply::finished, this, [reply, callback = std::move(callback)] {
        reply->deleteLater();
        // An HTTP error status still carries the service's answer; only a transfer
        // that failed or was cut (codes below the content errors) has none.
        if (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied)
            return callback(no_connection());
        const QByteArray data = reply->readAll();
        Json j = Json::parse(data.begin(), data.end(), nullptr, false);
        if (j.is_discarded() || !j.is_object()) return callback(no_connection());
        callback(j);
    });
}

}  // namespace vesko

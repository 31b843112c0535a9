// The game server's HTTP client of the profile service: one POST of one JSON
// object per request, with the shared key, answered through a callback on the
// same event loop. Several requests may run at once. A failed transfer, a late
// answer or a body that is no JSON object all read as {ok: false, error: "sin_conexion"}.
#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <functional>

#include "core/json.h"

namespace vesko {

class Perfil : public QObject {
  public:
    static constexpr int DEFAULT_PORT = 3302;
    static constexpr double TIMEOUT = 5.0;  // seconds
    // HTTP to the local machine on `port`, path "/rpc".
    static QString url_for(int port);
    static QString DEFAULT_URL() { return url_for(DEFAULT_PORT); }

    using Callback = std::function<void(const Json& reply)>;

    // `key_file` holds the shared key; it is read now and, while it cannot be
    // read (the service makes it on its first start), again before each request.
    Perfil(QString base_url, QString key_file, QObject* parent = nullptr);

    // True when there is a service to ask.
    bool enabled() const { return !base_url.isEmpty(); }
    // Posts `request`; `callback` gets the reply object, or the failure record.
    void ask(const Json& request, Callback callback);

    QString base_url;
    int timeout_ms = int(TIMEOUT * 1000);

  private:
    void _read_key();

    QString _key_file;
    QByteArray _key;
    QNetworkAccessManager _nam;
};

}  // namespace vesko

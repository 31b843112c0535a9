// The profile service's HTTP front: POST /rpc only, on Qt HttpServer. Each reply
// is flushed to its socket as soon as it is made, so that a caller never waits
// for other callers' requests that arrived in the same instant.
#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <functional>

class QHttpServerRequest;
class QTcpSocket;

namespace vesko {

class PerfilHttp : public QAbstractHttpServer {
  public:
    struct Answer {
        int status = 200;
        QByteArray body;  // JSON text
    };
    using Handler = std::function<Answer(const QHttpServerRequest&)>;

    // Answers every POST /rpc with `handler`; anything else gets 404.
    explicit PerfilHttp(Handler handler, QObject* parent = nullptr);

  protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

  private:
    Handler _handler;
};

}  // namespace vesko

/*
 * Passes POST /rpc to the stored handler and sends its status and body back as JSON; other paths
 * and methods end in a 404.
 */
#include "perfil/perfil_http.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QUrl>

namespace vesko {

PerfilHttp::PerfilHttp(Handler handler, QObject* parent)
    : QAbstractHttpServer(parent), _handler(std::move(handler)) {}

bool PerfilHttp::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Returning false makes QAbstractHttpServer call missingHandler. path() leaves out the query,
    // so "/rpc?x=1" still matches.
    if (request.url().path() != QStringLiteral("/rpc") ||
        request.method() != QHttpServerRequest::Method::Post)
        return false;
    // The handler runs to its end here, before the response is started.
    const Answer answer = _handler(request);
    makeResponder(request, socket)
        .write(answer.body, QByteArrayLiteral("application/json"),
               static_cast<QHttpServerResponder::StatusCode>(answer.status));
    // Without this the bytes wait until the event loop has read every other socket.
    socket->flush();
    return true;
}

void PerfilHttp::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    socket->flush();
}

}  // namespace vesko

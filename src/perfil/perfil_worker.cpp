#include "perfil/perfil_worker.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QEventLoop>
#include <QHttpServerRequest>
#include <QTcpServer>
#include <QThread>

#include "perfil/perfil_crypto.h"
#include "perfil/perfil_http.h"
#include "perfil/perfil_store.h"

namespace vesko {

namespace {

constexpr qsizetype MAX_BODY_BYTES = 65536;

PerfilHttp::Answer answer(const Json& body) {
    const std::string error = body.value("error", "");
    const int status = error == "no_autorizado" ? 403 : error == "bad_msg" ? 400 : 200;
    return {status, QByteArray::fromStdString(body.dump())};
}

}  // namespace

// Accepts from this thread's duplicate of the listening socket and passes each
// connection on to the thread whose turn it is.
class PerfilListener : public QTcpServer {
  public:
    PerfilListener(PerfilTurns& turns, QObject* parent) : QTcpServer(parent), _turns(turns) {}

    // Serves the connection `fd` on this thread.
    void adopt(qintptr fd) { QTcpServer::incomingConnection(fd); }

  protected:
    void incomingConnection(qintptr fd) override {
        const size_t to = _turns._next.fetch_add(1) % _turns._listeners.size();
        PerfilListener* const target = _turns._listeners[to].load();
        if (!target || target == this) {
            adopt(fd);
            return;
        }
        QMetaObject::invokeMethod(
            target, [target, fd] { target->adopt(fd); }, Qt::QueuedConnection);
    }

  private:
    PerfilTurns& _turns;
};

PerfilWorker::PerfilWorker(Setup setup) : _setup(std::move(setup)) {}

PerfilWorker::~PerfilWorker() {
    if (!_thread) return;
    // Ends the event loop run() is in, even one that has not started yet.
    _thread->quit();
    _thread->wait();
}

std::future<bool> PerfilWorker::start() {
    std::future<bool> ready = _ready.get_future();
    _thread.reset(QThread::create([this] { run(); }));
    _thread->start();
    return ready;
}

void PerfilWorker::run() {
    // Everything below belongs to this thread: a QtSql connection may only be used
    // by the thread that opened it.
    PerfilStore store(_setup.writes);
    if (!store.open(_setup.db)) {
        _ready.set_value(false);
        return;
    }
    PerfilService service(store, _setup.service);
    const int64_t offset = _setup.clock_offset;
    auto now = [offset] { return int64_t(QDateTime::currentSecsSinceEpoch()) + offset; };
    const std::string& key = _setup.key;

    PerfilHttp http([&](const QHttpServerRequest& req) {
        const std::string given = req.value("X-Vesko-Key").trimmed().toLower().toStdString();
        if (!PerfilCrypto::same(given, key)) return answer(PerfilService::failure("no_autorizado"));
        const QByteArray body = req.body();
        const auto request =
            body.size() <= MAX_BODY_BYTES
                ? PerfilService::parse(std::string_view(body.constData(), size_t(body.size())))
                : std::nullopt;
        if (!request) return answer(PerfilService::failure("bad_msg"));
        return answer(service.handle(*request, now()));
    });
    auto* server = new PerfilListener(*_setup.turns, &http);
    const int fd = ::fcntl(_setup.listen_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0 || !server->setSocketDescriptor(fd)) {
        if (fd >= 0) ::close(fd);
        _ready.set_value(false);
        return;
    }
    http.bind(server);
    _setup.turns->_listeners[size_t(_setup.index)] = server;
    _ready.set_value(true);
    QEventLoop loop;
    loop.exec();
    _setup.turns->_listeners[size_t(_setup.index)] = nullptr;
}

}  // namespace vesko

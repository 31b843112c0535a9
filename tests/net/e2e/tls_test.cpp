// wss:// on the real server with a throwaway self-signed certificate made at
// test time: a client that trusts exactly that certificate is welcomed; one
// that does not, and a plain ws:// client, are not.
#include <QFile>
#include <QSslCertificate>
#include <QStandardPaths>

#include "server_fixture.h"

namespace vesko::test {
namespace {

using Tls = ServerTest;

TEST_F(Tls, WssWorksWithTheGivenCertificate) {
    const QString openssl = QStandardPaths::findExecutable("openssl");
    if (openssl.isEmpty()) GTEST_SKIP() << "openssl is not installed";
    const Certificate made = make_certificate(openssl.toStdString(), {"-subj", "/CN=localhost"});
    ASSERT_TRUE(made.error.empty()) << made.error;

    start_server(1.0, {"--tls-cert", made.cert, "--tls-key", made.key});
    ASSERT_TRUE(server().running());
    const QUrl wss(QString("wss://127.0.0.1:%1").arg(server().port()));

    const auto certs = QSslCertificate::fromPath(QString::fromStdString(made.cert));
    ASSERT_EQ(certs.size(), 1);
    const QList<QSslError> expected = {QSslError(QSslError::SelfSignedCertificate, certs.front()),
                                       QSslError(QSslError::HostNameMismatch, certs.front())};
    WsClient trusting(wss, expected);
    ASSERT_TRUE(trusting.open(10000));
    EXPECT_FALSE(trusting.tls_refused());
    const auto w = trusting.hello("Ana", "", device_key(1));
    ASSERT_TRUE(w);
    trusting.send(record("t", "ping"));
    EXPECT_TRUE(trusting.next("pong"));

    // Without trust in that certificate the handshake fails.
    WsClient doubting(wss);
    EXPECT_FALSE(doubting.open(5000));
    EXPECT_TRUE(doubting.all("welcome").empty());
    // The server speaks only TLS on that port.
    WsClient plain(QUrl(QString("ws://127.0.0.1:%1").arg(server().port())));
    if (plain.open(5000)) {
        plain.send(WsClient::hello_msg("Bea"));
        plain.idle(500);
    }
    EXPECT_TRUE(plain.all("welcome").empty());
    EXPECT_TRUE(trusting.is_open());
}

}  // namespace
}  // namespace vesko::test

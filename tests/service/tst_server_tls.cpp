/*
 * Builds two self-signed certificates with the openssl command once per class run. Each pinning
 * row starts a TLS server on the "server" certificate; the client succeeds only when pinned to
 * that certificate, and gets kConnectionLost when pinned to the other one or when it uses plain
 * TCP. A refused client leaves no usage entry in the log. A separate test calls AppServer::listen
 * directly to check that a non-loopback host is refused unless TLS is configured.
 */
#include "server_thread.h"
#include "service/app_server.h"
#include "service/remote_data_service.h"
#include "service/request_log.h"
#include "data/main_tables.h"
#include "table_requests.h"
#include "test_support.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace krb;

namespace {

// A throwaway self-signed certificate and its key, made with the openssl command.
bool makeCertificate(const QString& folder, const QString& name)
{
    // Makes a P-256 EC key without a passphrase (-nodes) and a certificate valid for two days; it
    // writes name.key and name.pem into folder.
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=karuneda-test"), QStringLiteral("-keyout"),
                   folder + u'/' + name + QStringLiteral(".key"), QStringLiteral("-out"),
                   folder + u'/' + name + QStringLiteral(".pem")});
    // Waits up to 60 seconds and succeeds only on a normal exit with code 0.
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit
           && openssl.exitCode() == 0;
}

}  // namespace

class TstServerTls : public QObject
{
    Q_OBJECT
private:
    // The certificates live for the whole class, so every test function can use them.
    QTemporaryDir m_certs;

private slots:
    void initTestCase()
    {
        QVERIFY(makeCertificate(m_certs.path(), QStringLiteral("server")));
        QVERIFY(makeCertificate(m_certs.path(), QStringLiteral("other")));
    }

    // With TLS configured the client is served only when the server shows the very
    // certificate it was given.
    void clientPinsTheServerCertificate_data()
    {
        QTest::addColumn<QString>("pinned");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("why");
        // An empty why matches any lastError, since contains() of an empty string is true, so
        // those rows do not check the message.
        QTest::newRow("the server's certificate") << QStringLiteral("server") << 0 << QString();
        QTest::newRow("another certificate")
            << QStringLiteral("other") << service::kConnectionLost
            << QStringLiteral("not the configured one");
        QTest::newRow("no certificate: plain TCP to a TLS server")
            << QString() << service::kConnectionLost << QString();
    }

    void clientPinsTheServerCertificate()
    {
        QFETCH(QString, pinned);
        QFETCH(int, result);
        QFETCH(QString, why);
        QTemporaryDir dir;
        ServerOptions options;
        options.key = test::testKey();
        options.certificatePath = m_certs.filePath(QStringLiteral("server.pem"));
        options.privateKeyPath = m_certs.filePath(QStringLiteral("server.key"));
        // Bounds how long the server waits for a TLS handshake, which matters for the row whose
        // client speaks plain TCP.
        options.handshakeTimeoutMs = 2000;
        test::ServerThread server(dir.path(), options);
        QVERIFY2(server.launch(), qPrintable(server.error()));

        ClientSettings settings = test::loopbackSettings(server.port());
        settings.connectTimeoutMs = 5000;
        // With no pinned name certificatePath stays unset, and the client connects without TLS.
        if (!pinned.isEmpty())
            settings.certificatePath = m_certs.filePath(pinned + QStringLiteral(".pem"));
        RemoteDataService remote(settings);
        remote.setOperator(Operator{QStringLiteral("USER01"), QStringLiteral("PC01")});
        QList<DataPacket> results;
        DataPacket errors;
        QCOMPARE(remote.call(requests::GetKaiinMaster, DataPacket(), results, errors), result);
        QVERIFY2(remote.lastError().contains(why), qPrintable(remote.lastError()));
        server.stop();
        // A refused connection must never reach the point where a usage entry is logged.
        if (result != 0) QVERIFY(!test::readFile(server.logPath()).contains("usage"));
    }

    void serverOffLoopbackNeedsTls_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("withTls");
        QTest::addColumn<bool>("listens");
        // Binding to every address without a certificate must fail, and the error must mention
        // TLS.
        QTest::newRow("any address, plain") << QStringLiteral("0.0.0.0") << false << false;
        QTest::newRow("any address, TLS") << QStringLiteral("0.0.0.0") << true << true;
        QTest::newRow("loopback, plain") << QStringLiteral("127.0.0.1") << false << true;
    }

    void serverOffLoopbackNeedsTls()
    {
        QFETCH(QString, host);
        QFETCH(bool, withTls);
        QFETCH(bool, listens);
        MainTables tables;
        // The test only calls listen; it never connects to this server.
        RequestLog log(QString(), false);
        ServerOptions options;
        options.host = host;
        options.key = test::testKey();
        if (withTls) {
            options.certificatePath = m_certs.filePath(QStringLiteral("server.pem"));
            options.privateKeyPath = m_certs.filePath(QStringLiteral("server.key"));
        }
        AppServer server(tables, nullptr, options, log);
        QString error;
        QCOMPARE(server.listen(&error), listens);
        if (!listens) QVERIFY2(error.contains(QStringLiteral("TLS")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TstServerTls)
#include "tst_server_tls.moc"

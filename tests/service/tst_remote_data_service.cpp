/*
 * Runs requests through a RemoteDataService talking to a server thread on loopback, and checks
 * that it answers as a LocalDataService on the program's own tables would. It then covers losing
 * and regaining the server, a refused usage entry, and connections that cannot open. Each test
 * starts a server on a temporary folder with fastOptions and connects with settingsFor its port.
 * The operator is set before calls because the usage entry sent on connecting names it.
 */
#include "data/client_table.h"
#include "data/journaled_folder.h"
#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "data/table_folder.h"
#include "server_thread.h"
#include "service/remote_data_service.h"
#include "service/wire_format.h"
#include "table_requests.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QTest>

// Lets DataPacket and QList<DataPacket> serve as test data columns.
Q_DECLARE_METATYPE(krb::DataPacket)

using namespace krb;

namespace {

// Generous timeouts, 10 s to connect and 30 s per call, keep a slow machine from failing calls
// that would otherwise succeed.
ClientSettings settingsFor(quint16 port, QByteArray key = test::testKey())
{
    ClientSettings s = test::loopbackSettings(port, std::move(key));
    s.connectTimeoutMs = 10000;
    s.callTimeoutMs = 30000;
    return s;
}

ServerOptions fastOptions()
{
    ServerOptions o;
    o.key = test::testKey();
    // A short refusal delay keeps the tests whose connection is refused quick.
    o.refusalDelayMs = 50;
    return o;
}

Operator clerk() { return Operator{QStringLiteral("USER01"), QStringLiteral("PC01")}; }

QByteArray packetBytes(const QList<DataPacket>& list)
{
    QByteArray all;
    // Each packet's wire encoding is followed by '|', so comparing two lists' bytes also checks
    // their count and order; an empty list gives empty bytes.
    for (const DataPacket& p : list) all += wire::encodePacket(p) + '|';
    return all;
}

}  // namespace

class TstRemoteDataService : public QObject
{
    Q_OBJECT
private slots:
    // The same requests through the server and on tables of the program's own give the
    // same integers, result tables, error rows and table rows.
    void callsAnswerAsInProgram_data()
    {
        QTest::addColumn<QList<Request>>("requests");
        QTest::addColumn<QList<DataPacket>>("inputs");
        QTest::newRow("member registered, then read")
            << QList<Request>{requests::FindOrAddKaiin, requests::GetKaiinMaster}
            << QList<DataPacket>{test::memberLookupRequest(QStringLiteral("山田")),
                                 DataPacket()};
        QTest::newRow("slip saved, numbers listed")
            << QList<Request>{requests::UpdateDempyo, requests::GetDempyoNoIchiran}
            << QList<DataPacket>{test::newSlipRequest(QStringLiteral("本部"),
                                                      QStringLiteral("2025/04/01"),
                                                      QStringLiteral("山田"), 3),
                                 DataPacket()};
        // A program ID the service does not know: both sides must give the same error rows, not a
        // lost connection.
        QTest::newRow("unknown request gives error rows")
            << QList<Request>{Request{"GTN9999", "0100"}} << QList<DataPacket>{DataPacket()};
    }

    void callsAnswerAsInProgram()
    {
        QFETCH(QList<Request>, requests);
        QFETCH(QList<DataPacket>, inputs);
        QTemporaryDir remoteDir;
        QTemporaryDir localDir;
        test::ServerThread server(remoteDir.path(), fastOptions());
        QVERIFY2(server.launch(), qPrintable(server.error()));
        RemoteDataService remote(settingsFor(server.port()));
        remote.setOperator(clerk());

        MainTables tables;
        QStringList missing;
        QString error;
        QVERIFY(LoadTableFolder(tables, localDir.path(), &missing, &error));
        LocalDataService local(tables);
        local.setOperator(clerk());
        // The fixed test clock is used so that timestamps written here can match the server's.
        local.setClock(test::testClock);

        for (qsizetype i = 0; i < requests.size(); ++i) {
            QList<DataPacket> remoteResults;
            QList<DataPacket> localResults;
            DataPacket remoteErrors;
            DataPacket localErrors;
            const int r = remote.call(requests[i], inputs[i], remoteResults, remoteErrors);
            const int l = local.call(requests[i], inputs[i], localResults, localErrors);
            QCOMPARE(r, l);
            // Both sides returning -999 would still compare equal, so a lost connection is ruled
            // out separately.
            QVERIFY(r != service::kConnectionLost);
            QCOMPARE(packetBytes(remoteResults), packetBytes(localResults));
            QCOMPARE(wire::encodePacket(remoteErrors), wire::encodePacket(localErrors));
        }
        server.stop();
        // After all requests, the rows the server held when stopped must equal the local tables',
        // so the writes matched as well as the answers.
        QCOMPARE(server.rowsAtStop(), test::allRows(tables));
    }

    // A lost server gives -999; once it is back the next call reconnects, sends the usage
    // entry again and is served.
    void serverGoneThenBack()
    {
        QTemporaryDir dir;
        auto server = std::make_unique<test::ServerThread>(dir.path(), fastOptions());
        QVERIFY(server->launch());
        const quint16 port = server->port();
        RemoteDataService remote(settingsFor(port));
        remote.setOperator(clerk());
        QList<DataPacket> results;
        DataPacket errors;
        QCOMPARE(remote.call(requests::FindOrAddKaiin,
                             test::memberLookupRequest(QStringLiteral("山田")), results, errors),
                 1);
        QVERIFY(remote.isOpen());
        // Destroying the server thread drops the open connection under the client.
        server.reset();

        QCOMPARE(remote.call(requests::GetKaiinMaster, DataPacket(), results, errors),
                 service::kConnectionLost);
        // The failed call leaves the service closed rather than half open.
        QVERIFY(!remote.isOpen());

        // A new server on the same port and folder, so the client's unchanged settings reach it.
        ServerOptions samePort = fastOptions();
        samePort.port = port;
        server = std::make_unique<test::ServerThread>(dir.path(), samePort);
        QVERIFY2(server->launch(), qPrintable(server->error()));
        results.clear();
        // There is no explicit open: the call itself reconnects.
        QCOMPARE(remote.call(requests::GetKaiinMaster, DataPacket(), results, errors), 1);
        QVERIFY(remote.isOpen());
        server->stop();
        const QString log = QString::fromUtf8(test::readFile(server->logPath()));
        // One usage line per connection: the first one and the reconnect.
        QCOMPARE(log.count(QStringLiteral("usage 起動開始 by USER01 on PC01")), 2);
    }

    void refusedUsageEntryCallsHandler()
    {
        QTemporaryDir dir;
        test::ServerThread server(dir.path(), fastOptions());
        QVERIFY(server.launch());
        RemoteDataService remote(settingsFor(server.port()));
        // An empty user code gets the usage entry refused; the handler fires once and the call
        // reports a lost connection.
        remote.setOperator(Operator{QString(), QStringLiteral("PC01")});
        int handled = 0;
        remote.setUsageRefusedHandler([&] { ++handled; });
        QList<DataPacket> results;
        DataPacket errors;
        QCOMPARE(remote.call(requests::GetKaiinMaster, DataPacket(), results, errors),
                 service::kConnectionLost);
        QCOMPARE(handled, 1);
        QVERIFY(!remote.isOpen());
    }

    void openFails_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("why");
        // A key of 32 bytes that is not the server's key.
        QTest::newRow("wrong secret") << QStringLiteral("127.0.0.1")
                                      << QByteArray(32, 'k') << QStringLiteral("共有の秘密");
        QTest::newRow("no secret") << QStringLiteral("127.0.0.1") << QByteArray()
                                   << QStringLiteral("no shared secret");
        // A non-loopback address over plain TCP must fail, with TLS named in the error.
        QTest::newRow("plain TCP off this machine")
            << QStringLiteral("192.0.2.7") << test::testKey() << QStringLiteral("TLS");
    }

    void openFails()
    {
        QFETCH(QString, host);
        QFETCH(QByteArray, key);
        QFETCH(QString, why);
        QTemporaryDir dir;
        test::ServerThread server(dir.path(), fastOptions());
        QVERIFY(server.launch());
        ClientSettings settings = settingsFor(server.port(), key);
        settings.host = host;
        RemoteDataService remote(settings);
        QVERIFY(!remote.open());
        QVERIFY2(remote.lastError().contains(why), qPrintable(remote.lastError()));
        // The error text must never carry the key in base64.
        if (!key.isEmpty())
            QVERIFY(!remote.lastError().contains(QString::fromLatin1(key.toBase64())));
        QList<DataPacket> results;
        DataPacket errors;
        QCOMPARE(remote.call(requests::GetKaiinMaster, DataPacket(), results, errors),
                 service::kConnectionLost);
        server.stop();
        // No journal records: a failed open wrote nothing on the server.
        QCOMPARE(server.journalRecordsAtStop(), 0);
    }
};

QTEST_GUILESS_MAIN(TstRemoteDataService)
#include "tst_remote_data_service.moc"

#include "data/client_table.h"
#include "data/main_tables.h"
#include "data/requests.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "pg_cluster.h"
#include "pgstore/postgres_store.h"
#include "server_thread.h"
#include "service/remote_data_service.h"
#include "slip_load.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QTest>

using namespace krb;
using krb::test::firstErrorCode;

namespace {

constexpr int kClients = 8;
constexpr int kSlipsPerClient = 100;

}  // namespace

// PostgreSQL stopped at once under eight clerks' saves and started again.
class TstServerPgOutage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_cluster.start(&error), qPrintable(error));
        QVERIFY2(m_cluster.createDatabase(QStringLiteral("outage"), &error), qPrintable(error));
    }

    // Every acknowledged slip is in the database, whole; while the database is down the
    // server answers with database errors ("ORA" codes) and keeps its connections; after
    // the database is back it serves again.
    void databaseStoppedUnderLoad()
    {
        const PgSettings db = m_cluster.settings(QStringLiteral("outage"));
        QTemporaryDir logs;
        ServerOptions options;
        options.key = test::testKey();
        test::ServerThread server([db] { return std::make_unique<PostgresStore>(db); }, logs.path(),
                                  options);
        QVERIFY2(server.launch(), qPrintable(server.error()));

        test::SlipLoad load(test::loopbackSettings(server.port()), kClients, kSlipsPerClient);
        load.start();
        QTRY_VERIFY_WITH_TIMEOUT(load.acknowledgedCount() >= kClients * kSlipsPerClient / 4,
                                 120000);
        QString error;
        QVERIFY2(m_cluster.stopImmediately(&error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(load.databaseRefusalCount() >= kClients, 60000);
        QVERIFY(load.acknowledgedCount() < kClients * kSlipsPerClient);

        RemoteDataService reader(test::loopbackSettings(server.port()));
        reader.setOperator(Operator{QStringLiteral("USER99"), QStringLiteral("PC99")});
        QList<DataPacket> results;
        DataPacket errors;
        QCOMPARE(reader.call(requests::GetKaiinMaster, DataPacket(), results, errors),
                 service::kErrors);
        QVERIFY2(firstErrorCode(errors).startsWith(QLatin1String("ORA")),
                 qPrintable(firstErrorCode(errors)));

        QVERIFY2(m_cluster.restart(&error), qPrintable(error));
        QVERIFY(load.wait());
        QCOMPARE(load.acknowledgedCount(), kClients * kSlipsPerClient);
        QCOMPARE(load.connectionLostCount(), 0);

        QList<DataPacket> lines;
        QVERIFY(reader.call(requests::GetDempyoMeisai, test::noConditions(), lines, errors) > 0);
        QCOMPARE(test::checkStoredSlips(lines.value(0), load.acknowledged()), QString());
        reader.close();
        server.stop();

        // What the database holds, read by a store of its own.
        PostgresStore stored(db);
        QVERIFY2(stored.open(&error), qPrintable(error));
        const DataPacket rows = stored.tables().cdsMainKeisan.GetData();
        QCOMPARE(rows.rowCount(), lines.value(0).rowCount());
        QCOMPARE(test::checkStoredSlips(rows, load.acknowledged()), QString());
        // The server, reloaded after the outage, serves exactly what the database holds. A
        // slip whose commit reached the database just before it stopped is there though
        // its clerk was never answered: the database holds at least what was acknowledged.
        const QMap<QString, qint64> kept = test::lineTotals(rows);
        QCOMPARE(kept, test::lineTotals(lines.value(0)));
        const QMap<QString, qint64> sent = test::sentTotals(load.acknowledged());
        QCOMPARE(sent.size(), kClients);
        for (auto it = sent.cbegin(); it != sent.cend(); ++it) QVERIFY(kept.value(it.key()) >= *it);
    }

private:
    test::PgCluster m_cluster;
};

QTEST_GUILESS_MAIN(TstServerPgOutage)
#include "tst_server_pg_outage.moc"

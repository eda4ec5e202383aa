/*
 * Checks that concurrent slip saves through one folder-backed server are each stored once.
 * SlipLoad drives eight clients with 200 slips each, and every save must be acknowledged with no
 * lost connection. A separate reader then checks the stored lines and the period totals against
 * what was acknowledged. After the server stops and saves, the same checks run on the table folder
 * it wrote.
 */
#include "data/client_table.h"
#include "data/main_tables.h"
#include "data/requests.h"
#include "data/schema.h"
#include "data/table_folder.h"
#include "data/table_layouts.h"
#include "server_thread.h"
#include "service/remote_data_service.h"
#include "slip_load.h"

#include <QTemporaryDir>
#include <QTest>

using namespace krb;

namespace {

// Together these make 8 × 200 = 1600 acknowledgements expected below.
constexpr int kClients = 8;
constexpr int kSlipsPerClient = 200;



// sent must have one key per client. Each sent total must equal the stored value; a key missing
// from stored reads as 0 and fails unless it was sent as 0.
void compareTotals(const QMap<QString, qint64>& stored, const QMap<QString, qint64>& sent)
{
    QCOMPARE(sent.size(), kClients);
    for (auto it = sent.cbegin(); it != sent.cend(); ++it) QCOMPARE(stored.value(it.key()), *it);
}

}  // namespace

// Eight clerks saving slips at once through one server.
class TstServerLoad : public QObject
{
    Q_OBJECT
private slots:
    void concurrentSlipsAreEachStoredOnce()
    {
        QTemporaryDir dir;
        ServerOptions options;
        options.key = test::testKey();
        test::ServerThread server(dir.path(), options);
        // Saving at stop is what lets the file checks after server.stop() see the slips.
        server.setSaveAtStop(true);
        QVERIFY2(server.launch(), qPrintable(server.error()));

        test::SlipLoad load(test::loopbackSettings(server.port()), kClients, kSlipsPerClient);
        load.start();
        QVERIFY(load.wait());
        QCOMPARE(load.acknowledgedCount(), kClients * kSlipsPerClient);
        QCOMPARE(load.connectionLostCount(), 0);
        const QMap<QString, qint64> sent = test::sentTotals(load.acknowledged());

        RemoteDataService reader(test::loopbackSettings(server.port()));
        reader.setOperator(Operator{QStringLiteral("USER99"), QStringLiteral("PC99")});
        QList<DataPacket> lines;
        DataPacket errors;
        // Reads every slip line with no conditions; the first result packet holds them.
        QVERIFY(reader.call(requests::GetDempyoMeisai, test::noConditions(), lines, errors) > 0);
        QCOMPARE(test::checkStoredSlips(lines.value(0), load.acknowledged()), QString());
        QList<DataPacket> totals{DataPacket(ColumnStore(layouts::periodMemberTotals().fields))};
        QVERIFY(reader.call(requests::GetKikanSyukei, test::noConditions(), totals, errors) > 0);
        compareTotals(test::periodTotals(totals.value(0)), sent);
        reader.close();

        server.stop();
        QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
        MainTables saved;
        QStringList missing;
        QString error;
        QVERIFY2(LoadTableFolder(saved, dir.path(), &missing, &error), qPrintable(error));
        const DataPacket stored = saved.cdsMainKeisan.GetData();
        // The saved file must hold exactly as many lines as the server served, so no slip was
        // duplicated or dropped on save.
        QCOMPARE(stored.rowCount(), lines.value(0).rowCount());
        QCOMPARE(test::checkStoredSlips(stored, load.acknowledged()), QString());
        compareTotals(test::lineTotals(stored), sent);
    }
};

QTEST_GUILESS_MAIN(TstServerLoad)
#include "tst_server_load.moc"

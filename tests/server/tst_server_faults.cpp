#include "data/client_table.h"
#include "data/main_tables.h"
#include "data/requests.h"
#include "data/schema.h"
#include "data/table_folder.h"
#include "data/table_layouts.h"
#include "platform/password_hash.h"
#include "raw_peer.h"
#include "server_process.h"
#include "service/client_settings.h"
#include "service/remote_data_service.h"
#include "slip_load.h"
#include "test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace krb;

namespace {

constexpr int kClients = 8;
constexpr int kSlipsPerClient = 200;


}  // namespace

// karuneda-server killed, or left by a client, at the worst moments.
class TstServerFaults : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        const QString stored = password::hash(QStringLiteral("合言葉はカルネダ2025"), 1000);
        m_secretLine = QStringLiteral("SECRET=") + stored;
        m_settings.host = QStringLiteral("127.0.0.1");
        m_settings.key = *secretKey(stored);
        QVERIFY(test::writeServerConfig(m_dir->path(), m_secretLine, {}));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("tables")));
        m_settings.port = test::startServer(m_server, m_dir->path());
        QVERIFY(m_settings.port != 0);
        // Restarts listen where the clients look.
        QVERIFY(test::writeServerConfig(m_dir->path(), m_secretLine, {}, m_settings.port));
    }

    void cleanup()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }

    // SIGKILL in the middle of eight clients' saves: after the restart every acknowledged
    // slip is there, whole; the clients got -999 while it was down and then went on.
    void killedUnderLoadKeepsEveryAnsweredSlip()
    {
        test::SlipLoad load(m_settings, kClients, kSlipsPerClient);
        load.start();
        QTRY_VERIFY_WITH_TIMEOUT(load.acknowledgedCount() >= kClients * kSlipsPerClient / 4,
                                 120000);
        m_server.kill();
        QVERIFY(m_server.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(load.connectionLostCount() >= kClients, 60000);
        QVERIFY(load.acknowledgedCount() < kClients * kSlipsPerClient);

        QCOMPARE(test::startServer(m_server, m_dir->path()), m_settings.port);
        QVERIFY(load.wait());
        QCOMPARE(load.acknowledgedCount(), kClients * kSlipsPerClient);

        QList<DataPacket> lines;
        QVERIFY(callReader(requests::GetDempyoMeisai, lines) > 0);
        QCOMPARE(test::checkStoredSlips(lines.value(0), load.acknowledged()), QString());
        QList<DataPacket> totals{DataPacket(ColumnStore(layouts::periodMemberTotals().fields))};
        QVERIFY(callReader(requests::GetKikanSyukei, totals) > 0);
        const QMap<QString, qint64> stored = test::periodTotals(totals.value(0));
        // Slips stored but never answered count in the stored totals, not in what was sent.
        QCOMPARE(stored, test::lineTotals(lines.value(0)));

        m_server.terminate();
        QVERIFY(m_server.waitForFinished(30000));
        QCOMPARE(m_server.exitCode(), 0);
        MainTables saved;
        QStringList missing;
        QString error;
        QVERIFY2(LoadTableFolder(saved, tablesPath(), &missing, &error), qPrintable(error));
        const DataPacket files = saved.cdsMainKeisan.GetData();
        QCOMPARE(files.rowCount(), lines.value(0).rowCount());
        QCOMPARE(test::checkStoredSlips(files, load.acknowledged()), QString());
        const QByteArray log =
            test::readFile(m_dir->filePath(QStringLiteral("karuneda-server.log")));
        // Each client's usage entry, before the kill and again after reconnecting.
        for (int c = 0; c < kClients; ++c)
            QVERIFY(log.count(QStringLiteral("usage 起動開始 by USER%1 on PC%1")
                                  .arg(c, 2, 10, QLatin1Char('0')).toUtf8()) >= 2);
    }

    // A client that goes away in the middle of sending a call leaves nothing of it; one
    // that sends a whole call and goes without reading the answer leaves the whole slip.
    void clientGoneMidRequest_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::newRow("half a call sent") << false;
        QTest::newRow("whole call sent, answer not read") << true;
    }

    void clientGoneMidRequest()
    {
        QFETCH(bool, whole);
        constexpr int kSlip = 3;  // four lines
        {
            test::RawPeer peer(m_settings.port);
            const std::optional<wire::Frame> welcome = peer.handshake(m_settings.key);
            QVERIFY(welcome && welcome->type == wire::Type::Welcome);
            const QByteArray call = wire::encode(wire::Call{
                requests::UpdateDempyo.programId, requests::UpdateDempyo.code,
                wire::kProtocolVersion, QStringLiteral("USER00"), QStringLiteral("PC00"),
                test::loadSlipRequest(0, kSlip), {}});
            peer.send(whole ? call : call.left(call.size() / 2));
        }
        std::vector<QList<int>> expected(1);
        if (whole) expected[0] << kSlip;
        // The server goes on serving; what it stored is the whole slip or nothing.
        QList<DataPacket> lines;
        QCOMPARE(callReader(requests::GetDempyoMeisai, lines),
                 whole ? test::loadSlipLines(kSlip) : 0);
        QCOMPARE(lines.value(0).rowCount(), whole ? test::loadSlipLines(kSlip) : 0);
        QCOMPARE(test::checkStoredSlips(lines.value(0), expected), QString());
        QCOMPARE(m_server.state(), QProcess::Running);
    }

private:
    QString tablesPath() const { return m_dir->filePath(QStringLiteral("tables")); }

    int callReader(const Request& request, QList<DataPacket>& results)
    {
        RemoteDataService reader(m_settings);
        reader.setOperator(Operator{QStringLiteral("USER99"), QStringLiteral("PC99")});
        DataPacket errors;
        return reader.call(request, test::noConditions(), results, errors);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_secretLine;
    ClientSettings m_settings;
    QProcess m_server;
};

QTEST_GUILESS_MAIN(TstServerFaults)
#include "tst_server_faults.moc"

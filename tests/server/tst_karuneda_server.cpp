/*
 * Runs the real server executable as a child process and drives it as a client would. The first
 * case checks that a stop signal saves client changes to table files and empties the journal. The
 * data-driven case checks that each bad configuration ends the process with exit code 1 and a
 * telling message on standard error. The last case checks a PostgreSQL store and that a second
 * server is refused on the same database.
 */
#include "data/journal_file.h"
#include "data/main_tables.h"
#include "data/table_folder.h"
#include "pg_cluster.h"
#include "pgstore/postgres_store.h"
#include "platform/password_hash.h"
#include "server_process.h"
#include "server_thread.h"
#include "service/client_settings.h"
#include "service/remote_data_service.h"
#include "table_requests.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace krb;

namespace {

// The config holds only the stored form of this secret; clients derive their key from that same
// stored form through secretKey.
const QString kSecret = QStringLiteral("合言葉はカルネダ2025");

}  // namespace

class TstKarunedaServer : public QObject
{
    Q_OBJECT
private slots:
    // SIGTERM saves what clients changed into the table files and empties the journal.
    void stopSavesTablesAndEmptiesJournal()
    {
        QTemporaryDir dir;
        const QString stored = password::hash(kSecret, 1000);
        QVERIFY(test::writeServerConfig(dir.path(), QStringLiteral("SECRET=") + stored, {}));
        // The config points BUPDIR at this folder, so it must exist before the server starts.
        QDir(dir.path()).mkdir(QStringLiteral("tables"));
        QProcess server;
        const quint16 port = test::startServer(server, dir.path());
        QVERIFY(port != 0);

        RemoteDataService remote(test::loopbackSettings(port, *secretKey(stored)));
        remote.setOperator(Operator{QStringLiteral("USER01"), QStringLiteral("PC01")});
        QList<DataPacket> results;
        DataPacket errors;
        // The server's log records this same call as "result=1", which is checked after shutdown.
        QCOMPARE(remote.call(requests::FindOrAddKaiin,
                             test::memberLookupRequest(QStringLiteral("山田")), results, errors),
                 1);
        const QString tables = dir.filePath(QStringLiteral("tables"));
        const QString journal = QDir(tables).filePath(journalfile::fileName());
        // One change before shutdown leaves exactly one journal record, so the empty journal
        // checked later proves the save ran.
        QCOMPARE(journalfile::scan(journal).records.size(), size_t(1));

        // QProcess::terminate sends SIGTERM on Unix. The server must treat it as a clean stop,
        // with a normal exit and code 0.
        server.terminate();
        QVERIFY(server.waitForFinished(30000));
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);
        QVERIFY(journalfile::scan(journal).records.empty());
        MainTables saved;
        QStringList missing;
        QString error;
        // Reading the folder back with the client-side loader proves the saved tables hold the new
        // member. The missing list is not checked.
        QVERIFY2(LoadTableFolder(saved, tables, &missing, &error), qPrintable(error));
        QVERIFY(test::allRows(saved).join(u'\n').contains(QStringLiteral("山田")));
        const QByteArray log = test::readFile(dir.filePath(QStringLiteral("karuneda-server.log")));
        QVERIFY(log.contains("GTN1100 0120 result=1"));
        QVERIFY(log.contains("tables saved"));
        // The stored secret form must never appear in the log.
        QVERIFY(!log.contains(stored.toUtf8()));
    }

    // Each row gives a secret line, extra config lines, and text that the refusal on standard
    // error must contain.
    void refusesToStart_data()
    {
        QTest::addColumn<QString>("secretLine");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("message");
        const QString good = QStringLiteral("SECRET=") + password::hash(kSecret, 1000);
        // With no secret the config gets an empty line where SECRET would be.
        QTest::newRow("no secret") << QString() << QString() << QStringLiteral("SECRET");
        QTest::newRow("secret not a stored form")
            << QStringLiteral("SECRET=") + kSecret << QString() << QStringLiteral("SECRET");
        QTest::newRow("every address without TLS")
            << good << QStringLiteral("HOST=0.0.0.0\r\n") << QStringLiteral("TLS");
        QTest::newRow("certificate without key")
            << good << QStringLiteral("TLSCERT=/nonexistent.pem\r\n")
            << QStringLiteral("TLSKEY");
        // writeServerConfig already writes PORT=0, so refusesToStart rewrites the file for this
        // row.
        QTest::newRow("port not a number")
            << good << QStringLiteral("PORT=eighty\r\n") << QStringLiteral("PORT");
        QTest::newRow("unknown store")
            << good << QStringLiteral("STORE=ORACLE\r\n") << QStringLiteral("STORE");
        QTest::newRow("database without a name")
            << good << QStringLiteral("STORE=POSTGRES\r\n") << QStringLiteral("DBNAME");
        QTest::newRow("database password in clear")
            << good
            << QStringLiteral("STORE=POSTGRES\r\n[PGSQL]\r\nDBNAME=krb\r\nPASSWORD=clear\r\n")
            << QStringLiteral("PASSWORD");
        QTest::newRow("database port not a number")
            << good << QStringLiteral("STORE=POSTGRES\r\n[PGSQL]\r\nDBNAME=krb\r\nPORT=pg\r\n")
            << QStringLiteral("[PGSQL] PORT");
        // A socket folder that does not exist makes the connection fail at startup rather than at
        // the first request.
        QTest::newRow("database not there")
            << good
            << QStringLiteral("STORE=POSTGRES\r\n[PGSQL]\r\nHOST=/nonexistent\r\nDBNAME=krb\r\n")
            << QStringLiteral("データベースに接続できません");
    }

    void refusesToStart()
    {
        QFETCH(QString, secretLine);
        QFETCH(QString, extra);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(test::writeServerConfig(dir.path(), secretLine, extra));
        // Trace: the file reads "[APPSVR]\r\nPORT=0\r\n…PORT=eighty\r\n". Removing the PORT=0 line
        // and inserting PORT=eighty after the header makes the bad value the first one read.
        if (extra.startsWith(QLatin1String("PORT"))) {
            // The first PORT line wins: put the bad one in its place.
            const QString ini = dir.filePath(QStringLiteral("KRB.INI"));
            QByteArray text = test::readFile(ini);
            text.replace("PORT=0\r\n", "");
            text.replace("[APPSVR]\r\n", "[APPSVR]\r\nPORT=eighty\r\n");
            QVERIFY(test::writeFile(ini, text));
        }
        QProcess server;
        // startServer is not used here: the process is expected to exit at once, so reading its
        // standard error through the pipe after it finishes is enough.
        server.start(QStringLiteral(KARUNEDA_SERVER_PATH),
                     {QStringLiteral("--config"), dir.filePath(QStringLiteral("KRB.INI"))});
        QVERIFY(server.waitForFinished(30000));
        QCOMPARE(server.exitCode(), 1);
        const QString err = QString::fromUtf8(server.readAllStandardError());
        QVERIFY2(err.contains(message), qPrintable(err));
        // This holds for every row: the configured value "clear" must never be echoed in a
        // refusal.
        QVERIFY(!err.contains(QLatin1String("clear")));
    }

    // On a PostgreSQL database: what a client changed is in the database, a second server
    // on the same database is refused while the first runs, SIGTERM stops it cleanly.
    void servesFromDatabase()
    {
        // The cluster exists only for this case. Its socket folder and settings let both the
        // server and a direct PostgresStore reach the database.
        test::PgCluster cluster;
        QString error;
        QVERIFY2(cluster.start(&error), qPrintable(error));
        QVERIFY2(cluster.createDatabase(QStringLiteral("served"), &error), qPrintable(error));
        QTemporaryDir dir;
        const QString stored = password::hash(kSecret, 1000);
        // HOST is a socket folder, so the connection goes through the cluster's local socket
        // rather than a network address.
        const QString database = QStringLiteral("STORE=POSTGRES\r\n[PGSQL]\r\nHOST=%1\r\n"
                                                "PORT=5432\r\nDBNAME=served\r\nUSER=krb\r\n")
                                     .arg(cluster.socketFolder());
        QVERIFY(test::writeServerConfig(dir.path(), QStringLiteral("SECRET=") + stored, database));
        QProcess server;
        const quint16 port = test::startServer(server, dir.path());
        QVERIFY(port != 0);

        RemoteDataService remote(test::loopbackSettings(port, *secretKey(stored)));
        remote.setOperator(Operator{QStringLiteral("USER01"), QStringLiteral("PC01")});
        QList<DataPacket> results;
        DataPacket errors;
        QCOMPARE(remote.call(requests::FindOrAddKaiin,
                             test::memberLookupRequest(QStringLiteral("山田")), results, errors),
                 1);

        // The second server reads the very same config while the first still runs, so both point
        // at one database.
        QProcess second;
        second.start(QStringLiteral(KARUNEDA_SERVER_PATH),
                     {QStringLiteral("--config"), dir.filePath(QStringLiteral("KRB.INI"))});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 1);
        const QString refusal = QString::fromUtf8(second.readAllStandardError());
        QVERIFY2(refusal.contains(QStringLiteral("別の karuneda-server")), qPrintable(refusal));

        server.terminate();
        QVERIFY(server.waitForFinished(30000));
        QCOMPARE(server.exitCode(), 0);
        // The store is opened only after the server has exited, so the row it finds must have been
        // written by the server.
        PostgresStore store(cluster.settings(QStringLiteral("served")));
        QVERIFY2(store.open(&error), qPrintable(error));
        QVERIFY(test::allRows(store.tables()).join(u'\n').contains(QStringLiteral("山田")));
        // With a PostgreSQL store the server never creates the tables folder; writeServerConfig
        // only names it.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("tables"))));
    }
};

// The test needs no GUI, so it runs with a core application and its own main.
QTEST_GUILESS_MAIN(TstKarunedaServer)
#include "tst_karuneda_server.moc"

/*
 * Starts a throwaway PostgreSQL cluster once and writes the demo table files into a temporary
 * folder in initTestCase, which must run before any test. Each test calls writeIni to get a
 * configuration file that points at one database of that cluster. It then runs krbtool through
 * runTool and checks the exit code, the printed text and the files left behind. m_cluster and
 * m_dir are shared by every test, so a database or file that one test creates is still there for
 * the tests after it.
 */
#include "pg_cluster.h"
#include "pgstore/pg_connection.h"
#include "platform/password_hash.h"
#include "test_support.h"
#include "tool_run.h"
#include "tools/demo_data.h"
#include "tools/tool_commands.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace krb;

using krb::test::runTool;
using krb::test::ToolRun;

// krbtool's commands on a PostgreSQL database of a throwaway cluster.
class TstPgCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        // A cluster that fails to start stops the whole run and shows the cluster's own error
        // text.
        QVERIFY2(m_cluster.start(&error), qPrintable(error));
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("demo")));
        // A fixed date keeps the demo rows, and with them the row counts, the same on every run.
        DemoData::write(m_dir.filePath(QStringLiteral("demo")), QDate(2025, 4, 1));
    }

    // pg-import and pg-export print one line per table with its rows and checksum, the
    // same both ways; the exported files are the imported ones.
    void importAndExportPrintCountsAndChecksums()
    {
        // Creates the database "moved" fresh, so the import starts from an empty database.
        const QString ini = writeIni(QStringLiteral("moved"));
        const ToolRun in = runTool({QStringLiteral("pg-import"), QStringLiteral("--ini"), ini,
                                    m_dir.filePath(QStringLiteral("demo"))});
        QVERIFY2(in.code == ToolCommands::Success, qPrintable(in.err));
        const QStringList lines = in.out.split(u'\n', Qt::SkipEmptyParts);
        // One printed line is expected for each of the six imported table files.
        QCOMPARE(lines.size(), 6);
        // Each line has a .CDS name, a positive row count without a leading zero, 行, and a
        // 16-digit lowercase hex checksum.
        static const QRegularExpression line(
            QStringLiteral("^\\S+\\.CDS: [1-9]\\d* 行 checksum [0-9a-f]{16}$"));
        for (const QString& l : lines) QVERIFY2(line.match(l).hasMatch(), qPrintable(l));
        // Takes the checksum from the first printed line, so this passes only when 会員マスタ.CDS with
        // 30 rows is printed first.
        QVERIFY(lines.contains(QStringLiteral("会員マスタ.CDS: 30 行 checksum ")
                               + lines[0].section(u' ', -1)));

        const QString out = m_dir.filePath(QStringLiteral("out"));
        const ToolRun back =
            runTool({QStringLiteral("pg-export"), QStringLiteral("--ini"), ini, out});
        QVERIFY2(back.code == ToolCommands::Success, qPrintable(back.err));
        // Export prints exactly the import's text, so the per-table counts and checksums agree in
        // both directions.
        QCOMPARE(back.out, in.out);
        for (const QString& name :
             QDir(m_dir.filePath(QStringLiteral("demo"))).entryList({QStringLiteral("*.CDS")}))
            QCOMPARE(test::readFile(QDir(out).filePath(name)),
                     test::readFile(m_dir.filePath(QStringLiteral("demo/") + name)));

        // Neither side is overwritten.
        QCOMPARE(runTool({QStringLiteral("pg-import"), QStringLiteral("--ini"), ini,
                          m_dir.filePath(QStringLiteral("demo"))})
                     .code,
                 int(ToolCommands::Failure));
        // The export folder now holds files from the first export, and a second export into it
        // must fail.
        QCOMPARE(runTool({QStringLiteral("pg-export"), QStringLiteral("--ini"), ini, out}).code,
                 int(ToolCommands::Failure));
    }

    // pgpassword: the role gets a SCRAM verifier, the configuration only the stored form.
    void pgPasswordSetsTheRoleAndStoresTheHash()
    {
        // "postgres" makes writeIni skip createDatabase and use the cluster's existing database.
        const QString ini = writeIni(QStringLiteral("postgres"));
        // The password holds non-ASCII text and is sent on standard input, ended by a newline.
        const QByteArray clear = "データベースの合言葉です";
        const ToolRun run =
            runTool({QStringLiteral("pgpassword"), QStringLiteral("--ini"), ini}, clear + '\n');
        QVERIFY2(run.code == ToolCommands::Success, qPrintable(run.err));
        const QByteArray text = test::readFile(ini);
        QVERIFY(!text.contains(clear));
        // Cuts the value between PASSWORD= and the carriage return, because the file's lines end
        // in CRLF.
        const QString stored =
            QString::fromUtf8(text).section(QStringLiteral("PASSWORD="), 1).section(u'\r', 0, 0);
        QVERIFY2(password::isWellFormed(stored), qPrintable(stored));
        PgConnection conn;
        conn.connect(m_cluster.settings(QStringLiteral("postgres")));
        // Reads the role's stored password straight from pg_authid; its first 14 characters are
        // the SCRAM-SHA-256$ prefix.
        QCOMPARE(conn.exec("SELECT left(rolpassword, 14) FROM pg_authid WHERE rolname = 'krb'")
                     .text(0, 0),
                 QStringLiteral("SCRAM-SHA-256$"));
    }

    void pgPasswordWritesNothingWithoutTheDatabase()
    {
        const QString ini = m_dir.filePath(QStringLiteral("nowhere.ini"));
        // HOST points at a folder that does not exist, so no connection can be made.
        QVERIFY(test::writeFile(ini, "[PGSQL]\r\nHOST=/nonexistent\r\nDBNAME=krb\r\n"));
        const ToolRun run = runTool({QStringLiteral("pgpassword"), QStringLiteral("--ini"), ini},
                                    "データベースの合言葉です\n");
        QCOMPARE(run.code, int(ToolCommands::Failure));
        QVERIFY2(run.err.contains(QStringLiteral("データベースに接続できません")),
                 qPrintable(run.err));
        // The failed connection leaves the configuration file without any PASSWORD entry.
        QVERIFY(!test::readFile(ini).contains("PASSWORD"));
    }

private:
    // Returns a value, so it cannot use QVERIFY and stops the run with qFatal on failure; the HOST
    // is the cluster's socket folder.
    QString writeIni(const QString& dbname)
    {
        QString error;
        if (dbname != QLatin1String("postgres") && !m_cluster.createDatabase(dbname, &error))
            qFatal("%s", qPrintable(error));
        const QString ini = m_dir.filePath(dbname + QStringLiteral(".ini"));
        const QString text =
            QStringLiteral("[PGSQL]\r\nHOST=%1\r\nPORT=5432\r\nDBNAME=%2\r\nUSER=krb\r\n")
                .arg(m_cluster.socketFolder(), dbname);
        if (!test::writeFile(ini, text.toUtf8())) qFatal("cannot write %s", qPrintable(ini));
        return ini;
    }

    test::PgCluster m_cluster;
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TstPgCommands)
#include "tst_pg_commands.moc"

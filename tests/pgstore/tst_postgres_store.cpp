/*
 * Runs PostgresStore against a private PostgreSQL cluster, which initTestCase starts once for the
 * whole binary, next to a folder of demo table files. Each test gets a named database from
 * database(), which creates it, and fills it from the demo folder when asked, only the first time
 * a name is used; tests that need a fresh state use a different name. Requests go through the
 * Service wrapper the way the server runs them. A separate PgConnection plays administrator: it
 * adds constraints, ends backends and counts rows to provoke the store's reactions and to see what
 * the database really holds. Row snapshots taken before and after show that refused work leaves
 * memory and database as they were.
 */
#include "data/change_recording.h"
#include "data/client_table.h"
#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "data/requests.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "pg_cluster.h"
#include "pgstore/pg_connection.h"
#include "pgstore/pg_copy.h"
#include "pgstore/postgres_store.h"
#include "table_requests.h"
#include "test_support.h"
#include "tools/demo_data.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace krb;
using krb::test::firstErrorCode;

namespace {

// A fixed date is passed to DemoData::write, so the demo files do not depend on the day of the
// run.
const QDate kToday(2025, 4, 1);

// Runs requests on a store's tables as the server does.
class Service
{
public:
    // The store serves both as the tables' owner and as the change sink, so each request's changes
    // are handed to the store to be written to the database.
    explicit Service(PostgresStore& store) : m_service(store.tables())
    {
        m_service.setChangeSink(&store);
        m_service.setOperator(Operator{QStringLiteral("USER01"), QStringLiteral("PC01")});
    }
    int call(const Request& request, const DataPacket& input, DataPacket* errors = nullptr)
    {
        QList<DataPacket> results;
        DataPacket e;
        // The result packets are discarded and the errors are copied out only when asked for; the
        // tests read 0 as success and service::kErrors as a refused request.
        const int r = m_service.call(request, input, results, e);
        if (errors) *errors = e;
        return r;
    }

private:
    LocalDataService m_service;
};

// One new staff member marked for insertion.
DataPacket staffRow()
{
    // Builds an input packet in the staff layout holding one row.
    ClientTable t(QStringLiteral("cdsIn"), layouts::tanto().fields);
    t.CreateDataSet();
    t.Append();
    t.FieldByName(schema::tanto::TantoCD).SetAsString(QStringLiteral("0900"));
    t.FieldByName(schema::tanto::TantoNM).SetAsString(QStringLiteral("新任担当"));
    t.FieldByName(schema::tanto::TantoRyakusyo).SetAsString(QStringLiteral("新任"));
    t.FieldByName(schema::work::InsertKB).SetAsString(QStringLiteral("1"));
    t.Post();
    return t.GetData();
}

}  // namespace

// The PostgreSQL store on a cluster of its own.
class TstPostgresStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        // Stops the whole run when the cluster cannot start, showing the reason, for example
        // missing PostgreSQL programs.
        QVERIFY2(m_cluster.start(&error), qPrintable(error));
        QVERIFY(m_demo.isValid());
        // The demo files are written once; several tests load them into databases of their own.
        DemoData::write(m_demo.path(), kToday);
    }

    void emptyDatabaseGetsTheSchema()
    {
        PostgresStore store(database(QStringLiteral("fresh")));
        QString error;
        QVERIFY2(store.open(&error), qPrintable(error));
        // Opening an empty database must create every table and load none of them with rows.
        for (ClientTable* t : store.tables().fileTables()) QCOMPARE(t->RecordCount(), 0);
        PgConnection conn;
        conn.connect(m_cluster.settings(QStringLiteral("fresh")));
        // The krb_schema table with version 1 shows that open laid down the schema itself.
        QCOMPARE(conn.exec("SELECT version FROM krb_schema").text(0, 0), QStringLiteral("1"));
        // The column name goes in as parameter $1 in UTF-8 rather than as SQL text; the column 金額
        // must be stored as numeric.
        QCOMPARE(conn.exec("SELECT data_type FROM information_schema.columns WHERE "
                           "table_name = 'keisan' AND column_name = $1",
                           {QStringLiteral("金額").toUtf8()})
                     .text(0, 0),
                 QStringLiteral("numeric"));
    }

    // Every kind of change, kept by the database: a second open finds the same rows.
    void changesAreThereAfterReopening()
    {
        const PgSettings db = database(QStringLiteral("changes"), m_demo.path());
        QStringList rows;
        {
            PostgresStore store(db);
            QString error;
            QVERIFY2(store.open(&error), qPrintable(error));
            Service service(store);
            namespace r = requests;
            // Insert, update and delete of members, then a lookup that adds a member, a new slip
            // and clearing the staff table: one request for each kind of change.
            QCOMPARE(service.call(r::UpdateKaiin,
                                  test::memberCommitRequest("I", "00000900", "大川美術", "大川")),
                     0);
            QCOMPARE(service.call(r::UpdateKaiin,
                                  test::memberCommitRequest("U", "00000900", "大川美術店", "大川")),
                     0);
            QCOMPARE(
                service.call(r::UpdateKaiin, test::memberCommitRequest("D", "00000001", "", "")),
                0);
            QVERIFY(
                service.call(r::FindOrAddKaiin, test::memberLookupRequest(QStringLiteral("新顔")))
                > 0);
            QCOMPARE(
                service.call(r::UpdateDempyo, test::newSlipRequest(DemoData::organizerName(),
                                                                   QStringLiteral("2025/04/01"),
                                                                   QStringLiteral("新顔"), 3)),
                0);
            QCOMPARE(service.call(r::ClearTanto, DataPacket()), 0);
            // Snapshot taken while the first store is still alive, to compare against what a fresh
            // open loads.
            rows = test::allRows(store.tables());
        }
        PostgresStore again(db);
        QString error;
        QVERIFY2(again.open(&error), qPrintable(error));
        QCOMPARE(test::allRows(again.tables()), rows);
        // Makes sure the snapshot holds the updated name, so an equal pair of empty snapshots
        // could not pass.
        QVERIFY(rows.join(u'\n').contains(QStringLiteral("大川美術店")));
    }

    // A transaction the database refuses: the request gets the database's code and
    // neither the tables in memory nor the database change; the store goes on.
    void refusedTransactionChangesNothing()
    {
        const PgSettings db = database(QStringLiteral("refused"), m_demo.path());
        PostgresStore store(db);
        QString error;
        QVERIFY2(store.open(&error), qPrintable(error));
        Service service(store);
        const QStringList before = test::allRows(store.tables());
        PgConnection admin;
        admin.connect(db);
        // NOT VALID leaves existing rows unchecked, so the demo rows stay while any new row, whose
        // row_no is not below zero, is refused.
        admin.exec("ALTER TABLE kaiin ADD CONSTRAINT no_new_rows CHECK (row_no < 0) NOT VALID");
        const DataPacket insert = test::memberCommitRequest("I", "00000900", "大川美術", "大川");
        DataPacket errors;
        QCOMPARE(service.call(requests::UpdateKaiin, insert, &errors), service::kErrors);
        // The database's refusal reaches the request as an ORA-prefixed error code.
        QCOMPARE(firstErrorCode(errors), QStringLiteral("ORA23514"));
        QCOMPARE(test::allRows(store.tables()), before);
        // The database's row count equals the count in memory, so neither side kept the refused
        // row.
        QCOMPARE(admin.exec("SELECT count(*) FROM kaiin").text(0, 0),
                 QString::number(store.tables().cdsMainKaiin.RecordCount()));
        admin.exec("ALTER TABLE kaiin DROP CONSTRAINT no_new_rows");
        QCOMPARE(service.call(requests::UpdateKaiin, insert), 0);
        // No reload was needed: the store handled the refusal and kept serving from memory.
        QCOMPARE(store.reloads(), 0);
    }

    // Group commit: the change sets of several calls in one transaction. A call the
    // database refuses takes nothing with it; the others are committed by sync().
    void batchKeepsWhatWasNotRefused()
    {
        const PgSettings db = database(QStringLiteral("batch"), m_demo.path());
        PostgresStore store(db);
        QString error;
        QVERIFY2(store.open(&error), qPrintable(error));
        // With deferred sync the changes of each call wait in one open transaction until sync().
        store.setDeferredSync(true);
        Service service(store);
        PgConnection admin;
        admin.connect(db);
        // This constraint on tanto makes only the third call, which inserts staff, fail.
        admin.exec("ALTER TABLE tanto ADD CONSTRAINT no_new_rows CHECK (row_no < 0) NOT VALID");
        QCOMPARE(service.call(requests::UpdateKaiin,
                              test::memberCommitRequest("I", "00000900", "大川美術", "大川")),
                 0);
        QVERIFY(store.needsSync());
        const QStringList afterFirst = test::allRows(store.tables());
        DataPacket errors;
        // Clearing deletes rows, which the CHECK constraint does not stop, so this call joins the
        // batch.
        QCOMPARE(service.call(requests::ClearTanto, DataPacket(), &errors), 0);
        QCOMPARE(service.call(requests::UpdateTanto, staffRow(), &errors), service::kErrors);
        QCOMPARE(firstErrorCode(errors), QStringLiteral("ORA23514"));
        const QStringList afterThird = test::allRows(store.tables());
        // The cleared staff rows differ from the first snapshot, while the refused staff row left
        // no trace in memory.
        QVERIFY(afterThird != afterFirst);
        // Nothing is visible to others before the sync.
        QCOMPARE(
            admin.exec("SELECT count(*) FROM kaiin WHERE \"会員コード\" = '00000900'").text(0, 0),
            QStringLiteral("0"));
        // sync commits the member insert and the clearing together; the refused change set is not
        // among them.
        store.sync();
        QVERIFY(!store.needsSync());
        admin.exec("ALTER TABLE tanto DROP CONSTRAINT no_new_rows");
        // Zero staff rows shows the clearing was committed and the refused insertion was not.
        QCOMPARE(admin.exec("SELECT count(*) FROM tanto").text(0, 0), QStringLiteral("0"));
        QCOMPARE(
            admin.exec("SELECT count(*) FROM kaiin WHERE \"会員コード\" = '00000900'").text(0, 0),
            QStringLiteral("1"));
    }

    // The connection lost with a batch waiting: sync() refuses the batch, the store
    // reloads what the database kept (none of it), and serves again.
    void lostBatchIsRefusedAndReloaded()
    {
        const PgSettings db = database(QStringLiteral("lostbatch"), m_demo.path());
        PostgresStore store(db);
        QString error;
        QVERIFY2(store.open(&error), qPrintable(error));
        store.setDeferredSync(true);
        Service service(store);
        const QStringList before = test::allRows(store.tables());
        const DataPacket insert = test::memberCommitRequest("I", "00000900", "大川美術", "大川");
        QCOMPARE(service.call(requests::UpdateKaiin, insert), 0);
        PgConnection admin;
        admin.connect(db);
        // Ends every backend of this database except the administrator's own, cutting the store's
        // connection under the waiting batch.
        admin.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                   "WHERE datname = $1 AND pid <> pg_backend_pid()",
                   {db.dbname.toUtf8()});
        bool refused = false;
        try {
            // sync reports the lost batch by throwing StoreError with an ORA-prefixed code.
            store.sync();
        } catch (const StoreError& e) {
            refused = e.code().startsWith(QLatin1String("ORA"));
        }
        QVERIFY(refused);
        // ensureReady reconnects and reloads once; the reloaded rows match the snapshot taken
        // before the lost insert.
        store.ensureReady();
        QCOMPARE(store.reloads(), 1);
        QCOMPARE(test::allRows(store.tables()), before);
        // The same insert now succeeds and, after sync, is found once in the database.
        QCOMPARE(service.call(requests::UpdateKaiin, insert), 0);
        store.sync();
        QCOMPARE(
            admin.exec("SELECT count(*) FROM kaiin WHERE \"会員コード\" = '00000900'").text(0, 0),
            QStringLiteral("1"));
    }

    // A change set larger than one pipeline chunk: kept whole, or, when a statement of a
    // later chunk is refused, not at all.
    void largeChangeSetIsAllOrNothing()
    {
        const PgSettings db = database(QStringLiteral("large"));
        QStringList rows;
        {
            PostgresStore store(db);
            QString error;
            QVERIFY2(store.open(&error), qPrintable(error));
            PgConnection admin;
            admin.connect(db);
            // With 2500 rows numbered 0 to 2499, only rows 2400 onward break this check, so the
            // refusal comes late in the change set and everything sent before it must be undone
            // too.
            admin.exec("ALTER TABLE tanto ADD CONSTRAINT below_2400 CHECK (row_no < 2400)");
            QVERIFY(!commitStaff(store, 2500));
            QCOMPARE(admin.exec("SELECT count(*) FROM tanto").text(0, 0), QStringLiteral("0"));
            // commitStaff rolled the appended rows back in memory as well.
            QCOMPARE(store.tables().cdsMainTanto.RecordCount(), 0);
            admin.exec("ALTER TABLE tanto DROP CONSTRAINT below_2400");
            QVERIFY(commitStaff(store, 2500));
            const PgResult counted = admin.exec("SELECT count(*), max(row_no) FROM tanto");
            QCOMPARE(counted.text(0, 0), QStringLiteral("2500"));
            // A maximum row_no of 2499 for 2500 rows shows row_no runs from 0 without gaps.
            QCOMPARE(counted.text(0, 1), QStringLiteral("2499"));
            rows = test::allRows(store.tables());
        }
        PostgresStore again(db);
        QString error;
        QVERIFY2(again.open(&error), qPrintable(error));
        QCOMPARE(test::allRows(again.tables()), rows);
    }

    void secondServerIsRefused()
    {
        const PgSettings db = database(QStringLiteral("locked"));
        PostgresStore first(db);
        QString error;
        QVERIFY2(first.open(&error), qPrintable(error));
        PostgresStore second(db);
        // While the first store has the database open, a second store's open fails and names the
        // reason in its error text.
        QVERIFY(!second.open(&error));
        QVERIFY2(error.contains(QStringLiteral("別の karuneda-server")), qPrintable(error));
    }

    void newerSchemaIsRefused()
    {
        const PgSettings db = database(QStringLiteral("newer"));
        QString error;
        {
            PostgresStore store(db);
            QVERIFY2(store.open(&error), qPrintable(error));
        }
        PgConnection admin;
        admin.connect(db);
        // Raises the stored version above the 1 that open writes, so the store sees a schema newer
        // than its own.
        admin.exec("UPDATE krb_schema SET version = 2");
        PostgresStore store(db);
        QVERIFY(!store.open(&error));
        QVERIFY2(error.contains(QStringLiteral("新しい")), qPrintable(error));
    }

    // The connection cut under the store: the write that meets it is refused with a
    // database code and changes nothing; before the next request the store connects again
    // and reloads, and then serves.
    void lostConnectionIsReloaded()
    {
        const PgSettings db = database(QStringLiteral("cut"), m_demo.path());
        PostgresStore store(db);
        QString error;
        QVERIFY2(store.open(&error), qPrintable(error));
        Service service(store);
        const QStringList before = test::allRows(store.tables());
        PgConnection admin;
        admin.connect(db);
        admin.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                   "WHERE datname = $1 AND pid <> pg_backend_pid()",
                   {db.dbname.toUtf8()});
        const DataPacket insert = test::memberCommitRequest("I", "00000900", "大川美術", "大川");
        DataPacket errors;
        // The first write after the cut meets the dead connection and is refused with an
        // ORA-prefixed code.
        QCOMPARE(service.call(requests::UpdateKaiin, insert, &errors), service::kErrors);
        QVERIFY2(firstErrorCode(errors).startsWith(QLatin1String("ORA")),
                 qPrintable(firstErrorCode(errors)));
        // Right after the refusal, before any reload, memory still equals the snapshot.
        QCOMPARE(test::allRows(store.tables()), before);
        store.ensureReady();
        QCOMPARE(store.reloads(), 1);
        QCOMPARE(test::allRows(store.tables()), before);
        QCOMPARE(service.call(requests::UpdateKaiin, insert), 0);
        QCOMPARE(
            admin.exec("SELECT count(*) FROM kaiin WHERE \"会員コード\" = '00000900'").text(0, 0),
            QStringLiteral("1"));
    }

    // Table files into a database, out, into another and out again: the same bytes, the
    // same counts and checksums each way.
    void copyOutAndBackGivesIdenticalFiles()
    {
        QString error;
        // toDatabase returns an optional list of table copies, empty when it fails, with rows and
        // checksums for each file.
        const auto in =
            pgcopy::toDatabase(m_demo.path(), database(QStringLiteral("copy1")), &error);
        QVERIFY2(in, qPrintable(error));
        QTemporaryDir out1;
        QTemporaryDir out2;
        const auto first = pgcopy::toFolder(database(QStringLiteral("copy1")), out1.path(), &error);
        QVERIFY2(first, qPrintable(error));
        QVERIFY2(pgcopy::toDatabase(out1.path(), database(QStringLiteral("copy2")), &error),
                 qPrintable(error));
        const auto second =
            pgcopy::toFolder(database(QStringLiteral("copy2")), out2.path(), &error);
        QVERIFY2(second, qPrintable(error));
        // The demo folder holds six table files, and all three copies list them in the same order.
        QCOMPARE(in->size(), 6);
        for (qsizetype i = 0; i < in->size(); ++i) {
            const pgcopy::TableCopy& t = (*in)[i];
            QCOMPARE((*first)[i].rows, t.rows);
            QCOMPARE((*first)[i].checksum, t.checksum);
            QCOMPARE((*second)[i].checksum, t.checksum);
            // Each exported file must be byte for byte the demo file, after one and after two
            // trips through a database.
            const QByteArray original = test::readFile(QDir(m_demo.path()).filePath(t.fileName));
            QVERIFY(!original.isEmpty());
            QCOMPARE(test::readFile(QDir(out1.path()).filePath(t.fileName)), original);
            QCOMPARE(test::readFile(QDir(out2.path()).filePath(t.fileName)), original);
        }
        // Copying into a database that already holds rows is refused with an error naming it.
        QVERIFY(!pgcopy::toDatabase(m_demo.path(), database(QStringLiteral("copy1")), &error));
        QVERIFY2(error.contains(QStringLiteral("空ではありません")), qPrintable(error));
        // A second export into out1, which already holds files, is refused as well.
        QVERIFY(!pgcopy::toFolder(database(QStringLiteral("copy1")), out1.path(), &error));
    }

private:
    // Appends count staff rows in one change set given to the store; whether it kept it
    // (when not, the rows are undone).
    static bool commitStaff(PostgresStore& store, int count)
    {
        ClientTable& staff = store.tables().cdsMainTanto;
        // ChangeRecording watches the file tables: take hands the recorded changes to commit,
        // rollBack undoes them in memory, and keep accepts them.
        ChangeRecording recording(store.tables().fileTables());
        for (int i = 0; i < count; ++i) {
            staff.Append();
            staff.FieldByName(schema::tanto::TantoCD).SetAsString(QString::number(i));
            staff.FieldByName(schema::tanto::TantoNM).SetAsString(QStringLiteral("担当%1").arg(i));
            staff.Post();
        }
        try {
            // commit throws StoreError when the database refuses, and nothing of the change set is
            // kept.
            store.commit(recording.take());
        } catch (const StoreError&) {
            recording.rollBack();
            return false;
        }
        recording.keep();
        return true;
    }

    // A new database, filled from folder when one is given.
    PgSettings database(const QString& name, const QString& folder = {})
    {
        const PgSettings settings = m_cluster.settings(name);
        // A name used before returns its settings without creating or filling again, even when a
        // folder is given.
        if (m_created.contains(name)) return settings;
        QString error;
        // qFatal ends the run, since no test can go on without its database.
        if (!m_cluster.createDatabase(name, &error)) qFatal("%s", qPrintable(error));
        if (!folder.isEmpty() && !pgcopy::toDatabase(folder, settings, &error))
            qFatal("%s", qPrintable(error));
        m_created << name;
        return settings;
    }

    test::PgCluster m_cluster;
    QTemporaryDir m_demo;
    // Names of the databases already created on the cluster.
    QStringList m_created;
};

QTEST_GUILESS_MAIN(TstPostgresStore)
#include "tst_postgres_store.moc"

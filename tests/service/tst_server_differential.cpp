/*
 * Runs one fixed sequence of requests twice and requires the two runs to match. One run goes
 * through a LocalDataService over a JournaledFolder, and the other goes through a
 * RemoteDataService to a ServerThread. Both temporary folders start from the same demo data, and
 * demo() reads that data so request parameters name rows that really exist. Each sameAnswers row
 * changes both stores, so later rows depend on earlier ones; QtTest runs the rows in declared
 * order, then usageEntry, then sameFilesAfterStop, which stops the server and compares the saved
 * tables. main runs the whole class twice: once with a folder-backed server and once with a
 * PostgreSQL-backed one.
 */
#include "data/client_table.h"
#include "data/journaled_folder.h"
#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "data/requests.h"
#include "data/schema.h"
#include "data/table_folder.h"
#include "data/table_layouts.h"
#include "data/usage_entry.h"
#include "pg_cluster.h"
#include "pgstore/pg_copy.h"
#include "pgstore/postgres_store.h"
#include "server_thread.h"
#include "service/remote_data_service.h"
#include "service/wire_format.h"
#include "table_requests.h"
#include "test_support.h"
#include "tools/demo_data.h"

#include <QTemporaryDir>
#include <QTest>

// Registering these types lets QTest::addColumn and QFETCH carry them through the data tables
// below.
Q_DECLARE_METATYPE(krb::DataPacket)
Q_DECLARE_METATYPE(krb::FieldDefs)
Q_DECLARE_METATYPE(krb::Operator)

using namespace krb;

namespace {

// The same fixed day goes to DemoData::write for both folders and to DemoData::build in demo(), so
// all three see the same generated rows.
const QDate kToday(2025, 4, 1);
// The same operator is set on both services so rows stamped with the operator compare equal;
// sameFilesAfterStop also looks for this user and PC in the server log.
const Operator kClerk{QStringLiteral("USER01"), QStringLiteral("PC01")};

using Values = QList<std::pair<QString, QString>>;

// One row of the layout with these values; flag ("I", "U", "D") marks it for a commit.
DataPacket rowOf(const FieldDefs& layout, const Values& values, const QString& flag = {})
{
    // A fresh one-row table is built for every call, so packets never share rows.
    ClientTable t(QStringLiteral("cdsIn"), layout);
    t.CreateDataSet();
    t.Append();
    for (const auto& [name, value] : values) t.FieldByName(name).SetAsString(value);
    // With an empty flag no mark field is set, which is how the query and condition rows are
    // built.
    if (!flag.isEmpty()) {
        // "U" maps to UpdateKB and "D" to DeleteKB; any other non-empty flag, "I" included, maps
        // to InsertKB.
        const QString mark = flag == QLatin1String("U")   ? schema::work::UpdateKB
                             : flag == QLatin1String("D") ? schema::work::DeleteKB
                                                          : schema::work::InsertKB;
        t.FieldByName(mark).SetAsString(QStringLiteral("1"));
    }
    t.Post();
    return t.GetData();
}

// The condition row of the statement queries: only the columns given.
DataPacket conditions(const Values& values)
{
    // Each condition becomes a text field of size 50 in the order given; an empty list gives a
    // packet with no fields, which the "asked without conditions" row relies on.
    FieldDefs fields;
    for (const auto& value : values) fields << FieldDef::text(value.first, 50);
    return rowOf(fields, values);
}

// Renders a packet as strings so QCOMPARE shows a readable difference: first a header of
// name:type:size per field joined with '|', then one '|'-joined line of AsString values per row.
QStringList described(const DataPacket& packet)
{
    ClientTable t;
    t.SetData(packet);
    QStringList out;
    QStringList header;
    for (const FieldDef& f : packet.fields())
        header << QStringLiteral("%1:%2:%3").arg(f.name).arg(int(f.type)).arg(f.size);
    out << header.join(u'|');
    // A packet that leaves the table inactive, such as a default DataPacket, yields the header
    // line only.
    if (!t.Active()) return out;
    for (t.First(); !t.Eof(); t.Next()) {
        QStringList values;
        for (int f = 0; f < t.FieldCount(); ++f) values << t.Fields(f).AsString();
        out << values.join(u'|');
    }
    return out;
}

// What the demo data holds that realistic requests name.
struct Demo
{
    QString organizer, firstDay, lastDay, slip, seller, sellerCode, product, rateRow;
};

// Classifies each built table by the field it contains: DempyoNo marks the slip table, NyukoSu the
// product table and ShiyoFlag the rate table. Other tables are skipped.
Demo demo()
{
    Demo d;
    d.organizer = DemoData::organizerName();
    for (const auto& table : DemoData::build(kToday)) {
        table->First();
        if (table->FindField(schema::keisan::DempyoNo).isValid()) {
            // The slip number, seller and seller code come from the first row only, so the "slip
            // lines" request names an existing slip.
            d.slip = table->FieldByName(schema::keisan::DempyoNo).AsString();
            d.seller = table->FieldByName(schema::keisan::KaiinRyakusyo).AsString();
            d.sellerCode = table->FieldByName(schema::keisan::KaiinCD).AsString();
            d.firstDay = d.lastDay = table->FieldByName(schema::keisan::DempyoBi).AsString();
            for (; !table->Eof(); table->Next()) {
                const QString day = table->FieldByName(schema::keisan::DempyoBi).AsString();
                // Days are compared as strings, so firstDay and lastDay are the lowest and highest
                // DempyoBi strings over every row.
                d.firstDay = std::min(d.firstDay, day);
                d.lastDay = std::max(d.lastDay, day);
            }
        } else if (table->FindField(schema::syohin::NyukoSu).isValid()) {
            d.product = table->FieldByName(schema::syohin::SyohinNM).AsString();
        } else if (table->FindField(schema::zeiritsu::ShiyoFlag).isValid()) {
            d.rateRow = table->FieldByName(schema::zeiritsu::GyoBango).AsString();
        }
    }
    return d;
}

}  // namespace

// Every request, run in one sequence once on the program's own tables and once through
// the server on a copy of the same folder, answers the same and leaves the same files.
// Run once with the server on the folder and once on a PostgreSQL database the folder was
// copied into (its tables copied back out into files at the end).
class TstServerDifferential : public QObject
{
    Q_OBJECT
public:
    // Chooses what the server keeps its tables in; the local side is always the journaled folder.
    enum class Store { Folder, Postgres };
    explicit TstServerDifferential(Store store) : m_store(store) {}

private slots:
    void initTestCase()
    {
        QVERIFY(m_localDir.isValid() && m_remoteDir.isValid());
        // Both folders get identical demo files, so any later difference comes from how each side
        // handled the requests.
        DemoData::write(m_localDir.path(), kToday);
        DemoData::write(m_remoteDir.path(), kToday);
        qInfo("server store: %s", m_store == Store::Folder ? "table folder" : "PostgreSQL");
        m_local = std::make_unique<JournaledFolder>(m_localDir.path(), QStringLiteral("test"));
        QString error;
        QVERIFY2(m_local->open(&error), qPrintable(error));
        m_localService = std::make_unique<LocalDataService>(m_local->tables());
        // Local changes are recorded in the folder's journal, which m_local->save writes out in
        // sameFilesAfterStop.
        m_localService->setChangeSink(&m_local->journal());
        m_localService->setClock(test::testClock);
        m_localService->setOperator(kClerk);

        ServerOptions options;
        options.key = test::testKey();
        if (m_store == Store::Folder) {
            m_server = std::make_unique<test::ServerThread>(m_remoteDir.path(), options);
        } else {
            // For PostgreSQL the remote folder's tables are copied into a fresh database, and the
            // server is given a factory that creates a PostgresStore on those settings.
            QVERIFY2(m_cluster.start(&error), qPrintable(error));
            QVERIFY2(m_cluster.createDatabase(QStringLiteral("differential"), &error),
                     qPrintable(error));
            const PgSettings db = m_cluster.settings(QStringLiteral("differential"));
            QVERIFY2(pgcopy::toDatabase(m_remoteDir.path(), db, &error), qPrintable(error));
            m_server = std::make_unique<test::ServerThread>(
                [db] { return std::make_unique<PostgresStore>(db); }, m_remoteDir.path(), options);
        }
        // The server must save its tables when stopped, because sameFilesAfterStop reads them from
        // disk afterwards.
        m_server->setSaveAtStop(true);
        QVERIFY2(m_server->launch(), qPrintable(m_server->error()));
        // The client connects over loopback to whatever port the launched server reports.
        m_remote = std::make_unique<RemoteDataService>(test::loopbackSettings(m_server->port()));
        m_remote->setOperator(kClerk);
    }

    // The expected column holds a code: above zero means the call must return at least that value,
    // while zero and the service codes must match exactly. The layouts column gives the empty
    // result packets the call fills.
    void sameAnswers_data()
    {
        QTest::addColumn<Request>("request");
        QTest::addColumn<DataPacket>("input");
        QTest::addColumn<QList<FieldDefs>>("layouts");
        QTest::addColumn<int>("expected");
        namespace r = requests;
        namespace c = schema::queryConditions;
        const Demo d = demo();
        const QList<FieldDefs> none;
        const FieldDefs kaiin = layouts::kaiin().fields;
        const FieldDefs keisan = layouts::keisan().fields;
        const Values period{{c::ShusaiNM, d.organizer},
                            {c::KaishiHizuke, d.firstDay},
                            {c::SyuryoHizuke, d.lastDay}};
        const QList<FieldDefs> list{layouts::slipMemberList().fields};
        const QList<FieldDefs> daily{layouts::dailySalesTotals().fields,
                                     layouts::dailyPurchaseTotals().fields};
        const QList<FieldDefs> totals{layouts::periodMemberTotals().fields};
        // The slip request is built once and reused for the first save and for the save after the
        // statements and numbering are cleared.
        const DataPacket newSlip =
            test::newSlipRequest(d.organizer, d.lastDay, d.seller, 3);

        // Reads of what the demo folder holds.
        QTest::newRow("members") << r::GetKaiinMaster << DataPacket() << none << 1;
        QTest::newRow("member by short name")
            << r::FindKaiin << rowOf(kaiin, {{schema::kaiin::KaiinRyakusyo, d.seller}})
            << none << 1;
        // A short name that matches no member must give 0 on both sides.
        QTest::newRow("member not there")
            << r::FindKaiin << rowOf(kaiin, {{schema::kaiin::KaiinRyakusyo, "該当なし"}})
            << none << 0;
        QTest::newRow("staff") << r::GetTantoMaster << DataPacket() << none << 1;
        QTest::newRow("products")
            << r::FindSyohin << rowOf(layouts::syohin().fields, {}) << none << 1;
        QTest::newRow("product by name")
            << r::FindSyohin
            << rowOf(layouts::syohin().fields, {{schema::syohin::SyohinNM, d.product}})
            << none << 1;
        QTest::newRow("rates") << r::GetZeiritsuMaster << DataPacket() << none << 1;
        QTest::newRow("rates in use") << r::GetZeiritsuInUse << DataPacket() << none << 1;
        QTest::newRow("organizers")
            << r::GetShusaiIchiran << DataPacket(ColumnStore(layouts::organizerList().fields))
            << none << 1;
        const Values slipKey{{schema::keisan::ShusaiNM, d.organizer},
                             {schema::keisan::DempyoBi, d.firstDay},
                             {schema::keisan::KaiinRyakusyo, d.seller}};
        QTest::newRow("slip numbers of a day")
            << r::GetDempyoNoIchiran << rowOf(keisan, slipKey) << none << 1;
        QTest::newRow("slip lines")
            << r::GetUriageMeisai
            << rowOf(keisan, slipKey + Values{{schema::keisan::DempyoNo, d.slip}}) << none << 1;
        // A slip number that does not exist must give kNoData from both services.
        QTest::newRow("slip lines of no slip")
            << r::GetUriageMeisai
            << rowOf(keisan, slipKey + Values{{schema::keisan::DempyoNo, "999999"}}) << none
            << service::kNoData;
        QTest::newRow("slip list") << r::GetDempyoIchiran << conditions(period) << list << 1;
        QTest::newRow("member list") << r::GetKaiinIchiran << conditions(period) << list << 1;
        QTest::newRow("one slip's lines")
            << r::GetDempyoMeisai << conditions({{c::DempyoNo, d.slip}}) << none << 1;
        const DataPacket statement = conditions(period + Values{{c::Ryakusyo, d.seller}});
        QTest::newRow("statement") << r::GetKeisanSyoMeisai << statement << none << 1;
        QTest::newRow("statement list")
            << r::GetKeisanSyoMeisaiForList << statement << none << 1;
        QTest::newRow("daily totals")
            << r::GetNichiSyukei
            << conditions({{c::ShusaiNM, d.organizer}, {c::DempyoBi, d.firstDay}}) << daily
            << 1;
        QTest::newRow("period totals") << r::GetKikanSyukei << conditions(period) << totals
                                       << 1;
        QTest::newRow("slip lines asked without conditions")
            << r::GetUriageMeisai << conditions({}) << none << service::kNoData;
        // An unknown request code must be refused with kErrors by both sides, and their error
        // packets must match.
        QTest::newRow("unknown request")
            << Request{"GTN9999", "0100"} << DataPacket() << none << service::kErrors;

        // Changes of every kind, each followed by a read of what it changed.
        QTest::newRow("member registered on lookup")
            << r::FindOrAddKaiin << test::memberLookupRequest(QStringLiteral("新顔")) << none
            << 1;
        // Member 00000900 is inserted, renamed and then deleted. The insert in between is refused
        // because it reuses d.seller's short name, which is already taken.
        QTest::newRow("member inserted")
            << r::UpdateKaiin
            << test::memberCommitRequest("I", "00000900", "大川美術", "大川") << none << 0;
        QTest::newRow("member renamed")
            << r::UpdateKaiin
            << test::memberCommitRequest("U", "00000900", "大川美術店", "大川") << none << 0;
        QTest::newRow("member with a short name taken refused")
            << r::UpdateKaiin << test::memberCommitRequest("I", "00000901", "別人", d.seller)
            << none << service::kErrors;
        QTest::newRow("member deleted")
            << r::UpdateKaiin << test::memberCommitRequest("D", "00000900", "", "") << none
            << 0;
        QTest::newRow("members after") << r::GetKaiinMaster << DataPacket() << none << 1;
        // The staff and product rows are reused after their tables are cleared, so the same insert
        // is tested on a full table and on an empty one.
        const DataPacket newStaff =
            rowOf(layouts::tanto().fields, {{schema::tanto::TantoCD, "0900"},
                                            {schema::tanto::TantoNM, "新任担当"},
                                            {schema::tanto::TantoRyakusyo, "新任"}},
                  "I");
        const DataPacket newProduct =
            rowOf(layouts::syohin().fields, {{schema::syohin::SyohinCD, "S900"},
                                             {schema::syohin::SyohinNM, "青磁香炉"},
                                             {schema::syohin::Tanka, "45000"}},
                  "I");
        // The rate row is first updated in place with "U", then inserted again with "I" after
        // ClearZeiritsu empties the table.
        const Values rate{{schema::zeiritsu::GyoBango, d.rateRow},
                          {schema::zeiritsu::ShiyoFlag, "1"},
                          {schema::zeiritsu::Zeiritsu, "8"}};
        QTest::newRow("staff inserted") << r::UpdateTanto << newStaff << none << 0;
        QTest::newRow("staff after") << r::GetTantoMaster << DataPacket() << none << 1;
        QTest::newRow("product inserted") << r::UpdateSyohin << newProduct << none << 0;
        QTest::newRow("rate changed")
            << r::UpdateZeiritsu << rowOf(layouts::zeiritsu().fields, rate, "U") << none << 0;
        QTest::newRow("rates in use after") << r::GetZeiritsuInUse << DataPacket() << none
                                            << 1;
        QTest::newRow("new slip saved") << r::UpdateDempyo << newSlip << none << 0;
        // Asks about lastDay because newSlip was built for that day.
        QTest::newRow("slip numbers after")
            << r::GetDempyoNoIchiran
            << rowOf(keisan, {{schema::keisan::ShusaiNM, d.organizer},
                              {schema::keisan::DempyoBi, d.lastDay}})
            << none << 1;
        QTest::newRow("period totals after")
            << r::GetKikanSyukei << conditions(period) << totals << 1;

        // Each table emptied, then filled again where the files would otherwise end empty.
        QTest::newRow("rates cleared") << r::ClearZeiritsu << DataPacket() << none << 0;
        QTest::newRow("staff cleared") << r::ClearTanto << DataPacket() << none << 0;
        QTest::newRow("products cleared") << r::ClearSyohin << DataPacket() << none << 0;
        QTest::newRow("members cleared") << r::ClearKaiin << DataPacket() << none << 0;
        QTest::newRow("member after clearing")
            << r::FindOrAddKaiin << test::memberLookupRequest(QStringLiteral("再開")) << none
            << 1;
        QTest::newRow("staff after clearing") << r::UpdateTanto << newStaff << none << 0;
        QTest::newRow("product after clearing") << r::UpdateSyohin << newProduct << none << 0;
        QTest::newRow("rate after clearing")
            << r::UpdateZeiritsu << rowOf(layouts::zeiritsu().fields, rate, "I") << none << 0;
        // Statements and numbering are cleared last, so the next slip save starts with both empty,
        // and the statement read then sees only that slip.
        QTest::newRow("statements cleared") << r::ClearKeisansyo << DataPacket() << none << 0;
        QTest::newRow("numbering cleared") << r::ClearSaiban << DataPacket() << none << 0;
        QTest::newRow("first slip after clearing") << r::UpdateDempyo << newSlip << none << 0;
        QTest::newRow("statement after clearing")
            << r::GetKeisanSyoMeisai << statement << none << 1;
    }

    void sameAnswers()
    {
        QFETCH(Request, request);
        QFETCH(DataPacket, input);
        QFETCH(QList<FieldDefs>, layouts);
        QFETCH(int, expected);
        QList<DataPacket> localResults;
        // Each layout becomes an empty ColumnStore packet; the remote side gets a copy, so both
        // calls start from identical containers.
        for (const FieldDefs& l : layouts) localResults << DataPacket(ColumnStore(l));
        QList<DataPacket> remoteResults = localResults;
        DataPacket localErrors;
        DataPacket remoteErrors;
        // The local and remote calls work on separate stores, so their order within a row does not
        // matter; only the order of rows does.
        const int local = m_localService->call(request, input, localResults, localErrors);
        const int remote = m_remote->call(request, input, remoteResults, remoteErrors);
        // The server's answer is the actual value and the local answer the expected one, so a
        // mismatch reports what the server got wrong.
        QCOMPARE(remote, local);
        if (expected > 0)
            QVERIFY2(local >= expected, qPrintable(QString::number(local)));
        else
            QCOMPARE(local, expected);
        // Result and error packets are compared through described(), so field layouts and every
        // value must match, not only row counts.
        QCOMPARE(remoteResults.size(), localResults.size());
        for (qsizetype i = 0; i < localResults.size(); ++i)
            QCOMPARE(described(remoteResults[i]), described(localResults[i]));
        QCOMPARE(described(remoteErrors), described(localErrors));
    }

    // The usage entry is the server's own: it is logged and changes no table.
    void usageEntry_data()
    {
        // The entry is sent only through the server, since the local service plays no part in it.
        QTest::addColumn<Operator>("op");
        QTest::addColumn<int>("expected");
        QTest::newRow("clerk") << kClerk << 0;
        // An operator with an empty user must be refused with kErrors.
        QTest::newRow("no user") << Operator{QString(), QStringLiteral("PC02")}
                                 << service::kErrors;
    }

    void usageEntry()
    {
        QFETCH(Operator, op);
        QFETCH(int, expected);
        QList<DataPacket> results;
        DataPacket errors;
        QCOMPARE(m_remote->call(requests::UsageEntry, usageEntryPacket(op), results, errors),
                 expected);
        QVERIFY(results.isEmpty());
        // An error row must appear exactly when the code is kErrors, and never on success.
        QCOMPARE(errors.rowCount() > 0, expected == service::kErrors);
    }

    // Stopped, the server saves; both folders then hold the same rows in every file.
    void sameFilesAfterStop()
    {
        // The client is closed before the server stops, and the server's own error must be empty
        // after the stop.
        m_remote->close();
        m_server->stop();
        QVERIFY2(m_server->error().isEmpty(), qPrintable(m_server->error()));
        QString error;
        // The local side is saved explicitly; the service was built on m_local's tables, so the
        // service is released before the folder.
        QVERIFY2(m_local->save(&error), qPrintable(error));
        m_localService.reset();
        m_local.reset();
        QString remoteFolder = m_remoteDir.path();
        // For PostgreSQL the database is exported into an "exported" subfolder, and that folder is
        // what gets compared.
        if (m_store == Store::Postgres) {
            remoteFolder = m_remoteDir.filePath(QStringLiteral("exported"));
            QVERIFY2(pgcopy::toFolder(m_cluster.settings(QStringLiteral("differential")),
                                      remoteFolder, &error),
                     qPrintable(error));
        }

        MainTables local;
        MainTables remote;
        QStringList missing;
        // Both loads share one missing list, so a file absent from either folder fails the check
        // below.
        QVERIFY2(LoadTableFolder(local, m_localDir.path(), &missing, &error), qPrintable(error));
        QVERIFY2(LoadTableFolder(remote, remoteFolder, &missing, &error), qPrintable(error));
        QVERIFY(missing.isEmpty());
        const QList<ClientTable*> l = local.fileTables();
        const QList<ClientTable*> r = remote.fileTables();
        // Six file tables are expected, compared pairwise by index in the order fileTables returns
        // them.
        QCOMPARE(r.size(), 6);
        for (qsizetype i = 0; i < l.size(); ++i) {
            QCOMPARE(described(r[i]->GetData()), described(l[i]->GetData()));
            // Every remote table must end non-empty, which the refills after clearing in
            // sameAnswers ensure.
            QVERIFY(r[i]->RecordCount() > 0);
        }
        // The usage line is written by the "clerk" row of usageEntry.
        QVERIFY(test::readFile(m_server->logPath()).contains("usage 起動開始 by USER01 on PC01"));
    }

private:
    Store m_store;
    test::PgCluster m_cluster;  // started for Store::Postgres
    QTemporaryDir m_localDir;
    QTemporaryDir m_remoteDir;
    std::unique_ptr<JournaledFolder> m_local;
    std::unique_ptr<LocalDataService> m_localService;
    std::unique_ptr<test::ServerThread> m_server;
    std::unique_ptr<RemoteDataService> m_remote;
};

// A custom main is needed because the class is run twice with different constructor arguments; the
// exit code is the sum of both runs' failures.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TstServerDifferential onFolder(TstServerDifferential::Store::Folder);
    TstServerDifferential onDatabase(TstServerDifferential::Store::Postgres);
    const int folderFailures = QTest::qExec(&onFolder, argc, argv);
    return folderFailures + QTest::qExec(&onDatabase, argc, argv);
}
#include "tst_server_differential.moc"

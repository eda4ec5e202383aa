/*
 * Tests how table changes are recorded, encoded and replayed. The Fixture class wires a
 * LocalDataService to a Sink, so each service request hands its row changes to the sink as one
 * ChangeSet. A set is encoded, decoded and applied with applyChanges to a second Fixture built the
 * same way, and the test checks that both end with the same rows and row ids. A sink that throws
 * must make the service return its error code and leave no trace of the request. Further tests
 * cover ClientTable rolling back recorded changes and ApplyChange refusing a change that does not
 * fit the table.
 */
#include "table_requests.h"
#include "statement_lines.h"
#include "test_support.h"

#include "data/change_recording.h"
#include "data/client_table.h"
#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "data/schema.h"
#include "data/table_error.h"
#include "data/table_layouts.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QTime>

using namespace krb;

namespace {

// A fixed time for the service clock, so two fixtures built apart stamp their rows alike and can
// be compared row by row.
const QDateTime kNow(QDate(2024, 5, 1), QTime(10, 20, 30));

// Keeps what it is given, or refuses it.
class Sink : public ChangeSink
{
public:
    // When refuse is set, it throws a TableError of kind File before keeping anything; the service
    // call then ends in its error code and its message reaches the errors packet. Otherwise a copy
    // of the set is kept in arrival order.
    void commit(const ChangeSet& changes) override
    {
        if (refuse) throw TableError(TableError::Kind::File, QStringLiteral("ディスクが一杯です"));
        sets.push_back(changes);
    }
    bool refuse = false;
    // One entry per commit; the tests expect exactly one entry per kept request.
    std::vector<ChangeSet> sets;
};

// Main tables with a few members, a slip of three lines and its number, behind a service.
struct Fixture
{
    // Declared before service, which is built from it in its member initializer.
    MainTables tables;
    LocalDataService service{tables};
    Sink sink;

    // Builds three members and one slip of three lines through the service itself, so the starting
    // rows, row ids and slip number come about as in use.
    Fixture()
    {
        tables.createAll();
        service.setClock([] { return kNow; });
        service.setChangeSink(&sink);
        QList<DataPacket> results;
        DataPacket errors;
        for (const char* abbr : {"山田", "田中", "鈴木"})
            service.call(requests::FindOrAddKaiin,
                         test::memberLookupRequest(QString::fromUtf8(abbr)), results, errors);
        service.call(requests::UpdateDempyo,
                     test::newSlipRequest(QStringLiteral("東京"), QStringLiteral("2024/05/01"),
                                          QStringLiteral("山田"), 3),
                     results, errors);
        // Drops the change sets of the setup requests, so a test sees only the sets of its own
        // calls.
        sink.sets.clear();
    }

    // Returns what service.call returns, service::kErrors on failure; the results are discarded
    // and the error rows go to the errors member.
    int call(const Request& request, const DataPacket& input)
    {
        QList<DataPacket> results;
        return service.call(request, input, results, errors);
    }
    DataPacket errors;
};

// Covers every RowChange kind across two tables: an insert whose values mix text, a null cell, a
// negative integer, a float and empty text; an update; a delete and an empty with no values.
ChangeSet sampleSet()
{
    ChangeSet set;
    TableChanges& t = set.changesOf(QStringLiteral("cdsMainKaiin"));
    t.rows.push_back({RowChange::Kind::Insert, 7,
                      {CellValue::ofText(QStringLiteral("会員")), CellValue{},
                       CellValue::ofInt(-42), CellValue::ofFloat(2.5), CellValue::ofText({})}});
    t.rows.push_back({RowChange::Kind::Update, 3, {CellValue::ofInt(1), CellValue{}}});
    t.rows.push_back({RowChange::Kind::Delete, 2, {}});
    set.changesOf(QStringLiteral("cdsMainKeisan")).rows.push_back({RowChange::Kind::Empty, 0, {}});
    return set;
}

}  // namespace

class TstChangeSet : public QObject
{
    Q_OBJECT

private slots:
    void encodingRoundTrips();
    void cutEncodingIsRefused();
    void requestChangesReplayOnACopy_data();
    void requestChangesReplayOnACopy();
    void unkeptRequestLeavesTablesAsTheyWere_data() { requestChangesReplayOnACopy_data(); }
    void unkeptRequestLeavesTablesAsTheyWere();
    void rollBackUndoesMixedChanges();
    void changeThatDoesNotFitIsRefused_data();
    void changeThatDoesNotFitIsRefused();
};

void TstChangeSet::encodingRoundTrips()
{
    const ChangeSet set = sampleSet();
    const ChangeSet back = ChangeSet::decode(set.encode());
    // Table names must come back in the order the set holds them, not only as a set.
    QCOMPARE(back.tableNames(), set.tableNames());
    QVERIFY(back == set);
    // An empty set also survives the round trip and decodes to an empty set.
    QVERIFY(ChangeSet::decode(ChangeSet().encode()).isEmpty());
}

void TstChangeSet::cutEncodingIsRefused()
{
    const QByteArray bytes = sampleSet().encode();
    // Every cut of the encoding is refused, from the empty array (n = 0) up to one byte short, so
    // no prefix decodes as a shorter set.
    for (qsizetype n = 0; n < bytes.size(); ++n)
        QVERIFY_THROWS_EXCEPTION(TableError, ChangeSet::decode(bytes.left(n)));
    // A byte past the end is refused too: decode has to use up its input exactly.
    QVERIFY_THROWS_EXCEPTION(TableError, ChangeSet::decode(bytes + '\0'));
}

void TstChangeSet::requestChangesReplayOnACopy_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<DataPacket>("input");
    // The names of the tables the request's change set must touch, in the set's order.
    QTest::addColumn<QStringList>("tables");
    const QString keisan = QStringLiteral("cdsMainKeisan");
    // A new slip of 25 lines changes the numbering table and then the statement table.
    QTest::newRow("new slip and its number")
        << requests::UpdateDempyo
        << test::newSlipRequest(QStringLiteral("東京"), QStringLiteral("2024/05/02"),
                                QStringLiteral("田中"), 25)
        << QStringList{QStringLiteral("cdsMainSaiban"), keisan};
    QTest::newRow("member registered")
        << requests::FindOrAddKaiin << test::memberLookupRequest(QStringLiteral("高橋"))
        << QStringList{"cdsMainKaiin"};
    QTest::newRow("member inserted")
        << requests::UpdateKaiin
        << test::memberCommitRequest("I", "00000009", QStringLiteral("伊藤"),
                                     QStringLiteral("伊藤"))
        << QStringList{"cdsMainKaiin"};
    QTest::newRow("member updated")
        << requests::UpdateKaiin
        << test::memberCommitRequest("U", "00000002", QStringLiteral("田中二郎"),
                                     QStringLiteral("田中"))
        << QStringList{"cdsMainKaiin"};
    QTest::newRow("member deleted")
        << requests::UpdateKaiin << test::memberCommitRequest("D", "00000001", QString(), QString())
        << QStringList{"cdsMainKaiin"};
    QTest::newRow("statements cleared")
        << requests::ClearKeisansyo << DataPacket() << QStringList{keisan};
}

void TstChangeSet::requestChangesReplayOnACopy()
{
    QFETCH(Request, request);
    QFETCH(DataPacket, input);
    QFETCH(QStringList, tables);
    // Both fixtures run the same setup with the same clock, so they start out equal, as the next
    // compare checks.
    Fixture done;
    Fixture copy;
    QCOMPARE(test::allRows(copy.tables), test::allRows(done.tables));

    QVERIFY(done.call(request, input) >= 0);
    // One request gives exactly one commit, however many tables and rows it touches.
    QCOMPARE(done.sink.sets.size(), size_t(1));
    const ChangeSet& set = done.sink.sets.front();
    QCOMPARE(set.tableNames(), tables);
    QVERIFY(ChangeSet::decode(set.encode()) == set);

    // The copy is given only what a decoded encoding holds, as it would be after a round trip
    // through storage.
    applyChanges(ChangeSet::decode(set.encode()), copy.tables.fileTables());
    QCOMPARE(test::allRows(copy.tables), test::allRows(done.tables));
    // The next row id must match as well; otherwise a later insert on the copy would take other
    // ids than on the original.
    for (qsizetype i = 0; i < 6; ++i) {
        QCOMPARE(copy.tables.fileTables()[i]->NextRowId(),
                 done.tables.fileTables()[i]->NextRowId());
    }
}

void TstChangeSet::unkeptRequestLeavesTablesAsTheyWere()
{
    QFETCH(Request, request);
    QFETCH(DataPacket, input);
    Fixture f;
    Fixture reference;
    // Each request is now refused at commit, after the service has already changed its tables.
    f.sink.refuse = true;
    // The refusal surfaces as the error code, and the sink's message is passed on in the errors
    // packet.
    QCOMPARE(f.call(request, input), int(service::kErrors));
    ClientTable errors;
    errors.SetData(f.errors);
    QVERIFY(errors.FieldByName(schema::errors::ErrorMsg)
                .AsString()
                .contains(QStringLiteral("ディスクが一杯です")));
    QCOMPARE(test::allRows(f.tables), test::allRows(reference.tables));

    // The undone request left no trace: the same request now does what it does on tables
    // that never saw it, with the same row ids.
    f.sink.refuse = false;
    QVERIFY(f.call(request, input) >= 0);
    QVERIFY(reference.call(request, input) >= 0);
    QCOMPARE(test::allRows(f.tables), test::allRows(reference.tables));
    // Equal change sets show that the request also took the same row ids as on tables that never
    // saw the refused attempt.
    QVERIFY(f.sink.sets == reference.sink.sets);
}

void TstChangeSet::rollBackUndoesMixedChanges()
{
    ClientTable t(QStringLiteral("cdsMainKeisan"), layouts::keisan().fields);
    t.CreateDataSet();
    t.SetIndexFieldNames(QStringLiteral("伝票番号;明細行番"));
    // Two lines share slip 000001, so the index on slip number and line number has equal slip
    // numbers to order.
    for (const char* slip : {"000003", "000001", "000002", "000001"})
        test::appendStatementLine(t, {QStringLiteral("東京"), QStringLiteral("2024/05/01"),
                                      QString::fromLatin1(slip), QStringLiteral("101")});
    // Deleting before recording starts leaves a used row id behind, so the rollback has to restore
    // a table with a gap.
    t.Delete();
    const QStringList before = test::columnValues(t, schema::keisan::DempyoNo);
    const uint64_t nextId = t.NextRowId();

    TableChanges changes;
    // Changes from here on are recorded into changes until RollBackRecording.
    t.StartRecording(&changes);
    t.First();
    t.Edit();
    t.FieldByName(schema::keisan::DempyoNo).SetAsString(QStringLiteral("000009"));
    t.Post();  // moves to the end
    t.Last();
    t.Delete();
    test::appendStatementLine(t, {QStringLiteral("東京"), QStringLiteral("2024/05/01"),
                                  QStringLiteral("000000"), QStringLiteral("101")});
    // Emptying is recorded as one change, not one per row: update, delete, insert, empty and
    // insert make the five below.
    t.EmptyDataSet();
    test::appendStatementLine(t, {QStringLiteral("大阪"), QStringLiteral("2024/05/01"),
                                  QStringLiteral("000005"), QStringLiteral("101")});
    QCOMPARE(changes.rows.size(), size_t(5));
    // Undoes all five in reverse, bringing back the rows the empty removed and the row ids the
    // inserts took.
    t.RollBackRecording();

    QCOMPARE(test::columnValues(t, schema::keisan::DempyoNo), before);
    QCOMPARE(t.NextRowId(), nextId);
    QVERIFY(!t.Recording());
    // Slip 000002 was never touched directly, yet it must be found again after the empty is
    // undone.
    QVERIFY(t.Locate(schema::keisan::DempyoNo, QStringLiteral("000002")));
}

void TstChangeSet::changeThatDoesNotFitIsRefused_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qulonglong>("row");
    QTest::addColumn<int>("values");
    // The table below has rows 0 and 1 with row 1 deleted, so the next row id is 2; -1 in the
    // values column means one value per field.
    QTest::newRow("insert with a used id") << int(RowChange::Kind::Insert) << 0ull << -1;
    // Row 5 would skip ids 2 to 4; an insert has to take the next row id.
    QTest::newRow("insert with a gap") << int(RowChange::Kind::Insert) << 5ull << -1;
    QTest::newRow("update of a missing row") << int(RowChange::Kind::Update) << 9ull << -1;
    QTest::newRow("update of a deleted row") << int(RowChange::Kind::Update) << 1ull << -1;
    // A delete with no values, so only the row's state causes the refusal.
    QTest::newRow("delete of a deleted row") << int(RowChange::Kind::Delete) << 1ull << 0;
    // Row 0 is present, but only two values are given.
    QTest::newRow("too few values") << int(RowChange::Kind::Update) << 0ull << 2;
}

void TstChangeSet::changeThatDoesNotFitIsRefused()
{
    QFETCH(int, kind);
    QFETCH(qulonglong, row);
    QFETCH(int, values);
    const FieldDefs fields = layouts::tanto().fields;
    ClientTable t(QStringLiteral("cdsMainTanto"), fields);
    t.CreateDataSet();
    test::fillTable(t, {{QStringLiteral("0001")}, {QStringLiteral("0002")}});
    t.Last();
    t.Delete();  // row 1
    const QStringList before = test::columnValues(t, fields.first().name);
    RowChange change{RowChange::Kind(kind), row, {}};
    // Sizes the values to the row's value count, or to the full field count when it is -1.
    change.values.resize(values < 0 ? size_t(fields.size()) : size_t(values));
    QVERIFY_THROWS_EXCEPTION(TableError, t.ApplyChange(change));
    // A refused change leaves the rows and the next row id as they were, with nothing partly
    // applied.
    QCOMPARE(test::columnValues(t, fields.first().name), before);
    QCOMPARE(t.NextRowId(), uint64_t(2));
}

QTEST_GUILESS_MAIN(TstChangeSet)
#include "tst_change_set.moc"

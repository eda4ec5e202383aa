/*
 * Exercises the master-data requests of LocalDataService: fetching whole masters, searching
 * members and products, registering a member after a failed search, committing a screen's edited
 * list, reporting failures and clearing tables. Service holds the main tables and the service with
 * a fixed operator and clock, so audit stamps in results can be compared as exact text. WorkList
 * replays what a master screen does with the working-row routines. It keeps a fetched list, an
 * untouched baseline and an edit row, and its list is what the update requests receive. Tests
 * build input packets with searchRow or a hand-filled ClientTable and compare tables through dump
 * and rowOf.
 */
#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "data/master_ops.h"
#include "data/schema.h"
#include "data/work_rows.h"
#include "test_support.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QTime>

#include <stdexcept>

using namespace krb;

namespace {

using Values = QList<std::pair<QString, QString>>;

// Fixed clock for every Service; kNowText is the form the tests expect that time to take in stamp
// fields.
const QDateTime kNow(QDate(2024, 3, 15), QTime(10, 20, 30));
const QString kNowText = QStringLiteral("2024/03/15 10:20:30");
const QString kUser = QStringLiteral("U00001");
const QString kPc = QStringLiteral("PC-01");

// Short aliases for schema field names; the work fields are the list number and the three marks a
// screen puts on list rows.
const QString kCode = schema::kaiin::KaiinCD;
const QString kName = schema::kaiin::KaiinNM;
const QString kAbbr = schema::kaiin::KaiinRyakusyo;
const QString kDeletedFlag = schema::audit::SakujoFlag;
const QString kCreatedAt = schema::audit::TorokuNichiji;
const QString kCreatedBy = schema::audit::TorokuTantoCD;
const QString kCreatedOn = schema::audit::TorokuPcNM;
const QString kUpdatedAt = schema::audit::KoshinNichiji;
const QString kUpdatedBy = schema::audit::KoshinTantoCD;
const QString kUpdatedOn = schema::audit::KoshinPcNM;
const QString kGyono = schema::work::GyoNo;
const QString kDeleteKb = schema::work::DeleteKB;
const QString kInsertKb = schema::work::InsertKB;
const QString kUpdateKb = schema::work::UpdateKB;

// The main tables behind a local data service with a fixed operator and clock.
class Service
{
public:
    // m_tables is declared before m_service, so it is built first and the service can be
    // constructed over it. The tables are created before the operator and clock are set.
    Service() : m_service(m_tables)
    {
        m_tables.createAll();
        m_service.setOperator({kUser, kPc});
        m_service.setClock([] { return kNow; });
    }

    MainTables& tables() { return m_tables; }
    ClientTable& members() { return m_tables.cdsMainKaiin; }

    // Returns what the service returns; as the tests here expect, that is the row count for
    // lookups, 0 for commits and clears, and service::kErrors on failure. Only m_results is
    // cleared; m_errors is passed in as it stands.
    int call(const Request& request, const DataPacket& input = {})
    {
        m_results.clear();
        return m_service.call(request, input, m_results, m_errors);
    }
    const QList<DataPacket>& results() const { return m_results; }
    // value(0) gives a default-constructed packet when the service produced none.
    DataPacket result() const { return m_results.value(0); }
    const DataPacket& errors() const { return m_errors; }

private:
    MainTables m_tables;
    LocalDataService m_service;
    QList<DataPacket> m_results;
    DataPacket m_errors;
};

// Fields not named keep whatever Append gives them; every value is set as text, whatever the field
// type.
void addRow(ClientTable& table, const Values& values)
{
    table.Append();
    for (const auto& [field, value] : values) table.FieldByName(field).SetAsString(value);
    table.Post();
}

// Changes the current row only, so callers position the table first.
void setValue(ClientTable& table, const QString& field, const QString& value)
{
    table.Edit();
    table.FieldByName(field).SetAsString(value);
    table.Post();
}

// One row of text conditions, as a screen's search row sends them.
DataPacket searchRow(const Values& values)
{
    // Every condition becomes a 50-wide text field, whatever its type in the master.
    FieldDefs fields;
    for (const auto& [field, value] : values) fields << FieldDef::text(field, 50);
    ClientTable t(QStringLiteral("cdsSearch"), fields);
    t.CreateDataSet();
    addRow(t, values);
    return t.GetData();
}

QStringList packetColumn(const DataPacket& packet, const QString& field)
{
    ClientTable t;
    t.SetData(packet);
    return test::columnValues(t, field);
}

// Every value of every row, for "nothing changed" comparisons.
QList<QStringList> dump(ClientTable& table)
{
    QList<QStringList> rows;
    // The bookmark is restored, so a dump leaves the current row where it was.
    const auto mark = table.GetBookmark();
    for (table.First(); !table.Eof(); table.Next()) {
        QStringList row;
        for (int i = 0; i < table.FieldCount(); ++i) row << table.Fields(i).AsString();
        rows << row;
    }
    table.GotoBookmark(mark);
    return rows;
}

QStringList rowOf(ClientTable& table, const QString& keyField, const QString& key)
{
    // Returns the first row whose key field has the value, or an empty list when none does; tests
    // use the empty list to check that a row is gone.
    for (const QStringList& row : dump(table))
        if (row.value(table.FieldByName(keyField).Index()) == key) return row;
    return {};
}

// A member as an earlier commit left it.
void addMember(ClientTable& members, const QString& code, const QString& name,
               const QString& abbr)
{
    // The stamps predate kNowText and name the test operator, so a test can tell a restamped row
    // from one left alone.
    addRow(members, {{kCode, code}, {kName, name}, {kAbbr, abbr}, {kDeletedFlag, "0"},
                     {kCreatedAt, "2024/01/10 09:00:00"}, {kCreatedBy, kUser}, {kCreatedOn, kPc},
                     {kUpdatedAt, "2024/02/01 12:00:00"}, {kUpdatedBy, kUser},
                     {kUpdatedOn, kPc}});
}

// What a master screen does with the working-row routines: the fetched list and its
// baseline, an edit row put back into the list, and removal of a list row.
class WorkList
{
public:
    // All three tables share the layout's fields, work fields included; take creates the edit
    // table on first use.
    explicit WorkList(const TableLayout& layout)
        : m_list(QStringLiteral("cdsDTL"), layout.fields),
          m_baseline(QStringLiteral("cdsDTL_ORG"), layout.fields),
          m_edit(QStringLiteral("cdsDTLE"), layout.fields)
    {
    }

    ClientTable& list() { return m_list; }

    void load(const DataPacket& packet)
    {
        // The baseline gets the same rows and is never edited, so put can recognise an edit that
        // was changed back.
        LoadWorkRows(packet, m_list, 1);
        LoadWorkRows(packet, m_baseline, 1);
    }

    // Takes list row no into the edit row; 0 starts a new, empty edit row.
    ClientTable& take(int no)
    {
        // The edit table holds one row at a time: it is emptied if it exists and created
        // otherwise.
        if (m_edit.Active()) m_edit.EmptyDataSet();
        else m_edit.CreateDataSet();
        if (no == 0) {
            m_edit.Append();
            m_edit.Post();
        } else {
            // Throws std::logic_error when no list row has that number.
            locate(no);
            CopyRow(m_list, m_edit, false);
        }
        return m_edit;
    }

    void put()
    {
        // A nonzero number found in the list means the edit row came from that list row; anything
        // else is a new row.
        const int no = m_edit.FieldByName(kGyono).AsInteger();
        if (no != 0 && m_list.Locate(kGyono, no)) {
            CopyRow(m_edit, m_list, true);
            // Rows added on the screen stay marked as inserts and never get the update mark.
            if (FlagSet(m_list, kInsertKb)) return;
            // The row counts as changed when the baseline has no row with that number or the
            // edited values differ from it.
            const bool changed = !m_baseline.Locate(kGyono, no) || RowDiffers(m_edit, m_baseline);
            m_list.Edit();
            // The mark is cleared when nothing changed, so an edit undone later leaves the row
            // unmarked. Only operator and PC are stamped here; the update time is left as it was.
            m_list.FieldByName(kUpdateKb).SetAsString(changed ? "1" : "");
            if (changed) {
                m_list.FieldByName(kUpdatedBy).SetAsString(kUser);
                m_list.FieldByName(kUpdatedOn).SetAsString(kPc);
            }
            m_list.Post();
            return;
        }
        m_edit.Edit();
        // A new row carries the operator and PC as both creator and updater; no times are set
        // here.
        for (const QString& f : {kCreatedBy, kUpdatedBy}) m_edit.FieldByName(f).SetAsString(kUser);
        for (const QString& f : {kCreatedOn, kUpdatedOn}) m_edit.FieldByName(f).SetAsString(kPc);
        m_edit.Post();
        // Counted before Append, so with three fetched rows the new one is number 4.
        const int count = m_list.RecordCount();
        m_list.Append();
        for (int i = 0; i < m_list.FieldCount(); ++i) {
            const Field f = m_list.Fields(i);
            // Fields starting with an underscore are not copied from the edit row; the list number
            // and insert mark are set just below.
            if (!f.FieldName().startsWith(u'_'))
                f.SetAsString(m_edit.FieldByName(f.FieldName()).AsString());
        }
        m_list.FieldByName(kInsertKb).SetAsString("1");
        m_list.FieldByName(kGyono).SetAsInteger(count + 1);
        m_list.Post();
    }

    void remove(int no)
    {
        locate(no);
        // A fetched row only has its delete mark toggled, so removing it twice undoes the removal.
        if (!FlagSet(m_list, kInsertKb)) {
            setValue(m_list, kDeleteKb, FlagSet(m_list, kDeleteKb) ? "" : "1");
            return;
        }
        // A row added on the screen is dropped outright, and every later number moves down by one:
        // with rows 1 to 4, removing 3 turns 4 into 3.
        m_list.Delete();
        for (m_list.First(); !m_list.Eof(); m_list.Next()) {
            const int n = m_list.FieldByName(kGyono).AsInteger();
            if (n > no) setValue(m_list, kGyono, QString::number(n - 1));
        }
    }

private:
    void locate(int no)
    {
        if (!m_list.Locate(kGyono, no)) throw std::logic_error("no list row with that number");
    }

    ClientTable m_list;
    ClientTable m_baseline;
    ClientTable m_edit;
};

}  // namespace

class TstMasterOps : public QObject
{
    Q_OBJECT

private slots:
    void getMasterReturnsEveryRowInIndexOrder_data();
    void getMasterReturnsEveryRowInIndexOrder();
    void findKaiin_data();
    void findKaiin();
    void findOrAddKaiinReturnsMatchesWithoutRegistering_data();
    void findOrAddKaiinReturnsMatchesWithoutRegistering();
    void findOrAddKaiinRegistersNextMember_data();
    void findOrAddKaiinRegistersNextMember();
    void findSyohin_data();
    void findSyohin();
    void getZeiritsuInUseTakesRowsInUse();
    void lookupsGiveEmptyResultOnFailure_data();
    void lookupsGiveEmptyResultOnFailure();
    void updateAppliesScreenEdits_data();
    void updateAppliesScreenEdits();
    void updateRowCases_data();
    void updateRowCases();
    void updateKaiinCommitIsAllOrNothing_data();
    void updateKaiinCommitIsAllOrNothing();
    void rowAddedThenRemovedNeverReachesTable();
    void rowChangedBackIsLeftAlone();
    void failedRequestGivesOneSysError_data();
    void failedRequestGivesOneSysError();
    void clearEmptiesOnlyItsTable_data();
    void clearEmptiesOnlyItsTable();
};

// Each master file with the request that fetches all of it; FindSyohin with no conditions serves
// as the product fetch.
void TstMasterOps::getMasterReturnsEveryRowInIndexOrder_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Request>("request");
    QTest::newRow("members") << QStringLiteral("会員マスタ.CDS") << requests::GetKaiinMaster;
    QTest::newRow("staff") << QStringLiteral("担当者マスタ.CDS") << requests::GetTantoMaster;
    QTest::newRow("products") << QStringLiteral("商品マスタ.CDS") << requests::FindSyohin;
    QTest::newRow("rates") << QStringLiteral("消費税マスタ.CDS") << requests::GetZeiritsuMaster;
}

void TstMasterOps::getMasterReturnsEveryRowInIndexOrder()
{
    QFETCH(QString, file);
    QFETCH(Request, request);
    Service s;
    ClientTable& table = *s.tables().tableForFile(file);
    // Keys are filled out of order, so the result's order must come from the index, not from
    // insertion.
    test::fillTable(table, {{"03"}, {"01"}, {"02"}});
    // A row flagged deleted is still a row of the table.
    table.First();
    setValue(table, kDeletedFlag, "1");
    const QString key = table.Fields(0).FieldName();

    // The count equals the rows returned, in one packet laid out like the file.
    QCOMPARE(s.call(request), 3);
    QCOMPARE(s.results().size(), 1);
    QVERIFY(sameLayout(s.result().fields(), layouts::layoutForFile(file)->fields));
    QCOMPARE(packetColumn(s.result(), key), (QStringList{"01", "02", "03"}));
    // Per the expected column, the flagged row is the one keyed 01, and it is still returned.
    QCOMPARE(packetColumn(s.result(), kDeletedFlag), (QStringList{"1", "", ""}));
}

void TstMasterOps::findKaiin_data()
{
    QTest::addColumn<QString>("abbr");
    QTest::addColumn<QStringList>("codes");
    // Two members share 山田 and only one comes back, the one with the lower code. The stored
    // abbreviation 田中 has a trailing space and matches a search padded with a space and a tab, so
    // both sides are trimmed. A full-width space is not trimmed. An empty search finds nothing,
    // while blanks find the member whose abbreviation is empty.
    QTest::newRow("first in code order") << QStringLiteral("山田") << QStringList{"00000001"};
    QTest::newRow("trimmed on both sides")
        << QStringLiteral(" 田中\t") << QStringList{"00000002"};
    QTest::newRow("name does not count") << QStringLiteral("山田商店") << QStringList{};
    QTest::newRow("full-width space is text") << QStringLiteral("山田　") << QStringList{};
    QTest::newRow("unknown") << QStringLiteral("佐藤") << QStringList{};
    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("blank matches a blank abbreviation")
        << QStringLiteral("  ") << QStringList{"00000004"};
}

void TstMasterOps::findKaiin()
{
    QFETCH(QString, abbr);
    QFETCH(QStringList, codes);
    Service s;
    addMember(s.members(), "00000003", QStringLiteral("山田工業"), QStringLiteral("山田"));
    addMember(s.members(), "00000001", QStringLiteral("山田商店"), QStringLiteral("山田"));
    addMember(s.members(), "00000002", QStringLiteral("田中一郎"), QStringLiteral("田中 "));
    addMember(s.members(), "00000004", QStringLiteral("空白"), QString());

    // The returned count must match the expected codes, and the result must have the full member
    // layout.
    QCOMPARE(s.call(requests::FindKaiin, searchRow({{kAbbr, abbr}})), int(codes.size()));
    QCOMPARE(packetColumn(s.result(), kCode), codes);
    QVERIFY(sameLayout(s.result().fields(), layouts::kaiin().fields));
}

void TstMasterOps::findOrAddKaiinReturnsMatchesWithoutRegistering_data()
{
    QTest::addColumn<QString>("abbr");
    QTest::addColumn<QStringList>("codes");
    // Unlike FindKaiin, a match on abbreviation or on name counts, and every match comes back in
    // code order: 田中 is 00000002's abbreviation and 00000005's name.
    QTest::newRow("abbreviation") << QStringLiteral("鈴木") << QStringList{"00000041"};
    QTest::newRow("name only") << QStringLiteral("佐藤商店") << QStringList{"00000001"};
    QTest::newRow("one's abbreviation, another's name")
        << QStringLiteral("田中") << QStringList{"00000002", "00000005"};
    QTest::newRow("trimmed") << QStringLiteral(" 鈴木 ") << QStringList{"00000041"};
    // A blank search matches 00000009, whose abbreviation is one space, so trimming applies to
    // both sides here too; an empty search matches nothing.
    QTest::newRow("blank matches a blank abbreviation, registers nothing")
        << QStringLiteral("  ") << QStringList{"00000009"};
    QTest::newRow("empty") << QString() << QStringList{};
}

void TstMasterOps::findOrAddKaiinReturnsMatchesWithoutRegistering()
{
    QFETCH(QString, abbr);
    QFETCH(QStringList, codes);
    Service s;
    addMember(s.members(), "00000041", QStringLiteral("鈴木商会"), QStringLiteral("鈴木"));
    addMember(s.members(), "00000005", QStringLiteral("田中"), QStringLiteral("田中S"));
    addMember(s.members(), "00000002", QStringLiteral("田中一郎"), QStringLiteral("田中"));
    addMember(s.members(), "00000001", QStringLiteral("佐藤商店"), QStringLiteral("佐藤"));
    addMember(s.members(), "00000009", QStringLiteral("空白"), QStringLiteral(" "));
    // Snapshot to prove that no search against this table registers a member.
    const QList<QStringList> before = dump(s.members());

    QCOMPARE(s.call(requests::FindOrAddKaiin, searchRow({{kAbbr, abbr}})), int(codes.size()));
    QCOMPARE(packetColumn(s.result(), kCode), codes);
    QCOMPARE(dump(s.members()), before);
}

void TstMasterOps::findOrAddKaiinRegistersNextMember_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("newCode");  // empty: nothing registered
    // The new code follows the greatest existing one, compared as text, keeping its width and
    // prefix. 00000041 gives 00000042, and A0000009 outranks 00000099 as text, giving A0000010. In
    // the next row AB99 is greatest as text and AB000100 is already taken, so AB000101 is
    // expected. After 99999999 there is no next code and nothing is registered.
    QTest::newRow("after 00000041") << QStringList{"00000041", "00000001"} << "00000042";
    QTest::newRow("first member") << QStringList{} << "00000001";
    QTest::newRow("greatest code as text") << QStringList{"00000099", "A0000009"} << "A0000010";
    QTest::newRow("code in use skipped") << QStringList{"AB99", "AB000100"} << "AB000101";
    QTest::newRow("no code left") << QStringList{"99999999"} << "";
}

void TstMasterOps::findOrAddKaiinRegistersNextMember()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, newCode);
    Service s;
    for (const QString& code : existing)
        addMember(s.members(), code, QStringLiteral("会員") + code, code);
    QStringList codesAfter = existing;
    if (!newCode.isEmpty()) codesAfter << newCode;
    codesAfter.sort();
    // No existing member matches 山田, since the names are 会員 plus the code and the abbreviations
    // are the codes, so the call must register.
    const DataPacket request = searchRow({{kAbbr, QStringLiteral(" 山田 ")}});

    const int expected = newCode.isEmpty() ? 0 : 1;
    QCOMPARE(s.call(requests::FindOrAddKaiin, request), expected);
    QCOMPARE(test::columnValues(s.members(), kCode), codesAfter);
    if (newCode.isEmpty()) {
        QCOMPARE(s.result().rowCount(), 0);
        return;
    }
    // Expected row: the code, then name and abbreviation both set to the trimmed search text, and
    // not deleted. It is stamped now, with "ZENKEN" and "SERVER" as creator and updater rather
    // than the service's operator and PC. The last four fields, list number and marks, stay empty.
    const QStringList registered{newCode, QStringLiteral("山田"), QStringLiteral("山田"), "0",
                                 kNowText, "ZENKEN", "SERVER", kNowText, "ZENKEN", "SERVER",
                                 "", "", "", ""};
    QCOMPARE(rowOf(s.members(), kCode, newCode), registered);
    ClientTable result;
    result.SetData(s.result());
    // The result packet holds exactly the registered row.
    QCOMPARE(dump(result), QList<QStringList>{registered});

    // Asked again, the member is found rather than registered twice.
    QCOMPARE(s.call(requests::FindOrAddKaiin, request), 1);
    QCOMPARE(packetColumn(s.result(), kCode), QStringList{newCode});
    // Still one row per expected code: the second call added nothing.
    QCOMPARE(s.members().RecordCount(), int(codesAfter.size()));
}

void TstMasterOps::findSyohin_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("abbr");
    QTest::addColumn<QStringList>("codes");
    const QString pot = QStringLiteral("壺");
    // An abbreviation condition matches that member's products, trimmed on both sides, plus every
    // memberless product. Code and name must also match when given, and the name is compared
    // untrimmed.
    QTest::newRow("no conditions")
        << "" << "" << "" << QStringList{"000001", "000002", "000003", "000004", "000005"};
    QTest::newRow("A's and memberless, not B's")
        << "" << "" << "A" << QStringList{"000001", "000003", "000004", "000005"};
    QTest::newRow("B's and memberless") << "" << "" << "B"
                                        << QStringList{"000002", "000003", "000004"};
    QTest::newRow("abbreviation trimmed")
        << "" << "" << " A" << QStringList{"000001", "000003", "000004", "000005"};
    QTest::newRow("unknown member: memberless only") << "" << "" << "C"
                                                     << QStringList{"000003", "000004"};
    QTest::newRow("code") << "000002" << "" << "" << QStringList{"000002"};
    QTest::newRow("code of another member") << "000002" << "" << "A" << QStringList{};
    QTest::newRow("name") << "" << pot << "" << QStringList{"000001", "000005"};
    QTest::newRow("name is not trimmed") << "" << (pot + " ") << "" << QStringList{};
    QTest::newRow("name and member") << "" << pot << "B" << QStringList{};
}

void TstMasterOps::findSyohin()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, abbr);
    QFETCH(QStringList, codes);
    Service s;
    ClientTable& products = s.tables().cdsMainSyohn;
    const QString productCode = schema::syohin::SyohinCD;
    QTest::newRow("blank abbreviation: memberless only") << ""
                                                         << ""
                                                         << "  " << QStringList{"000003", "000004"};
    const QString productName = schema::syohin::SyohinNM;
    // Stored abbreviations: A with and without a trailing space, B, and two memberless products,
    // one empty and one a single space.
    const QList<QStringList> rows{{"000005", QStringLiteral("壺"), "A "},
                                  {"000001", QStringLiteral("壺"), "A"},
                                  {"000002", QStringLiteral("皿"), "B"},
                                  {"000003", QStringLiteral("掛軸"), ""},
                                  {"000004", QStringLiteral("茶碗"), " "}};
    for (const QStringList& r : rows)
        addRow(products, {{productCode, r[0]}, {productName, r[1]}, {kAbbr, r[2]}});

    const DataPacket request =
        searchRow({{productCode, code}, {productName, name}, {kAbbr, abbr}});
    QCOMPARE(s.call(requests::FindSyohin, request), int(codes.size()));
    QCOMPARE(packetColumn(s.result(), productCode), codes);
}

// With an empty table the result is an empty packet and the count is 0.
void TstMasterOps::getZeiritsuInUseTakesRowsInUse()
{
    Service s;
    QCOMPARE(s.call(requests::GetZeiritsuInUse), 0);
    QCOMPARE(s.result().rowCount(), 0);

    // Rows whose second value is "1" count as in use; "0" and empty do not. The result comes in
    // key order: 01 with 8, then 03 with 10.
    test::fillTable(s.tables().cdsMainZeikn,
                    {{"03", "1", "10"}, {"01", "1", "8"}, {"02", "0", "5"}, {"04", "", "3"}});
    QCOMPARE(s.call(requests::GetZeiritsuInUse), 2);
    QCOMPARE(packetColumn(s.result(), schema::zeiritsu::GyoBango), (QStringList{"01", "03"}));
    QCOMPARE(packetColumn(s.result(), schema::zeiritsu::Zeiritsu), (QStringList{"8", "10"}));
}

void TstMasterOps::lookupsGiveEmptyResultOnFailure_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Request>("request");
    QTest::newRow("FindKaiin") << QStringLiteral("会員マスタ.CDS") << requests::FindKaiin;
    QTest::newRow("FindOrAddKaiin") << QStringLiteral("会員マスタ.CDS") << requests::FindOrAddKaiin;
    QTest::newRow("FindSyohin") << QStringLiteral("商品マスタ.CDS") << requests::FindSyohin;
    QTest::newRow("GetZeiritsuInUse")
        << QStringLiteral("消費税マスタ.CDS") << requests::GetZeiritsuInUse;
}

// A closed table stands for any failure while the result is built.
void TstMasterOps::lookupsGiveEmptyResultOnFailure()
{
    QFETCH(QString, file);
    QFETCH(Request, request);
    Service s;
    s.tables().tableForFile(file)->Close();
    const DataPacket conditions = searchRow({{kAbbr, QStringLiteral("山田")}});

    // Failure still yields one result packet: it is empty but has the file's layout, the count is
    // 0 and there are no error rows.
    QCOMPARE(s.call(request, conditions), 0);
    QCOMPARE(s.results().size(), 1);
    QCOMPARE(s.result().rowCount(), 0);
    QVERIFY(sameLayout(s.result().fields(), layouts::layoutForFile(file)->fields));
    QCOMPARE(s.errors().rowCount(), 0);
}

// For each master, the request that fetches it, the one that commits a list to it, and two text
// fields the test edits.
void TstMasterOps::updateAppliesScreenEdits_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Request>("fetch");
    QTest::addColumn<Request>("update");
    QTest::addColumn<QString>("first");   // two text fields the screen edits
    QTest::addColumn<QString>("second");
    QTest::newRow("UpdateKaiin") << QStringLiteral("会員マスタ.CDS") << requests::GetKaiinMaster
                                 << requests::UpdateKaiin << kName << kAbbr;
    QTest::newRow("UpdateTanto") << QStringLiteral("担当者マスタ.CDS") << requests::GetTantoMaster
                                 << requests::UpdateTanto << QString(schema::tanto::TantoNM)
                                 << QString(schema::tanto::TantoRyakusyo);
    QTest::newRow("UpdateSyohin") << QStringLiteral("商品マスタ.CDS") << requests::FindSyohin
                                  << requests::UpdateSyohin << QString(schema::syohin::SyohinNM)
                                  << kAbbr;
    QTest::newRow("UpdateZeiritsu")
        << QStringLiteral("消費税マスタ.CDS") << requests::GetZeiritsuMaster
        << requests::UpdateZeiritsu << QString(schema::zeiritsu::Zeiritsu)
        << QString(schema::zeiritsu::KaishiBi);
}

// The screen changes row 02, deletes 03 and adds 01; 04 stays as it was.
void TstMasterOps::updateAppliesScreenEdits()
{
    QFETCH(QString, file);
    QFETCH(Request, fetch);
    QFETCH(Request, update);
    QFETCH(QString, first);
    QFETCH(QString, second);
    Service s;
    ClientTable& table = *s.tables().tableForFile(file);
    const QString key = table.Fields(0).FieldName();
    const int firstAt = table.FieldByName(first).Index();
    // Stored rows carry old stamps by OLD on OLDPC, so the checks can see which stamps a commit
    // replaced.
    for (const QString k : {"02", "03", "04"}) {
        addRow(table, {{key, k}, {first, "a" + k}, {second, "b" + k}, {kDeletedFlag, "0"},
                       {kCreatedAt, "2024/01/10 09:00:00"}, {kCreatedBy, "OLD"},
                       {kCreatedOn, "OLDPC"}, {kUpdatedAt, "2024/02/01 12:00:00"},
                       {kUpdatedBy, "OLD"}, {kUpdatedOn, "OLDPC"}});
    }
    const QStringList untouched = rowOf(table, key, "04");

    WorkList screen(*layouts::layoutForFile(file));
    // The list is numbered in key order, so list row 1 is 02 and row 2 is 03.
    QCOMPARE(s.call(fetch), 3);
    screen.load(s.result());
    setValue(screen.take(1), first, "c02");
    screen.put();
    screen.remove(2);
    // The added row becomes list row 4, after three fetched rows.
    ClientTable& added = screen.take(0);
    added.Edit();
    added.FieldByName(key).SetAsString("01");
    added.FieldByName(first).SetAsString("a01");
    added.FieldByName(second).SetAsString("b01");
    added.Post();
    screen.put();

    // A commit that goes through returns 0.
    QCOMPARE(s.call(update, screen.list().GetData()), 0);

    // The commit must leave the table with its layout's index.
    QCOMPARE(table.IndexFieldNames(), layouts::layoutForFile(file)->indexNames);
    QCOMPARE(test::columnValues(table, key), (QStringList{"01", "02", "04"}));
    const int audit = table.FieldByName(kDeletedFlag).Index();
    // レコード削除フラグ, 登録日時, 登録担当者, 登録PC, 更新日時, 更新担当者, 更新PC, _GYONO,
    // and the three flags.
    QCOMPARE(rowOf(table, key, "01").mid(audit),
             (QStringList{"0", "", kUser, kPc, kNowText, kUser, kPc, "4", "", "", ""}));
    QCOMPARE(rowOf(table, key, "01").value(firstAt), QStringLiteral("a01"));
    // Changed row: the creation stamps survive and updater and PC become kUser and kPc. The update
    // time is the one the screen sent back, not now.
    QCOMPARE(rowOf(table, key, "02").mid(audit),
             (QStringList{"0", "2024/01/10 09:00:00", "OLD", "OLDPC", "2024/02/01 12:00:00",
                          kUser, kPc, "1", "", "", ""}));
    QCOMPARE(rowOf(table, key, "02").value(firstAt), QStringLiteral("c02"));
    // Row 04 was sent unmarked and is not written, not even its list number.
    QCOMPARE(rowOf(table, key, "04"), untouched);
}

void TstMasterOps::updateRowCases_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("flags");  // _DELETEKB, _INSERTKB, _UPDATEKB
    QTest::addColumn<QStringList>("codesAfter");
    // The row of code afterwards: 会員名, レコード削除フラグ, 更新日時, 更新担当者コード.
    QTest::addColumn<QStringList>("row");
    // The stored member is flagged deleted and has old stamps; the sent row renames it and carries
    // the screen's own update time and user.
    const QString sent = QStringLiteral("佐藤本店");
    const QStringList stored{QStringLiteral("佐藤商店"), "1", "2024/02/01 12:00:00", "OLD"};
    const QStringList changed{sent, "0", "2024/02/02 08:00:00", "SCREEN"};
    // The update mark replaces the stored values with the sent ones, screen stamps included, and
    // clears the stored deleted flag; it also beats a delete mark on the same row. A delete mark
    // alone removes the row, and only "1" counts as a mark. Marks on a key that is not stored
    // change nothing. An insert is stamped now by the service's operator instead of carrying the
    // screen's stamps.
    QTest::newRow("changed") << "00000001" << QStringList{"", "", "1"}
                             << QStringList{"00000001"} << changed;
    QTest::newRow("changed and deleted: changed wins") << "00000001" << QStringList{"1", "", "1"}
                                                       << QStringList{"00000001"} << changed;
    QTest::newRow("deleted") << "00000001" << QStringList{"1", "", ""} << QStringList{}
                             << QStringList{};
    QTest::newRow("unmarked row left alone") << "00000001" << QStringList{"", "", ""}
                                             << QStringList{"00000001"} << stored;
    QTest::newRow("only 1 marks") << "00000001" << QStringList{"0", "X", "2"}
                                  << QStringList{"00000001"} << stored;
    QTest::newRow("change of an unknown key skipped") << "00000009" << QStringList{"", "", "1"}
                                                      << QStringList{"00000001"} << QStringList{};
    QTest::newRow("deletion of an unknown key") << "00000009" << QStringList{"1", "", ""}
                                                << QStringList{"00000001"} << QStringList{};
    QTest::newRow("added, stamped now by the operator")
        << "00000002" << QStringList{"", "1", ""} << QStringList{"00000001", "00000002"}
        << QStringList{sent, "0", kNowText, kUser};
}

void TstMasterOps::updateRowCases()
{
    QFETCH(QString, code);
    QFETCH(QStringList, flags);
    QFETCH(QStringList, codesAfter);
    QFETCH(QStringList, row);
    Service s;
    addRow(s.members(), {{kCode, "00000001"}, {kName, QStringLiteral("佐藤商店")},
                         {kAbbr, QStringLiteral("佐藤")}, {kDeletedFlag, "1"},
                         {kUpdatedAt, "2024/02/01 12:00:00"}, {kUpdatedBy, "OLD"}});
    ClientTable list(QStringLiteral("cdsDTL"), layouts::kaiin().fields);
    list.CreateDataSet();
    addRow(list, {{kCode, code}, {kName, QStringLiteral("佐藤本店")},
                  {kAbbr, QStringLiteral("佐藤本")}, {kUpdatedAt, "2024/02/02 08:00:00"},
                  {kUpdatedBy, "SCREEN"}, {kGyono, "1"}, {kDeleteKb, flags[0]},
                  {kInsertKb, flags[1]}, {kUpdateKb, flags[2]}});

    QCOMPARE(s.call(requests::UpdateKaiin, list.GetData()), 0);

    QCOMPARE(test::columnValues(s.members(), kCode), codesAfter);
    const QStringList after = rowOf(s.members(), kCode, code);
    if (row.isEmpty()) {
        QVERIFY(after.isEmpty());
        return;
    }
    ClientTable& m = s.members();
    // Values are read by field position in the stored row; a missing row gives empty strings.
    auto at = [&](const QString& f) { return after.value(m.FieldByName(f).Index()); };
    QCOMPARE((QStringList{at(kName), at(kDeletedFlag), at(kUpdatedAt), at(kUpdatedBy)}), row);
    // A row written from the list must not keep its marks in the table.
    if (row.first() == QStringLiteral("佐藤本店")) {
        for (const QString& flag : {kDeleteKb, kInsertKb, kUpdateKb}) QVERIFY(at(flag).isEmpty());
    }
}

void TstMasterOps::updateKaiinCommitIsAllOrNothing_data()
{
    // Rows sent: mark (U changed, D deleted, I added), code, name, abbreviation.
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("codesAfter");  // when the commit went through
    // Abbreviations must stay unique across stored rows and rows earlier in the same commit: here
    // 00000003 takes 山田, which 00000001 still holds after its change. Any clash rejects the whole
    // commit, including the valid change and deletion sent before it.
    QTest::newRow("abbreviation already stored")
        << QList<QStringList>{{"U", "00000001", QStringLiteral("山田本店"), QStringLiteral("山田")},
                              {"D", "00000002", QStringLiteral("田中一郎"), QStringLiteral("田中")},
                              {"I", "00000003", QStringLiteral("山田太郎"), QStringLiteral("山田")}}
        << int(service::kErrors) << QStringList{};
    QTest::newRow("abbreviation added earlier in the commit")
        << QList<QStringList>{{"I", "00000003", QStringLiteral("佐藤"), QStringLiteral("佐藤")},
                              {"I", "00000004", QStringLiteral("佐藤次郎"), QStringLiteral("佐藤")}}
        << int(service::kErrors) << QStringList{};
    QTest::newRow("abbreviation taken by a change earlier in the commit")
        << QList<QStringList>{{"U", "00000002", QStringLiteral("田中一郎"), QStringLiteral("鈴木")},
                              {"I", "00000003", QStringLiteral("鈴木"), QStringLiteral("鈴木")}}
        << int(service::kErrors) << QStringList{};
    // A deletion earlier in the commit frees its abbreviation for a later insert; a repeated name
    // alone is no clash.
    QTest::newRow("abbreviation freed earlier in the commit")
        << QList<QStringList>{{"D", "00000002", QStringLiteral("田中一郎"), QStringLiteral("田中")},
                              {"I", "00000003", QStringLiteral("田中花子"), QStringLiteral("田中")}}
        << 0 << QStringList{"00000001", "00000003"};
    QTest::newRow("same name, other abbreviation")
        << QList<QStringList>{{"I", "00000003", QStringLiteral("山田商店"), QStringLiteral("山田2")}}
        << 0 << QStringList{"00000001", "00000002", "00000003"};
}

void TstMasterOps::updateKaiinCommitIsAllOrNothing()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, result);
    QFETCH(QStringList, codesAfter);
    Service s;
    addMember(s.members(), "00000001", QStringLiteral("山田商店"), QStringLiteral("山田"));
    addMember(s.members(), "00000002", QStringLiteral("田中一郎"), QStringLiteral("田中"));
    const QList<QStringList> before = dump(s.members());
    ClientTable list(QStringLiteral("cdsDTL"), layouts::kaiin().fields);
    list.CreateDataSet();
    const QHash<QString, QString> flagOf{{"U", kUpdateKb}, {"D", kDeleteKb}, {"I", kInsertKb}};
    for (const QStringList& r : rows)
        addRow(list, {{kCode, r[1]}, {kName, r[2]}, {kAbbr, r[3]}, {flagOf[r[0]], "1"}});

    QCOMPARE(s.call(requests::UpdateKaiin, list.GetData()), result);

    // A rejected commit must leave every stored value as before.
    if (result == service::kErrors) QCOMPARE(dump(s.members()), before);
    else QCOMPARE(test::columnValues(s.members(), kCode), codesAfter);
}

void TstMasterOps::rowAddedThenRemovedNeverReachesTable()
{
    Service s;
    ClientTable& staff = s.tables().cdsMainTanto;
    const QString key = schema::tanto::TantoCD;
    const QString name = schema::tanto::TantoNM;
    test::fillTable(staff, {{"0001", QStringLiteral("青木")}, {"0002", QStringLiteral("石井")}});
    WorkList screen(layouts::tanto());
    // The fetch count is not checked; only the result packet is used.
    s.call(requests::GetTantoMaster);
    screen.load(s.result());
    // The two new staff members become list rows 3 and 4.
    for (const QString k : {"0003", "0004"}) {
        ClientTable& edit = screen.take(0);
        edit.Edit();
        edit.FieldByName(key).SetAsString(k);
        edit.FieldByName(name).SetAsString(QStringLiteral("新人") + k);
        edit.Post();
        screen.put();
    }
    // Removing row 3 drops 0003 from the list outright and renumbers 0004 to 3.
    screen.remove(3);
    QCOMPARE(test::columnValues(screen.list(), key), (QStringList{"0001", "0002", "0004"}));
    QCOMPARE(test::columnValues(screen.list(), kGyono), (QStringList{"1", "2", "3"}));

    QCOMPARE(s.call(requests::UpdateTanto, screen.list().GetData()), 0);

    // 0003 never reaches the table, and 0004 is stored with the list number it had when sent.
    QCOMPARE(test::columnValues(staff, key), (QStringList{"0001", "0002", "0004"}));
    const int gyonoAt = staff.FieldByName(kGyono).Index();
    QCOMPARE(rowOf(staff, key, "0004").value(gyonoAt), QStringLiteral("3"));
}

void TstMasterOps::rowChangedBackIsLeftAlone()
{
    Service s;
    addMember(s.members(), "00000001", QStringLiteral("佐藤商店"), QStringLiteral("佐藤"));
    addMember(s.members(), "00000002", QStringLiteral("田中一郎"), QStringLiteral("田中"));
    const QStringList first = rowOf(s.members(), kCode, "00000001");
    WorkList screen(layouts::kaiin());
    s.call(requests::GetKaiinMaster);
    screen.load(s.result());

    // Changing the name sets the update mark; putting the original back clears it again through
    // the baseline comparison in put.
    setValue(screen.take(1), kName, QStringLiteral("佐藤本店"));
    screen.put();
    QVERIFY(FlagSet(screen.list(), kUpdateKb));
    setValue(screen.take(1), kName, QStringLiteral("佐藤商店"));
    screen.put();
    QVERIFY(!FlagSet(screen.list(), kUpdateKb));
    // Only 00000002 is sent as changed.
    setValue(screen.take(2), kName, QStringLiteral("田中二郎"));
    screen.put();

    QCOMPARE(s.call(requests::UpdateKaiin, screen.list().GetData()), 0);

    // Left alone: not even the list number the row had reaches the table.
    QCOMPARE(rowOf(s.members(), kCode, "00000001"), first);
    QCOMPARE(rowOf(s.members(), kCode, "00000002").value(1), QStringLiteral("田中二郎"));
}

void TstMasterOps::failedRequestGivesOneSysError_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<bool>("listLacksAField");
    // Two requests the service does not know, and a staff commit whose list lacks fields of the
    // staff layout.
    QTest::newRow("unknown program") << Request("GTN9999", "0100") << false;
    QTest::newRow("unknown code") << Request("GTN1200", "0999") << false;
    QTest::newRow("commit list lacking a field") << requests::UpdateTanto << true;
}

void TstMasterOps::failedRequestGivesOneSysError()
{
    QFETCH(Request, request);
    QFETCH(bool, listLacksAField);
    Service s;
    ClientTable& staff = s.tables().cdsMainTanto;
    const QString key = schema::tanto::TantoCD;
    const QString name = schema::tanto::TantoNM;
    test::fillTable(staff, {{"0001", QStringLiteral("青木")}, {"0002", QStringLiteral("石井")}});
    const QList<QStringList> before = dump(staff);
    DataPacket input;
    if (listLacksAField) {
        // The deletion would go through; the change cannot be copied, so neither applies.
        ClientTable list(QStringLiteral("cdsDTL"),
                         {FieldDef::text(key, 4), FieldDef::text(name, 50),
                          FieldDef::text(kDeleteKb, 1), FieldDef::text(kUpdateKb, 1)});
        // The first row has only three values, so it is marked deleted but not changed; the second
        // is marked changed.
        test::fillTable(list, {{"0001", QStringLiteral("青木"), "1"},
                               {"0002", QStringLiteral("石井二"), "", "1"}});
        input = list.GetData();
    }

    // Each failure gives kErrors, exactly one error row whose code starts with SYS, and an
    // unchanged table.
    QCOMPARE(s.call(request, input), int(service::kErrors));

    QCOMPARE(s.errors().rowCount(), 1);
    QVERIFY(packetColumn(s.errors(), schema::errors::ErrorCD).first().startsWith("SYS"));
    QCOMPARE(dump(staff), before);
}

void TstMasterOps::clearEmptiesOnlyItsTable_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("file");
    QTest::newRow("ClearKaiin") << requests::ClearKaiin << QStringLiteral("会員マスタ.CDS");
    QTest::newRow("ClearTanto") << requests::ClearTanto << QStringLiteral("担当者マスタ.CDS");
    QTest::newRow("ClearSyohin") << requests::ClearSyohin << QStringLiteral("商品マスタ.CDS");
    QTest::newRow("ClearZeiritsu") << requests::ClearZeiritsu << QStringLiteral("消費税マスタ.CDS");
    QTest::newRow("ClearKeisansyo")
        << requests::ClearKeisansyo << QStringLiteral("計算書データ.CDS");
}

void TstMasterOps::clearEmptiesOnlyItsTable()
{
    QFETCH(Request, request);
    QFETCH(QString, file);
    Service s;
    // Every file table gets two rows, so a count of 0 can only come from the clear.
    for (ClientTable* t : s.tables().fileTables()) test::fillTable(*t, {{"1"}, {"2"}});

    QCOMPARE(s.call(request), 0);

    // Other tables keep both rows, and every table, the cleared one too, stays open.
    for (ClientTable* t : s.tables().fileTables()) {
        const bool cleared = t == s.tables().tableForFile(file);
        QCOMPARE(t->RecordCount(), cleared ? 0 : 2);
        QVERIFY(t->Active());
    }
    // The cleared table must have its layout's index again.
    QCOMPARE(s.tables().tableForFile(file)->IndexFieldNames(),
             layouts::layoutForFile(file)->indexNames);
}

QTEST_GUILESS_MAIN(TstMasterOps)
#include "tst_master_ops.moc"

/*
 * Tests LocalDataService's slip requests against in-memory MainTables: the organizer list with
 * first and last slip dates (GetShusaiIchiran), slip numbers and slip lines under a condition row
 * (GetDempyoNoIchiran, GetUriageMeisai), and saves of flagged working lines (UpdateDempyo).
 * Helpers write lines into the statement table cdsMainKeisan, build one-row condition packets and
 * working tables, and read each result packet back as "|"-joined strings, so every case compares
 * plain string lists. Before each test, init rebuilds the tables and the service with a fixed
 * operator and clock, so the audit stamps can be checked exactly. Several cases also run in entry
 * order: they clear the index and then ask for the organizer list, because that call leaves the
 * table ordered by organizer alone.
 */
#include "data/change_set.h"
#include "data/local_data_service.h"
#include "data/main_tables.h"
#include "data/schema.h"
#include "data/table_error.h"
#include "data/table_layouts.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QTest>
#include <QTime>

using namespace krb;

namespace {

// Fixed instant that init hands to the service as its clock, so the update stamp on inserted lines
// can be compared with this value exactly.
const QDateTime kNow(QDate(2024, 5, 1), QTime(10, 20, 30));
// Operator user and PC given to setOperator in init; the tests expect inserted lines to carry them
// in KoshinTantoCD and KoshinPcNM.
const QString kUser = QStringLiteral("U00001");
const QString kPc = QStringLiteral("PC01");

// A slip line written "主催名|伝票日付|会員名略称|伝票番号|明細行番", optionally followed
// by "|金額". Blanks inside the parts are kept.
struct Line
{
    // amount stays "1000" unless the text has a sixth part, which is why dumped lines written
    // without an amount end in "|1000".
    QString organizer, date, seller, slipNo, lineNo, amount = QStringLiteral("1000");

    // Indexes p[0] to p[4] without a size check, so the text must contain at least four '|'
    // separators.
    static Line parse(const QString& text)
    {
        // split keeps empty parts, so "A||山田|000002|101" gives an empty date; the "line without a
        // date" case depends on this.
        const QStringList p = text.split(u'|');
        // Aggregate initialisation leaves amount at its default; only a sixth part replaces it.
        Line l{p[0], p[1], p[2], p[3], p[4]};
        if (p.size() > 5) l.amount = p[5];
        return l;
    }
};

// Writes through SetAsString, so the field's own type decides how the text is stored.
void setText(ClientTable& t, const QString& field, const QString& value)
{
    t.FieldByName(field).SetAsString(value);
}

// Appends a line with its seller, buyer, product and staff columns filled.
void appendLine(ClientTable& t, const Line& l, const QMap<QString, QString>& extra = {})
{
    // Append opens a pending row, the setText calls fill it, and Post commits it; a column not set
    // here is left empty.
    t.Append();
    setText(t, schema::keisan::ShusaiNM, l.organizer);
    setText(t, schema::keisan::DempyoBi, l.date);
    setText(t, schema::keisan::KaiinRyakusyo, l.seller);
    setText(t, schema::keisan::DempyoNo, l.slipNo);
    // The columns below Kingaku hold the same values in every line, so the rows of a case differ
    // only in the parts taken from Line.
    setText(t, schema::keisan::MeisaiKubun, QStringLiteral("K"));
    setText(t, schema::keisan::MeisaiGyoban, l.lineNo);
    setText(t, schema::keisan::Kingaku, l.amount);
    setText(t, schema::keisan::KaiinCD, QStringLiteral("00000001"));
    setText(t, schema::keisan::SyohinNM, QStringLiteral("茶碗"));
    setText(t, schema::keisan::BaibaiRyakusyo, QStringLiteral("佐藤"));
    setText(t, schema::keisan::TantoCD, QStringLiteral("0001"));
    // Applied after the fixed columns, so a key in extra overrides them; appendWork passes the
    // flag columns and GyoNo this way.
    for (auto it = extra.begin(); it != extra.end(); ++it) setText(t, it.key(), it.value());
    t.Post();
}

// Appends in list order, so the table's entry order matches the order of the strings.
void appendLines(ClientTable& t, const QStringList& lines)
{
    for (const QString& l : lines) appendLine(t, Line::parse(l));
}

// Every stored line as "主催名|伝票日付|会員名略称|伝票番号|明細行番|金額", in table order.
QStringList dump(ClientTable& t)
{
    // Walks from First to Eof in the table's current order, so the output follows any index set on
    // t and leaves its cursor at Eof.
    QStringList out;
    const QStringList fields{schema::keisan::ShusaiNM,      schema::keisan::DempyoBi,
                             schema::keisan::KaiinRyakusyo, schema::keisan::DempyoNo,
                             schema::keisan::MeisaiGyoban,  schema::keisan::Kingaku};
    for (t.First(); !t.Eof(); t.Next()) {
        QStringList parts;
        for (const QString& f : fields) parts << t.FieldByName(f).AsString();
        out << parts.join(u'|');
    }
    return out;
}

// Loads the packet into a throwaway table so result packets can be dumped the same way as the
// statement table.
QStringList dump(const DataPacket& packet)
{
    ClientTable t;
    t.SetData(packet);
    return dump(t);
}

// Lists one field of every row of the packet, in packet order.
QStringList column(const DataPacket& packet, const QString& field)
{
    ClientTable t;
    t.SetData(packet);
    QStringList out;
    for (t.First(); !t.Eof(); t.Next()) out << t.FieldByName(field).AsString();
    return out;
}

// One condition row of text fields.
DataPacket conditions(const QList<std::pair<QString, QString>>& values)
{
    // Each condition field becomes a text field of width 50, whatever its value, in the order the
    // pairs are given.
    FieldDefs fields;
    for (const auto& [name, value] : values) fields << FieldDef::text(name, 50);
    ClientTable t(QStringLiteral("cdsSearch"), fields);
    t.CreateDataSet();
    t.Append();
    for (const auto& [name, value] : values) setText(t, name, value);
    t.Post();
    // The packet holds exactly one row; the services read their conditions from it.
    return t.GetData();
}

// The condition row for slip lines carries organizer, date, slip number and seller. lineNo and
// amount are not part of it, so condition strings may leave them empty.
DataPacket slipConditions(const Line& l)
{
    return conditions({{schema::keisan::ShusaiNM, l.organizer},
                       {schema::keisan::DempyoBi, l.date},
                       {schema::keisan::DempyoNo, l.slipNo},
                       {schema::keisan::KaiinRyakusyo, l.seller}});
}

// Input to GetShusaiIchiran with zero rows; organizerListWithoutADateColumnGivesZero shows that
// leaving out the two date columns makes the call return 0 with an empty one-column packet.
DataPacket emptyOrganizerList()
{
    ClientTable t(QStringLiteral("cdsShusai"),
                  {FieldDef::text(schema::keisan::ShusaiNM, 50),
                   FieldDef::text(schema::organizerList::SaisyoDempyoBi, 10),
                   FieldDef::text(schema::organizerList::SaidaiDempyoBi, 10)});
    t.CreateDataSet();
    return t.GetData();
}

// Refuses every change set, as a journal that cannot write does.
class RefusingSink : public ChangeSink
{
public:
    // Throws a TableError of Kind::State on every commit; slipNumbersKeepStepWithSaves installs it
    // so that UpdateDempyo returns service::kErrors.
    void commit(const ChangeSet&) override
    {
        throw TableError(TableError::Kind::State, QStringLiteral("書き込めません"));
    }
};

// kA is the organizer in almost every condition; kB lines sit beside it to show that other
// organizers are left out.
const QString kA = QStringLiteral("東美交換会");
const QString kB = QStringLiteral("名古屋交換会");

}  // namespace

class TstSlipStore : public QObject
{
    Q_OBJECT

private:
    // Recreated by init through createAll; the service is built over these tables, and the tests
    // inspect them directly.
    MainTables m_tables;
    // Replaced in every init, so no state from the service carries over between test functions or
    // data rows.
    std::unique_ptr<LocalDataService> m_service;
    // Receives the error packet of each call; init resets it, and refusedSaveChangesNothing reads
    // its single row.
    DataPacket m_errors;

    ClientTable& statements() { return m_tables.cdsMainKeisan; }
    // The return value is what the tests check: a row or group count, -1 when nothing matches, or
    // service::kErrors.
    int call(const Request& request, const DataPacket& input, QList<DataPacket>& results)
    {
        return m_service->call(request, input, results, m_errors);
    }
    // Besides the count, this call sets the statement table's index to ShusaiNM, and the
    // entry-order cases use that to get organizer-only order.
    int listOrganizers(QList<DataPacket>& results)
    {
        return call(requests::GetShusaiIchiran, emptyOrganizerList(), results);
    }
    // A working table of the statement layout.
    static std::unique_ptr<ClientTable> workTable(
        const FieldDefs& fields = layouts::keisan().fields);
    void appendWork(ClientTable& work, const QString& line, const QString& flags,
                    const QMap<QString, QString>& extra = {});
    // Gives "(none)" when cdsMainSaiban has no row, otherwise the Bango of its current record.
    QString numberingNo()
    {
        return m_tables.cdsMainSaiban.IsEmpty()
                   ? QStringLiteral("(none)")
                   : m_tables.cdsMainSaiban.FieldByName(schema::saiban::Bango).AsString();
    }

private slots:
    void init();

    void organizerList_data();
    void organizerList();
    void organizerListLeavesTheTableOrderedByOrganizerAlone();
    void organizerListWithoutADateColumnGivesZero();

    void slipNumbers_data();
    void slipNumbers();
    void slipLines_data();
    void slipLines();
    void conditionRowWithoutAFieldFindsNothing_data();
    void conditionRowWithoutAFieldFindsNothing();

    void newSlipNumber_data();
    void newSlipNumber();
    void newSlipLinesAreStampedAndCanBeReadBack();
    void numberOfARemovedHighestSlipIsGivenAgain();
    void slipNumbersKeepStepWithSaves();
    void flaggedLines_data();
    void flaggedLines();
    void refusedSaveChangesNothing_data();
    void refusedSaveChangesNothing();
};

// Named "cdsDTL" with the statement layout by default; refusedSaveChangesNothing passes a changed
// layout to build a working list that the save rejects.
std::unique_ptr<ClientTable> TstSlipStore::workTable(const FieldDefs& fields)
{
    auto t = std::make_unique<ClientTable>(QStringLiteral("cdsDTL"), fields);
    t->CreateDataSet();
    return t;
}

// flags: any of "U", "D", "I" for _UPDATEKB, _DELETEKB, _INSERTKB.
void TstSlipStore::appendWork(ClientTable& work, const QString& line, const QString& flags,
                              const QMap<QString, QString>& extra)
{
    // Flag columns are merged into a copy of extra, so a caller can also pass audit columns for
    // the same row.
    QMap<QString, QString> values = extra;
    const QString one = QStringLiteral("1");
    if (flags.contains(u'U')) values[schema::work::UpdateKB] = one;
    if (flags.contains(u'D')) values[schema::work::DeleteKB] = one;
    if (flags.contains(u'I')) values[schema::work::InsertKB] = one;
    // insert replaces any GyoNo in extra, so rows are numbered 1, 2, 3 in the order they are
    // added; the third row, for example, gets "3".
    values.insert(schema::work::GyoNo, QString::number(work.RecordCount() + 1));
    appendLine(work, Line::parse(line), values);
}

void TstSlipStore::init()
{
    // Tables are created before the service is constructed over them.
    m_tables.createAll();
    m_service = std::make_unique<LocalDataService>(m_tables);
    m_service->setOperator({kUser, kPc});
    m_service->setClock([] { return kNow; });
    // Clears errors from an earlier test so each check sees only its own call.
    m_errors = DataPacket();
}

// ---- GetShusaiIchiran ----------------------------------------------------------------

void TstSlipStore::organizerList_data()
{
    QTest::addColumn<QStringList>("lines");
    // Each expected string is organizer, smallest date and greatest date, matching what
    // organizerList builds.
    QTest::addColumn<QStringList>("expected");  // 主催名|最小|最大

    // With no lines the call returns 0 and the list has no rows.
    QTest::newRow("empty table") << QStringList{} << QStringList{};
    // kA has dates 04/03, 04/01 and 04/09, giving minimum 04/01 and maximum 04/09; kB's single
    // date is both its minimum and its maximum.
    QTest::newRow("first and last date per organizer, in name order")
        << QStringList{kA + QStringLiteral("|2024/04/03|山田|000001|101"),
                       kB + QStringLiteral("|2024/04/02|山田|000002|101"),
                       kA + QStringLiteral("|2024/04/01|鈴木|000003|101"),
                       kA + QStringLiteral("|2024/04/09|山田|000004|101")}
        << QStringList{kA + QStringLiteral("|2024/04/01|2024/04/09"),
                       kB + QStringLiteral("|2024/04/02|2024/04/02")};
    // " 東美" sorts right before "東美": one group named as its first row is written.
    QTest::newRow("leading blank next to the same name forms one group")
        << QStringList{kA + QStringLiteral("|2024/04/05|山田|000001|101"),
                       QStringLiteral(" ") + kA + QStringLiteral("|2024/04/07|山田|000002|101"),
                       kA + QStringLiteral(" |2024/04/02|山田|000003|101")}
        << QStringList{QStringLiteral(" ") + kA + QStringLiteral("|2024/04/02|2024/04/07")};
    // "A" sorts between " B" and "B", so the two spellings of B are not neighbours.
    QTest::newRow("same trimmed name apart in the order stays apart")
        << QStringList{QStringLiteral(" B|2024/04/01|山田|000001|101"),
                       QStringLiteral("A|2024/04/02|山田|000002|101"),
                       QStringLiteral("B|2024/04/03|山田|000003|101")}
        << QStringList{QStringLiteral(" B|2024/04/01|2024/04/01"),
                       QStringLiteral("A|2024/04/02|2024/04/02"),
                       QStringLiteral("B|2024/04/03|2024/04/03")};
    // An empty date compares below any written date, so kA's minimum becomes empty while the
    // maximum stays 2024/04/05.
    QTest::newRow("line without a date lowers the minimum to empty")
        << QStringList{kA + QStringLiteral("|2024/04/05|山田|000001|101"),
                       kA + QStringLiteral("||山田|000002|101")}
        << QStringList{kA + QStringLiteral("||2024/04/05")};
}

// Checks that the return equals the number of groups and that a single packet holds them.
void TstSlipStore::organizerList()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    appendLines(statements(), lines);

    QList<DataPacket> results;
    QCOMPARE(listOrganizers(results), int(expected.size()));
    QCOMPARE(results.size(), 1);
    QStringList got;
    ClientTable list;
    list.SetData(results[0]);
    for (list.First(); !list.Eof(); list.Next()) {
        got << QStringList{list.FieldByName(schema::keisan::ShusaiNM).AsString(),
                           list.FieldByName(schema::organizerList::SaisyoDempyoBi).AsString(),
                           list.FieldByName(schema::organizerList::SaidaiDempyoBi).AsString()}
                   .join(u'|');
    }
    QCOMPARE(got, expected);
}

// GetDempyoNoIchiran is asked before and after GetShusaiIchiran, to show that the order the
// organizer list leaves still gives the same slip list.
void TstSlipStore::organizerListLeavesTheTableOrderedByOrganizerAlone()
{
    // Entered out of key order: slip 2 of 山田 before slip 1, another seller between.
    appendLines(statements(), {kA + QStringLiteral("|2024/04/01|山田|000002|101"),
                               kA + QStringLiteral("|2024/04/01|鈴木|000003|101"),
                               kA + QStringLiteral("|2024/04/01|山田|000001|101"),
                               kA + QStringLiteral("|2024/04/01|山田|000002|102")});
    // The condition has no DempyoNo, so every slip of 山田 on that day is listed.
    const DataPacket cond = conditions({{schema::keisan::ShusaiNM, kA},
                                        {schema::keisan::DempyoBi, QStringLiteral("2024/04/01")},
                                        {schema::keisan::KaiinRyakusyo, QStringLiteral("山田")}});
    QList<DataPacket> results;
    // Although slip 2 was entered first, the list starts with 000001, and both lines of 000002
    // give only one entry; three entries counting 新規.
    QCOMPARE(call(requests::GetDempyoNoIchiran, cond, results), 3);
    QCOMPARE(
        column(results[0], schema::keisan::DempyoNo),
        (QStringList{QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("新規")}));

    // This call is what changes the index, as the next check shows.
    QCOMPARE(listOrganizers(results), 1);
    QCOMPARE(statements().IndexFieldNames(), schema::keisan::ShusaiNM);
    // Walks meet the lines by organizer; within one organizer the rows keep the order
    // they had, so one day of one seller is still one run and the answer is the same.
    QCOMPARE(statements().OrderFieldNames().first(), schema::keisan::ShusaiNM);
    QCOMPARE(call(requests::GetDempyoNoIchiran, cond, results), 3);
    QCOMPARE(
        column(results[0], schema::keisan::DempyoNo),
        (QStringList{QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("新規")}));
    // A second call keeps that order and the same answer.
    QCOMPARE(listOrganizers(results), 1);
    QCOMPARE(statements().IndexFieldNames(), schema::keisan::ShusaiNM);
    // The table still holds all four lines, and key order from before the call survives under
    // organizer order: 000001 of 山田 comes first.
    QCOMPARE(dump(statements()).size(), 4);
    QVERIFY(dump(statements()).first().startsWith(kA + QStringLiteral("|2024/04/01|山田|000001|101|")));

    // From entry order, ordering by organizer keeps entry order within the organizer.
    statements().SetIndexFieldNames(QString());
    QCOMPARE(listOrganizers(results), 1);
    // In entry order 000002 (101), 鈴木, 000001 and 000002 (102) give three runs of 山田: 000002,
    // 000001, 000002, plus 新規, making 4.
    QCOMPARE(call(requests::GetDempyoNoIchiran, cond, results), 4);
    QCOMPARE(column(results[0], schema::keisan::DempyoNo),
             (QStringList{QStringLiteral("000002"), QStringLiteral("000001"),
                          QStringLiteral("000002"), QStringLiteral("新規")}));
}

// The input layout decides the result layout: without the date columns nothing is listed even
// though a line exists.
void TstSlipStore::organizerListWithoutADateColumnGivesZero()
{
    appendLines(statements(), {kA + QStringLiteral("|2024/04/01|山田|000001|101")});
    ClientTable t(QStringLiteral("cdsShusai"), {FieldDef::text(schema::keisan::ShusaiNM, 50)});
    t.CreateDataSet();
    QList<DataPacket> results;
    QCOMPARE(call(requests::GetShusaiIchiran, t.GetData(), results), 0);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0].rowCount(), 0);
    QCOMPARE(results[0].fields().size(), 1);
}

// ---- GetDempyoNoIchiran and GetUriageMeisai ------------------------------------------

void TstSlipStore::slipNumbers_data()
{
    QTest::addColumn<QStringList>("lines");
    // When true, the case clears the index and lists organizers first, so lines are met in entry
    // order within the organizer.
    QTest::addColumn<bool>("entryOrder");  // entry order, then ordered by organizer
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("seller");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("numbers");
    // Expected seller on the last 新規 entry, after trimming.
    QTest::addColumn<QString>("newEntrySeller");

    const QString d = QStringLiteral("|2024/04/01|");
    const QString day = QStringLiteral("2024/04/01");
    // For kA, 2024/04/01 and 山田, these hold slip 000001 (101, 102), slip 000002, and a 000001 line
    // entered last. The other lines differ in date, organizer or seller.
    const QStringList mixed{kA + d + QStringLiteral("山田|000001|101"),
                            kA + d + QStringLiteral("山田|000001|102"),
                            kA + d + QStringLiteral("山田|000002|101"),
                            kA + QStringLiteral("|2024/04/02|山田|000005|101"),
                            kB + d + QStringLiteral("山田|000006|101"),
                            kA + d + QStringLiteral("鈴木|000007|101"),
                            kA + d + QStringLiteral("山田|000001|103")};
    // In key order the three 000001 lines are neighbours, so they give one entry: 000001, 000002
    // and 新規.
    QTest::newRow("one entry per slip, then 新規")
        << mixed << false << day << QStringLiteral("山田") << 3
        << QStringList{QStringLiteral("000001"), QStringLiteral("000002"),
                       QStringLiteral("新規")}
        << QStringLiteral("山田");
    // In entry order the 103 line of 000001 comes after 000002, forming a second run that is
    // listed again, 4 in all.
    QTest::newRow("a later run of the same number is listed again")
        << mixed << true << day << QStringLiteral("山田") << 4
        << QStringList{QStringLiteral("000001"), QStringLiteral("000002"),
                       QStringLiteral("000001"), QStringLiteral("新規")}
        << QStringLiteral("山田");
    // The padded conditions match no line, so only 新規 comes back, yet the 新規 entry carries the
    // date and seller trimmed.
    QTest::newRow("no lines: only 新規, conditions trimmed")
        << mixed << false << QStringLiteral("2024/04/01\t") << QStringLiteral(" 山田 ") << 1
        << QStringList{QStringLiteral("新規")}
        << QStringLiteral("山田");
    // With the seller empty, 鈴木's 000007 is listed too, and the 新規 entry's seller is empty.
    QTest::newRow("empty seller condition does not apply")
        << mixed << false << day << QString() << 4
        << QStringList{QStringLiteral("000001"), QStringLiteral("000002"),
                       QStringLiteral("000007"), QStringLiteral("新規")}
        << QString();
    // "3" and " 3" are neighbours and equal once trimmed, so they give one entry, shown as " 3".
    QTest::newRow("numbers equal when trimmed share an entry")
        << QStringList{kA + d + QStringLiteral("山田|3|101"),
                       kA + d + QStringLiteral("山田| 3|102")}
        << false << day << QStringLiteral("山田") << 2
        << QStringList{QStringLiteral(" 3"), QStringLiteral("新規")}
        << QStringLiteral("山田");
}

void TstSlipStore::slipNumbers()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, entryOrder);
    QFETCH(QString, date);
    QFETCH(QString, seller);
    QFETCH(int, result);
    QFETCH(QStringList, numbers);
    QFETCH(QString, newEntrySeller);
    appendLines(statements(), lines);
    QList<DataPacket> results;
    if (entryOrder) {
        // Lines in the order entered, then ordered by organizer alone.
        statements().SetIndexFieldNames(QString());
        listOrganizers(results);
    }

    const DataPacket cond = conditions({{schema::keisan::ShusaiNM, kA},
                                        {schema::keisan::DempyoBi, date},
                                        {schema::keisan::KaiinRyakusyo, seller}});
    QCOMPARE(call(requests::GetDempyoNoIchiran, cond, results), result);
    QCOMPARE(results.size(), 1);
    // The slip list carries the full statement layout, not only the condition columns.
    QCOMPARE(results[0].fields().size(), layouts::keisan().fields.size());
    QCOMPARE(column(results[0], schema::keisan::DempyoNo), numbers);
    // The 新規 entry carries the date and seller conditions trimmed.
    QCOMPARE(column(results[0], schema::keisan::DempyoBi).last(), QStringLiteral("2024/04/01"));
    QCOMPARE(column(results[0], schema::keisan::KaiinRyakusyo).last(), newEntrySeller);
}

void TstSlipStore::slipLines_data()
{
    QTest::addColumn<bool>("entryOrder");
    QTest::addColumn<QString>("condition");  // a Line
    QTest::addColumn<int>("result");
    // Each expected string is slip number and line number.
    QTest::addColumn<QStringList>("lines");  // 伝票番号|明細行番

    const QString base = kA + QStringLiteral("|2024/04/01|");
    // Every case in the loop runs twice: once in key order and once in organizer order from entry
    // order.
    for (const bool organizerOnly : {false, true}) {
        const char* order = organizerOnly ? " (organizer order)" : "";
        // Only the three kA, 2024/04/01, 山田 lines of slip 000001 match; the lines of 04/02, kB and
        // 鈴木 and slip 000002 are left out.
        QTest::newRow(qPrintable(QStringLiteral("one slip%1").arg(QLatin1String(order))))
            << organizerOnly << base + QStringLiteral("山田|000001|") << 3
            << QStringList{QStringLiteral("000001|101"), QStringLiteral("000001|102"),
                           QStringLiteral("000001|201")};
        // The seller condition is compared with its trailing blank, so nothing matches and the
        // call returns -1.
        QTest::newRow(qPrintable(QStringLiteral("trailing blank in seller%1")
                                     .arg(QLatin1String(order))))
            << organizerOnly << base + QStringLiteral("山田 |000001|") << -1 << QStringList{};
    }
    // 新規 names no stored slip, so the line list is empty and the return is -1.
    QTest::newRow("新規 matches nothing") << false << base + QStringLiteral("山田|新規|") << -1
                                          << QStringList{};
    QTest::newRow("number not stored") << false << base + QStringLiteral("山田|000009|") << -1
                                       << QStringList{};
    // An empty slip number places no limit, so all four kA, 2024/04/01, 山田 lines come back.
    QTest::newRow("empty number does not apply")
        << false << base + QStringLiteral("山田||") << 4
        << QStringList{QStringLiteral("000001|101"), QStringLiteral("000001|102"),
                       QStringLiteral("000001|201"), QStringLiteral("000002|101")};
}

void TstSlipStore::slipLines()
{
    QFETCH(bool, entryOrder);
    QFETCH(QString, condition);
    QFETCH(int, result);
    QFETCH(QStringList, lines);
    const QString base = kA + QStringLiteral("|2024/04/01|");
    // Entered out of key order, with 201 before 101, so the organizer-order runs return lines in
    // entry order.
    appendLines(statements(), {base + QStringLiteral("山田|000001|201"),
                               base + QStringLiteral("山田|000002|101"),
                               base + QStringLiteral("山田|000001|101"),
                               kA + QStringLiteral("|2024/04/02|山田|000001|101"),
                               kB + QStringLiteral("|2024/04/01|山田|000001|101"),
                               base + QStringLiteral("鈴木|000001|101"),
                               base + QStringLiteral("山田|000001|102")});
    QList<DataPacket> results;
    if (entryOrder) {
        // Lines in the order entered, then ordered by organizer alone.
        statements().SetIndexFieldNames(QString());
        listOrganizers(results);
    }

    // The condition string ends in '|', so parse gets five parts with an empty lineNo, which
    // slipConditions does not use.
    QCOMPARE(call(requests::GetUriageMeisai, slipConditions(Line::parse(condition)), results),
             result);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0].fields().size(), layouts::keisan().fields.size());
    QStringList got;
    // Parts 3 and 4 of a dumped line are slip number and line number.
    for (const QString& l : dump(results[0])) {
        const QStringList p = l.split(u'|');
        got << p[3] + u'|' + p[4];
    }
    // In organizer order the lines come in entry order.
    if (entryOrder) got.sort();
    QCOMPARE(got, lines);
}

void TstSlipStore::conditionRowWithoutAFieldFindsNothing_data()
{
    QTest::addColumn<Request>("request");
    QTest::newRow("slip numbers") << requests::GetDempyoNoIchiran;
    QTest::newRow("slip lines") << requests::GetUriageMeisai;
}

// A condition row with only ShusaiNM returns -1 and a packet that is empty but still has the full
// statement layout.
void TstSlipStore::conditionRowWithoutAFieldFindsNothing()
{
    QFETCH(Request, request);
    appendLines(statements(), {kA + QStringLiteral("|2024/04/01|山田|000001|101")});
    QList<DataPacket> results;
    const DataPacket cond = conditions({{schema::keisan::ShusaiNM, kA}});
    QCOMPARE(call(request, cond, results), -1);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0].rowCount(), 0);
    QCOMPARE(results[0].fields().size(), layouts::keisan().fields.size());
}

// ---- UpdateDempyo ---------------------------------------------------------------------

void TstSlipStore::newSlipNumber_data()
{
    QTest::addColumn<QStringList>("stored");  // 伝票番号 of stored slips, any organizer
    // When non-empty, a numbering row with Kubun "1" and this Bango is written before the save.
    QTest::addColumn<QString>("numberingBefore");  // empty: no numbering row
    QTest::addColumn<QString>("workNo");
    QTest::addColumn<QString>("expected");

    const QString neu = QStringLiteral("新規");
    QTest::newRow("empty table") << QStringList{} << QString() << neu << QStringLiteral("000001");
    // Greatest stored 000012 plus one gives 000013; the numbering row's 000500 plays no part and
    // ends up as 000013.
    QTest::newRow("greatest plus one, whatever the numbering table holds")
        << QStringList{QStringLiteral("000012"), QStringLiteral("000007")}
        << QStringLiteral("000500") << neu << QStringLiteral("000013");
    // The 新規 marker is recognised even with blanks around it.
    QTest::newRow("新規 with blanks") << QStringList{QStringLiteral("000007")} << QString()
                                      << QStringLiteral(" 新規 ") << QStringLiteral("000008");
    QTest::newRow("899999 gives 900000") << QStringList{QStringLiteral("899999")} << QString()
                                         << neu << QStringLiteral("900000");
    // One past 900000 starts again at 000001.
    QTest::newRow("past 900000 restarts at 000001")
        << QStringList{QStringLiteral("900000")} << QString() << neu << QStringLiteral("000001");
    // After restarting, 000001 and 000002 are in use, so the first free number, 000003, is given.
    QTest::newRow("restart skips numbers in use by any organizer")
        << QStringList{QStringLiteral("900000"), QStringLiteral("000001"),
                       QStringLiteral("000002"), QStringLiteral("000004")}
        << QStringLiteral("900000") << neu << QStringLiteral("000003");
}

void TstSlipStore::newSlipNumber()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, numberingBefore);
    QFETCH(QString, workNo);
    QFETCH(QString, expected);
    // Even rows go to kB and odd rows to kA, so the stored numbers span both organizers and show
    // that numbering ignores the organizer.
    for (qsizetype i = 0; i < stored.size(); ++i) {
        appendLine(statements(), {i % 2 ? kA : kB, QStringLiteral("2024/04/01"),
                                  QStringLiteral("山田"), stored[i], QStringLiteral("101")});
    }
    // Checked after the save: there is exactly one row, holding the number just given.
    ClientTable& numbering = m_tables.cdsMainSaiban;
    if (!numberingBefore.isEmpty()) {
        numbering.Append();
        setText(numbering, schema::saiban::Kubun, QStringLiteral("1"));
        setText(numbering, schema::saiban::Bango, numberingBefore);
        numbering.Post();
    }

    auto work = workTable();
    const QString line = kA + QStringLiteral("|2024/04/02|鈴木|%1|%2");
    // Both working lines carry the same 新規 slip, so they share one new number.
    appendWork(*work, line.arg(workNo, QStringLiteral("101")), QStringLiteral("I"));
    appendWork(*work, line.arg(workNo, QStringLiteral("102")), QStringLiteral("I"));
    QList<DataPacket> results;
    QCOMPARE(call(requests::UpdateDempyo, work->GetData(), results), 0);

    QList<DataPacket> found;
    // Both lines are found under the expected number, so one number was given to the whole slip.
    QCOMPARE(call(requests::GetUriageMeisai,
                  slipConditions({kA, QStringLiteral("2024/04/02"), QStringLiteral("鈴木"),
                                  expected, QString()}),
                  found),
             2);
    QCOMPARE(statements().RecordCount(), int(stored.size()) + 2);
    QCOMPARE(numbering.RecordCount(), 1);
    QCOMPARE(numberingNo(), expected);
    if (!numberingBefore.isEmpty())
        QCOMPARE(numbering.FieldByName(schema::saiban::Kubun).AsString(), QStringLiteral("1"));
}

void TstSlipStore::newSlipLinesAreStampedAndCanBeReadBack()
{
    auto work = workTable();
    // Audit values written into the working rows: the Toroku columns come back unchanged, while
    // Koshin and SakujoFlag are replaced by the service's own values.
    const QMap<QString, QString> audit{
        {schema::audit::TorokuTantoCD, QStringLiteral("R00009")},
        {schema::audit::TorokuPcNM, QStringLiteral("REGPC")},
        {schema::audit::KoshinNichiji, QStringLiteral("2020/01/01 00:00:00")},
        {schema::audit::KoshinTantoCD, QStringLiteral("X")},
        {schema::audit::SakujoFlag, QStringLiteral("9")}};
    appendWork(*work, kA + QStringLiteral("|2024/04/01|山田|新規|101|2500"), QStringLiteral("I"),
               audit);
    // An amount of "0.5" is read back as "0.5".
    appendWork(*work, kA + QStringLiteral("|2024/04/01|山田|新規|102|0.5"), QStringLiteral("I"),
               audit);
    QList<DataPacket> results;
    QCOMPARE(call(requests::UpdateDempyo, work->GetData(), results), 0);
    // A successful save returns 0 and adds no result packets.
    QVERIFY(results.isEmpty());

    QCOMPARE(call(requests::GetUriageMeisai,
                  slipConditions({kA, QStringLiteral("2024/04/01"), QStringLiteral("山田"),
                                  QStringLiteral("000001"), QString()}),
                  results),
             2);
    QCOMPARE(dump(results[0]),
             (QStringList{kA + QStringLiteral("|2024/04/01|山田|000001|101|2500"),
                          kA + QStringLiteral("|2024/04/01|山田|000001|102|0.5")}));
    ClientTable lines;
    lines.SetData(results[0]);
    int gyono = 1;
    // gyono counts rows alongside the cursor and checks that GyoNo 1 and 2 from appendWork are
    // stored.
    for (lines.First(); !lines.Eof(); lines.Next(), ++gyono) {
        const auto text = [&](const QString& f) { return lines.FieldByName(f).AsString(); };
        // The update time, user and PC come from the fixed clock and operator, not from the
        // working row.
        QCOMPARE(lines.FieldByName(schema::audit::KoshinNichiji).AsDateTime(), kNow);
        QCOMPARE(text(schema::audit::KoshinTantoCD), kUser);
        QCOMPARE(text(schema::audit::KoshinPcNM), kPc);
        QCOMPARE(text(schema::audit::TorokuTantoCD), QStringLiteral("R00009"));
        QCOMPARE(text(schema::audit::TorokuPcNM), QStringLiteral("REGPC"));
        QCOMPARE(text(schema::audit::SakujoFlag), QStringLiteral("0"));
        // Flag columns are stored empty.
        QCOMPARE(text(schema::work::InsertKB), QString());
        QCOMPARE(text(schema::work::UpdateKB), QString());
        QCOMPARE(text(schema::work::DeleteKB), QString());
        QCOMPARE(lines.FieldByName(schema::work::GyoNo).AsInteger(), gyono);
        QCOMPARE(text(schema::keisan::SyohinNM), QStringLiteral("茶碗"));
    }
    QList<DataPacket> numbers;
    QCOMPARE(call(requests::GetDempyoNoIchiran,
                  conditions({{schema::keisan::ShusaiNM, kA},
                              {schema::keisan::DempyoBi, QStringLiteral("2024/04/01")},
                              {schema::keisan::KaiinRyakusyo, QStringLiteral("山田")}}),
                  numbers),
             2);
    // The saved slip now appears in the slip list ahead of 新規.
    QCOMPARE(column(numbers[0], schema::keisan::DempyoNo),
             (QStringList{QStringLiteral("000001"), QStringLiteral("新規")}));
}

// Deleting both lines of the highest slip, 000005, leaves 000004 as the greatest, so the next new
// slip is given 000005 again.
void TstSlipStore::numberOfARemovedHighestSlipIsGivenAgain()
{
    const QString slip5 = kA + QStringLiteral("|2024/04/01|山田|000005|%1");
    appendLines(statements(), {kA + QStringLiteral("|2024/04/01|鈴木|000004|101"),
                               slip5.arg(QStringLiteral("101")),
                               slip5.arg(QStringLiteral("102"))});
    auto work = workTable();
    appendWork(*work, slip5.arg(QStringLiteral("101")), QStringLiteral("D"));
    appendWork(*work, slip5.arg(QStringLiteral("102")), QStringLiteral("D"));
    QList<DataPacket> results;
    QCOMPARE(call(requests::UpdateDempyo, work->GetData(), results), 0);
    // Only 鈴木's 000004 line is left.
    QCOMPARE(statements().RecordCount(), 1);

    work = workTable();
    appendWork(*work, kA + QStringLiteral("|2024/04/03|佐藤|新規|101"), QStringLiteral("I"));
    QCOMPARE(call(requests::UpdateDempyo, work->GetData(), results), 0);
    QCOMPARE(numberingNo(), QStringLiteral("000005"));
    // The new slip is stored with number 000005 and the default amount.
    QCOMPARE(dump(statements()).last(), kA + QStringLiteral("|2024/04/03|佐藤|000005|101|1000"));
}

// The numbers kept beside the table follow every save without reading the table again,
// and equal what a fresh reading of the table finds; a change they were not told of (a
// refused save rolled back, the table cleared) makes them read it again.
void TstSlipStore::slipNumbersKeepStepWithSaves()
{
    const QString slip3 = kA + QStringLiteral("|2024/04/01|山田|000003|%1");
    appendLines(statements(), {slip3.arg(QStringLiteral("101")), slip3.arg(QStringLiteral("102")),
                               kB + QStringLiteral("|2024/04/01|鈴木|000009 |101")});
    // kept is the SlipNumbers object inside m_tables, the one the service updates as it saves;
    // follow reads the statement table into it.
    SlipNumbers& kept = m_tables.slipNumbers;
    kept.follow(statements());
    // Builds a fresh SlipNumbers from the table and compares held counts for four numbers, among
    // them the padded "000009 ", as well as next().
    const auto inStepWithTheTable = [&] {
        SlipNumbers fresh;
        fresh.follow(statements());
        for (const QString& n : {QStringLiteral("000003"), QStringLiteral("000009 "),
                                 QStringLiteral("000010"), QStringLiteral("000011")})
            if (fresh.held(n) != kept.held(n)) return false;
        return fresh.next() == kept.next();
    };
    // Saves every line with the same flags and returns UpdateDempyo's result.
    const auto save = [&](const QStringList& lines, const QString& flags) {
        auto work = workTable();
        for (const QString& l : lines) appendWork(*work, l, flags);
        QList<DataPacket> results;
        return call(requests::UpdateDempyo, work->GetData(), results);
    };
    const QString newSlip = kA + QStringLiteral("|2024/04/02|佐藤|新規|%1");
    const QString slip10 = kA + QStringLiteral("|2024/04/02|佐藤|000010|%1");

    // The greatest stored number is "000009 ", so the two-line new slip becomes 000010, held by 2
    // lines.
    QCOMPARE(save({newSlip.arg(QStringLiteral("101")), newSlip.arg(QStringLiteral("102"))},
                  QStringLiteral("I")),
             0);
    QVERIFY(kept.follows(statements()));
    QCOMPARE(kept.held(QStringLiteral("000010")), 2);
    QVERIFY(inStepWithTheTable());

    // Each deleted line lowers the held count, and at 0 the freed 000010 is next again.
    QCOMPARE(save({slip10.arg(QStringLiteral("101"))}, QStringLiteral("D")), 0);
    QVERIFY(kept.follows(statements()));
    QCOMPARE(kept.held(QStringLiteral("000010")), 1);
    QCOMPARE(save({slip10.arg(QStringLiteral("102"))}, QStringLiteral("D")), 0);
    QCOMPARE(kept.held(QStringLiteral("000010")), 0);
    QCOMPARE(kept.next(), QStringLiteral("000010"));
    QVERIFY(inStepWithTheTable());

    // Refused by the journal: the rollback is a change the numbers were not told of.
    RefusingSink refusing;
    m_service->setChangeSink(&refusing);
    // The save fails with service::kErrors; after the sink is removed, kept no longer follows the
    // table.
    QCOMPARE(save({newSlip.arg(QStringLiteral("101"))}, QStringLiteral("I")), service::kErrors);
    m_service->setChangeSink(nullptr);
    QVERIFY(!kept.follows(statements()));
    // The next save reads the table again and gives 000010 to the one-line slip.
    QCOMPARE(save({newSlip.arg(QStringLiteral("101"))}, QStringLiteral("I")), 0);
    QCOMPARE(kept.held(QStringLiteral("000010")), 1);
    QVERIFY(inStepWithTheTable());

    QList<DataPacket> results;
    // ClearKeisansyo with an empty packet returns 0 and clears the table, which kept was not told
    // of, so it stops following.
    QCOMPARE(call(requests::ClearKeisansyo, DataPacket(), results), 0);
    QVERIFY(!kept.follows(statements()));
    QCOMPARE(save({newSlip.arg(QStringLiteral("101"))}, QStringLiteral("I")), 0);
    // With the table empty, the next new slip is 000001.
    QCOMPARE(numberingNo(), QStringLiteral("000001"));
    QVERIFY(inStepWithTheTable());
}

void TstSlipStore::flaggedLines_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("workLine");  // 金額 is 5000 in every working line
    // Each expected string is slip number, line number and amount.
    QTest::addColumn<QStringList>("after");  // 伝票番号|明細行番|金額 of the stored lines

    const QString slip = kA + QStringLiteral("|2024/04/01|山田|");
    const QStringList untouched{QStringLiteral("000003|101|1000"),
                                QStringLiteral("000003|102|1000")};
    // The update finds the stored line by its key and overwrites the amount with 5000.
    QTest::newRow("update overwrites the line")
        << QStringLiteral("U") << slip + QStringLiteral("000003|101")
        << QStringList{QStringLiteral("000003|101|5000"), QStringLiteral("000003|102|1000")};
    // The seller "山田 " is not trimmed when an update looks up its line, so nothing changes;
    // delete, below, compares trimmed values.
    QTest::newRow("update with a padded key finds nothing")
        << QStringLiteral("U") << kA + QStringLiteral("|2024/04/01|山田 |000003|101") << untouched;
    // With both U and D set, the line is updated, not removed.
    QTest::newRow("update and delete: update wins")
        << QStringLiteral("UD") << slip + QStringLiteral("000003|102")
        << QStringList{QStringLiteral("000003|101|1000"), QStringLiteral("000003|102|5000")};
    QTest::newRow("delete removes the line")
        << QStringLiteral("D") << slip + QStringLiteral("000003|101")
        << QStringList{QStringLiteral("000003|102|1000")};
    QTest::newRow("delete compares trimmed values")
        << QStringLiteral("D")
        << QStringLiteral("\t") + kA + QStringLiteral(" |2024/04/01| 山田|000003|102")
        << QStringList{QStringLiteral("000003|101|1000")};
    QTest::newRow("delete of a line not stored is skipped")
        << QStringLiteral("D") << slip + QStringLiteral("000003|109") << untouched;
    QTest::newRow("insert into an existing slip keeps its number")
        << QStringLiteral("I") << slip + QStringLiteral("000003|103")
        << QStringList{QStringLiteral("000003|101|1000"), QStringLiteral("000003|102|1000"),
                       QStringLiteral("000003|103|5000")};
    QTest::newRow("no flag changes nothing")
        << QString() << slip + QStringLiteral("000003|101") << untouched;
}

void TstSlipStore::flaggedLines()
{
    QFETCH(QString, flags);
    QFETCH(QString, workLine);
    QFETCH(QStringList, after);
    const QString slip = kA + QStringLiteral("|2024/04/01|山田|000003|");
    // The 鈴木 line lies outside the condition and adds one to the record count check.
    appendLines(statements(), {slip + QStringLiteral("101"), slip + QStringLiteral("102"),
                               kA + QStringLiteral("|2024/04/01|鈴木|000009|101")});
    // No case gives a new number, so this 000777 row must stay unchanged.
    m_tables.cdsMainSaiban.Append();
    setText(m_tables.cdsMainSaiban, schema::saiban::Bango, QStringLiteral("000777"));
    m_tables.cdsMainSaiban.Post();

    auto work = workTable();
    // The working row's audit values: updated lines keep the time and user given here, while
    // inserted lines are stamped with kNow and kUser; SakujoFlag becomes "0" in both.
    appendWork(*work, workLine + QStringLiteral("|5000"), flags,
               {{schema::audit::KoshinNichiji, QStringLiteral("2024/04/01 09:00:00")},
                {schema::audit::KoshinTantoCD, QStringLiteral("U00002")},
                {schema::audit::SakujoFlag, QStringLiteral("1")}});
    QList<DataPacket> results;
    QCOMPARE(call(requests::UpdateDempyo, work->GetData(), results), 0);

    QList<DataPacket> lines;
    call(requests::GetUriageMeisai,
         slipConditions({kA, QStringLiteral("2024/04/01"), QStringLiteral("山田"),
                         QStringLiteral("000003"), QString()}),
         lines);
    QStringList got;
    // mid(3) drops organizer, date and seller, leaving slip number, line number and amount.
    for (const QString& l : dump(lines[0])) got << l.split(u'|').mid(3).join(u'|');
    QCOMPARE(got, after);
    QCOMPARE(statements().RecordCount(), int(after.size()) + 1);
    QCOMPARE(numberingNo(), QStringLiteral("000777"));

    // A changed line carries the working row's audit values, flags cleared.
    ClientTable stored;
    stored.SetData(lines[0]);
    for (stored.First(); !stored.Eof(); stored.Next()) {
        // Only a line with 5000 came from the working row; untouched lines are skipped.
        if (stored.FieldByName(schema::keisan::Kingaku).AsString() != QStringLiteral("5000"))
            continue;
        const bool inserted = flags == QStringLiteral("I");
        QCOMPARE(stored.FieldByName(schema::audit::KoshinNichiji).AsDateTime(),
                 inserted ? kNow : QDateTime(QDate(2024, 4, 1), QTime(9, 0)));
        QCOMPARE(stored.FieldByName(schema::audit::KoshinTantoCD).AsString(),
                 inserted ? kUser : QStringLiteral("U00002"));
        QCOMPARE(stored.FieldByName(schema::audit::SakujoFlag).AsString(), QStringLiteral("0"));
        for (const FieldName f :
             {schema::work::UpdateKB, schema::work::DeleteKB, schema::work::InsertKB})
            QCOMPARE(stored.FieldByName(f).AsString(), QString());
    }
}

void TstSlipStore::refusedSaveChangesNothing_data()
{
    // field names the column whose layout is changed in the working list; an empty value means the
    // column is dropped instead.
    QTest::addColumn<QString>("field");  // how the last working line's layout differs
    QTest::addColumn<QString>("value");
    QTest::newRow("quantity that is no number")
        << QString(schema::keisan::Suryo) << QStringLiteral("abc");
    QTest::newRow("a statement column missing") << QString(schema::keisan::BaibaiNM) << QString();
}

void TstSlipStore::refusedSaveChangesNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    const QString slip = kA + QStringLiteral("|2024/04/01|山田|000003|");
    appendLines(statements(), {slip + QStringLiteral("101"), slip + QStringLiteral("102"),
                               slip + QStringLiteral("103")});
    // Snapshot of the statement table, compared after the refused save.
    const QStringList before = dump(statements());

    // Quantity as free text lets the working list carry a value the table refuses; a
    // field renamed "-" is left out of the working list.
    FieldDefs fields = layouts::keisan().fields;
    // The matching field becomes a 20-wide text field named after itself, or "-" when value is
    // empty, and removeIf then drops every "-" field. Suryo can then hold "abc", or BaibaiNM is
    // absent.
    for (FieldDef& f : fields)
        if (f.name == field) f = FieldDef::text(value.isEmpty() ? QStringLiteral("-") : field, 20);
    fields.removeIf([](const FieldDef& f) { return f.name == QStringLiteral("-"); });
    // The deletion comes first so that a save applied line by line would change the
    // table before reaching the refused line.
    auto work = workTable(fields);
    // The delete, update and insert are valid and come before the bad 新規 line.
    appendWork(*work, slip + QStringLiteral("102"), QStringLiteral("D"));
    appendWork(*work, slip + QStringLiteral("101|5000"), QStringLiteral("U"));
    appendWork(*work, slip + QStringLiteral("104"), QStringLiteral("I"));
    // Only this line carries the bad quantity; in the missing-column case no extra value is given.
    appendWork(*work, kA + QStringLiteral("|2024/04/01|山田|新規|101"), QStringLiteral("I"),
               value.isEmpty() ? QMap<QString, QString>{}
                               : QMap<QString, QString>{{field, value}});

    QList<DataPacket> results;
    // The whole save is refused: one error row with a non-empty ErrorMsg, the table equal to the
    // snapshot, and no numbering row written for the 新規 line.
    QCOMPARE(call(requests::UpdateDempyo, work->GetData(), results), service::kErrors);
    ClientTable errors;
    errors.SetData(m_errors);
    QCOMPARE(errors.RecordCount(), 1);
    QVERIFY(!errors.FieldByName(schema::errors::ErrorMsg).AsString().isEmpty());
    QCOMPARE(dump(statements()), before);
    QVERIFY(m_tables.cdsMainSaiban.IsEmpty());
}

// Runs every private slot without a GUI application; QTest calls init before each test function
// and before each data row.
QTEST_GUILESS_MAIN(TstSlipStore)
#include "tst_slip_store.moc"

/*
 * Tests ClientTable, an in-memory table with declared fields. A row is changed through a buffer:
 * Edit or Append fills it, Post stores it, Cancel drops it, and moving, reading the data or saving
 * posts a pending row first. The table keeps entry order unless index fields are set. With an
 * index, rows order by field type, by CP932 bytes for text and by value for numbers, and a posted
 * row takes its place and stays current. Further tests cover Locate, bookmarks, a filter callback,
 * copying through DataPacket, closing, errors for unknown fields and bad values, and change
 * signals held back while controls are disabled.
 */
#include "data/client_table.h"
#include "test_support.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QScopeGuard>
#include <QVariant>

#include <ctime>

using namespace krb;

namespace {

FieldDefs sampleFields()
{
    // Text sizes count bytes, so a kanji takes two of code's eight; rate accepts only 0 to 99, and
    // the tests below rely on that range.
    return {FieldDef::text(QStringLiteral("code"), 8), FieldDef::text(QStringLiteral("name"), 10),
            FieldDef::currency(QStringLiteral("amount")),
            FieldDef::integer(QStringLiteral("rate")).withRange(0, 99),
            FieldDef::dateTime(QStringLiteral("stamp")), FieldDef::floating(QStringLiteral("ratio"))};
}

// code, name: three rows entered out of order.
void fillSample(ClientTable& t)
{
    // Declares the fields on a table built without any, then enters the rows; the third column
    // fills amount, giving 30, 10 and 20.
    t.SetDeclaredFields(sampleFields());
    test::fillTable(t, {{"003", "C", "30"}, {"001", "A", "10"}, {"002", "B", "20"}});
}

}  // namespace

class TstClientTable : public QObject
{
    Q_OBJECT

private slots:
    void textIsCutToItsByteSize_data();
    void textIsCutToItsByteSize();
    void outOfRangeValueIsRefusedWithMessage_data();
    void outOfRangeValueIsRefusedWithMessage();
    void conversionsBetweenTypes();
    void dateTimeTextStoresThatMoment();
    void dateTimeTextIsReadAsWritten_data();
    void dateTimeTextIsReadAsWritten();
    void editOnEmptyTableAppends();
    void pendingRowIsPostedBeforeMoving_data();
    void pendingRowIsPostedBeforeMoving();
    void cancelDropsTheBufferAndRestoresPosition();
    void navigationAndEof();
    void indexOrdersRowsAndFollowsEdits();
    void appendedRowsJoinTheOrderAndTheLastStaysCurrent_data();
    void appendedRowsJoinTheOrderAndTheLastStaysCurrent();
    void indexIgnoresTrailingSemicolonAndKeepsEqualKeysInEntryOrder();
    void namesOrderByTheirCp932Bytes();
    void locate_data();
    void locate();
    void locateOnEmptyTableLeavesItEmpty();
    void deleteMakesTheFollowingRowCurrent();
    void bookmarks();
    void filterCallbackNarrowsVisibleRows();
    void getDataAndSetDataCopyValues();
    void closedTableHasNoFields();
    void unknownFieldRaises();
    void controlsDisabledHoldBackNotifications();
};

void TstClientTable::textIsCutToItsByteSize_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    QTest::newRow("ascii") << "ABCDEFGHIJK" << "ABCDEFGH";
    // Seven kanji are fourteen bytes; the first four fill the eight bytes exactly.
    QTest::newRow("kanji") << QString::fromUtf8("東京美術倶楽部") << QString::fromUtf8("東京美術");
    // Seven digits use seven bytes and the kanji would need bytes eight and nine, so the whole
    // character is dropped, not half of it.
    QTest::newRow("straddling kanji dropped") << QString::fromUtf8("1234567山") << "1234567";
    QTest::newRow("fits") << QString::fromUtf8("山田") << QString::fromUtf8("山田");
}

void TstClientTable::textIsCutToItsByteSize()
{
    QFETCH(QString, value);
    QFETCH(QString, stored);
    ClientTable t(QStringLiteral("t"), sampleFields());
    t.CreateDataSet();
    t.Append();
    t.FieldByName(QStringLiteral("code")).SetAsString(value);
    t.Post();
    QCOMPARE(t.FieldByName(QStringLiteral("code")).AsString(), stored);
}

void TstClientTable::outOfRangeValueIsRefusedWithMessage_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("above") << "100"
                           << QString::fromUtf8("100 は項目 'rate' に適した値ではありません。"
                                                "0 から 99 の範囲が許されます");
    QTest::newRow("below") << "-1"
                           << QString::fromUtf8("-1 は項目 'rate' に適した値ではありません。"
                                                "0 から 99 の範囲が許されます");
}

void TstClientTable::outOfRangeValueIsRefusedWithMessage()
{
    QFETCH(QString, value);
    QFETCH(QString, message);
    ClientTable t(QStringLiteral("t"), sampleFields());
    t.CreateDataSet();
    // Edit on the empty table opens a new row, which gives the field a row to be set on.
    t.Edit();
    t.FieldByName(QStringLiteral("rate")).SetAsInteger(5);
    try {
        t.FieldByName(QStringLiteral("rate")).SetAsString(value);
        QFAIL("the value was taken");
    } catch (const TableError& e) {
        QCOMPARE(e.kind(), TableError::Kind::Range);
        QCOMPARE(e.message(), message);
    }
    // The refused text leaves the value that was there before, 5.
    QCOMPARE(t.FieldByName(QStringLiteral("rate")).AsInteger(), 5);
    // Currency ranges print their bounds in the shortest form too.
    ClientTable c(QStringLiteral("c"),
                  {FieldDef::currency(QStringLiteral("price")).withRange(0, 99999999.5)});
    c.CreateDataSet();
    c.Edit();
    try {
        c.FieldByName(QStringLiteral("price")).SetAsString(QStringLiteral("100000000"));
        QFAIL("the value was taken");
    } catch (const TableError& e) {
        QCOMPARE(e.message(), QString::fromUtf8("100000000 は項目 'price' に適した値ではありません。"
                                                "0 から 99999999.5 の範囲が許されます"));
    }
}

void TstClientTable::conversionsBetweenTypes()
{
    ClientTable t(QStringLiteral("t"), sampleFields());
    t.CreateDataSet();
    t.Append();
    const Field amount = t.FieldByName(QStringLiteral("amount"));
    amount.SetAsString(QStringLiteral("536.7"));
    // The currency raw value is held in units of 1/10000: 536.7 × 10000 = 5367000.
    QCOMPARE(amount.AsCurrency(), Currency::fromRaw(5367000));
    // Read as an integer, 536.7 rounds to 537.
    QCOMPARE(amount.AsInteger(), 537);
    QCOMPARE(amount.AsFloat(), 536.7);
    amount.SetAsFloat(0.125);
    QCOMPARE(amount.AsString(), QStringLiteral("0.125"));
    // Empty text sets the field null, and a null reads back as empty text.
    amount.SetAsString(QString());
    QVERIFY(amount.IsNull());
    QCOMPARE(amount.AsString(), QString());
    const Field rate = t.FieldByName(QStringLiteral("rate"));
    QVERIFY_THROWS_EXCEPTION(TableError, rate.SetAsString(QStringLiteral("abc")));
    // A failed conversion stores nothing, so rate stays null.
    QVERIFY(rate.IsNull());
    const Field name = t.FieldByName(QStringLiteral("name"));
    name.SetAsString(QStringLiteral(" A "));  // blanks are kept as typed
    QCOMPARE(name.AsString(), QStringLiteral(" A "));
    // A currency variant written into a text field is stored as its shortest text.
    name.SetAsVariant(QVariant::fromValue(Currency::fromInt(42)));
    QCOMPARE(name.AsString(), QStringLiteral("42"));
    t.FieldByName(QStringLiteral("ratio")).SetAsString(QStringLiteral("0.1"));
    QCOMPARE(t.FieldByName(QStringLiteral("ratio")).AsString(), QStringLiteral("0.1"));
}

void TstClientTable::dateTimeTextStoresThatMoment()
{
    ClientTable t(QStringLiteral("t"), sampleFields());
    t.CreateDataSet();
    t.Append();
    const Field stamp = t.FieldByName(QStringLiteral("stamp"));
    stamp.SetAsString(QStringLiteral("2026/12/12 09:05:07"));
    t.Post();
    QCOMPARE(stamp.AsDateTime(), QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7)));
    QCOMPARE(stamp.AsString(), QStringLiteral("2026/12/12 09:05:07"));
    t.Edit();
    // The edit buffer is open again, so the throw comes from the bad month, not from the table's
    // state.
    QVERIFY_THROWS_EXCEPTION(TableError, stamp.SetAsString(QStringLiteral("2026/13/01 00:00:00")));
}

void TstClientTable::dateTimeTextIsReadAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("zone");  // TZ while it is read and shown; empty: as it is
    QTest::addColumn<QString>("shown");    // empty: refused
    QTest::newRow("seconds") << "2026/12/12 09:05:07" << QByteArray() << "2026/12/12 09:05:07";
    QTest::newRow("dashes, no leading zeros")
        << "2026-1-2 9:5:7" << QByteArray() << "2026/01/02 09:05:07";
    QTest::newRow("minutes") << "2026/12/12 9:05" << QByteArray() << "2026/12/12 09:05:00";
    QTest::newRow("date alone, blanks around")
        << " 2026/12/12 " << QByteArray() << "2026/12/12 00:00:00";
    QTest::newRow("milliseconds") << "2026/12/12 09:05:07.250" << QByteArray()
                                  << "2026/12/12 09:05:07";
    // Stored as wall-clock time: the hour a daylight-saving change skips is kept as written.
    QTest::newRow("hour a clock change skips")
        << "2026/03/08 02:30:00" << QByteArray("EST5EDT,M3.2.0,M11.1.0") << "2026/03/08 02:30:00";
    QTest::newRow("month 13") << "2026/13/01 00:00:00" << QByteArray() << QString();
    QTest::newRow("hour 25") << "2026/12/12 25:00" << QByteArray() << QString();
    QTest::newRow("trailing text") << "2026/12/12 09:05:07x" << QByteArray() << QString();
    QTest::newRow("day first") << "12/12/2026" << QByteArray() << QString();
}

void TstClientTable::dateTimeTextIsReadAsWritten()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, zone);
    QFETCH(QString, shown);
    // Keeps whether TZ was set as well as its value, so an unset TZ is restored as unset, not as
    // an empty one.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray oldZone = qgetenv("TZ");
    const auto setZone = [](bool set, const QByteArray& value) {
        if (set)
            qputenv("TZ", value);
        else
            qunsetenv("TZ");
        // Makes the C library reread TZ at once, before the next date conversion.
        tzset();
    };
    if (!zone.isEmpty()) setZone(true, zone);
    // Runs on every way out of the test, the early return and a failed compare included, and only
    // when this row changed the zone.
    const auto restore = qScopeGuard([&] {
        if (!zone.isEmpty()) setZone(hadZone, oldZone);
    });
    ClientTable t(QStringLiteral("t"), sampleFields());
    t.CreateDataSet();
    t.Append();
    const Field stamp = t.FieldByName(QStringLiteral("stamp"));
    if (shown.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(TableError, stamp.SetAsString(text));
        // A refused text stores nothing: the field stays null.
        QVERIFY(stamp.IsNull());
        return;
    }
    stamp.SetAsString(text);
    t.Post();
    // Leading zeros are added, seconds default to zero and milliseconds are not shown.
    QCOMPARE(stamp.AsString(), shown);
}

void TstClientTable::editOnEmptyTableAppends()
{
    ClientTable t(QStringLiteral("t"), sampleFields());
    t.CreateDataSet();
    t.Edit();
    // With no row to edit, Edit opens a new row instead.
    QCOMPARE(t.TableState(), ClientTable::State::Insert);
    t.FieldByName(QStringLiteral("code")).SetAsString(QStringLiteral("X"));
    t.Post();
    QCOMPARE(t.RecordCount(), 1);
    QCOMPARE(t.FieldByName(QStringLiteral("code")).AsString(), QStringLiteral("X"));
}

void TstClientTable::pendingRowIsPostedBeforeMoving_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("First") << "First";
    QTest::newRow("Next") << "Next";
    QTest::newRow("Last") << "Last";
    QTest::newRow("Locate") << "Locate";
    QTest::newRow("GetData") << "GetData";
    QTest::newRow("SaveToFile") << "SaveToFile";
}

void TstClientTable::pendingRowIsPostedBeforeMoving()
{
    QFETCH(QString, step);
    ClientTable t;
    fillSample(t);
    t.Append();
    // The appended row is left unposted; each step must post it before doing its work.
    t.FieldByName(QStringLiteral("code")).SetAsString(QStringLiteral("004"));
    QTemporaryDir dir;
    if (step == "First") t.First();
    else if (step == "Next") t.Next();
    else if (step == "Last") t.Last();
    else if (step == "Locate") t.Locate(QStringLiteral("code"), QStringLiteral("001"));
    else if (step == "GetData") QCOMPARE(t.GetData().rowCount(), 4);
    else t.SaveToFile(dir.filePath(QStringLiteral("t.CDS")));
    QCOMPARE(t.TableState(), ClientTable::State::Browse);
    QCOMPARE(t.RecordCount(), 4);
    QVERIFY(test::columnValues(t, QStringLiteral("code")).contains(QStringLiteral("004")));
}

void TstClientTable::cancelDropsTheBufferAndRestoresPosition()
{
    ClientTable t;
    fillSample(t);
    t.First();
    t.Next();
    t.Append();
    t.FieldByName(QStringLiteral("code")).SetAsString(QStringLiteral("009"));
    t.Cancel();
    QCOMPARE(t.RecordCount(), 3);
    // RecNo counts from 1: First then Next stands on the second row in entry order, 001 with name
    // A, and Cancel returns there.
    QCOMPARE(t.RecNo(), 2);
    t.Edit();
    t.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("changed"));
    t.Cancel();
    QCOMPARE(t.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("A"));
}

void TstClientTable::navigationAndEof()
{
    ClientTable t(QStringLiteral("t"), sampleFields());
    t.CreateDataSet();
    QVERIFY(t.Eof());
    // An empty table reports row number 0 and is at its end from the start.
    QCOMPARE(t.RecNo(), 0);
    // fillSample declares the same fields again on the open table and enters the three rows.
    fillSample(t);
    QStringList seen;
    for (t.First(); !t.Eof(); t.Next()) seen << t.FieldByName(QStringLiteral("code")).AsString();
    QCOMPARE(seen, QStringList({"003", "001", "002"}));  // no index: entry order
    // Past the end the last row stays current.
    QCOMPARE(t.FieldByName(QStringLiteral("code")).AsString(), QStringLiteral("002"));
    t.Last();
    QVERIFY(!t.Eof());
    // Last clears Eof; RecNo 3 is the last of three rows.
    QCOMPARE(t.RecNo(), 3);
    t.SetRecNo(1);
    QCOMPARE(t.FieldByName(QStringLiteral("code")).AsString(), QStringLiteral("003"));
    t.Prior();
    // Prior on the first row sets Bof and stays on that row.
    QVERIFY(t.Bof());
}

void TstClientTable::indexOrdersRowsAndFollowsEdits()
{
    ClientTable t;
    fillSample(t);
    t.SetIndexFieldNames(QStringLiteral("code"));
    QCOMPARE(test::columnValues(t, QStringLiteral("code")), QStringList({"001", "002", "003"}));
    // A changed key moves the row; the row stays current.
    t.Locate(QStringLiteral("code"), QStringLiteral("001"));
    t.Edit();
    t.FieldByName(QStringLiteral("code")).SetAsString(QStringLiteral("004"));
    t.Post();
    QCOMPARE(t.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("A"));
    // 004 is now last in code order, so the row that carried 001 moved to row number 3.
    QCOMPARE(t.RecNo(), 3);
    QCOMPARE(test::columnValues(t, QStringLiteral("code")), QStringList({"002", "003", "004"}));
    // An appended row takes its place in the order.
    test::fillTable(t, {{"0025", "N"}});
    // Text keys compare as text: 002 < 0025 < 003.
    QCOMPARE(test::columnValues(t, QStringLiteral("code")),
             QStringList({"002", "0025", "003", "004"}));
    // Without an index the entry order comes back.
    t.SetIndexFieldNames(QString());
    // Entry order again, with the row edited to 004 still in second place, where 001 was entered.
    QCOMPARE(test::columnValues(t, QStringLiteral("code")),
             QStringList({"003", "004", "002", "0025"}));
    // Numeric fields order by value, not by text.
    t.SetIndexFieldNames(QStringLiteral("amount"));
    t.Locate(QStringLiteral("code"), QStringLiteral("004"));
    t.Edit();
    t.FieldByName(QStringLiteral("amount")).SetAsString(QStringLiteral("100"));
    t.Post();
    // 0025 was entered without an amount; the null sorts before 20, 30 and 100.
    QCOMPARE(test::columnValues(t, QStringLiteral("code")),
             QStringList({"0025", "002", "003", "004"}));  // null first, then 20 < 30 < 100
}

void TstClientTable::appendedRowsJoinTheOrderAndTheLastStaysCurrent_data()
{
    // Each entry holds a three-character code followed by the name.
    QTest::addColumn<QStringList>("appended");  // code + name, entered in this order
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("lastRecNo");
    // The stored rows in code order are 001, 003, 005; lastRecNo is the row number the last
    // entered row must have.
    QTest::newRow("one in the middle")
        << QStringList{"004D"} << QStringList{"001", "003", "004", "005"} << 3;
    // Entered as 006, 004, 002; the last, 002, lands at row number 2.
    QTest::newRow("last before the others")
        << QStringList{"006F", "004D", "002B"}
        << QStringList{"001", "002", "003", "004", "005", "006"} << 2;
    QTest::newRow("equal key goes after the stored row")
        << QStringList{"003X"} << QStringList{"001", "003", "003", "005"} << 3;
    QTest::newRow("first and last")
        << QStringList{"009Z", "000A"} << QStringList{"000", "001", "003", "005", "009"} << 1;
}

void TstClientTable::appendedRowsJoinTheOrderAndTheLastStaysCurrent()
{
    QFETCH(QStringList, appended);
    QFETCH(QStringList, order);
    QFETCH(int, lastRecNo);
    ClientTable t(QStringLiteral("t"), sampleFields());
    test::fillTable(t, {{"005", "E"}, {"001", "A"}, {"003", "C"}});
    t.SetIndexFieldNames(QStringLiteral("code"));
    t.Last();
    for (const QString& row : appended) {
        t.Append();
        t.FieldByName(QStringLiteral("code")).SetAsString(row.left(3));
        t.FieldByName(QStringLiteral("name")).SetAsString(row.mid(3));
        t.Post();
    }
    // The row just entered is current, at its place in the order.
    QCOMPARE(t.FieldByName(QStringLiteral("name")).AsString(), appended.last().mid(3));
    QCOMPARE(t.RecNo(), lastRecNo);
    t.Next();
    // RecNo counts from 1, so after Next the current row is order[lastRecNo], or Eof when the
    // entered row was last.
    QCOMPARE(t.Eof(), lastRecNo == order.size());
    if (!t.Eof()) QCOMPARE(t.FieldByName(QStringLiteral("code")).AsString(), order[lastRecNo]);
    QCOMPARE(test::columnValues(t, QStringLiteral("code")), order);
}

void TstClientTable::indexIgnoresTrailingSemicolonAndKeepsEqualKeysInEntryOrder()
{
    ClientTable t(QStringLiteral("t"), sampleFields());
    test::fillTable(t, {{"B", "2"}, {"A", "9"}, {"B", "1"}, {"A", "1"}, {"B", "1"}});
    // The trailing semicolon adds no empty field; ordering uses code, then name.
    t.SetIndexFieldNames(QStringLiteral("code;name;"));
    QStringList rows;
    for (t.First(); !t.Eof(); t.Next())
        rows << t.FieldByName(QStringLiteral("code")).AsString()
                    + t.FieldByName(QStringLiteral("name")).AsString();
    // Two B1 rows compare equal on both fields and keep their entry order.
    QCOMPARE(rows, QStringList({"A1", "A9", "B1", "B1", "B2"}));
    // The names are returned as given, semicolon included.
    QCOMPARE(t.IndexFieldNames(), QStringLiteral("code;name;"));
    // A list naming an unknown field is refused as a whole.
    QVERIFY_THROWS_EXCEPTION(TableError, t.SetIndexFieldNames(QStringLiteral("code;nope")));
}

void TstClientTable::namesOrderByTheirCp932Bytes()
{
    ClientTable t(QStringLiteral("t"), sampleFields());
    test::fillTable(t, {{"1", "小林"}, {"2", "佐藤"}, {"3", "伊藤"}, {"4", "高橋"}, {"5", "吉田"}});
    t.SetIndexFieldNames(QStringLiteral("name"));
    // The order follows the names' CP932 byte sequences, not their Unicode order.
    QCOMPARE(test::columnValues(t, QStringLiteral("name")),
             QStringList({"伊藤", "吉田", "高橋", "佐藤", "小林"}));
    // A row added or changed later takes its place by the same rule.
    test::fillTable(t, {{"6", "加藤"}});
    t.Locate(QStringLiteral("code"), QStringLiteral("1"));
    t.Edit();
    // Half-width katakana, which under the same byte rule sorts after every kanji name here.
    t.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("ｱｵｷ"));
    t.Post();
    QCOMPARE(test::columnValues(t, QStringLiteral("name")),
             QStringList({"伊藤", "加藤", "吉田", "高橋", "佐藤", "ｱｵｷ"}));
}

void TstClientTable::locate_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("foundName");  // empty: not found
    const QVariantList b1{QStringLiteral("B"), QStringLiteral("1")};
    // Each case runs with no index, an index on both fields and an index on name, and gives the
    // same row except where the order picks among several matches.
    for (const QString& index : {QString(), QStringLiteral("code;name"), QStringLiteral("name")}) {
        const QByteArray tag = index.isEmpty() ? "no index" : index.toUtf8();
        QTest::addRow("%s two fields", tag.constData()) << index << "code;name" << b1 << "B1";
        QTest::addRow("%s reversed fields", tag.constData())
            << index << "name;code" << QVariantList{QStringLiteral("1"), QStringLiteral("B")} << "B1";
        // Several rows have code A: with no index the first entered, A9, is found; under either
        // index A1 comes first.
        QTest::addRow("%s one field", tag.constData()) << index << "code" << QVariantList{QStringLiteral("A")}
                                          << (index.isEmpty() ? "A9" : "A1");
        QTest::addRow("%s case-sensitive", tag.constData()) << index << "code" << QVariantList{QStringLiteral("a")}
                                               << "";
        QTest::addRow("%s no such value", tag.constData()) << index << "code;name"
                                              << QVariantList{QStringLiteral("B"), QStringLiteral("7")}
                                              << "";
        // An empty value matches the null name of row C.
        QTest::addRow("%s empty matches null", tag.constData()) << index << "code;name"
                                                   << QVariantList{QStringLiteral("C"), QString()}
                                                   << "C";
        // The amount matches by value, not by the spelling of the text.
        QTest::addRow("%s numeric", tag.constData()) << index << "amount" << QVariantList{QStringLiteral("20.5")}
                                        << "B2";
    }
}

void TstClientTable::locate()
{
    QFETCH(QString, index);
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    QFETCH(QString, foundName);
    ClientTable t(QStringLiteral("t"), sampleFields());
    test::fillTable(t, {{"A", "9"}, {"B", "2", "20.5"}, {"A", "1"}, {"B", "1"}, {"C", ""}});
    t.SetIndexFieldNames(index);
    // Starts from the last row, so a failed Locate can be seen to leave the position alone.
    t.Last();
    const int before = t.RecNo();
    const bool found = t.Locate(fields, values);
    QCOMPARE(found, !foundName.isEmpty());
    if (found)
        QCOMPARE(t.FieldByName(QStringLiteral("code")).AsString()
                     + t.FieldByName(QStringLiteral("name")).AsString(),
                 foundName);
    else
        QCOMPARE(t.RecNo(), before);
}

void TstClientTable::locateOnEmptyTableLeavesItEmpty()
{
    ClientTable t(QStringLiteral("t"), sampleFields());
    t.CreateDataSet();
    t.SetIndexFieldNames(QStringLiteral("code"));
    // Locate on an empty table finds nothing and does not add a row for the buffer.
    QVERIFY(!t.Locate(QStringLiteral("code"), QStringLiteral("A")));
    QCOMPARE(t.RecordCount(), 0);
    QVERIFY(t.Eof());
}

void TstClientTable::deleteMakesTheFollowingRowCurrent()
{
    ClientTable t;
    fillSample(t);
    t.SetIndexFieldNames(QStringLiteral("code"));
    t.First();
    t.Delete();
    // With the index on code, deleting 001 makes 002, the row after it, current.
    QCOMPARE(t.FieldByName(QStringLiteral("code")).AsString(), QStringLiteral("002"));
    t.Last();
    // Deleting the last row has no row after it, so the row before it, 002, becomes current.
    t.Delete();
    QCOMPARE(t.RecordCount(), 1);
    QCOMPARE(t.FieldByName(QStringLiteral("code")).AsString(), QStringLiteral("002"));
    // The usual loop that deletes while walking visits every row once.
    test::fillTable(t, {{"010"}, {"011"}, {"012"}});
    int visited = 0;
    t.First();
    // Delete moves to the following row, so the loop calls Next only when it keeps a row; 002,
    // 010, 011 and 012 are each seen once.
    while (!t.Eof()) {
        ++visited;
        if (t.FieldByName(QStringLiteral("code")).AsString() != QStringLiteral("011")) t.Delete();
        else t.Next();
    }
    QCOMPARE(visited, 4);
    QCOMPARE(test::columnValues(t, QStringLiteral("code")), QStringList({"011"}));
    // Deleting the only row leaves the table empty and at its end.
    t.Delete();
    QVERIFY(t.Eof());
    QCOMPARE(t.RecordCount(), 0);
}

void TstClientTable::bookmarks()
{
    ClientTable t;
    fillSample(t);
    t.SetIndexFieldNames(QStringLiteral("code"));
    t.Locate(QStringLiteral("code"), QStringLiteral("002"));
    const auto mark = t.GetBookmark();
    t.First();
    // A bookmark finds its row again after the cursor has moved.
    QVERIFY(t.GotoBookmark(mark));
    QCOMPARE(t.FieldByName(QStringLiteral("code")).AsString(), QStringLiteral("002"));
    t.Delete();
    // A bookmark to a deleted row fails rather than landing on another row.
    QVERIFY(!t.GotoBookmark(mark));
    t.EmptyDataSet();
    // Emptying the table invalidates the bookmark as well.
    QVERIFY(!t.GotoBookmark(mark));
}

void TstClientTable::filterCallbackNarrowsVisibleRows()
{
    ClientTable t;
    fillSample(t);
    t.SetOnFilterRecord([](const ClientTable& table) {
        // The callback receives a const table, but reading a field goes through a non-const
        // reference.
        auto& self = const_cast<ClientTable&>(table);
        return self.FieldByName(QStringLiteral("amount")).AsInteger() >= 20;
    });
    t.SetFiltered(true);
    QCOMPARE(t.RecordCount(), 2);
    // With amounts 30, 10 and 20, only 003 and 002 pass, in entry order.
    QCOMPARE(test::columnValues(t, QStringLiteral("code")), QStringList({"003", "002"}));
    // A row changed so that it no longer passes leaves the view.
    t.Locate(QStringLiteral("code"), QStringLiteral("002"));
    t.Edit();
    t.FieldByName(QStringLiteral("amount")).SetAsString(QStringLiteral("1"));
    t.Post();
    // The edited row is checked again on Post and leaves the view.
    QCOMPARE(t.RecordCount(), 1);
    // GetData ignores the filter and copies all three rows.
    QCOMPARE(t.GetData().rowCount(), 3);  // the data itself is all there
    t.SetFiltered(false);
    QCOMPARE(t.RecordCount(), 3);
}

void TstClientTable::getDataAndSetDataCopyValues()
{
    ClientTable t;
    fillSample(t);
    t.SetIndexFieldNames(QStringLiteral("code"));
    t.First();
    t.Edit();
    t.FieldByName(QStringLiteral("stamp")).SetAsString(QStringLiteral("2015/03/01 10:00:00"));
    t.FieldByName(QStringLiteral("ratio")).SetAsFloat(0.5);
    t.Post();
    const DataPacket packet = t.GetData();
    QCOMPARE(packet.rowCount(), 3);
    ClientTable copy;
    copy.SetData(packet);
    QCOMPARE(copy.FieldCount(), 6);
    // The copy lists codes in the order t showed them under its index.
    QCOMPARE(test::columnValues(copy, QStringLiteral("code")), QStringList({"001", "002", "003"}));
    copy.First();
    QCOMPARE(copy.FieldByName(QStringLiteral("stamp")).AsString(),
             QStringLiteral("2015/03/01 10:00:00"));
    QCOMPARE(copy.FieldByName(QStringLiteral("ratio")).AsFloat(), 0.5);
    // A field never set stays null through the packet.
    QVERIFY(copy.FieldByName(QStringLiteral("rate")).IsNull());
    // The copy is independent of the table it came from and of the packet.
    copy.Edit();
    copy.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Z"));
    copy.Post();
    t.First();
    // The edit to the copy does not reach the source table.
    QCOMPARE(t.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("A"));
    ClientTable again;
    again.SetData(packet);
    again.First();
    // Nor does it reach the packet: a second table loaded from it still sees the old name.
    QCOMPARE(again.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("A"));
}

void TstClientTable::closedTableHasNoFields()
{
    ClientTable t;
    fillSample(t);
    t.Close();
    QVERIFY(!t.Active());
    QCOMPARE(t.RecordCount(), 0);
    // FindField gives an invalid field without throwing, while FieldByName and navigation throw on
    // a closed table.
    QVERIFY(!t.FindField(QStringLiteral("code")).isValid());
    QVERIFY_THROWS_EXCEPTION(TableError, t.FieldByName(QStringLiteral("code")));
    QVERIFY_THROWS_EXCEPTION(TableError, t.First());
    t.CreateDataSet();
    // CreateDataSet reopens the table with its declared fields and no rows.
    QCOMPARE(t.RecordCount(), 0);
    QVERIFY(t.FindField(QStringLiteral("code")).isValid());
}

void TstClientTable::unknownFieldRaises()
{
    ClientTable t(QStringLiteral("cdsX"), sampleFields());
    t.CreateDataSet();
    QVERIFY(!t.FindField(QStringLiteral("nope")).isValid());
    try {
        t.FieldByName(QStringLiteral("nope"));
        QFAIL("no error");
    } catch (const TableError& e) {
        QCOMPARE(e.kind(), TableError::Kind::NoSuchField);
        // The kind tells a missing field from other errors, and the message names the field.
        QVERIFY(e.message().contains(QStringLiteral("nope")));
    }
    // Writing outside Edit/Insert is a state error, not a silent no-op.
    QVERIFY_THROWS_EXCEPTION(TableError,
                             t.FieldByName(QStringLiteral("code")).SetAsString(QStringLiteral("x")));
}

void TstClientTable::controlsDisabledHoldBackNotifications()
{
    ClientTable t;
    fillSample(t);
    QSignalSpy data(&t, &ClientTable::dataChanged);
    QSignalSpy current(&t, &ClientTable::currentChanged);
    QSignalSpy field(&t, &ClientTable::fieldChanged);
    t.Edit();
    t.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Q"));
    // One fieldChanged per value set, with the field's index: name is the second field, index 1.
    QCOMPARE(field.count(), 1);
    QCOMPARE(field.at(0).at(0).toInt(), 1);
    t.Post();
    // Post signals dataChanged once.
    QCOMPARE(data.count(), 1);
    data.clear();
    current.clear();
    t.DisableControls();
    test::fillTable(t, {{"100"}, {"101"}});
    t.First();
    t.Next();
    // While controls are disabled, appends, posts and moves send no signals.
    QCOMPARE(data.count(), 0);
    QCOMPARE(current.count(), 0);
    t.EnableControls();
    QCOMPARE(data.count(), 1);
    // EnableControls sends one dataChanged and one currentChanged for everything held back, not
    // one per change.
    QCOMPARE(current.count(), 1);
}

QTEST_APPLESS_MAIN(TstClientTable)
#include "tst_client_table.moc"

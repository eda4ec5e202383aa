/*
 * Tests the work-row helpers LoadWorkRows, CopyRow, RowDiffers, ListDiffers, DrawWorkRowStyle and
 * FlagSet against small ClientTables filled from rows of strings. The tables share the workFields
 * shape: plain fields of several types, then _GYONO and the three one-character flag columns.
 * Data-driven QTest rows supply the cases, and the helpers fill, setValue and rowText hide the
 * Edit/Post steps and the walk over fields. Several checks also confirm the cursor position or
 * Browse state a helper leaves behind, not only the values it writes.
 */
#include "data/schema.h"
#include "data/work_rows.h"
#include "test_support.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QTime>

using namespace krb;

namespace {

const QString kCode = QStringLiteral("code");
const QString kName = QStringLiteral("name");
const QString kAmount = QStringLiteral("amount");
const QString kStamp = QStringLiteral("stamp");
// These four names come from the schema constants, so the tests use the same column names as the
// code under test.
const QString kGyono = schema::work::GyoNo;
const QString kDeleteKb = schema::work::DeleteKB;
const QString kInsertKb = schema::work::InsertKB;
const QString kUpdateKb = schema::work::UpdateKB;

// A working table's shape: plain fields of every type, then the edit-row columns.
FieldDefs workFields()
{
    // Test rows are given by position, so value i in a row goes to field i here. Many rows below
    // list fewer values than there are fields.
    return {FieldDef::text(kCode, 8),
            FieldDef::text(kName, 10),
            FieldDef::floating(QStringLiteral("ratio")),
            FieldDef::currency(kAmount),
            FieldDef::integer(QStringLiteral("count")),
            FieldDef::dateTime(kStamp),
            FieldDef::integer(kGyono),
            FieldDef::text(kDeleteKb, 1),
            FieldDef::text(kInsertKb, 1),
            FieldDef::text(kUpdateKb, 1)};
}

// Rows of code, name, ratio, amount, count, stamp, _GYONO, _DELETEKB, _INSERTKB, _UPDATEKB.
void fill(ClientTable& table, const QList<QStringList>& rows,
          const FieldDefs& fields = workFields())
{
    // Declares the fields before building the data set, then fills it. The default shape is
    // workFields.
    table.SetDeclaredFields(fields);
    table.CreateDataSet();
    test::fillTable(table, rows);
}

// Edits whichever row is current. Callers that need another row position the cursor first, as
// listDiffers does with SetRecNo.
void setValue(ClientTable& table, const QString& field, const QString& value)
{
    table.Edit();
    table.FieldByName(field).SetAsString(value);
    table.Post();
}

// The plain values of the current row as text, for whole-row comparisons.
QStringList rowText(ClientTable& table)
{
    QStringList out;
    // Reads the fields by index, so two tables give equal lists only if they have the same fields
    // in the same order. copyRowOverwritesOrAppends relies on this when it compares the target
    // with a table of workFields shape.
    for (int i = 0; i < table.FieldCount(); ++i) out << table.Fields(i).AsString();
    return out;
}

}  // namespace

class TstWorkRows : public QObject
{
    Q_OBJECT

private slots:
    void loadWorkRowsNumbersFromFirstNoAndDropsWorkingColumns_data();
    void loadWorkRowsNumbersFromFirstNoAndDropsWorkingColumns();
    void loadWorkRowsRefusesPacketWithoutAPlainField();
    void loadWorkRowsWithUnreadableValue();
    void copyRowOverwritesOrAppends_data();
    void copyRowOverwritesOrAppends();
    void copyRowFailureRaisesAndLeavesTarget_data();
    void copyRowFailureRaisesAndLeavesTarget();
    void rowDiffers_data();
    void rowDiffers();
    void listDiffers_data();
    void listDiffers();
    void workRowStyleFollowsFlags_data();
    void workRowStyleFollowsFlags();
};

void TstWorkRows::loadWorkRowsNumbersFromFirstNoAndDropsWorkingColumns_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("firstNo");
    QTest::newRow("from 1, packet order kept") << QStringList{"B", "A", "C"} << 1;
    QTest::newRow("from 5") << QStringList{"X", "Y"} << 5;
    QTest::newRow("empty packet") << QStringList{} << 1;
}

// The list starts with an unrelated "OLD" row and the cursor on Last. After loading, only the
// packet codes remain, in packet order, and the cursor is on record 1, or 0 if the packet was
// empty. With firstNo 5 and codes X, Y, _GYONO becomes 5 and 6.
void TstWorkRows::loadWorkRowsNumbersFromFirstNoAndDropsWorkingColumns()
{
    QFETCH(QStringList, codes);
    QFETCH(int, firstNo);
    // The packet carries working values of its own (as a stored row does); they must not
    // survive into the list.
    QList<QStringList> rows;
    // Every source row carries _GYONO 77 and all three flags set to "1". This shows LoadWorkRows
    // renumbers the rows and clears the flags instead of copying them.
    for (const QString& c : codes)
        rows << QStringList{c, QStringLiteral("名") + c, "0.25", "1234.5", "3",
                            "2024/03/01 09:00:00", "77", "1", "1", "1"};
    ClientTable source;
    fill(source, rows);

    ClientTable list;
    fill(list, {{"OLD", "old"}});
    list.Last();
    LoadWorkRows(source.GetData(), list, firstNo);

    QCOMPARE(test::columnValues(list, kCode), codes);
    QCOMPARE(list.RecNo(), codes.isEmpty() ? 0 : 1);
    int no = firstNo;
    for (list.First(); !list.Eof(); list.Next(), ++no) {
        QCOMPARE(list.FieldByName(kName).AsString(),
                 QStringLiteral("名") + list.FieldByName(kCode).AsString());
        // The currency text "1234.5" arrives as raw 12345000, which is the value scaled by 10000.
        QCOMPARE(list.FieldByName(kAmount).AsCurrency(), Currency::fromRaw(12345000));
        QCOMPARE(list.FieldByName(kStamp).AsDateTime(),
                 QDateTime(QDate(2024, 3, 1), QTime(9, 0)));
        QCOMPARE(list.FieldByName(kGyono).AsInteger(), no);
        for (const QString& flag : {kDeleteKb, kInsertKb, kUpdateKb})
            QVERIFY2(list.FieldByName(flag).IsNull(), qPrintable(flag));
    }
}

void TstWorkRows::loadWorkRowsRefusesPacketWithoutAPlainField()
{
    ClientTable source;
    // The source has only code and name, so it lacks the list's other plain fields and must be
    // refused with TableError.
    fill(source, {{"A", "a"}}, {FieldDef::text(kCode, 8), FieldDef::text(kName, 10)});
    ClientTable list;
    fill(list, {});
    QVERIFY_THROWS_EXCEPTION(TableError, LoadWorkRows(source.GetData(), list, 1));
}

// A stored text the list's typed field cannot take: refused whole by default, or that one
// field left empty with the rest loaded.
void TstWorkRows::loadWorkRowsWithUnreadableValue()
{
    ClientTable source;
    // Every source field is declared as text, so row A's amount is a non-numeric text the list's
    // currency field cannot take, while row B's "1500" parses.
    fill(source, {{"A", "a", "", "時価"}, {"B", "b", "", "1500"}},
         {FieldDef::text(kCode, 8), FieldDef::text(kName, 10), FieldDef::text("ratio", 10),
          FieldDef::text(kAmount, 12), FieldDef::text("count", 4), FieldDef::text(kStamp, 20)});
    ClientTable list;
    fill(list, {});

    // The default call throws. The retry with LeaveEmpty loads into the same list, blanks only A's
    // amount, numbers the rows 1 and 2, and leaves the list out of edit mode.
    QVERIFY_THROWS_EXCEPTION(TableError, LoadWorkRows(source.GetData(), list, 1));
    LoadWorkRows(source.GetData(), list, 1, UnreadableValue::LeaveEmpty);

    QCOMPARE(test::columnValues(list, kCode), QStringList({"A", "B"}));
    QCOMPARE(test::columnValues(list, kAmount), QStringList({"", "1500"}));
    QCOMPARE(test::columnValues(list, kGyono), QStringList({"1", "2"}));
    QVERIFY(!list.IsEditing());
}

void TstWorkRows::copyRowOverwritesOrAppends_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QStringList>("codesAfter");
    QTest::newRow("overwrite current") << true << QStringList{"A", "N", "C"};
    QTest::newRow("append") << false << QStringList{"A", "B", "C", "N"};
}

void TstWorkRows::copyRowOverwritesOrAppends()
{
    QFETCH(bool, overwrite);
    QFETCH(QStringList, codesAfter);
    ClientTable target;
    fill(target, {{"A", "a"}, {"B", "b"}, {"C", "c"}});
    // Puts the cursor on B, so overwrite gives A, N, C and append gives A, B, C, N.
    target.SetRecNo(2);

    // The source has a field the target lacks and its fields in another order.
    ClientTable source;
    FieldDefs sourceFields = workFields();
    // Reversing the fields and adding "extra" shows that CopyRow matches fields by name and
    // ignores fields only the source has.
    std::reverse(sourceFields.begin(), sourceFields.end());
    sourceFields << FieldDef::text(QStringLiteral("extra"), 4);
    source.SetDeclaredFields(sourceFields);
    source.CreateDataSet();
    source.Append();
    const QStringList values{"N", QStringLiteral("新しい"), "1.5", "-20.25", "7",
                             "2024/12/31 23:59:58", "4", "", "1", ""};
    for (int i = 0; i < values.size(); ++i)
        source.FieldByName(workFields()[i].name).SetAsString(values[i]);
    source.FieldByName(QStringLiteral("extra")).SetAsString("x");
    source.Post();

    CopyRow(source, target, overwrite);

    QCOMPARE(target.TableState(), ClientTable::State::Browse);
    QCOMPARE(test::columnValues(target, kCode), codesAfter);
    QVERIFY(target.Locate(kCode, QStringLiteral("N")));
    ClientTable expected;
    // The expected row is built in workFields shape. After Locate, rowText compares the copied row
    // field by field, including the _GYONO "4" and the flag values exactly as they were in the
    // source.
    fill(expected, {values});
    QCOMPARE(rowText(target), rowText(expected));
}

void TstWorkRows::copyRowFailureRaisesAndLeavesTarget_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("sourceLacksField");  // else it holds a value the target refuses
    QTest::newRow("missing field, overwrite") << true << true;
    QTest::newRow("missing field, append") << false << true;
    QTest::newRow("refused value, overwrite") << true << false;
    QTest::newRow("refused value, append") << false << false;
}

void TstWorkRows::copyRowFailureRaisesAndLeavesTarget()
{
    QFETCH(bool, overwrite);
    QFETCH(bool, sourceLacksField);
    ClientTable target;
    fill(target, {{"A", "a", "", "", "1"}, {"B", "b", "", "", "2"}});
    ClientTable source;
    if (sourceLacksField) {
        // mid(0, 4) keeps code, name, ratio and amount, so the source lacks count, stamp and the
        // working columns.
        fill(source, {{"N", "n"}}, workFields().mid(0, 4));
    } else {
        FieldDefs fields = workFields();
        // count is text in the source, so "many" is stored there but cannot go into the target's
        // integer count.
        fields[4] = FieldDef::text(QStringLiteral("count"), 8);
        fill(source, {{"N", "n", "", "", "many"}}, fields);
    }

    QVERIFY_THROWS_EXCEPTION(TableError, CopyRow(source, target, overwrite));

    // After the failure, in both modes, the target is back in Browse and every row keeps its code,
    // name and count. No row is half-written and no row is appended.
    QCOMPARE(target.TableState(), ClientTable::State::Browse);
    QCOMPARE(test::columnValues(target, kCode), (QStringList{"A", "B"}));
    QCOMPARE(test::columnValues(target, kName), (QStringList{"a", "b"}));
    QCOMPARE(test::columnValues(target, QStringLiteral("count")), (QStringList{"1", "2"}));
}

void TstWorkRows::rowDiffers_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("fromField");
    QTest::addColumn<bool>("differs");
    // In these cases text is compared exactly, while float and currency are compared by value. A
    // null float equals 0, but a null currency differs from 0. Fields before fromField are
    // skipped, and a negative fromField acts as 0. _GYONO, _INSERTKB and _UPDATEKB are ignored,
    // while _DELETEKB is compared.
    QTest::newRow("same values") << kName << "x" << "x" << 0 << false;
    QTest::newRow("text differs") << kName << "x" << "y" << 0 << true;
    QTest::newRow("text is not trimmed") << kName << "x" << "x " << 0 << true;
    QTest::newRow("float by value") << "ratio" << "1.5" << "1.50" << 0 << false;
    QTest::newRow("float null counts as 0") << "ratio" << "" << "0" << 0 << false;
    QTest::newRow("float differs") << "ratio" << "1.5" << "1.25" << 0 << true;
    QTest::newRow("currency by value") << kAmount << "10" << "10.0000" << 0 << false;
    QTest::newRow("currency null is no value") << kAmount << "" << "0" << 0 << true;
    QTest::newRow("integer differs") << "count" << "1" << "2" << 0 << true;
    QTest::newRow("date-time differs") << kStamp << "2024/03/01 09:00:00"
                                       << "2024/03/01 09:00:01" << 0 << true;
    QTest::newRow("field before fromField skipped") << kCode << "A" << "B" << 1 << false;
    QTest::newRow("field at fromField compared") << kName << "x" << "y" << 1 << true;
    QTest::newRow("negative fromField counts as 0") << kCode << "A" << "B" << -3 << true;
    QTest::newRow("_GYONO skipped") << kGyono << "1" << "2" << 0 << false;
    QTest::newRow("_INSERTKB skipped") << kInsertKb << "1" << "" << 0 << false;
    QTest::newRow("_UPDATEKB skipped") << kUpdateKb << "1" << "" << 0 << false;
    QTest::newRow("_DELETEKB compared") << kDeleteKb << "1" << "" << 0 << true;
}

void TstWorkRows::rowDiffers()
{
    QFETCH(QString, field);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, fromField);
    QFETCH(bool, differs);
    // The seven shared values run up to _GYONO. Each case then changes one field, giving it a in
    // one table and b in the other.
    const QStringList common{"K", "n", "0.5", "100", "1", "2024/01/01 00:00:00", "1"};
    ClientTable ta;
    ClientTable tb;
    fill(ta, {common});
    fill(tb, {common});
    setValue(ta, field, a);
    setValue(tb, field, b);
    QCOMPARE(RowDiffers(ta, tb, fromField), differs);
    // Called both ways to show the result does not depend on argument order.
    QCOMPARE(RowDiffers(tb, ta, fromField), differs);
}

void TstWorkRows::listDiffers_data()
{
    QTest::addColumn<QStringList>("listCodes");
    QTest::addColumn<int>("deletedAt");  // row index marked _DELETEKB, -1 none
    QTest::addColumn<int>("updatedAt");  // row index marked _UPDATEKB only, -1 none
    QTest::addColumn<bool>("differs");
    const QStringList base{"A", "B"};
    // Rows are compared by position. An extra row, a changed row or a delete mark makes the lists
    // differ. An update mark alone does not, and neither does a list shorter than the baseline.
    QTest::newRow("unchanged") << base << -1 << -1 << false;
    QTest::newRow("one added row at the end") << QStringList{"A", "B", "C"} << -1 << -1 << true;
    QTest::newRow("changed row") << QStringList{"A", "X"} << -1 << -1 << true;
    QTest::newRow("row marked deleted") << base << 1 << -1 << true;
    QTest::newRow("update mark alone") << base << -1 << 0 << false;
    QTest::newRow("compared by position") << QStringList{"B", "A"} << -1 << -1 << true;
    QTest::newRow("shorter list") << QStringList{"A"} << -1 << -1 << false;
}

void TstWorkRows::listDiffers()
{
    QFETCH(QStringList, listCodes);
    QFETCH(int, deletedAt);
    QFETCH(int, updatedAt);
    QFETCH(bool, differs);
    ClientTable baseline;
    fill(baseline, {{"A", "a"}, {"B", "b"}});
    QList<QStringList> rows;
    for (const QString& c : listCodes) rows << QStringList{c, c.toLower()};
    ClientTable list;
    fill(list, rows);
    if (deletedAt >= 0) {
        // The data gives 0-based indexes, while RecNo counts from 1, hence the +1.
        list.SetRecNo(deletedAt + 1);
        setValue(list, kDeleteKb, "1");
    }
    if (updatedAt >= 0) {
        list.SetRecNo(updatedAt + 1);
        setValue(list, kUpdateKb, "1");
    }
    list.First();
    baseline.First();

    QCOMPARE(ListDiffers(list, baseline), differs);

    // Both cursors started on record 1 and must still be there after the comparison.
    QCOMPARE(list.RecNo(), 1);
    QCOMPARE(baseline.RecNo(), 1);
}

void TstWorkRows::workRowStyleFollowsFlags_data()
{
    QTest::addColumn<QStringList>("flags");  // _DELETEKB, _INSERTKB, _UPDATEKB
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("bold");
    QTest::newRow("plain") << QStringList{"", "", ""} << false << false;
    QTest::newRow("deleted") << QStringList{"1", "", ""} << true << false;
    QTest::newRow("added") << QStringList{"", "1", ""} << false << true;
    QTest::newRow("changed") << QStringList{"", "", "1"} << false << true;
    QTest::newRow("changed and deleted") << QStringList{"1", "", "1"} << true << true;
    // Only the exact text "1" counts as set. "X", "0" and "2" all leave the row plain.
    QTest::newRow("only 1 counts") << QStringList{"X", "0", "2"} << false << false;
}

void TstWorkRows::workRowStyleFollowsFlags()
{
    QFETCH(QStringList, flags);
    QFETCH(bool, deleted);
    QFETCH(bool, bold);
    ClientTable list;
    // Seven leading values up to _GYONO, then the flags in column order: _DELETEKB, _INSERTKB,
    // _UPDATEKB.
    fill(list, {QStringList{"A", "a", "", "", "", "", "1"} + flags});
    const WorkRowStyle style = DrawWorkRowStyle(list);
    QCOMPARE(style.deleted, deleted);
    QCOMPARE(style.bold, bold);
    // FlagSet on _DELETEKB agrees with style.deleted in every case.
    QCOMPARE(FlagSet(list, kDeleteKb), deleted);
}

// Runs the tests under a core application with no GUI, since they use no widgets.
QTEST_GUILESS_MAIN(TstWorkRows)
#include "tst_work_rows.moc"

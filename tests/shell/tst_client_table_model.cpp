/*
 * Checks that ClientTableModel shows a ClientTable as a read-only grid and keeps in step with it.
 * The model is built from GridColumn entries, each naming a field, a header and optional
 * alignments and a format, and is then pointed at a table with setTable. From then on every change
 * on the table side must show through rowCount, data and currentRow without further calls to the
 * model. This covers posting, deleting, filtering, reordering by index, moving the cursor and
 * destroying the table. The tests also work the other way, moving the table's cursor through
 * setCurrentRow, and read each row's edit state through workRowStyle.
 */
#include "data/schema.h"
#include "shell/client_table_model.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace schema = krb::schema;
using krb::ClientTable;
using krb::ClientTableModel;
using krb::FieldDef;

namespace {

// Display text of one column for every model row, so a whole column compares as one list.
QStringList shownColumn(const QAbstractItemModel& model, int column)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.index(r, column).data().toString();
    return out;
}

// Two text columns, CD of size 10 and NM of size 20, filled row by row from the given strings.
std::unique_ptr<ClientTable> codeNameTable(const QList<QStringList>& rows)
{
    auto table = std::make_unique<ClientTable>(
        QStringLiteral("t"), krb::FieldDefs{FieldDef::text(QStringLiteral("CD"), 10),
                                            FieldDef::text(QStringLiteral("NM"), 20)});
    krb::test::fillTable(*table, rows);
    return table;
}

QList<ClientTableModel::GridColumn> codeNameColumns()
{
    // CD asks for a centred header; NM gives none, so headers() sees the default alignment.
    return {{QStringLiteral("CD"), QStringLiteral("コード"), Qt::AlignCenter},
            {QStringLiteral("NM"), QStringLiteral("名称")}};
}

}  // namespace

class TestClientTableModel : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void headers();
    void followsRowChanges();
    void followsFilter();
    void followsIndexOrder();
    void currentRow();
    void missingFieldAndLostTable();
    void columnFormats_data();
    void columnFormats();
    void workRowStyle();
};

void TestClientTableModel::values_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("rightAligned");

    QTest::newRow("text") << int(krb::FieldType::Text) << "会員 一" << "会員 一" << false;
    QTest::newRow("integer") << int(krb::FieldType::Integer) << "-42" << "-42" << true;
    QTest::newRow("currency") << int(krb::FieldType::Currency) << "1234.5000" << "1234.5"
                              << true;
    QTest::newRow("float") << int(krb::FieldType::Float) << "0.08" << "0.08" << true;
    QTest::newRow("date-time") << int(krb::FieldType::DateTime) << "2015/03/01 10:20:30"
                               << "2015/03/01 10:20:30" << false;
    QTest::newRow("null number") << int(krb::FieldType::Integer) << "" << "" << true;
}

void TestClientTableModel::values()
{
    QFETCH(int, type);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(bool, rightAligned);

    FieldDef def{QStringLiteral("V"), krb::FieldType(type), 20, {}, {}};
    // Only text fields keep a size; every other type gets size 0.
    if (def.type != krb::FieldType::Text) def.size = 0;
    ClientTable table(QStringLiteral("t"), {def});
    krb::test::fillTable(table, {{stored}});

    // One column titled 値 bound to field V.
    ClientTableModel model({{QStringLiteral("V"), QStringLiteral("値")}});
    model.setTable(&table);
    QCOMPARE(model.rowCount(), 1);
    const QModelIndex cell = model.index(0, 0);
    // Currency drops trailing zeros, so 1234.5000 shows as 1234.5. The null Integer shows as empty
    // while staying right-aligned as a number.
    QCOMPARE(cell.data().toString(), shown);
    const auto alignment = Qt::Alignment(cell.data(Qt::TextAlignmentRole).toInt());
    QCOMPARE(alignment.testFlag(Qt::AlignRight), rightAligned);
    // Cells can be selected but never edited through the model.
    QVERIFY(!model.flags(cell).testFlag(Qt::ItemIsEditable));
    QVERIFY(model.flags(cell).testFlag(Qt::ItemIsSelectable));
}

void TestClientTableModel::headers()
{
    ClientTableModel model(codeNameColumns());
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("コード"));
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignCenter));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
    // A column with no header alignment gets left-aligned and vertically centred.
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignLeft | Qt::AlignVCenter));
    // There are no row headers.
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
}

void TestClientTableModel::followsRowChanges()
{
    auto table = codeNameTable({{"01", "一"}, {"02", "二"}});
    ClientTableModel model(codeNameColumns());
    model.setTable(table.get());
    // The spy is set after setTable, so it counts only the resets caused by the changes below.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QCOMPARE(shownColumn(model, 1), (QStringList{"一", "二"}));

    table->Append();
    table->FieldByName(QStringLiteral("CD")).SetAsString(QStringLiteral("03"));
    QCOMPARE(model.rowCount(), 2);  // not posted yet
    table->Post();
    QCOMPARE(shownColumn(model, 0), (QStringList{"01", "02", "03"}));

    table->First();
    table->Edit();
    table->FieldByName(QStringLiteral("NM")).SetAsString(QStringLiteral("壱"));
    table->Post();
    // The appended row got only a CD, so its NM shows empty.
    QCOMPARE(shownColumn(model, 1), (QStringList{"壱", "二", ""}));

    // Delete removes the current row, still 01 after the edit on First.
    table->Delete();
    QCOMPARE(shownColumn(model, 0), (QStringList{"02", "03"}));
    table->EmptyDataSet();
    QCOMPARE(model.rowCount(), 0);
    table->Close();
    QCOMPARE(model.rowCount(), 0);
    // Post, Post, Delete, EmptyDataSet and Close make five changes, each met with at least one
    // reset. Append and Edit may add more, hence the lower bound.
    QVERIFY(resets.count() >= 5);
}

void TestClientTableModel::followsFilter()
{
    auto table = codeNameTable({{"01", "東"}, {"02", "西"}, {"03", "東"}, {"04", "南"}});
    ClientTableModel model(codeNameColumns());
    model.setTable(table.get());
    // FieldByName is not const, so the filter casts the const away to read the current row's NM.
    table->SetOnFilterRecord([](const ClientTable& t) {
        return const_cast<ClientTable&>(t).FieldByName(QStringLiteral("NM")).AsString()
            == QStringLiteral("東");
    });
    table->SetFiltered(true);
    QCOMPARE(shownColumn(model, 0), (QStringList{"01", "03"}));
    // Turning the filter on leaves the cursor on the first visible row.
    QCOMPARE(table->RecNo(), 1);

    table->Last();
    // currentRow counts visible rows from 0: Last is record 03, the second row shown.
    QCOMPARE(model.currentRow(), 1);
    table->Append();
    table->FieldByName(QStringLiteral("CD")).SetAsString(QStringLiteral("05"));
    table->FieldByName(QStringLiteral("NM")).SetAsString(QStringLiteral("東"));
    table->Post();
    // The appended row passes the filter, so it joins the visible rows at once.
    QCOMPARE(shownColumn(model, 0), (QStringList{"01", "03", "05"}));
    // Gathering the visible rows leaves the table where it was.
    QCOMPARE(table->FieldByName(QStringLiteral("CD")).AsString(), QStringLiteral("05"));
    QCOMPARE(model.currentRow(), 2);

    table->SetFiltered(false);
    // Turning the filter off brings back 02 and 04 in their stored places.
    QCOMPARE(shownColumn(model, 0), (QStringList{"01", "02", "03", "04", "05"}));
}

void TestClientTableModel::followsIndexOrder()
{
    auto table = codeNameTable({{"03", "三"}, {"01", "一"}});
    ClientTableModel model(codeNameColumns());
    model.setTable(table.get());
    QCOMPARE(shownColumn(model, 0), (QStringList{"03", "01"}));
    // Until an index is set, rows come in insertion order; after it they follow CD.
    table->SetIndexFieldNames(QStringLiteral("CD"));
    QCOMPARE(shownColumn(model, 0), (QStringList{"01", "03"}));
    // Rows added later are sorted in among the old ones, with names following their codes.
    krb::test::fillTable(*table, {{"02", "二"}, {"00", "零"}});
    QCOMPARE(shownColumn(model, 0), (QStringList{"00", "01", "02", "03"}));
    QCOMPARE(shownColumn(model, 1), (QStringList{"零", "一", "二", "三"}));
}

void TestClientTableModel::currentRow()
{
    auto table = codeNameTable({{"01", "一"}, {"02", "二"}, {"03", "三"}});
    ClientTableModel model(codeNameColumns());
    model.setTable(table.get());
    // currentRowChanged carries the new model row as its first argument.
    QSignalSpy moves(&model, &ClientTableModel::currentRowChanged);

    table->First();
    QCOMPARE(model.currentRow(), 0);
    table->Next();
    QCOMPARE(model.currentRow(), 1);
    QCOMPARE(moves.last().at(0).toInt(), 1);

    model.setCurrentRow(2);
    // Model rows count from 0 and RecNo counts from 1, so model row 2 is record 3.
    QCOMPARE(table->RecNo(), 3);
    QCOMPARE(moves.last().at(0).toInt(), 2);
    const auto before = moves.count();
    // Rows past the end or below 0 are ignored: the cursor stays where it is and no signal goes
    // out.
    model.setCurrentRow(7);
    model.setCurrentRow(-1);
    QCOMPARE(table->RecNo(), 3);
    QCOMPARE(moves.count(), before);

    table->Append();
    // A row being appended has no place among the model rows, so currentRow is -1; Cancel returns
    // to the row from before.
    QCOMPARE(model.currentRow(), -1);
    table->Cancel();
    QCOMPARE(model.currentRow(), 2);
}

void TestClientTableModel::missingFieldAndLostTable()
{
    auto table = codeNameTable({{"01", "一"}});
    ClientTableModel model({{QStringLiteral("NM"), QStringLiteral("名称")},
                            {QStringLiteral("NONE"), QStringLiteral("なし")}});
    model.setTable(table.get());
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("一"));
    // A column whose field the table lacks gives an invalid value instead of failing.
    QVERIFY(!model.index(0, 1).data().isValid());

    // The model notices the table being destroyed, drops it and then reports an empty grid with no
    // current row.
    table.reset();
    QCOMPARE(model.table(), nullptr);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.currentRow(), -1);
}

void TestClientTableModel::columnFormats_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("alignment");  // 0: by type
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("shownAlignment");

    // Number cells default to right-aligned and vertically centred, which is what alignment 0
    // yields.
    const int right = int(Qt::AlignRight | Qt::AlignVCenter);
    const int centre = int(Qt::AlignCenter);
    const int currency = int(krb::FieldType::Currency);
    // #,##0 groups thousands and rounds to whole numbers: 1234567.5 shows as 1,234,568 and 1234.4
    // as 1,234.
    QTest::newRow("thousands") << currency << "1234567.5" << "#,##0" << 0 << "1,234,568"
                               << right;
    QTest::newRow("negative thousands") << currency << "-1500" << "#,##0" << 0 << "-1,500"
                                        << right;
    // # shows nothing for zero.
    QTest::newRow("plain zero") << currency << "0" << "#" << 0 << "" << right;
    QTest::newRow("integer thousands") << int(krb::FieldType::Integer) << "25000" << "#,##0"
                                       << 0 << "25,000" << right;
    QTest::newRow("float thousands") << int(krb::FieldType::Float) << "1234.4" << "#,##0" << 0
                                     << "1,234" << right;
    QTest::newRow("null stays empty") << currency << "" << "#,##0" << 0 << "" << right;
    // A format is not applied to text, and a given alignment overrides the one chosen by type.
    QTest::newRow("text ignores format") << int(krb::FieldType::Text) << "1234" << "#,##0"
                                         << centre << "1234" << centre;
}

void TestClientTableModel::columnFormats()
{
    QFETCH(int, type);
    QFETCH(QString, stored);
    QFETCH(QString, format);
    QFETCH(int, alignment);
    QFETCH(QString, shown);
    QFETCH(int, shownAlignment);

    FieldDef def{QStringLiteral("V"), krb::FieldType(type),
                 type == int(krb::FieldType::Text) ? 20 : 0, {}, {}};
    ClientTable table(QStringLiteral("t"), {def});
    krb::test::fillTable(table, {{stored}});
    // Here the GridColumn members run field, title, header alignment, cell alignment and display
    // format.
    ClientTableModel model({{QStringLiteral("V"), QStringLiteral("値"), Qt::AlignCenter,
                             Qt::Alignment(alignment), format}});
    model.setTable(&table);
    QCOMPARE(model.index(0, 0).data().toString(), shown);
    QCOMPARE(model.index(0, 0).data(Qt::TextAlignmentRole).toInt(), shownAlignment);
}

void TestClientTableModel::workRowStyle()
{
    // The three edit-row columns are found by their schema::work names; a table without them is
    // the last case.
    ClientTable table(QStringLiteral("t"), {FieldDef::text(QStringLiteral("CD"), 4),
                                            FieldDef::text(schema::work::DeleteKB, 1),
                                            FieldDef::text(schema::work::InsertKB, 1),
                                            FieldDef::text(schema::work::UpdateKB, 1)});
    // Short rows leave the later columns empty. Only "1" counts: DeleteKB makes a row deleted and
    // InsertKB or UpdateKB makes it bold, while row 06 with x and 0 stays plain.
    krb::test::fillTable(table, {{"01"}, {"02", "1"}, {"03", "", "1"}, {"04", "", "", "1"},
                                 {"05", "1", "", "1"}, {"06", "x", "0", ""}});
    table.First();
    ClientTableModel model({{QStringLiteral("CD"), QStringLiteral("コード")}});
    model.setTable(&table);
    const auto styles = [&] {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r) {
            const krb::WorkRowStyle s = model.workRowStyle(r);
            // Each row reads D or - for deleted, then B or - for bold.
            out << QStringLiteral("%1%2").arg(s.deleted ? "D" : "-", s.bold ? "B" : "-");
        }
        return out;
    };
    QCOMPARE(styles(), (QStringList{"--", "D-", "-B", "-B", "DB", "--"}));
    // Reading the styles row by row leaves the table's cursor where it was.
    QCOMPARE(table.RecNo(), 1);
    // Row 6 is one past the last row and gets the plain style.
    const krb::WorkRowStyle outside = model.workRowStyle(6);
    QVERIFY(!outside.deleted && !outside.bold);

    // Through a filter the styles follow the visible rows.
    table.SetOnFilterRecord([](const ClientTable& t) {
        return const_cast<ClientTable&>(t).FieldByName(QStringLiteral("CD")).AsString()
            >= QStringLiteral("04");
    });
    table.SetFiltered(true);
    // Only 04, 05 and 06 pass the filter, so model row 0 now means record 04.
    QCOMPARE(styles(), (QStringList{"-B", "DB", "--"}));

    // A table without the edit-row columns paints every row plainly.
    auto plain = codeNameTable({{"01", "一"}});
    model.setTable(plain.get());
    QCOMPARE(styles(), QStringList{"--"});
}

QTEST_GUILESS_MAIN(TestClientTableModel)
#include "tst_client_table_model.moc"

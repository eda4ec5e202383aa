/*
 * Exercises SlipPageTransfer over one SlipWorkTables set. Stored statement lines arrive as a data
 * packet through loadLines, can be removed, and showPage fills each on-screen row and its shadow
 * copy for one page. A second test types amounts into rows and calls recalculate repeatedly,
 * checking when an unposted entry is cancelled, when totals are left empty and when the caller is
 * told. Both tests call loadLines, then showPage, then edit and recalculate, because the later
 * calls work on what the earlier ones left in the transfer and tables.
 */
#include "data/schema.h"
#include "data/work_rows.h"
#include "slips/slip_page_transfer.h"
#include "slips/slip_work_tables.h"
#include "statement_lines.h"

#include <QTest>

namespace schema = krb::schema;
using krb::ClientTable;
using krb::SlipPageTransfer;
using krb::SlipWorkTables;

namespace {

const QString kDate = QStringLiteral("2024/04/05");
const QString kSeller = QStringLiteral("山田");

krb::DataPacket storedLines(const QStringList& lineNos)
{
    ClientTable lines(QStringLiteral("stored"), SlipWorkTables::lineRowFields());
    lines.CreateDataSet();
    for (const QString& lineNo : lineNos)
        krb::test::appendStatementLine(
            lines, {QStringLiteral("交換会"), kDate, QStringLiteral("000001"), lineNo,
                    QStringLiteral("00000001"), QStringLiteral("山田太郎"), kSeller,
                    QStringLiteral("00000002"), QStringLiteral("鈴木花子"), QStringLiteral("鈴木"),
                    QStringLiteral("品") + lineNo, QStringLiteral("1"), QStringLiteral("100"),
                    QStringLiteral("100"), QStringLiteral("5"), QStringLiteral("0001"),
                    QStringLiteral("田中")});
    return lines.GetData();
}

// Reads a column of the table's current row as text; an empty field reads as an empty string,
// which the tests take to mean an empty row.
QString value(ClientTable& table, const QString& column)
{
    return table.FieldByName(column).AsString();
}

}  // namespace

class TestSlipPageTransfer : public QObject
{
    Q_OBJECT

private slots:
    void showPage_data();
    void showPage();
    void recalculationKeepsTotalsInTheCurrency();
};

// Line numbers encode page and row as page * 100 + row, so 101 to 103 fill rows 1 to 3 of page 1
// and 201 fills row 1 of page 2; with 102 removed, row 2 of page 1 stays blank rather than taking
// 103.
void TestSlipPageTransfer::showPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("products");  // rows 1 to 3 as shown
    QTest::addColumn<QStringList>("buyers");

    QTest::newRow("page 1, 102 removed") << 1 << QStringList{"品101", "", "品103"}
                                         << QStringList{"鈴木", "", "鈴木"};
    QTest::newRow("page 2") << 2 << QStringList{"品201", "", ""} << QStringList{"鈴木", "", ""};
}

// Rows and shadows show the page's lines alike; a removed line is an empty row.
void TestSlipPageTransfer::showPage()
{
    QFETCH(int, page);
    QFETCH(QStringList, products);
    QFETCH(QStringList, buyers);

    SlipWorkTables tables;
    SlipPageTransfer transfer(tables);
    // Four lines span two pages; removing 102 before showPage checks that a removed line leaves a
    // gap instead of shifting the lines after it up.
    transfer.loadLines(storedLines({"101", "102", "103", "201"}));
    transfer.removeLine(QStringLiteral("102"));
    const krb::SlipHeaderValues header{kDate, QStringLiteral("00000001"),
                                       QStringLiteral("山田太郎"), kSeller,
                                       QStringLiteral("000001")};
    transfer.showPage(page, header);
    // A row and its shadow must hold the same values, and RowDiffers must then be false, so a
    // freshly shown page counts as unchanged.
    for (int r = 1; r <= 3; ++r) {
        for (ClientTable* t : {&tables.row(r), &tables.shadow(r)}) {
            QCOMPARE(value(*t, schema::keisan::SyohinNM), products[r - 1]);
            QCOMPARE(value(*t, schema::keisan::BaibaiRyakusyo), buyers[r - 1]);
            // Every slot gets its line number from lineNoText and the header's slip number, even a
            // slot whose line was removed.
            QCOMPARE(value(*t, schema::keisan::MeisaiGyoban),
                     SlipPageTransfer::lineNoText(page, r));
            QCOMPARE(value(*t, schema::keisan::DempyoNo), QStringLiteral("000001"));
        }
        QVERIFY(!krb::RowDiffers(tables.row(r), tables.shadow(r)));
    }
    // Row 25, far past the stored lines, still gets its number page * 100 + 25 (125 on page 1, 225
    // on page 2) but holds no product.
    QCOMPARE(value(tables.row(25), schema::keisan::MeisaiGyoban),
             QStringLiteral("%1").arg(page * 100 + 25));
    QVERIFY(value(tables.row(25), schema::keisan::SyohinNM).isEmpty());
}

// An entry not yet posted that would put a total beyond the currency is cancelled; totals
// that stop fitting otherwise (lines written by other means) are left empty and told once.
void TestSlipPageTransfer::recalculationKeepsTotalsInTheCurrency()
{
    SlipWorkTables tables;
    SlipPageTransfer transfer(tables);
    transfer.loadLines(storedLines({"101"}));
    transfer.showPage(1, {kDate, QStringLiteral("00000001"), QStringLiteral("山田太郎"), kSeller,
                          QStringLiteral("000001")});
    // Every date maps to a default-constructed rate, so the totals checked below follow from the
    // typed amounts.
    const krb::RateForDate noRate = [](const QString&) { return krb::CommissionRate(); };
    // Puts a row in edit mode and writes a product and an amount; with post false the row stays in
    // edit mode, which is the only case recalculate cancels.
    const auto type = [&](int r, const QString& amount, bool post) {
        ClientTable& row = tables.row(r);
        row.Edit();
        row.FieldByName(schema::keisan::SyohinNM).SetAsString(QStringLiteral("壺壺"));
        row.FieldByName(schema::keisan::Kingaku).SetAsString(amount);
        if (post) row.Post();
    };

    // 100 on row 1: one unit more than the largest whole total is refused.
    type(2, QStringLiteral("922337203685378"), false);
    // Row 1 holds 100 and row 2 would add 922337203685378, making 922337203685478, one more than
    // the 922337203685477 accepted below. The unposted edit is cancelled, so row 2 leaves edit
    // mode with an empty amount and the slip total stays 100.
    krb::SlipRecalculation done = transfer.recalculate(1, noRate);
    QVERIFY(done.refused && done.tell && transfer.lastRefused());
    QVERIFY(!tables.row(2).IsEditing());
    QCOMPARE(value(tables.row(2), schema::keisan::Kingaku), QString());
    QCOMPARE(done.totals->slipAmount.toString(), QStringLiteral("100"));

    // 100 + 922337203685377 = 922337203685477 fits exactly: nothing is refused, and the same total
    // reaches cdsDTLE00.
    type(2, QStringLiteral("922337203685377"), false);
    done = transfer.recalculate(1, noRate);
    QVERIFY(!done.refused && !done.tell && !transfer.lastRefused());
    QCOMPARE(done.totals->pageAmount.toString(), QStringLiteral("922337203685477"));
    QCOMPARE(value(tables.cdsDTLE00, schema::slipTotals::KaiageSoGokei),
             QStringLiteral("922337203685477"));

    // A posted 1 on row 3 pushes the sum one past the limit. Posted rows are not cancelled, so the
    // totals come back empty, KaiageSoGokei becomes null and the caller is told, but only on the
    // first recalculation.
    type(3, QStringLiteral("1"), true);
    done = transfer.recalculate(1, noRate);
    QVERIFY(!done.refused && done.tell && !done.totals);
    QVERIFY(tables.cdsDTLE00.FieldByName(schema::slipTotals::KaiageSoGokei).IsNull());
    QVERIFY(!transfer.recalculate(1, noRate).tell);

    // Clearing row 3 brings the totals back. Typing 1 again overflows once more, and after
    // loadLines the same overflow is told again, so being told once holds only for the slip that
    // was loaded.
    transfer.clearRow(3);
    QVERIFY(transfer.recalculate(1, noRate).totals);
    // Another slip opened whose totals do not fit is told again.
    type(3, QStringLiteral("1"), true);
    QVERIFY(!transfer.recalculate(1, noRate).totals);
    transfer.loadLines(storedLines({"101"}));
    QVERIFY(transfer.recalculate(1, noRate).tell);
}

QTEST_GUILESS_MAIN(TestSlipPageTransfer)
#include "tst_slip_page_transfer.moc"

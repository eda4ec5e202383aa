/*
 * Checks the slip arithmetic without any screen: CalculateLine fills one line row, posted or still
 * being edited, with its amount and commission and returns what it adds to the sums. CalculatePage
 * calculates each row of a page and adds the working lines of the other pages into slip totals.
 * TotalsAsTyped reads the same totals and leaves the rows as they are, and WriteTotals stores the
 * totals into a one-record table. Each test builds its rows with makeRow or makePage and a
 * working-lines table with fillWorkingLines, and passes fivePercent as the rate lookup by date.
 * Totals that do not fit the currency come back as an empty optional, not as a wrapped value.
 */
#include "data/client_table.h"
#include "data/schema.h"
#include "data/table_error.h"
#include "data/table_layouts.h"
#include "slips/slip_calculation.h"

#include <QList>
#include <QStringList>
#include <QTest>

#include <memory>
#include <vector>

using namespace krb;

namespace {

// Every Line is dated kDate unless set otherwise, and fivePercent gives a rate only for this date;
// kBadRateDate is the one date on which the lookup throws instead.
const QString kDate = QStringLiteral("2024/04/01");
const QString kBadRateDate = QStringLiteral("2024/04/02");

Currency cur(const char* text)
{
    // The parse result is dereferenced without a check, so the text must be a currency the parser
    // accepts; the tests pass only literal numbers such as "536.7".
    return *Currency::parse(QString::fromLatin1(text));
}

// The line row as the slip screen declares it: statement columns with a 30-byte product
// name and the entry limits on quantity and unit price.
FieldDefs lineRowFields()
{
    // Starts from the same keisan layout that fillWorkingLines gives the working lines and changes
    // just three columns; the "largest entry" case in line_data multiplies exactly these limits,
    // 9999 × 10000000.
    FieldDefs fields = layouts::keisan().fields;
    for (FieldDef& f : fields) {
        if (f.name == schema::keisan::SyohinNM) f.size = 30;
        // withRange is assigned back over f, so the loop edits the copy held in fields, which is
        // what the function returns.
        if (f.name == schema::keisan::Suryo) f = f.withRange(0, 9999);
        if (f.name == schema::keisan::Tanka) f = f.withRange(0, 10000000);
    }
    return fields;
}

// One line as typed on the screen, every value as text, where an empty string stands for an empty
// cell. Kind "K" is the kind whose amount counts: line_data's case with an empty kind still gets
// its commission but adds 0 to the amount sum.
struct Line
{
    QString product;
    QString quantity;
    QString unitPrice;
    QString amount;
    QString kind = QStringLiteral("K");
    QString date = kDate;
};

// Empty text clears the field to null rather than storing an empty string, so an empty Line value
// reads back as null, which the IsNull checks expect of an empty cell.
void setText(ClientTable& t, const QString& column, const QString& value)
{
    const Field f = t.FieldByName(column);
    if (value.isEmpty()) f.Clear();
    else f.SetAsString(value);
}

// A null field reads as an empty QString, which is how the expectations write an emptied cell.
QString text(ClientTable& t, const QString& column)
{
    return t.FieldByName(column).AsString();
}

// Builds one line row as its own single-record table: CreateDataSet, then one Append filled from
// line and Posted, so the row comes back in Browse state.
std::unique_ptr<ClientTable> makeRow(const Line& line, int rowNo = 1, int page = 1)
{
    auto row = std::make_unique<ClientTable>(QStringLiteral("cdsDTLE"), lineRowFields());
    row->CreateDataSet();
    row->Append();
    setText(*row, schema::keisan::DempyoBi, line.date);
    setText(*row, schema::keisan::MeisaiKubun, line.kind);
    // The line number is page × 100 + row, zero-padded to three digits: page 1 row 1 gives "101",
    // page 2 row 25 gives "225"; the working lines use numbers in the same form.
    setText(*row, schema::keisan::MeisaiGyoban,
            QStringLiteral("%1").arg(page * 100 + rowNo, 3, 10, QChar('0')));
    setText(*row, schema::keisan::SyohinNM, line.product);
    setText(*row, schema::keisan::Suryo, line.quantity);
    setText(*row, schema::keisan::Tanka, line.unitPrice);
    setText(*row, schema::keisan::Kingaku, line.amount);
    row->Post();
    return row;
}

// A page of 25 line rows, the given lines first and the rest empty.
struct Page
{
    // Owns the row tables; since each sits behind a unique_ptr, moving the vector out of makePage
    // leaves the tables where they are, so the pointers in rows stay valid as long as the Page
    // lives.
    std::vector<std::unique_ptr<ClientTable>> owned;
    // The same rows in page order as raw pointers, the form CalculatePage and TotalsAsTyped take.
    QList<ClientTable*> rows;
};

Page makePage(const QList<Line>& lines, int page = 1)
{
    Page p;
    for (int r = 1; r <= 25; ++r) {
        // Rows past lines.size() get a default Line: empty product, kind "K", dated kDate; an
        // empty product name makes the calculation wipe the row (see shortProductName), so these
        // rows add nothing. Lines beyond the 25th are ignored.
        p.owned.push_back(makeRow(r <= lines.size() ? lines[r - 1] : Line{}, r, page));
        p.rows << p.owned.back().get();
    }
    return p;
}

// Stands in for the main window's rate lookup: 5 % on the slip date, an unreadable rate
// text on kBadRateDate, none otherwise.
CommissionRate fivePercent(const QString& date)
{
    // Thrown as a conversion error; failedLineEmptiesQuantityAndPrice shows CalculatePage dealing
    // with it for that row alone and going on with the rest.
    if (date == kBadRateDate)
        throw TableError(TableError::Kind::Conversion, QStringLiteral("'5%' は数値ではありません"));
    // Any other date gets a default CommissionRate, which the "no rate for the date" case shows as
    // a commission of 0 rather than an error.
    return date == kDate ? CommissionRate::fromPercent(cur("5")) : CommissionRate();
}

// A working line as kept for a page already handed over; "1" in deleted marks a removed line,
// which otherPages shows never counting toward the slip totals.
struct WorkLine
{
    QString lineNo;
    QString amount;
    QString commission;
    QString deleted;
};

void fillWorkingLines(ClientTable& work, const QList<WorkLine>& lines)
{
    // The working lines take the full keisan layout, not the narrowed row fields, and a fresh
    // dataset; an empty list leaves an empty table, which makes the slip totals equal the page
    // totals.
    work.SetDeclaredFields(layouts::keisan().fields);
    work.CreateDataSet();
    for (const WorkLine& l : lines) {
        work.Append();
        setText(work, schema::keisan::MeisaiGyoban, l.lineNo);
        setText(work, schema::keisan::Kingaku, l.amount);
        setText(work, schema::keisan::ZeiGaku, l.commission);
        setText(work, schema::work::DeleteKB, l.deleted);
        work.Post();
    }
}

}  // namespace

// Qt Test runs each private slot as a case; a slot ending in _data fills the table of rows that
// the slot of the same name runs once per row.
class TestSlipCalculation : public QObject
{
    Q_OBJECT

private slots:
    void workedExample();
    void line_data();
    void line();
    void shortProductName_data();
    void shortProductName();
    void pendingEditIsCalculated();
    void failedLineEmptiesQuantityAndPrice();
    void otherPages_data();
    void otherPages();
    void turningPageKeepsSlipTotal();
    void writeTotals();
    void totalsBeyondTheCurrency_data();
    void totalsBeyondTheCurrency();
    void totalsAsTypedChangeNothing();
};

// Four rows at 5 %: 3 × 1500 = 4500, a price alone gives 2000, a typed 3000 stays, and quantity 0
// is emptied so the amount is the price 1234. Commissions are 225, 100, 150 and 61.7, and the page
// adds up to 10734 and 536.7.
void TestSlipCalculation::workedExample()
{
    Page page = makePage({
        {QStringLiteral("マグロ"), "3", "1500", ""},
        {QStringLiteral("ブリ"), "", "2000", ""},
        {QStringLiteral("タイ"), "", "", "3000"},
        {QStringLiteral("ヒラメ"), "0", "1234", ""},
    });
    ClientTable work;
    fillWorkingLines(work, {});

    // value() throws std::bad_optional_access if the totals did not fit, which fails the test
    // here.
    const SlipTotals totals = CalculatePage(page.rows, work, 1, fivePercent).value();

    const QStringList amounts{"4500", "2000", "3000", "1234"};
    const QStringList commissions{"225", "100", "150", "61.7"};
    for (int r = 0; r < 4; ++r) {
        QCOMPARE(text(*page.rows[r], schema::keisan::Kingaku), amounts[r]);
        QCOMPARE(text(*page.rows[r], schema::keisan::ZeiGaku), commissions[r]);
    }
    // Quantity 0 has been emptied to null, and the stored commission 61.7 shows as 62 through
    // formatThousands, which gives whole units.
    QVERIFY(page.rows[3]->FieldByName(schema::keisan::Suryo).IsNull());
    QCOMPARE(page.rows[3]->FieldByName(schema::keisan::ZeiGaku).AsCurrency().formatThousands(),
             QStringLiteral("62"));

    // The page commission 536.7 likewise shows as "537" but keeps its decimal; with no working
    // lines the slip totals equal the page totals.
    QCOMPARE(totals.pageAmount.formatThousands(), QStringLiteral("10,734"));
    QCOMPARE(totals.pageCommission.formatThousands(), QStringLiteral("537"));
    QCOMPARE(totals.pageCommission, cur("536.7"));
    QCOMPARE(totals.slipAmount, totals.pageAmount);
    QCOMPARE(totals.slipCommission, cur("536.7"));
}

// Each row is one line as typed (quantity, unit price, typed amount, kind, date), what
// CalculateLine leaves in the row and what it adds to the amount sum; results round to four
// decimals, ties going to the even digit.
void TestSlipCalculation::line_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("unitPrice");
    QTest::addColumn<QString>("typedAmount");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("quantityAfter");
    QTest::addColumn<QString>("unitPriceAfter");
    QTest::addColumn<QString>("amountAfter");
    QTest::addColumn<QString>("commission");
    QTest::addColumn<QString>("addedAmount");

    const QString k("K");
    // 4 × 2500 = 10000 replaces the typed 7, and 5 % of it is 500.
    QTest::newRow("price times quantity replaces a typed amount")
        << "4" << "2500" << "7" << k << kDate << "4" << "2500" << "10000" << "500" << "10000";
    QTest::newRow("price alone") << "" << "2000" << "" << k << kDate << "" << "2000" << "2000"
                                 << "100" << "2000";
    // Quantity 0 is emptied and counts as absent, so the amount is the price 1234 and the
    // commission 1234 × 0.05 = 61.7; the typed 99 is overwritten.
    QTest::newRow("zero quantity emptied, amount is the price")
        << "0" << "1234" << "99" << k << kDate << "" << "1234" << "1234" << "61.7" << "1234";
    // A quantity with no price overwrites the typed 500 with 0 rather than keeping it.
    QTest::newRow("quantity without price gives 0")
        << "3" << "" << "500" << k << kDate << "3" << "" << "0" << "0" << "0";
    // A zero price is emptied just as a zero quantity is, and quantity 3 with no price again gives
    // 0.
    QTest::newRow("zero price emptied, quantity gives 0")
        << "3" << "0" << "" << k << kDate << "3" << "" << "0" << "0" << "0";
    // With quantity and price both 0, both are emptied and only then does the typed amount
    // survive: 3000 × 0.05 = 150.
    QTest::newRow("typed amount stays") << "0" << "0" << "3000" << k << kDate << "" << ""
                                        << "3000" << "150" << "3000";
    // Negatives keep their sign: -801 × 0.05 = -40.05.
    QTest::newRow("negative typed amount stays")
        << "" << "" << "-801" << k << kDate << "" << "" << "-801" << "-40.05" << "-801";
    // 1.0001 × 0.5 = 0.50005, 1.001 × 0.05 = 0.05005 and 1.003 × 0.05 = 0.05015 lie
    // halfway at the fourth decimal and go to the even digit.
    QTest::newRow("amount tie to even") << "0.5" << "1.0001" << "" << k << kDate << "0.5"
                                        << "1.0001" << "0.5" << "0.025" << "0.5";
    QTest::newRow("commission tie to even down")
        << "" << "" << "1.001" << k << kDate << "" << "" << "1.001" << "0.05" << "1.001";
    QTest::newRow("commission tie to even up")
        << "" << "" << "1.003" << k << kDate << "" << "" << "1.003" << "0.0502" << "1.003";
    // 2030/01/01 has no rate: 2 × 700 = 1400 with commission 0.
    QTest::newRow("no rate for the date") << "2" << "700" << "" << k << "2030/01/01" << "2"
                                          << "700" << "1400" << "0" << "1400";
    // An empty kind still gets 5 % of 1400 = 70, but addedAmount is 0: only a "K" line adds its
    // amount to the sums.
    QTest::newRow("not a sales line: commission only")
        << "2" << "700" << "" << "" << kDate << "2" << "700" << "1400" << "70" << "0";
    // The row limits multiplied: 9999 × 10000000 = 99990000000 and 5 % of it 4999500000, written
    // by toString without separators.
    QTest::newRow("largest entry") << "9999" << "10000000" << "" << k << kDate << "9999"
                                   << "10000000" << "99990000000" << "4999500000"
                                   << "99990000000";
}

// Runs CalculateLine on one row and checks both what it wrote into the row and the LineSums it
// returned; the commission column is checked against the row and against the sums.
void TestSlipCalculation::line()
{
    QFETCH(QString, quantity);
    QFETCH(QString, unitPrice);
    QFETCH(QString, typedAmount);
    QFETCH(QString, kind);
    QFETCH(QString, date);
    // The single full-width name 鯛 keeps the row, so every case reaches the arithmetic.
    auto row = makeRow({QStringLiteral("鯛"), quantity, unitPrice, typedAmount, kind, date});

    const LineSums sums = CalculateLine(*row, fivePercent);

    QTEST(text(*row, schema::keisan::Suryo), "quantityAfter");
    QTEST(text(*row, schema::keisan::Tanka), "unitPriceAfter");
    QTEST(text(*row, schema::keisan::Kingaku), "amountAfter");
    QTEST(text(*row, schema::keisan::ZeiGaku), "commission");
    QTEST(sums.amount.toString(), "addedAmount");
    QTEST(sums.commission.toString(), "commission");
    // CalculateLine posts what it wrote and leaves the row in Browse.
    QCOMPARE(row->TableState(), ClientTable::State::Browse);
}

// Which product names count as too short, going by the cases: blanks such as spaces and tabs do
// not count, one half-width character (katakana included) is too short, and one full-width
// character, the full-width space included, is enough.
void TestSlipCalculation::shortProductName_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<bool>("wiped");

    QTest::newRow("empty") << QString() << true;
    QTest::newRow("one letter") << QStringLiteral("A") << true;
    QTest::newRow("one letter among blanks") << QStringLiteral("  A\t") << true;
    QTest::newRow("one half-width katakana") << QStringLiteral("ｱ") << true;
    QTest::newRow("two blanks") << QStringLiteral("  ") << true;
    QTest::newRow("two letters") << QStringLiteral("AB") << false;
    QTest::newRow("one full-width character") << QStringLiteral("鯛") << false;
    QTest::newRow("full-width space") << QStringLiteral("\u3000") << false;
}

void TestSlipCalculation::shortProductName()
{
    QFETCH(QString, product);
    QFETCH(bool, wiped);
    // Kept, the row gives 2 × 1500 = 3000 and 150 at 5 %, the values the sums are compared with.
    auto row = makeRow({product, "2", "1500", ""});
    const FieldName entered[] = {schema::keisan::SyohinCD, schema::keisan::BaibaiCD,
                                 schema::keisan::BaibaiNM, schema::keisan::BaibaiRyakusyo,
                                 schema::keisan::ShusaiNM, schema::keisan::TantoCD,
                                 schema::keisan::TantoNM,  schema::keisan::TantoRyakusyo};
    // The code, buyer, organizer and staff columns get a value in a separate edit, so the test can
    // see whether a short name clears them too.
    row->Edit();
    for (const FieldName column : entered) setText(*row, column, QStringLiteral("X1"));
    row->Post();

    const LineSums sums = CalculateLine(*row, fivePercent);

    // A wiped row adds the default Currency() to both sums.
    QCOMPARE(sums.amount, wiped ? Currency() : cur("3000"));
    QCOMPARE(sums.commission, wiped ? Currency() : cur("150"));
    for (const FieldName column : entered)
        QCOMPARE(text(*row, column), wiped ? QString() : QStringLiteral("X1"));
    // Name, quantity, price and amount become null when wiped and keep their values otherwise.
    for (const FieldName column : {schema::keisan::SyohinNM, schema::keisan::Suryo,
                                   schema::keisan::Tanka, schema::keisan::Kingaku})
        QCOMPARE(row->FieldByName(column).IsNull(), wiped);
    // The row keeps its place in the slip.
    QCOMPARE(text(*row, schema::keisan::DempyoBi), kDate);
    // 101 is page 1, row 1 as makeRow numbers it.
    QCOMPARE(text(*row, schema::keisan::MeisaiGyoban), QStringLiteral("101"));
    QCOMPARE(text(*row, schema::keisan::MeisaiKubun), QStringLiteral("K"));
}

void TestSlipCalculation::pendingEditIsCalculated()
{
    // CalculateLine takes a row still in Edit with an unposted quantity: 3 × 2000 = 6000 is
    // computed from the pending value, and the row ends in Browse.
    auto row = makeRow({QStringLiteral("ブリ"), "", "2000", ""});
    row->Edit();
    setText(*row, schema::keisan::Suryo,
            QStringLiteral("3"));  // the cell just left, not yet posted

    const LineSums sums = CalculateLine(*row, fivePercent);

    QCOMPARE(sums.amount, cur("6000"));
    QCOMPARE(text(*row, schema::keisan::Kingaku), QStringLiteral("6000"));
    QCOMPARE(row->TableState(), ClientTable::State::Browse);
}

void TestSlipCalculation::failedLineEmptiesQuantityAndPrice()
{
    // The second row is dated kBadRateDate, so the rate lookup throws for it alone.
    Line broken{QStringLiteral("ブリ"), "2", "2000", ""};
    broken.date = kBadRateDate;
    Page page = makePage({{QStringLiteral("マグロ"), "3", "1500", ""}, broken,
                          {QStringLiteral("タイ"), "", "", "3000"}});
    ClientTable work;
    fillWorkingLines(work, {});

    // CalculatePage still returns totals; the failed row is left with quantity and price null and
    // in Browse.
    const SlipTotals totals = CalculatePage(page.rows, work, 1, fivePercent).value();

    QVERIFY(page.rows[1]->FieldByName(schema::keisan::Suryo).IsNull());
    QVERIFY(page.rows[1]->FieldByName(schema::keisan::Tanka).IsNull());
    QCOMPARE(page.rows[1]->TableState(), ClientTable::State::Browse);
    // The rows after the failed one are still calculated; the failed one adds nothing.
    QCOMPARE(text(*page.rows[2], schema::keisan::ZeiGaku), QStringLiteral("150"));
    // Only rows 1 and 3 count: 4500 + 3000 = 7500 and 225 + 150 = 375.
    QCOMPARE(totals.pageAmount, cur("7500"));
    QCOMPARE(totals.pageCommission, cur("375"));
}

void TestSlipCalculation::otherPages_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("slipAmount");
    QTest::addColumn<QString>("slipCommission");

    // Working lines: 101 (1000/50), 102 (2000/100), 201 (400/20.5), 203 removed (8000/400),
    // 305 (-300/-15). The shown page adds 100 / 5 through its row.
    QTest::newRow("page 1 shown") << 1 << "200" << "10.5";
    // Page 2 shown drops 201: 1000 + 2000 − 300 + 100 = 2800 and 50 + 100 − 15 + 5 = 140.
    QTest::newRow("page 2 shown") << 2 << "2800" << "140";
    // No working line is on page 4, so every line not removed counts: 1000 + 2000 + 400 − 300 +
    // 100 = 3200 and 160.5.
    QTest::newRow("page 4 shown") << 4 << "3200" << "160.5";
}

void TestSlipCalculation::otherPages()
{
    QFETCH(int, page);
    ClientTable work;
    fillWorkingLines(work, {{"101", "1000", "50", ""},
                            {"102", "2000", "100", ""},
                            {"201", "400", "20.5", ""},
                            {"203", "8000", "400", "1"},
                            {"305", "-300", "-15", ""}});
    // The working-lines cursor is put on record 3 beforehand; the check after the call shows
    // CalculatePage leaves it on the same record.
    work.SetRecNo(3);
    // The shown page gets the page number under test, so its line numbers are page × 100 + row,
    // such as 401 on page 4.
    Page shown = makePage({{QStringLiteral("マグロ"), "", "100", ""}}, page);

    const SlipTotals totals = CalculatePage(shown.rows, work, page, fivePercent).value();

    // Page totals come from the shown rows only: a price of 100 alone at 5 %.
    QCOMPARE(totals.pageAmount, cur("100"));
    QCOMPARE(totals.pageCommission, cur("5"));
    QTEST(totals.slipAmount.toString(), "slipAmount");
    QTEST(totals.slipCommission.toString(), "slipCommission");
    QCOMPARE(work.RecNo(), 3);
}

void TestSlipCalculation::turningPageKeepsSlipTotal()
{
    // Two pages already transferred to the working lines, as the screen keeps them.
    ClientTable work;
    fillWorkingLines(work, {{"101", "4500", "225", ""},
                            {"102", "2000", "100", ""},
                            {"201", "1234", "61.7", ""}});
    Page first = makePage({{QStringLiteral("マグロ"), "3", "1500", ""},
                           {QStringLiteral("ブリ"), "", "2000", ""}}, 1);
    Page second = makePage({{QStringLiteral("ヒラメ"), "0", "1234", ""}}, 2);

    const SlipTotals onFirst = CalculatePage(first.rows, work, 1, fivePercent).value();
    const SlipTotals onSecond = CalculatePage(second.rows, work, 2, fivePercent).value();

    // 6500 is 4500 + 2000; either way the slip is 4500 + 2000 + 1234 = 7734 and 225 + 100 + 61.7 =
    // 386.7.
    QCOMPARE(onFirst.pageAmount, cur("6500"));
    QCOMPARE(onSecond.pageAmount, cur("1234"));
    QCOMPARE(onFirst.slipAmount, cur("7734"));
    QCOMPARE(onSecond.slipAmount, onFirst.slipAmount);
    QCOMPARE(onSecond.slipCommission, cur("386.7"));
    QCOMPARE(onSecond.slipCommission, onFirst.slipCommission);
}

void TestSlipCalculation::writeTotals()
{
    // The totals table is the keisan layout plus the two slip-wide currency columns; UriageBukin
    // and KaiageGokei come with the keisan layout itself.
    FieldDefs fields = layouts::keisan().fields;
    fields << FieldDef::currency(schema::slipTotals::KaiageSoGokei)
           << FieldDef::currency(schema::slipTotals::KaiageSoBukin);
    ClientTable record(QStringLiteral("cdsDTLE00"), fields);
    record.CreateDataSet();
    // The braces fill the totals in member order, which by the checks below puts 536.7 in
    // UriageBukin and 10734 in KaiageGokei (page commission and amount), 600.2 in KaiageSoBukin
    // and 12000 in KaiageSoGokei (slip commission and amount).
    const SlipTotals first{cur("536.7"), cur("10734"), cur("600.2"), cur("12000")};
    const SlipTotals second{cur("1"), cur("2"), cur("3"), cur("4")};

    // On an empty table the first write appends the one record.
    WriteTotals(record, first);
    QCOMPARE(record.RecordCount(), 1);
    QCOMPARE(text(record, schema::slipTotals::UriageBukin), QStringLiteral("536.7"));
    QCOMPARE(text(record, schema::slipTotals::KaiageGokei), QStringLiteral("10734"));
    QCOMPARE(text(record, schema::slipTotals::KaiageSoBukin), QStringLiteral("600.2"));
    QCOMPARE(text(record, schema::slipTotals::KaiageSoGokei), QStringLiteral("12000"));

    // A second write overwrites that record instead of appending another, and posts it so the
    // table ends in Browse.
    WriteTotals(record, second);
    QCOMPARE(record.RecordCount(), 1);
    QCOMPARE(text(record, schema::slipTotals::UriageBukin), QStringLiteral("1"));
    QCOMPARE(text(record, schema::slipTotals::KaiageGokei), QStringLiteral("2"));
    QCOMPARE(text(record, schema::slipTotals::KaiageSoBukin), QStringLiteral("3"));
    QCOMPARE(text(record, schema::slipTotals::KaiageSoGokei), QStringLiteral("4"));
    QCOMPARE(record.TableState(), ClientTable::State::Browse);
}

void TestSlipCalculation::totalsBeyondTheCurrency_data()
{
    // Each case types amounts on page 1 and may add one working line on page 2; an empty slipTotal
    // marks a case whose page or slip total does not fit.
    QTest::addColumn<QStringList>("typed");  // amounts typed on the shown page (page 1)
    QTest::addColumn<QString>("otherPage");  // a working line of page 2
    QTest::addColumn<QString>("slipTotal");  // empty: no totals
    // 900000000000000 twice, on one page or across pages, is beyond the largest total.
    const QString big = QStringLiteral("900000000000000");
    QTest::newRow("two amounts on the page") << QStringList{big, big} << QString() << QString();
    QTest::newRow("the other pages push the slip total") << QStringList{big} << big << QString();
    // 900000000000000 + 22337203685477.5807 = 922337203685477.5807 is the largest total the test
    // expects to fit; one ten-thousandth more does not.
    QTest::newRow("exactly the largest total")
        << QStringList{big, QStringLiteral("22337203685477.5807")} << QString()
        << QStringLiteral("922337203685477.5807");
    QTest::newRow("one past the largest total")
        << QStringList{big, QStringLiteral("22337203685477.5808")} << QString() << QString();
    // -922337203685477 − 0.5808 = -922337203685477.5808 is the smallest total that fits, and one
    // ten-thousandth lower does not.
    QTest::newRow("down to the smallest total")
        << QStringList{QStringLiteral("-922337203685477")} << QStringLiteral("-0.5808")
        << QStringLiteral("-922337203685477.5808");
    QTest::newRow("below the smallest total")
        << QStringList{QStringLiteral("-922337203685477")} << QStringLiteral("-0.5809")
        << QString();
}

// A page or slip total that does not fit the currency gives no totals, never wrapped ones,
// and the totals record then shows none.
void TestSlipCalculation::totalsBeyondTheCurrency()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, otherPage);
    QFETCH(QString, slipTotal);
    // A date without a rate: no commission, so only the amounts decide.
    QList<Line> lines;
    // Two full-width characters keep each row, and with no quantity or price the typed amount
    // stays as it is.
    for (const QString& amount : typed)
        lines.append({QStringLiteral("壺壺"), "", "", amount, QStringLiteral("K"),
                      QStringLiteral("2024/05/01")});
    Page page = makePage(lines);
    ClientTable work;
    fillWorkingLines(work, otherPage.isEmpty() ? QList<WorkLine>{}
                                               : QList<WorkLine>{{"201", otherPage, "0", ""}});
    const bool fits = !slipTotal.isEmpty();

    // TotalsAsTyped and CalculatePage agree on whether the totals fit.
    QCOMPARE(TotalsAsTyped(page.rows, work, 1, fivePercent).has_value(), fits);
    const std::optional<SlipTotals> totals = CalculatePage(page.rows, work, 1, fivePercent);
    QCOMPARE(totals.has_value(), fits);
    if (fits) QCOMPARE(totals->slipAmount.toString(), slipTotal);
    // The rows are calculated all the same.
    QCOMPARE(text(*page.rows.last(), schema::keisan::Kingaku), QString());
    QCOMPARE(text(*page.rows[0], schema::keisan::ZeiGaku), QStringLiteral("0"));

    FieldDefs fields = layouts::keisan().fields;
    fields << FieldDef::currency(schema::slipTotals::KaiageSoGokei)
           << FieldDef::currency(schema::slipTotals::KaiageSoBukin);
    ClientTable record(QStringLiteral("cdsDTLE00"), fields);
    record.CreateDataSet();
    // Writing real totals first lets the second write show what an empty optional does: all four
    // totals become null instead of keeping 1 to 4.
    WriteTotals(record, SlipTotals{cur("1"), cur("2"), cur("3"), cur("4")});
    WriteTotals(record, totals);
    for (const FieldName column :
         {schema::slipTotals::UriageBukin, schema::slipTotals::KaiageGokei,
          schema::slipTotals::KaiageSoBukin, schema::slipTotals::KaiageSoGokei})
        QCOMPARE(record.FieldByName(column).IsNull(), !fits);
}

// The totals as typed read an edit not yet posted and leave the row as it was.
void TestSlipCalculation::totalsAsTypedChangeNothing()
{
    // Row 1 keeps quantity 0 and has no commission yet, both of which CalculateLine would change;
    // row 2's amount is then edited to 900000000000000 without posting, so the page would come to
    // 1800000000000000.
    Page page = makePage({{QStringLiteral("壺壺"), "0", "", "900000000000000"},
                          {QStringLiteral("皿皿"), "", "", "1"}});
    ClientTable work;
    fillWorkingLines(work, {});
    ClientTable& row = *page.rows[1];
    row.Edit();
    setText(row, schema::keisan::Kingaku, QStringLiteral("900000000000000"));

    // The pending edit is read, so the sum does not fit and no totals come back.
    QVERIFY(!TotalsAsTyped(page.rows, work, 1, fivePercent));
    // Nothing was calculated or posted: the row is still editing with its value, and row 1 still
    // has quantity "0" and a null commission.
    QVERIFY(row.IsEditing());
    QCOMPARE(text(row, schema::keisan::Kingaku), QStringLiteral("900000000000000"));
    QCOMPARE(text(*page.rows[0], schema::keisan::Suryo), QStringLiteral("0"));
    QVERIFY(page.rows[0]->FieldByName(schema::keisan::ZeiGaku).IsNull());
    // Once the edit is cancelled the posted 1 is read: 900000000000000 + 1.
    row.Cancel();
    QCOMPARE(TotalsAsTyped(page.rows, work, 1, fivePercent)->pageAmount,
             cur("900000000000001"));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestSlipCalculation)
#include "tst_slip_calculation.moc"

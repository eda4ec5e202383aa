/*
 * Tests ReportEngine::paginate on SampleReport. It covers: lines per page, what the header, detail
 * and footer bands show, beforePrint handlers that change texts, pen widths or suppress bands,
 * page subtotals, and band positions in millimetres. It also covers number patterns through
 * formatNumber and the layout checks of ReportDefinition. Each test builds a fresh SampleReport,
 * adds rows, may adjust its definition, then paginates and inspects the pages of the resulting
 * ReportDocument.
 */
#include "data/table_field.h"
#include "report_model/display_format.h"
#include "report_model/report_engine.h"
#include "sample_report.h"

#include <QTest>

using krb::BandEvent;
using krb::BandKind;
using krb::Currency;
using krb::ReportDocument;
using krb::ReportEngine;
using krb::ReportItem;
using krb::test::SampleReport;

namespace {

// Gives the detail-line count of each page in order; 31 rows give {30, 1}.
QList<int> linesPerPage(const ReportDocument& doc)
{
    QList<int> counts;
    for (const auto& page : doc.pages) counts << int(page.lines.size());
    return counts;
}

}  // namespace

// The tests below depend on SampleReport's layout: 30 lines a page, 7 mm lines under a 43 mm
// header, and an 8 mm footer.
class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void pagination_data();
    void pagination();
    void detailLinesShowTheirRows();
    void headerFollowsFirstRowOfPage();
    void labelChangesLastUntilChangedAgain();
    void penWidthThickerUnderLine30();
    void pageSubtotalsRestartEveryPage();
    void skippedLinesTakeNoPlace();
    void bandsArePlacedOnThePage();
    void displayFormat_data();
    void displayFormat();
    void fieldFormats_data();
    void fieldFormats();
    void layoutProblem_data();
    void layoutProblem();
};

// Even with no rows there is one page, showing only header and footer. The 31st and 61st rows each
// start a new page.
void TestReportEngine::pagination_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("lines");

    QTest::newRow("no rows: one page") << 0 << QList<int>{0};
    QTest::newRow("1 row") << 1 << QList<int>{1};
    QTest::newRow("30 rows fill one page") << 30 << QList<int>{30};
    QTest::newRow("31 rows") << 31 << QList<int>{30, 1};
    QTest::newRow("60 rows") << 60 << QList<int>{30, 30};
    QTest::newRow("61 rows") << 61 << QList<int>{30, 30, 1};
}

void TestReportEngine::pagination()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, lines);

    SampleReport report;
    report.addNumberedLines(rows);
    const ReportDocument doc = ReportEngine::paginate(report.definition());

    QCOMPARE(linesPerPage(doc), lines);
    // lineCount sums the detail lines of all pages, so no row is lost or repeated at a page break.
    QCOMPARE(doc.lineCount(), rows);
    QCOMPARE(doc.title, QStringLiteral("計算書"));
    // Every page gets its own header and footer with numbers from 1. The header total is the same
    // on every page, while the page label follows the page number.
    for (int i = 0; i < doc.pageCount(); ++i) {
        const auto& page = doc.pages.at(i);
        QCOMPARE(page.number, i + 1);
        QVERIFY(page.header && page.footer);
        QCOMPARE(page.header->text(QStringLiteral("qrlTitle")), QStringLiteral("交換会計算書"));
        QCOMPARE(page.header->text(QStringLiteral("qrdShusai")), QStringLiteral("山田交換会"));
        QCOMPARE(page.header->text(QStringLiteral("qrdUriage")), QStringLiteral("12,345,679"));
        QCOMPARE(page.header->text(QStringLiteral("qrlPage")), QStringLiteral("%1頁").arg(i + 1));
        QCOMPARE(page.footer->text(QStringLiteral("qrlUriSyokeiCap")),
                 QStringLiteral("売 上 小 計"));
    }
}

// Row numbers and texts continue across the page break: the only line on page 2 is row 31, not row
// 1.
void TestReportEngine::detailLinesShowTheirRows()
{
    SampleReport report;
    report.addNumberedLines(31);
    const ReportDocument doc = ReportEngine::paginate(report.definition());

    int row = 0;
    for (const auto& page : doc.pages) {
        for (const auto& line : page.lines) {
            ++row;
            QCOMPARE(line.kind, BandKind::Detail);
            QCOMPARE(line.rowNumber, row);
            QCOMPARE(line.text(QStringLiteral("qrdGyono")), QString::number(row));
            QCOMPARE(line.text(QStringLiteral("qrd商品名1")), QStringLiteral("商品%1").arg(row));
            QCOMPARE(line.text(QStringLiteral("qrd売主略称")), QStringLiteral("売主%1").arg(row));
        }
    }
    QCOMPARE(row, 31);
    // The table is left after its last row.
    QVERIFY(report.lines().Eof());
}

// The header is filled in when a page starts, so it reflects that page's first row: 1, 31 and 61
// for 61 rows.
void TestReportEngine::headerFollowsFirstRowOfPage()
{
    SampleReport report;
    report.addNumberedLines(61);
    const ReportDocument doc = ReportEngine::paginate(report.definition());

    QStringList firstLines;
    for (const auto& page : doc.pages)
        firstLines << page.header->text(QStringLiteral("qrdFirstLine"));
    QCOMPARE(firstLines, (QStringList{QStringLiteral("1行目から"), QStringLiteral("31行目から"),
                                      QStringLiteral("61行目から")}));
}

// A text set by beforePrint is not reset for the next line. Rows 4 and 5 still show the star set
// on row 3, and row 5's handler reads the star and appends to it.
void TestReportEngine::labelChangesLastUntilChangedAgain()
{
    SampleReport report;
    report.addNumberedLines(5);
    auto& d = report.definition();
    d.detail.items.append(ReportItem::label(QStringLiteral("qrlMark"), QRectF(0, 0, 5, 5),
                                            QStringLiteral("-")));
    d.detail.beforePrint = [](BandEvent& e) {
        if (e.rowNumber() == 3) e.setText(QStringLiteral("qrlMark"), QStringLiteral("★"));
        if (e.rowNumber() == 5)
            e.setText(QStringLiteral("qrlMark"), e.text(QStringLiteral("qrlMark")) + u'!');
    };
    const ReportDocument doc = ReportEngine::paginate(d);

    QStringList marks;
    for (const auto& line : doc.pages.at(0).lines) marks << line.text(QStringLiteral("qrlMark"));
    QCOMPARE(marks, (QStringList{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("★"),
                                 QStringLiteral("★"), QStringLiteral("★!")}));
}

void TestReportEngine::penWidthThickerUnderLine30()
{
    SampleReport report;
    report.addNumberedLines(61);
    const ReportDocument doc = ReportEngine::paginate(report.definition());

    for (const auto& page : doc.pages) {
        for (int i = 0; i < page.lines.size(); ++i) {
            // Index 29 is the 30th line of a page, counting from 0. On page 3, with one line,
            // every rule stays at 5.
            const int expected = i == 29 ? 7 : 5;
            QCOMPARE(page.lines.at(i).penWidth(QStringLiteral("qrsLine")), expected);
        }
        // The header's rule keeps width 5 on every page, whatever the detail rule was changed to.
        QCOMPARE(page.header->penWidth(QStringLiteral("qrsHead")), 5);
    }
    // The footer put the rule back, so line 1 of the next page is thin again.
    QCOMPARE(doc.pages.at(1).lines.at(0).penWidth(QStringLiteral("qrsLine")), 5);
}

// Subtotals are recomputed here with Currency and compared with the footers. Page 1 sells 1000 ×
// (1 + … + 30) + 30 × 0.5 = 465,015, and page 3 buys 61 × 100 = 6,100.
void TestReportEngine::pageSubtotalsRestartEveryPage()
{
    SampleReport report;
    report.addNumberedLines(61);
    const ReportDocument doc = ReportEngine::paginate(report.definition());

    // Row n sells n × 1000 + 0.5 and buys n × 100.
    const auto sales = [](int from, int to) {
        Currency sum;
        for (int n = from; n <= to; ++n)
            sum = *sum.checkedAdd(Currency::fromRaw(n * 1000 * 10000LL + 5000));
        return sum.formatThousands();
    };
    const auto purchases = [](int from, int to) {
        Currency sum;
        for (int n = from; n <= to; ++n) sum = *sum.checkedAdd(Currency::fromInt(n * 100));
        return sum.formatThousands();
    };
    const QList<std::pair<int, int>> ranges{{1, 30}, {31, 60}, {61, 61}};
    QCOMPARE(doc.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        const auto [from, to] = ranges.at(p);
        QCOMPARE(doc.pages.at(p).footer->text(QStringLiteral("qrlUriSyokei")), sales(from, to));
        QCOMPARE(doc.pages.at(p).footer->text(QStringLiteral("qrlKaiSyokei")),
                 purchases(from, to));
    }
    QCOMPARE(doc.pages.at(0).footer->text(QStringLiteral("qrlUriSyokei")),
             QStringLiteral("465,015"));
    QCOMPARE(doc.pages.at(2).footer->text(QStringLiteral("qrlKaiSyokei")),
             QStringLiteral("6,100"));
}

void TestReportEngine::skippedLinesTakeNoPlace()
{
    SampleReport report;
    report.addNumberedLines(60);
    auto& d = report.definition();
    // Only even rows print. Skipped rows use no line slot, so 60 rows fill exactly one 30-line
    // page, running from row 2 to row 60.
    d.detail.beforePrint = [](BandEvent& e) { e.setPrintBand(e.rowNumber() % 2 == 0); };
    // The page header is suppressed after page 1, but the page still exists and keeps its footer.
    d.pageHeader.beforePrint = [](BandEvent& e) { e.setPrintBand(e.pageNumber() == 1); };
    const ReportDocument doc = ReportEngine::paginate(d);

    QCOMPARE(linesPerPage(doc), (QList<int>{30}));
    QCOMPARE(doc.pages.at(0).lines.first().rowNumber, 2);
    QCOMPARE(doc.pages.at(0).lines.last().rowNumber, 60);

    // The same definition is paginated again, with its handlers still set. At 10 lines a page, the
    // 30 printed rows make three full pages.
    d.linesPerPage = 10;
    const ReportDocument small = ReportEngine::paginate(d);
    QCOMPARE(linesPerPage(small), (QList<int>{10, 10, 10}));
    QVERIFY(small.pages.at(0).header.has_value());
    QVERIFY(!small.pages.at(1).header.has_value());
    QVERIFY(small.pages.at(1).footer.has_value());
}

void TestReportEngine::bandsArePlacedOnThePage()
{
    SampleReport report;
    report.addNumberedLines(31);
    const ReportDocument doc = ReportEngine::paginate(report.definition());

    // Positions are in millimetres from the paper's top-left corner. Header and footer sit inside
    // the 17.78 mm top and bottom margins.
    const auto& page = doc.page;
    QCOMPARE(page.paperMm, QSizeF(210, 297));
    for (const auto& p : doc.pages) {
        QCOMPARE(p.header->topMm, 17.78);
        for (int i = 0; i < p.lines.size(); ++i)
            QCOMPARE(p.lines.at(i).topMm, 17.78 + 43 + 7 * i);
        // The footer stands at the foot of the printable area, however few lines there are.
        QCOMPARE(p.footer->topMm, 297 - 17.78 - 8);
    }
    const auto* price = doc.pages.at(0).lines.at(2).item(QStringLiteral("qrd金額1"));
    QVERIFY(price);
    QCOMPARE(price->rectMm, QRectF(12.7 + 58, 17.78 + 43 + 14, 25, 7));
    QCOMPARE(price->align, ReportItem::Align::Right);
}

void TestReportEngine::displayFormat_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    QTest::newRow("thousands, half up") << "1234.5" << "#,##0" << "1,235";
    QTest::newRow("thousands, negative half") << "-1234.5" << "#,##0" << "-1,235";
    QTest::newRow("below half") << "1234.4999" << "#,##0" << "1,234";
    QTest::newRow("zero with #,##0") << "0" << "#,##0" << "0";
    QTest::newRow("negative rounding to zero") << "-0.4" << "#,###,###,##0" << "0";
    QTest::newRow("footer format") << "1234567890.5" << "#,###,###,##0" << "1,234,567,891";
    QTest::newRow("whole number, no separators") << "1234.5" << "###########0" << "1235";
    QTest::newRow("# hides zero") << "0" << "#" << "";
    QTest::newRow("# shows others") << "-12" << "#" << "-12";
    QTest::newRow("two decimals") << "1234567.891" << "#,##0.00" << "1,234,567.89";
    QTest::newRow("optional decimals") << "1.5" << "0.0#" << "1.5";
    QTest::newRow("optional decimal rounds") << "1.2345" << "0.0##" << "1.235";
    QTest::newRow("leading zeros") << "7" << "000" << "007";
    QTest::newRow("literal suffix") << "5" << "#0件 " << "5件 ";
    QTest::newRow("negative section") << "-5" << "#,##0;(#,##0)" << "(5)";
    QTest::newRow("zero section") << "0.2" << "#,##0;-#,##0;ゼロ" << "ゼロ";
    QTest::newRow("no pattern") << "536.7" << "" << "536.7";
}

void TestReportEngine::displayFormat()
{
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);

    // parse returns an empty optional for text it cannot read. All the rows here must parse.
    const auto parsed = Currency::parse(value);
    QVERIFY(parsed);
    QCOMPARE(krb::formatNumber(*parsed, pattern), expected);
    // Every grouping pattern with whole units agrees with the program's money format.
    if (pattern == QStringLiteral("#,###,###,##0"))
        QCOMPARE(krb::formatNumber(*parsed, pattern), parsed->formatThousands());
}

// Amounts pass through the detail field's display format. It rounds half away from zero to whole
// units with grouping. An empty amount leaves the field null and it prints as empty text.
void TestReportEngine::fieldFormats_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("expectedAmount");

    QTest::newRow("1234.5 prints as 1,235") << "1234.5" << "米" << "1,235";
    QTest::newRow("negative") << "-98765.5" << "麦" << "-98,766";
    QTest::newRow("null amount prints empty") << "" << "" << "";
}

void TestReportEngine::fieldFormats()
{
    QFETCH(QString, amount);
    QFETCH(QString, product);
    QFETCH(QString, expectedAmount);

    SampleReport report;
    // The braces follow Line's field order: product1, amount1, buyer, seller, product2, amount2.
    // product2 and amount2 are left empty, so qrd金額2 prints nothing.
    report.addLines({{product, amount, {}, {}, {}, {}}});
    const ReportDocument doc = ReportEngine::paginate(report.definition());

    const auto& line = doc.pages.at(0).lines.at(0);
    QCOMPARE(line.text(QStringLiteral("qrd金額1")), expectedAmount);
    QCOMPARE(line.text(QStringLiteral("qrd商品名1")), product);
    QCOMPARE(line.text(QStringLiteral("qrd金額2")), QString());
    QCOMPARE(line.text(QStringLiteral("qrdGyono")), QStringLiteral("1"));
}

// With a 30-line page, header + 30 × 7 + 8 must stay within 261.44, so the header may be at most
// 43.44 mm. A line count of 0 asks for as many lines as fit: (261.44 − 43 − 8) / 7 = 30.06 → 30,
// and with a 60 mm header 193.44 / 7 = 27.6 → 27. Reusing an item name in another band is also a
// layout problem.
void TestReportEngine::layoutProblem_data()
{
    QTest::addColumn<double>("headerMm");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("duplicateName");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("effectiveLines");

    // Printable height: 297 - 2 × 17.78 = 261.44 mm; footer 8, lines 7 mm.
    QTest::newRow("sample fits") << 43.0 << 30 << false << true << 30;
    QTest::newRow("exactly full") << 43.44 << 30 << false << true << 30;
    QTest::newRow("a little too tall") << 43.45 << 30 << false << false << 30;
    QTest::newRow("as many as fit") << 43.0 << 0 << false << true << 30;
    QTest::newRow("taller header, fewer fit") << 60.0 << 0 << false << true << 27;
    QTest::newRow("name used twice") << 43.0 << 30 << true << false << 30;
}

void TestReportEngine::layoutProblem()
{
    QFETCH(double, headerMm);
    QFETCH(int, lines);
    QFETCH(bool, duplicateName);
    QFETCH(bool, fits);
    QFETCH(int, effectiveLines);

    SampleReport report;
    auto& d = report.definition();
    d.pageHeader.heightMm = headerMm;
    d.linesPerPage = lines;
    if (duplicateName)
        d.pageFooter.items.append(ReportItem::hline(QStringLiteral("qrsLine"), 0, 10, 0, 1));

    // layoutProblem returns an empty string when the layout is acceptable, and text describing the
    // problem otherwise.
    QCOMPARE(d.layoutProblem().isEmpty(), fits);
    // An explicit line count is reported unchanged even when it does not fit ("a little too
    // tall"). Only 0 is replaced by the count that fits.
    QCOMPARE(d.effectiveLinesPerPage(), effectiveLines);
}

QTEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"

/*
 * Builds a sample report definition over two in-memory tables. m_lines holds detail rows with a
 * line number, two products with amounts and two short names. m_header holds a single record with
 * the organizer, member name and sales total. The constructor declares and fills the header, then
 * build() fills m_definition with page-header, detail and page-footer bands that point at both
 * tables. Detail rows are added afterwards through addLines or addNumberedLines. While printing,
 * each detail band adds its amounts to per-page totals, and the page footer prints and clears
 * them. The line under the 30th row is drawn thicker, and the footer restores it.
 */
#include "sample_report.h"

#include "data/schema.h"
#include "data/table_field.h"
#include "report_model/display_format.h"

namespace krb::test {

namespace {
using Align = ReportItem::Align;
constexpr double kWidth = 184.6;  // A4 less the side margins
}  // namespace

SampleReport::SampleReport()
{
    // addLines sets fields by name, so the order declared here is only the table's column order.
    m_lines.SetDeclaredFields(
        {FieldDef::integer(schema::work::GyoNo), FieldDef::text(QStringLiteral("商品名1"), 50),
         FieldDef::currency(QStringLiteral("金額1")),
         FieldDef::text(QStringLiteral("買主略称"), 10),
         FieldDef::text(QStringLiteral("商品名2"), 50), FieldDef::currency(QStringLiteral("金額2")),
         FieldDef::text(QStringLiteral("売主略称"), 10)});
    // The data set must exist before the Append below.
    m_lines.CreateDataSet();
    m_header.SetDeclaredFields({FieldDef::text(schema::keisan::ShusaiNM, 50),
                                FieldDef::text(schema::kaiin::KaiinRyakusyo, 10),
                                FieldDef::currency(schema::keisan::UriageGokei)});
    m_header.CreateDataSet();
    // Exactly one header record is written, with Append and Post around the field settings.
    m_header.Append();
    m_header.FieldByName(schema::keisan::ShusaiNM).SetAsString(QStringLiteral("山田交換会"));
    m_header.FieldByName(schema::kaiin::KaiinRyakusyo).SetAsString(QStringLiteral("山田商店"));
    m_header.FieldByName(schema::keisan::UriageGokei)
        .SetAsCurrency(Currency::fromRaw(12345678'5000));
    m_header.Post();
    build();
}

void SampleReport::addLines(const QList<Line>& lines)
{
    for (const Line& line : lines) {
        // Numbering continues from the records already present, so the first line ever added gets
        // 1.
        const int number = m_lines.RecordCount() + 1;
        m_lines.Append();
        m_lines.FieldByName(schema::work::GyoNo).SetAsInteger(number);
        m_lines.FieldByName(QStringLiteral("商品名1")).SetAsString(line.product1);
        // Amounts are handed over as text, for example "1000.5", and set with SetAsString.
        m_lines.FieldByName(QStringLiteral("金額1")).SetAsString(line.amount1);
        m_lines.FieldByName(QStringLiteral("買主略称")).SetAsString(line.buyer);
        m_lines.FieldByName(QStringLiteral("売主略称")).SetAsString(line.seller);
        m_lines.FieldByName(QStringLiteral("商品名2")).SetAsString(line.product2);
        m_lines.FieldByName(QStringLiteral("金額2")).SetAsString(line.amount2);
        m_lines.Post();
    }
}

void SampleReport::addNumberedLines(int count)
{
    QList<Line> lines;
    // Numbers continue after existing rows. With 3 rows and count 2, n runs 4 and 5. Row 4 is then
    // ("商品4", "4000.5", "買主4", "売主4", "品4", "400").
    const int first = m_lines.RecordCount() + 1;
    for (int n = first; n < first + count; ++n) {
        // The values are positional in the order product1, amount1, buyer, seller, product2,
        // amount2, matching the member names addLines reads.
        lines.append({QStringLiteral("商品%1").arg(n), QStringLiteral("%1.5").arg(n * 1000),
                      QStringLiteral("買主%1").arg(n), QStringLiteral("売主%1").arg(n),
                      QStringLiteral("品%1").arg(n), QString::number(n * 100)});
    }
    addLines(lines);
}

void SampleReport::build()
{
    ReportDefinition& d = m_definition;
    d.title = QStringLiteral("計算書");
    // The bands keep pointers to m_lines and m_header, so they are valid only while this object
    // lives.
    d.detailTable = &m_lines;
    // Thirty lines per page is the count the detail event checks to thicken the last rule.
    d.linesPerPage = 30;

    d.pageHeader.heightMm = 43;
    d.pageHeader.items = {
        ReportItem::label(QStringLiteral("qrlTitle"), QRectF(0, 0, kWidth, 10),
                          QStringLiteral("交換会計算書"), {18, true}, Align::Center),
        ReportItem::label(QStringLiteral("qrlPage"), QRectF(140, 0, 44.6, 6), QString(), {9},
                          Align::Right),
        ReportItem::field(QStringLiteral("qrdShusai"), QRectF(0, 11, kWidth, 8), &m_header,
                          schema::keisan::ShusaiNM, {}, {16}, Align::Center),
        ReportItem::field(QStringLiteral("qrdKaiin"), QRectF(120, 20, 50, 7), &m_header,
                          schema::kaiin::KaiinRyakusyo, {}, {14, true}, Align::Right),
        ReportItem::label(QStringLiteral("qrlSama"), QRectF(172, 20, 10, 7), QStringLiteral("様"),
                          {14}),
        ReportItem::label(QStringLiteral("qrlUriage"), QRectF(0, 20, 30, 6),
                          QStringLiteral("売上合計"), {10}),
        ReportItem::field(QStringLiteral("qrdUriage"), QRectF(30, 20, 40, 6), &m_header,
                          schema::keisan::UriageGokei, QStringLiteral("#,##0"), {10}, Align::Right),
        ReportItem::field(QStringLiteral("qrdFirstLine"), QRectF(0, 28, 40, 6), &m_lines,
                          schema::work::GyoNo, QStringLiteral("0行目から"), {9}),
        ReportItem::label(QStringLiteral("qrlHead1"), QRectF(8, 37, 50, 6),
                          QStringLiteral("品      種        名"), {9}),
        ReportItem::label(QStringLiteral("qrlHead2"), QRectF(58, 37, 25, 6),
                          QStringLiteral("価　　　格"), {9}, Align::Right),
        ReportItem::hline(QStringLiteral("qrsHead"), 0, kWidth, 43, 5),
    };
    // Runs for each page header and fills "qrlPage" with the current page number followed by 頁.
    d.pageHeader.beforePrint = [](BandEvent& e) {
        e.setText(QStringLiteral("qrlPage"), QStringLiteral("%1頁").arg(e.pageNumber()));
    };

    d.detail.heightMm = 7;
    d.detail.items = {
        ReportItem::field(QStringLiteral("qrdGyono"), QRectF(0, 0, 7, 7), &m_lines,
                          schema::work::GyoNo, {}, {9}, Align::Right),
        ReportItem::field(QStringLiteral("qrd商品名1"), QRectF(8, 0, 50, 7), &m_lines,
                          QStringLiteral("商品名1"), {}, {9}),
        ReportItem::field(QStringLiteral("qrd金額1"), QRectF(58, 0, 25, 7), &m_lines,
                          QStringLiteral("金額1"), QStringLiteral("#,##0"), {9}, Align::Right),
        ReportItem::field(QStringLiteral("qrd買主略称"), QRectF(84, 0, 22, 7), &m_lines,
                          QStringLiteral("買主略称"), {}, {9}, Align::Center),
        ReportItem::field(QStringLiteral("qrd売主略称"), QRectF(106, 0, 22, 7), &m_lines,
                          QStringLiteral("売主略称"), {}, {9}, Align::Center),
        ReportItem::field(QStringLiteral("qrd商品名2"), QRectF(129, 0, 30, 7), &m_lines,
                          QStringLiteral("商品名2"), {}, {9}),
        ReportItem::field(QStringLiteral("qrd金額2"), QRectF(159, 0, 25, 7), &m_lines,
                          QStringLiteral("金額2"), QStringLiteral("#,##0"), {9}, Align::Right),
        ReportItem::hline(QStringLiteral("qrsLine"), 0, kWidth, 7, 5),
    };
    // Each printed detail line adds its 金額1 to the sales total and its 金額2 to the purchases total
    // for the page.
    d.detail.beforePrint = [this](BandEvent& e) {
        m_salesOnPage = inRange(
            m_salesOnPage.checkedAdd(m_lines.FieldByName(QStringLiteral("金額1")).AsCurrency()));
        m_purchasesOnPage = inRange(m_purchasesOnPage.checkedAdd(
            m_lines.FieldByName(QStringLiteral("金額2")).AsCurrency()));
        // The rule under the 30th line of a page is drawn with width 7 instead of 5.
        if (e.lineOnPage() == 30) e.setPenWidth(QStringLiteral("qrsLine"), 7);
    };

    d.pageFooter.heightMm = 8;
    d.pageFooter.items = {
        ReportItem::label(QStringLiteral("qrlUriSyokeiCap"), QRectF(20, 1, 30, 6),
                          QStringLiteral("売 上 小 計"), {10}),
        ReportItem::label(QStringLiteral("qrlUriSyokei"), QRectF(50, 1, 33, 6), QString(), {10},
                          Align::Right),
        ReportItem::label(QStringLiteral("qrlKaiSyokeiCap"), QRectF(120, 1, 30, 6),
                          QStringLiteral("買 上 小 計"), {10}),
        ReportItem::label(QStringLiteral("qrlKaiSyokei"), QRectF(150, 1, 34, 6), QString(),
                          {10}, Align::Right),
    };
    // Prints both page totals with thousands separators, then clears them so the next page starts
    // from zero. Clearing must come after the texts are set.
    d.pageFooter.beforePrint = [this](BandEvent& e) {
        const QString format = QStringLiteral("#,###,###,##0");
        e.setText(QStringLiteral("qrlUriSyokei"), formatNumber(m_salesOnPage, format));
        e.setText(QStringLiteral("qrlKaiSyokei"), formatNumber(m_purchasesOnPage, format));
        m_salesOnPage = {};
        m_purchasesOnPage = {};
        e.setPenWidth(QStringLiteral("qrsLine"), 5);
    };
}

}  // namespace krb::test

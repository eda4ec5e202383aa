/*
 * Builds the summary pages with one line per member from two in-memory tables: a single header row
 * (period, grand totals, net amounts) and numbered member lines. The constructor creates both
 * tables and a report definition whose bands read them through pointers. setHeader and addLine
 * fill the tables. paginate pads the lines to whole pages of 30, stamps the creation date and
 * hands the definition to the report engine.
 */
#include "report_model/summary_report_layout.h"

#include "data/schema.h"
#include "data/table_layouts.h"
#include "report_model/report_engine.h"

namespace krb {

namespace {

using Align = ReportItem::Align;
// This is the height of one detail line; 30 lines take 189 of the page, and the footer height is
// whatever remains.
constexpr double kSummaryLineMm = 6.3;

const QString kGyono = schema::work::GyoNo;

FieldDefs headerFields()
{
    // The header row extends the shared statement-header layout with 差引売上額 and the two period
    // dates, ten characters each to hold yyyy/mm/dd.
    return layouts::keisan().fields << FieldDef::currency(schema::statementTotals::SashihikiUriage)
                                    << FieldDef::text(schema::queryConditions::KaishiHizuke, 10)
                                    << FieldDef::text(schema::queryConditions::SyuryoHizuke, 10);
}

FieldDefs lineFields()
{
    // Both 会員名 and 会員名略称 exist so that either can serve as the short-name column chosen in the
    // constructor; the detail prints only that one.
    return {FieldDef::integer(kGyono),
            FieldDef::text(schema::keisan::KaiinCD, 50),
            FieldDef::text(schema::keisan::KaiinNM, 50),
            FieldDef::text(schema::keisan::KaiinRyakusyo, 10),
            FieldDef::currency(schema::keisan::UriageGokei),
            FieldDef::currency(schema::keisan::KaiageGokei),
            FieldDef::currency(schema::keisan::UriageBukin)};
}

}  // namespace

void SummaryReportLayout::Header::includeDate(const QString& date)
{
    if (date.isEmpty()) return;
    // An empty bound takes the first non-empty date; after that, dates compare as text, which
    // follows date order only for the fixed-width yyyy/mm/dd form.
    if (from.isEmpty() || date < from) from = date;
    if (to.isEmpty() || date > to) to = date;
}

SummaryReportLayout::SummaryReportLayout(const QString& shortNameColumn)
    : m_shortNameColumn(shortNameColumn),
      m_header(QStringLiteral("cdsDTLE00"), headerFields()),
      m_lines(QStringLiteral("cdsMain"), lineFields())
{
    // The tables must exist before build, which stores pointers to them in the bands; copying is
    // deleted so those pointers keep referring to this object.
    m_header.CreateDataSet();
    m_lines.CreateDataSet();
    build();
}

void SummaryReportLayout::setHeader(const Header& header)
{
    // The net amounts are derived here: with sales 10000, commission 500 and purchases 12000,
    // netSales is 9500 and netPayment is −2500, which the form marks as money received.
    const Currency netSales = inRange(header.sales.checkedSubtract(header.commission));
    const Currency netPayment = inRange(netSales.checkedSubtract(header.purchases));
    // Emptying the table first keeps exactly one header row, so repeated calls replace the row
    // instead of adding one.
    m_header.EmptyDataSet();
    m_header.Append();
    m_header.FieldByName(schema::keisan::ShusaiNM).SetAsString(header.organizer);
    m_header.FieldByName(schema::keisan::TantoCD).SetAsString(header.staffCode);
    m_header.FieldByName(schema::keisan::TantoNM).SetAsString(header.staffName);
    m_header.FieldByName(schema::queryConditions::KaishiHizuke).SetAsString(header.from);
    m_header.FieldByName(schema::queryConditions::SyuryoHizuke).SetAsString(header.to);
    m_header.FieldByName(schema::keisan::UriageGokei).SetAsCurrency(header.sales);
    m_header.FieldByName(schema::keisan::UriageBukin).SetAsCurrency(header.commission);
    m_header.FieldByName(schema::keisan::KaiageGokei).SetAsCurrency(header.purchases);
    m_header.FieldByName(schema::statementTotals::SashihikiUriage).SetAsCurrency(netSales);
    m_header.FieldByName(schema::keisan::SashihikiShiharai).SetAsCurrency(netPayment);
    m_header.Post();
}

void SummaryReportLayout::appendNumbered()
{
    // Numbers follow the row count, so the first line is 1 and the numbering stays consecutive
    // through the padding. The new row is left unposted for the caller to fill and post.
    const int number = m_lines.RecordCount() + 1;
    m_lines.Append();
    m_lines.FieldByName(kGyono).SetAsInteger(number);
}

void SummaryReportLayout::addLine(const Line& line)
{
    appendNumbered();
    m_lines.FieldByName(schema::keisan::KaiinCD).SetAsString(line.code);
    m_lines.FieldByName(m_shortNameColumn).SetAsString(line.shortName);
    m_lines.FieldByName(schema::keisan::UriageGokei).SetAsCurrency(line.sales);
    m_lines.FieldByName(schema::keisan::KaiageGokei).SetAsCurrency(line.purchases);
    m_lines.FieldByName(schema::keisan::UriageBukin).SetAsCurrency(line.commission);
    m_lines.Post();
}

ReportDocument SummaryReportLayout::paginate(const QString& creationDate)
{
    // Pads with empty numbered rows to a multiple of 30. For example, 31 lines gain 29 rows to
    // make two full pages, while a count already on a page boundary, zero included, gets none.
    while (m_lines.RecordCount() % kLinesPerPage != 0) {
        appendNumbered();
        m_lines.Post();
    }
    // Only the page-header item named form::kCreated takes the creation date.
    for (ReportItem& item : m_definition.pageHeader.items)
        if (item.name == form::kCreated) item.text = creationDate;
    // Header fields print the current row of cdsDTLE00, so that table is moved to its single row
    // before the engine reads it.
    m_header.First();
    return ReportEngine::paginate(m_definition);
}

void SummaryReportLayout::build()
{
    // The helpers below fix each item's name, rectangle, font and alignment; money fields are
    // right-aligned in the form::kMoney format.
    ClientTable* h = &m_header;
    ClientTable* l = &m_lines;
    const auto label = [](const char* name, double x, double y, double w, double ht,
                          const QString& text, ReportFont font = {11}, Align align = Align::Left) {
        return ReportItem::label(QString::fromUtf8(name), QRectF(x, y, w, ht), text, font, align);
    };
    const auto field = [](const char* name, double x, double y, double w, double ht,
                          ClientTable* table, const QString& column, ReportFont font = {11},
                          Align align = Align::Left, const QString& format = {}) {
        return ReportItem::field(QString::fromUtf8(name), QRectF(x, y, w, ht), table, column,
                                 format, font, align);
    };
    const auto money = [&field](const char* name, double x, double y, double w, double ht,
                                ClientTable* table, const char* column, ReportFont font) {
        return field(name, x, y, w, ht, table, QString::fromUtf8(column), font, Align::Right,
                     form::kMoney);
    };

    ReportDefinition& d = m_definition;
    d.title = QStringLiteral("計算書");
    d.detailTable = &m_lines;
    d.linesPerPage = kLinesPerPage;

    // The header band ends at 65, where the column-heading rule qrsHead is drawn, so detail lines
    // start right under it.
    d.pageHeader.heightMm = 65;
    d.pageHeader.items = {
        label("qrlTitle", 0, 0, form::kWidthMm, 10, QStringLiteral("交換会計算書"), {18, true},
              Align::Center),
        label("qrlSakuseibi", 124.6, 0, 60, 5, QString(), {9}, Align::Right),
        field("qrdShusai", 0, 11, form::kWidthMm, 8, h, schema::keisan::ShusaiNM, {16},
              Align::Center),
        label("qrlKikan", 0, 20, 12, 6, QStringLiteral("期間"), {10}),
        field("qrdKaishi", 12, 20, 24, 6, h, schema::queryConditions::KaishiHizuke, {10},
              Align::Center),
        label("qrlKara", 36, 20, 6, 6, QStringLiteral("～"), {10}, Align::Center),
        field("qrdSyuryo", 42, 20, 24, 6, h, schema::queryConditions::SyuryoHizuke, {10},
              Align::Center),
        label("qrlUriage", 0, 28, 50, 7, QStringLiteral("売上総合計")),
        money("qrdUriage", 50, 28, 45, 7, h, "売上合計", {11}),
        label("qrlBukin", 0, 35, 50, 7, QStringLiteral("売上総歩金")),
        money("qrdBukin", 50, 35, 45, 7, h, "売上歩金", {11}),
        label("qrlSagakuUri", 0, 42, 50, 7, QStringLiteral("差引総売上金額")),
        money("qrdSagakuUri", 50, 42, 45, 7, h, "差引売上額", {11}),
        label("qrlShiharai", 0, 49, 50, 8, QStringLiteral("荷主への差引総支払金額")),
        money("qrdShiharai", 50, 49, 45, 8, h, "差引支払額", {14, true}),
        label("qrlMinus", 97, 49, 40, 8, QStringLiteral("(マイナスは受け取り)"), {9}),
        label("qrlKaiage", 110, 28, 30, 7, QStringLiteral("買上総合計")),
        money("qrdKaiage", 140, 28, 44.6, 7, h, "買上合計", {14, true}),
        ReportItem::hline(QStringLiteral("qrsHeadTop"), 0, form::kWidthMm, 58, 3),
        label("qrlHdName", 14, 58, 56, 7, QStringLiteral("売    買    者    名"), {10}),
        label("qrlHdUri", 72, 58, 40, 7, QStringLiteral("売り"), {10}, Align::Right),
        label("qrlHdKai", 114, 58, 36, 7, QStringLiteral("買い"), {10}, Align::Right),
        label("qrlHdBukin", 152, 58, 32.6, 7, QStringLiteral("歩金"), {10}, Align::Right),
        ReportItem::hline(QStringLiteral("qrsHead"), 0, form::kWidthMm, 65, form::kRulePen),
    };

    // Each column pairs a heading label of the page header with the detail field under it; the
    // flag marks numeric columns.
    const auto column = [](const char* title, const char* value, bool number = false) {
        return ReportTable::Column{QString::fromUtf8(title), QString::fromUtf8(value), number};
    };
    const auto total = [](const char* caption, const char* value, const char* under) {
        return ReportTable::Total{QString::fromUtf8(caption), QString::fromUtf8(value),
                                  QStringLiteral("qrdName"), QString::fromUtf8(under)};
    };
    d.table.columns = {column("qrlHdName", "qrdName"), column("qrlHdUri", "qrdUri", true),
                       column("qrlHdKai", "qrdKai", true),
                       column("qrlHdBukin", "qrdBukinLine", true)};
    d.table.totals = {total("qrlUriage", "qrdUriage", "qrdUri"),
                      total("qrlKaiage", "qrdKaiage", "qrdKai"),
                      total("qrlBukin", "qrdBukin", "qrdBukinLine"),
                      total("qrlSagakuUri", "qrdSagakuUri", "qrdUri"),
                      total("qrlShiharai", "qrdShiharai", "qrdUri")};

    d.detail.heightMm = kSummaryLineMm;
    d.detail.items = {
        field("qrdGyono", 0, 0, 12, kSummaryLineMm, l, kGyono, {10}, Align::Center),
        field("qrdName", 14, 0, 56, kSummaryLineMm, l, m_shortNameColumn, {10}),
        money("qrdUri", 72, 0, 40, kSummaryLineMm, l, "売上合計", {10}),
        money("qrdKai", 114, 0, 36, kSummaryLineMm, l, "買上合計", {10}),
        money("qrdBukinLine", 152, 0, 32.6, kSummaryLineMm, l, "売上歩金", {10}),
        ReportItem::hline(form::kLineRule, 0, form::kWidthMm, kSummaryLineMm, form::kRulePen),
    };
    // The 30th line of a page draws its bottom rule with kLastRulePen instead of the normal pen.
    d.detail.beforePrint = [](BandEvent& e) {
        if (e.lineOnPage() == kLinesPerPage) e.setPenWidth(form::kLineRule, form::kLastRulePen);
    };

    // The footer takes the printable height that the 65 header and 30 lines of 6.3 leave, so each
    // page body holds the 30 lines.
    d.pageFooter.heightMm =
        d.page.printableHeightMm() - d.pageHeader.heightMm - kLinesPerPage * kSummaryLineMm;
    // The rule pen that was changed for a page's last line is set back here, before the next
    // page's lines print.
    d.pageFooter.beforePrint = [](BandEvent& e) { e.setPenWidth(form::kLineRule, form::kRulePen); };
}

}  // namespace krb

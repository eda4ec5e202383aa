#include "report_model/slip_report_layout.h"

#include "data/schema.h"
#include "data/table_layouts.h"
#include "report_model/display_format.h"
#include "report_model/report_engine.h"

namespace krb {

namespace k = schema::keisan;

namespace {

using Align = ReportItem::Align;
// Height of one detail line; 30 lines take 186 mm of the page.
constexpr double kSlipLineMm = 6.2;

// The footer label that the footer event fills with the page's sum.
const QString kSubtotal = QStringLiteral("qrlSyokei");

}  // namespace

// The header table carries the statement columns plus the net sales amount that qrdSagakuUri
// shows.
SlipReportLayout::SlipReportLayout()
    : m_lines(QStringLiteral("cdsDTL"), layouts::keisan().fields),
      m_headers(QStringLiteral("cdsDTLE00"),
                layouts::keisan().fields
                    << FieldDef::currency(schema::statementTotals::SashihikiUriage))
{
    // Both tables are created empty here; they are filled through lines() and headers() before
    // paginate.
    m_lines.CreateDataSet();
    m_headers.CreateDataSet();
    build();
}

ReportDocument SlipReportLayout::paginate(const QString& creationDate)
{
    // The engine seeds its label state from the stored definition, so setting the creation-date
    // label's text here puts the new date on every page header.
    for (ReportItem& item : m_definition.pageHeader.items)
        if (item.name == form::kCreated) item.text = creationDate;
    // Reset so each call starts with no page sum and with the header table still to be put on its
    // first row.
    m_pageAmount = {};
    m_headerStarted = false;
    return ReportEngine::paginate(m_definition);
}

void SlipReportLayout::build()
{
    ClientTable* h = &m_headers;
    ClientTable* l = &m_lines;
    // Helpers taking a UTF-8 name and band-relative x, y, width and height in millimetres.
    const auto label = [](const char* name, double x, double y, double w, double ht,
                          const QString& text, ReportFont font = {9}, Align align = Align::Left) {
        return ReportItem::label(QString::fromUtf8(name), QRectF(x, y, w, ht), text, font, align);
    };
    const auto field = [](const char* name, double x, double y, double w, double ht,
                          ClientTable* table, const QString& column, const QString& format = {},
                          ReportFont font = {9}, Align align = Align::Left) {
        return ReportItem::field(QString::fromUtf8(name), QRectF(x, y, w, ht), table, column,
                                 format, font, align);
    };

    ReportDefinition& d = m_definition;
    d.title = QStringLiteral("売上伝票");
    d.detailTable = &m_lines;
    d.linesPerPage = kLinesPerPage;

    // The 66 mm height reaches the qrsHead rule under the column headings.
    d.pageHeader.heightMm = 66;
    d.pageHeader.items = {
        label("qrlTitle", 0, 0, form::kWidthMm, 10, QStringLiteral("売 上 伝 票"), {18, true},
              Align::Center),
        label("qrlSakuseibi", 124.6, 0, 60, 5, QString(), {9}, Align::Right),
        label("qrlKaiinCD", 0, 0, 18, 5, QStringLiteral("会員コード")),
        field("qrdKaiinCD", 19, 0, 30, 5, h, k::KaiinCD),
        label("qrlDenpyoDate", 0, 5, 18, 5, QStringLiteral("伝票日付")),
        field("qrdDenpyoDate", 19, 5, 30, 5, h, k::DempyoBi),
        label("qrlDenpyoNo", 0, 10, 18, 5, QStringLiteral("伝票番号")),
        field("qrdDenpyoNo", 19, 10, 30, 5, h, k::DempyoNo),
        field("qrdShusai", 0, 16, form::kWidthMm, 8, h, k::ShusaiNM, {}, {16}, Align::Center),
        label("qrlTanto", 0, 26, 14, 8, QStringLiteral("担当者"), {10}),
        field("qrdTanto", 15, 26, 60, 8, h, k::TantoNM, {}, {10}),
        label("qrlKaiinNM", 116, 26, 16, 8, QStringLiteral("会員名"), {10}),
        field("qrdKaiinNM", 132, 26, 38, 8, h, k::KaiinRyakusyo, {}, {14, true}, Align::Right),
        label("qrlSama", 171, 26, 13.6, 8, QStringLiteral("様"), {14}),
        label("qrlUriage", 0, 35, 42, 6, QStringLiteral("売上合計"), {10}),
        field("qrdUriage", 42, 35, 38, 6, h, k::UriageGokei, form::kMoney, {10}, Align::Right),
        label("qrlBukin", 0, 41, 42, 6, QStringLiteral("売上歩金"), {10}),
        field("qrdBukin", 42, 41, 38, 6, h, k::UriageBukin, form::kMoney, {10}, Align::Right),
        label("qrlSagakuUri", 0, 47, 42, 6, QStringLiteral("差引売上金額"), {10}),
        field("qrdSagakuUri", 42, 47, 38, 6, h, schema::statementTotals::SashihikiUriage,
              form::kMoney, {10}, Align::Right),
        label("qrlShiharai", 0, 53, 42, 7, QStringLiteral("荷主への差引支払金額"), {10}),
        field("qrdShiharai", 42, 53, 38, 7, h, k::SashihikiShiharai, form::kMoney, {14, true},
              Align::Right),
        label("qrlMinus", 82, 53, 40, 7, QStringLiteral("(マイナスは受け取り)")),
        label("qrlUriageTotal", 104, 35, 26, 8, QStringLiteral("売上合計"), {11}),
        field("qrdUriageTotal", 130, 35, 54.6, 8, h, k::UriageGokei, form::kMoney, {14, true},
              Align::Right),
        ReportItem::hline(QStringLiteral("qrsHeadTop"), 0, form::kWidthMm, 60, 3),
        label("qrlHdNo", 0, 60, 8, 6, QStringLiteral("No"), {9}, Align::Center),
        label("qrlHdCode", 9, 60, 14, 6, QStringLiteral("コード"), {9}, Align::Center),
        label("qrlHdHinsyu", 24, 60, 53, 6, QStringLiteral("品      種        名")),
        label("qrlHdSuryo", 77, 60, 13, 6, QStringLiteral("数   量"), {9}, Align::Right),
        label("qrlHdTanka", 91, 60, 23, 6, QStringLiteral("単      価"), {9}, Align::Right),
        label("qrlHdKingaku", 115, 60, 26, 6, QStringLiteral("金      額"), {9}, Align::Right),
        label("qrlHdKaiCD", 144, 60, 18, 6, QStringLiteral("買主コード"), {9}, Align::Center),
        label("qrlHdKaiNM", 163.5, 60, 21.1, 6, QStringLiteral("買主名略称")),
        ReportItem::hline(QStringLiteral("qrsHead"), 0, form::kWidthMm, 66, form::kRulePen),
    };
    // A slip starts at the top of a page with its line 1; that page shows the next slip's
    // header row (the first one the first time).
    d.pageHeader.beforePrint = [this](BandEvent&) {
        if (m_lines.Eof() || m_lines.FieldByName(schema::work::GyoNo).AsInteger() != 1)
            return;
        // The first slip takes First and every later one Next, which keeps the header row in step
        // because both tables hold the slips in the same order.
        if (m_headerStarted) m_headers.Next();
        else m_headers.First();
        m_headerStarted = true;
    };

    d.detail.heightMm = kSlipLineMm;
    d.detail.items = {
        field("qrdGyono", 0, 0, 8, kSlipLineMm, l, schema::work::GyoNo, {}, {10}, Align::Center),
        field("qrdSyohinCD", 9, 0, 14, kSlipLineMm, l, k::SyohinCD, {}, {10}),
        field("qrdSyohinNM", 24, 0, 53, kSlipLineMm, l, k::SyohinNM, {}, {10}),
        field("qrdSuryo", 77, 0, 13, kSlipLineMm, l, k::Suryo, form::kMoney, {10}, Align::Right),
        field("qrdTanka", 91, 0, 23, kSlipLineMm, l, k::Tanka, form::kMoney, {10}, Align::Right),
        field("qrdKingaku", 115, 0, 26, kSlipLineMm, l, k::Kingaku, form::kMoney, {10},
              Align::Right),
        field("qrdKaiCD", 144, 0, 18, kSlipLineMm, l, k::BaibaiCD, {}, {10}, Align::Center),
        field("qrdKaiNM", 163.5, 0, 21.1, kSlipLineMm, l, k::BaibaiRyakusyo, {}, {10}),
        ReportItem::hline(form::kLineRule, 0, form::kWidthMm, kSlipLineMm, form::kRulePen),
    };
    d.detail.beforePrint = [this](BandEvent& e) {
        // Adds the line's 金額 to the page sum before the line prints; checkedAdd and inRange bound
        // the sum to the currency's range.
        m_pageAmount = inRange(
            m_pageAmount.checkedAdd(m_lines.FieldByName(k::Kingaku).AsCurrency()));
        // Thickens the shared rule for the 30th line. Because the state persists, the footer event
        // must restore it so the next page's lines print thin.
        if (e.lineOnPage() == kLinesPerPage) e.setPenWidth(form::kLineRule, form::kLastRulePen);
    };

    const auto column = [](const char* title, const char* value, bool number = false) {
        return ReportTable::Column{QString::fromUtf8(title), QString::fromUtf8(value), number};
    };
    const auto total = [](const char* caption, const char* value) {
        // Every total is written in the product-name and amount columns of the line table.
        return ReportTable::Total{QString::fromUtf8(caption), QString::fromUtf8(value),
                                  QStringLiteral("qrdSyohinNM"), QStringLiteral("qrdKingaku")};
    };
    // Date, number, member code and member name identify a slip; a change in them between pages
    // starts a new slip in the CSV.
    d.table.keys = {column("qrlDenpyoDate", "qrdDenpyoDate"), column("qrlDenpyoNo", "qrdDenpyoNo"),
                    column("qrlKaiinCD", "qrdKaiinCD"), column("qrlKaiinNM", "qrdKaiinNM")};
    d.table.columns = {
        column("qrlHdNo", "qrdGyono"),          column("qrlHdCode", "qrdSyohinCD"),
        column("qrlHdHinsyu", "qrdSyohinNM"),   column("qrlHdSuryo", "qrdSuryo", true),
        column("qrlHdTanka", "qrdTanka", true), column("qrlHdKingaku", "qrdKingaku", true),
        column("qrlHdKaiCD", "qrdKaiCD"),       column("qrlHdKaiNM", "qrdKaiNM")};
    d.table.totals = {total("qrlUriage", "qrdUriage"), total("qrlBukin", "qrdBukin"),
                      total("qrlSagakuUri", "qrdSagakuUri"), total("qrlShiharai", "qrdShiharai")};
    // Padding lines show only their number, so this item marks them.
    d.table.lineNumber = QStringLiteral("qrdGyono");

    // The footer takes what is left: 261.44 mm printable height − 66 − 30 × 6.2 = 9.44 mm.
    d.pageFooter.heightMm =
        d.page.printableHeightMm() - d.pageHeader.heightMm - kLinesPerPage * kSlipLineMm;
    d.pageFooter.items = {
        label("qrlSyokeiCap", 75, 1.5, 35, 6.5, QStringLiteral("小       計"), {10}),
        ReportItem::label(kSubtotal, QRectF(115, 1.5, 26, 6.5), QString(), {10},
                          Align::Right),
    };
    d.pageFooter.beforePrint = [this](BandEvent& e) {
        // Digits are grouped in threes, so a sum of 1234567 prints as 1,234,567; the sum is then
        // cleared for the next page.
        e.setText(kSubtotal, formatNumber(m_pageAmount, QStringLiteral("#,###,###,##0")));
        m_pageAmount = {};
        // On a page of fewer than 30 lines the rule was never thickened, and this leaves it at the
        // normal pen.
        e.setPenWidth(form::kLineRule, form::kRulePen);
    };
}

}  // namespace krb

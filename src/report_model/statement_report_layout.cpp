#include "report_model/statement_report_layout.h"

#include "data/cell_text.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "data/work_rows.h"
#include "report_model/display_format.h"
#include "report_model/report_engine.h"
#include "report_model/report_run.h"
#include "report_model/statement_totals.h"

namespace krb {

namespace {

using Align = ReportItem::Align;

// Columns read from the loaded sales and purchase tables (kAmount, kProduct) and the line number
// written into cdsMain.
const QString kGyoNo = schema::work::GyoNo;
const QString kAmount = schema::keisan::Kingaku;
const QString kProduct = schema::keisan::SyohinNM;
// Header height: headings start at 64.5 mm, and the bottom rule and the lower end of the middle
// rule sit at 72 mm.
constexpr double kHeaderMm = 72;
constexpr double kDetailMm = 6;

// What a printable line shows of an amount: whole yen, halves rounded away from zero.
QString wholeYen(const Field& amount)
{
    // The pattern has no grouping and no decimals, so the text written into cdsMain's currency
    // columns holds no separators.
    return formatNumber(amount.AsCurrency(), QStringLiteral("###########0"));
}

void setText(ClientTable& table, const QString& field, const QString& value)
{
    table.FieldByName(field).SetAsString(value);
}

}  // namespace

StatementReportLayout::StatementReportLayout()
{
    // cdsDTL (sales) and cdsDTL1 (purchases) share the statement layout; each table's fields are
    // declared before CreateDataSet.
    const FieldDefs statement = layouts::keisan().fields;
    cdsDTL.SetName(QStringLiteral("cdsDTL"));
    cdsDTL.SetDeclaredFields(statement);
    cdsDTL.CreateDataSet();
    cdsDTL1.SetName(QStringLiteral("cdsDTL1"));
    cdsDTL1.SetDeclaredFields(statement);
    cdsDTL1.CreateDataSet();
    cdsDTLE00.SetName(QStringLiteral("cdsDTLE00"));
    namespace c = schema::queryConditions;
    // The header table adds the net sales amount and the start and end dates of the member's lines
    // to the statement columns.
    cdsDTLE00.SetDeclaredFields(
        statement + FieldDefs{FieldDef::currency(schema::statementTotals::SashihikiUriage),
                              FieldDef::text(c::KaishiHizuke, 10),
                              FieldDef::text(c::SyuryoHizuke, 10)});
    cdsDTLE00.CreateDataSet();
    cdsMain.SetName(QStringLiteral("cdsMain"));
    // One printed line pairs a sale (商品名1, 金額1, buyer short name) with a purchase (商品名2, 金額2,
    // seller short name), both numbered by kGyoNo.
    cdsMain.SetDeclaredFields({FieldDef::integer(kGyoNo),
                               FieldDef::text(QStringLiteral("商品名1"), 50),
                               FieldDef::currency(QStringLiteral("金額1")),
                               FieldDef::text(QStringLiteral("買主略称"), 10),
                               FieldDef::text(QStringLiteral("商品名2"), 50),
                               FieldDef::currency(QStringLiteral("金額2")),
                               FieldDef::text(QStringLiteral("売主略称"), 10)});
    cdsMain.CreateDataSet();
}

QString StatementReportLayout::currentText(const ClientTable& table, const QString& field)
{
    // Empty for an inactive table, an unknown field, or no current row, which CurrentRow reports
    // as UINT32_MAX.
    if (!table.Active()) return {};
    const int index = table.Store().fieldIndex(field);
    const uint32_t row = table.CurrentRow();
    if (index < 0 || row == UINT32_MAX) return {};
    return cellText(table, index, row);
}

void StatementReportLayout::fetchMember(const ScreenContext& context, const QString& organizer,
                                        const QString& start, const QString& end,
                                        const QString& member)
{
    // The query's conditions: organizer name, the date range and the member's short name.
    const DataPacket conditions = reportConditions({{schema::keisan::ShusaiNM, organizer},
                                                    {schema::queryConditions::KaishiHizuke, start},
                                                    {schema::queryConditions::SyuryoHizuke, end},
                                                    {schema::queryConditions::Ryakusyo, member}});
    QList<DataPacket> results;
    // Only a positive result adds the member. No data, or a failure that requestReportData has
    // already reported, adds nothing.
    const int found =
        requestReportData(context, requests::GetKeisanSyoMeisai, conditions, results);
    // QList::value gives a default DataPacket for a missing index instead of failing, so fewer
    // than two result sets still loads.
    if (found > 0) addMember(results.value(0), results.value(1));
}

void StatementReportLayout::addMember(const DataPacket& sales, const DataPacket& purchases)
{
    LoadWorkRows(sales, cdsDTL, 1);
    LoadWorkRows(purchases, cdsDTL1, 1);
    // A member with no rows on either side gets neither a header row nor lines, which keeps
    // cdsDTLE00 at one row per member that has lines in cdsMain.
    if (cdsDTL.IsEmpty() && cdsDTL1.IsEmpty()) return;
    appendHeaderRow();
    appendLines();
}

void StatementReportLayout::appendHeaderRow()
{
    // The member's own columns come from a sale; a member who only bought is named by the
    // buyer columns of the first purchase.
    const StatementTotals totals = StatementTotals::of(cdsDTL, cdsDTL1);
    const bool sold = !cdsDTL.IsEmpty();
    ClientTable& first = sold ? cdsDTL : cdsDTL1;
    first.First();
    const QList<QPair<QString, QString>> copied = {
        {schema::keisan::DempyoBi, schema::keisan::DempyoBi},
        {schema::keisan::DempyoNo, schema::keisan::DempyoNo},
        {schema::keisan::KaiinCD, sold ? schema::keisan::KaiinCD : schema::keisan::BaibaiCD},
        {schema::keisan::KaiinNM, sold ? schema::keisan::KaiinNM : schema::keisan::BaibaiNM},
        {schema::keisan::KaiinRyakusyo,
         sold ? schema::keisan::KaiinRyakusyo : schema::keisan::BaibaiRyakusyo},
        {schema::keisan::ShusaiNM, schema::keisan::ShusaiNM},
        {schema::keisan::TantoCD, schema::keisan::TantoCD},
        {schema::keisan::TantoNM, schema::keisan::TantoNM},
        {schema::keisan::TantoRyakusyo, schema::keisan::TantoRyakusyo},
    };
    // Each call appends one header row, in the order members are added, which is the order
    // followLine steps through cdsDTLE00.
    cdsDTLE00.Append();
    for (const auto& [target, source] : copied)
        setText(cdsDTLE00, target, first.FieldByName(source).AsString());

    const auto money = [this](const QString& field, Currency value) {
        cdsDTLE00.FieldByName(field).SetAsCurrency(value);
    };
    money(schema::keisan::UriageGokei, totals.uriageGokei);
    money(schema::keisan::KaiageGokei, totals.kaiageGokei);
    money(schema::keisan::UriageBukin, totals.uriageBukin);
    money(schema::statementTotals::SashihikiUriage, totals.sashihikiUriage);
    money(schema::keisan::SashihikiShiharai, totals.sashihikiShiharai);
    // The header's date range is the earliest and latest date found by StatementTotals, not the
    // dates queried.
    setText(cdsDTLE00, schema::queryConditions::KaishiHizuke, totals.earliestDate);
    setText(cdsDTLE00, schema::queryConditions::SyuryoHizuke, totals.latestDate);
    cdsDTLE00.Post();
}

void StatementReportLayout::appendLines()
{
    cdsDTL.First();
    cdsDTL1.First();
    int number = 0;
    while (!cdsDTL.Eof() || !cdsDTL1.Eof() || number % kLinesPerPage != 0) {
        cdsMain.Append();
        // Numbering restarts at 1 for every member, which is how followLine finds where a member
        // begins.
        cdsMain.FieldByName(kGyoNo).SetAsInteger(++number);
        // Once a side runs out, its columns stay empty on the remaining lines.
        if (!cdsDTL.Eof()) {
            setText(cdsMain, QStringLiteral("商品名1"), cdsDTL.FieldByName(kProduct).AsString());
            setText(cdsMain, QStringLiteral("金額1"), wholeYen(cdsDTL.FieldByName(kAmount)));
            // The sale's counterpart is its BaibaiRyakusyo, and the purchase's counterpart is its
            // KaiinRyakusyo.
            setText(cdsMain, QStringLiteral("買主略称"),
                    cdsDTL.FieldByName(schema::keisan::BaibaiRyakusyo).AsString());
            cdsDTL.Next();
        }
        if (!cdsDTL1.Eof()) {
            setText(cdsMain, QStringLiteral("商品名2"), cdsDTL1.FieldByName(kProduct).AsString());
            setText(cdsMain, QStringLiteral("金額2"), wholeYen(cdsDTL1.FieldByName(kAmount)));
            setText(cdsMain, QStringLiteral("売主略称"),
                    cdsDTL1.FieldByName(schema::keisan::KaiinRyakusyo).AsString());
            cdsDTL1.Next();
        }
        cdsMain.Post();
    }
}

ReportDocument StatementReportLayout::paginate(const QString& creationDate)
{
    m_salesOnPage = {};
    m_purchasesOnPage = {};
    m_lastLineNo = 0;
    m_headerRow = 0;
    return ReportEngine::paginate(definition(creationDate));
}

void StatementReportLayout::followLine()
{
    // At Eof there is no row to follow, as on the single page of an empty report.
    if (cdsMain.Eof()) return;
    const int number = cdsMain.FieldByName(kGyoNo).AsInteger();
    if (number == 1 && m_lastLineNo != 1 && m_headerRow < cdsDTLE00.RecordCount())
        cdsDTLE00.SetRecNo(++m_headerRow);
    m_lastLineNo = number;
}

ReportDefinition StatementReportLayout::definition(const QString& creationDate)
{
    // Built anew on every call, so neither the creation date nor the bands carry over from an
    // earlier call.
    ReportDefinition d;
    d.title = QStringLiteral("計算書");
    d.detailTable = &cdsMain;
    d.linesPerPage = kLinesPerPage;
    // 72 + 30 × 6 = 252 mm, leaving 261.44 − 252 = 9.44 mm for the footer on the default page.
    d.pageHeader.heightMm = kHeaderMm;
    d.detail.heightMm = kDetailMm;
    // The footer takes the rest of the page, so header, 30 lines and footer fill it.
    d.pageFooter.heightMm = d.page.printableHeightMm() - kHeaderMm - kLinesPerPage * kDetailMm;
    pageHeaderItems(d.pageHeader, creationDate);
    detailItems(d.detail);
    footerItems(d.pageFooter);
    d.table = table();

    // The header event runs while cdsMain stands on the page's first row, so a page that begins a
    // member moves cdsDTLE00 before the header's fields read it.
    d.pageHeader.beforePrint = [this](BandEvent&) { followLine(); };
    d.detail.beforePrint = [this](BandEvent& e) {
        followLine();
        // Each side's amount is added before the line prints, padding lines included; checkedAdd
        // and inRange bound the sums to the currency's range.
        m_salesOnPage = inRange(
            m_salesOnPage.checkedAdd(cdsMain.FieldByName(QStringLiteral("金額1")).AsCurrency()));
        m_purchasesOnPage = inRange(m_purchasesOnPage.checkedAdd(
            cdsMain.FieldByName(QStringLiteral("金額2")).AsCurrency()));
        // The 30th line's rule gets the thicker pen, which persists in the shared state until the
        // footer event restores it.
        if (e.lineOnPage() == kLinesPerPage)
            e.setPenWidth(QStringLiteral("qrsLine"), form::kLastRulePen);
    };
    d.pageFooter.beforePrint = [this](BandEvent& e) {
        const QString format = QStringLiteral("#,###,###,##0");
        // Prints each side's page sum grouped in threes, then clears both sums for the next page.
        e.setText(QStringLiteral("qrlUriSyokei"), formatNumber(m_salesOnPage, format));
        e.setText(QStringLiteral("qrlKaiSyokei"), formatNumber(m_purchasesOnPage, format));
        m_salesOnPage = {};
        m_purchasesOnPage = {};
        // Restores the normal pen so the next page's lines start thin.
        e.setPenWidth(QStringLiteral("qrsLine"), form::kRulePen);
    };
    return d;
}

ReportTable StatementReportLayout::table()
{
    const auto column = [](const char* title, const char* value, bool number = false) {
        return ReportTable::Column{QString::fromUtf8(title), QString::fromUtf8(value), number};
    };
    // Sales totals under the sales side, the purchase total under the purchase side.
    const auto total = [](const char* caption, const char* value, bool sales = true) {
        return ReportTable::Total{QString::fromUtf8(caption), QString::fromUtf8(value),
                                  sales ? QStringLiteral("qrd商品名1")
                                        : QStringLiteral("qrd商品名2"),
                                  sales ? QStringLiteral("qrd金額1") : QStringLiteral("qrd金額2")};
    };
    ReportTable t;
    // The member's short name is the key: a change from one page to the next starts a new member
    // in the CSV.
    t.keys = {column("qrl会員名", "qrd会員名略称")};
    t.columns = {column("qrlHead商品名1", "qrd商品名1"), column("qrlHead金額1", "qrd金額1", true),
                 column("qrlHead買主", "qrd買主略称"),   column("qrlHead売主", "qrd売主略称"),
                 column("qrlHead商品名2", "qrd商品名2"), column("qrlHead金額2", "qrd金額2", true)};
    // These names must match the items that pageHeaderItems and detailItems create, such as
    // qrd差引売上額 for the net sales field.
    t.totals = {total("qrl売上合計", "qrd売上合計"), total("qrl売上歩金", "qrd売上歩金"),
                total("qrl差引売上金額", "qrd差引売上額"),
                total("qrl差引支払金額", "qrd差引支払額"),
                total("qrl買上合計", "qrd買上合計", false)};
    return t;
}

void StatementReportLayout::pageHeaderItems(ReportBand& band, const QString& creationDate)
{
    // Every field in this band reads cdsDTLE00's current row, which followLine positions.
    ClientTable* h = &cdsDTLE00;
    const QString money = QStringLiteral("#,##0");
    const ReportFont normal(11);
    const ReportFont large(14, true);
    const auto label = [&band](const char* name, const QRectF& r, const QString& text,
                               ReportFont font, Align align = Align::Left) {
        band.items << ReportItem::label(QString::fromUtf8(name), r, text, font, align);
    };
    const auto field = [&band, h](const char* name, const QRectF& r, const QString& fieldName,
                                  const QString& format, ReportFont font,
                                  Align align = Align::Left) {
        band.items << ReportItem::field(QString::fromUtf8(name), r, h, fieldName, format, font,
                                        align);
    };

    label("qrlTitle", QRectF(0, 0, form::kWidthMm, 10), QStringLiteral("交換会計算書"), {18, true},
          Align::Center);
    // Right-aligned at the right edge: x = 184.6 − 60 = 124.6.
    label("qrlSakuseibi", QRectF(form::kWidthMm - 60, 0, 60, 6), creationDate, {9}, Align::Right);
    field("qrd主催名", QRectF(0, 11, form::kWidthMm, 8), schema::keisan::ShusaiNM, {}, {16},
          Align::Center);

    label("qrl伝票日付", QRectF(0, 21, 20, 7), QStringLiteral("伝票日付"), {10});
    // The dates shown are the range appendHeaderRow stored, not the query's conditions.
    field("qrd開始日付", QRectF(20, 21, 24, 7), schema::queryConditions::KaishiHizuke, {}, {10});
    label("qrlKara", QRectF(44, 21, 6, 7), QStringLiteral("～"), {10}, Align::Center);
    field("qrd終了日付", QRectF(51, 21, 24, 7), schema::queryConditions::SyuryoHizuke, {}, {10});
    label("qrl担当者", QRectF(82, 21, 14, 7), QStringLiteral("担当者"), {10});
    field("qrd担当者名", QRectF(96, 21, 60, 7), schema::keisan::TantoNM, {}, {10});

    label("qrl会員名", QRectF(100, 30, 18, 8), QStringLiteral("会員名"), normal);
    // A short name is at most 10 bytes (five full-width characters at 14 points).
    field("qrd会員名略称", QRectF(118, 30, 34, 8), schema::keisan::KaiinRyakusyo, {}, large,
          Align::Right);  // "様" follows the name
    label("qrlSama", QRectF(153, 30, 10, 8), QStringLiteral("様"), {14});

    label("qrl売上合計", QRectF(0, 30, 48, 6.5), QStringLiteral("売上合計"), normal);
    field("qrd売上合計", QRectF(48, 30, 40, 6.5), schema::keisan::UriageGokei, money, normal,
          Align::Right);
    label("qrl売上歩金", QRectF(0, 36.5, 48, 6.5), QStringLiteral("売上歩金"), normal);
    field("qrd売上歩金", QRectF(48, 36.5, 40, 6.5), schema::keisan::UriageBukin, money, normal,
          Align::Right);
    label("qrl差引売上金額", QRectF(0, 43, 48, 6.5), QStringLiteral("差引売上金額"), normal);
    field("qrd差引売上額", QRectF(48, 43, 40, 6.5), schema::statementTotals::SashihikiUriage, money,
          normal, Align::Right);
    label("qrl差引支払金額", QRectF(0, 49.5, 48, 8), QStringLiteral("荷主への差引支払金額"),
          normal);
    field("qrd差引支払額", QRectF(48, 49.5, 40, 8), schema::keisan::SashihikiShiharai, money, large,
          Align::Right);
    label("qrlMinus", QRectF(0, 57.5, 60, 5), QStringLiteral("(マイナスは受け取り)"), {9});
    label("qrl買上合計", QRectF(100, 49.5, 28, 8), QStringLiteral("買上合計"), normal);
    field("qrd買上合計", QRectF(128, 49.5, 44, 8), schema::keisan::KaiageGokei, money, large,
          Align::Right);

    const ReportFont heading(9);
    // The column headings sit between this rule at 64 mm and the bottom rule at 72 mm.
    band.items << ReportItem::hline(QStringLiteral("qrsHeadTop"), 0, form::kWidthMm, 64,
                                    form::kRulePen);
    // Heading x positions match the detail fields they head; for example, qrlHead金額1 and qrd金額1
    // both start at 50.
    label("qrlHead商品名1", QRectF(8, 64.5, 42, 7), QStringLiteral("品      種        名"), heading,
          Align::Center);
    label("qrlHead金額1", QRectF(50, 64.5, 22, 7), QStringLiteral("価　　　格"), heading,
          Align::Center);
    label("qrlHead買主", QRectF(73, 64.5, 19, 7), QStringLiteral("買主名"), heading, Align::Center);
    label("qrlHead売主", QRectF(94, 64.5, 19, 7), QStringLiteral("売主名"), heading, Align::Center);
    label("qrlHead商品名2", QRectF(114.5, 64.5, 45, 7), QStringLiteral("品      種        名"),
          heading, Align::Center);
    label("qrlHead金額2", QRectF(160, 64.5, 22, 7), QStringLiteral("価　　　格"), heading,
          Align::Center);
    // This 3-pen rule at x 93 divides the sales columns (up to 92) from the purchase columns (from
    // 94), and qrsMiddle continues it through every line.
    band.items << ReportItem::vline(QStringLiteral("qrsHeadMiddle"), 93, 64, kHeaderMm, 3)
               << ReportItem::hline(QStringLiteral("qrsHeadBottom"), 0, form::kWidthMm, kHeaderMm,
                                    form::kRulePen);
}

void StatementReportLayout::detailItems(ReportBand& band)
{
    ClientTable* t = &cdsMain;
    const ReportFont font(9);
    const QString money = QStringLiteral("#,##0");
    const auto field = [&band, t, &font](const char* name, const QRectF& r,
                                         const QString& fieldName, const QString& format,
                                         Align align) {
        band.items << ReportItem::field(QString::fromUtf8(name), r, t, fieldName, format, font,
                                        align);
    };
    field("qrdGyono", QRectF(0, 0, 6.5, kDetailMm), kGyoNo, {}, Align::Right);
    field("qrd商品名1", QRectF(8, 0, 42, kDetailMm), "商品名1", {}, Align::Left);
    field("qrd金額1", QRectF(50, 0, 21, kDetailMm), "金額1", money, Align::Right);
    field("qrd買主略称", QRectF(73, 0, 19, kDetailMm), "買主略称", {}, Align::Center);
    field("qrd売主略称", QRectF(94, 0, 19, kDetailMm), "売主略称", {}, Align::Center);
    field("qrd商品名2", QRectF(114.5, 0, 45, kDetailMm), "商品名2", {}, Align::Left);
    field("qrd金額2", QRectF(160, 0, 21, kDetailMm), "金額2", money, Align::Right);
    // qrsLine is the rule the detail and footer events re-pen by name.
    band.items << ReportItem::vline(QStringLiteral("qrsMiddle"), 93, 0, kDetailMm, 3)
               << ReportItem::hline(QStringLiteral("qrsLine"), 0, form::kWidthMm, kDetailMm,
                                    form::kRulePen);
}

void StatementReportLayout::footerItems(ReportBand& band)
{
    const ReportFont font(10);
    // The subtotal labels start empty and the footer event fills them. The captions sit under the
    // sales columns from 8 mm and under the purchase columns from 114.5 mm.
    band.items << ReportItem::label(QStringLiteral("qrlUriSyokeiCap"), QRectF(8, 1.5, 30, 6),
                                    QStringLiteral("売 上 小 計"), font)
               << ReportItem::label(QStringLiteral("qrlUriSyokei"), QRectF(38, 1.5, 33, 6),
                                    QString(), font, Align::Right)
               << ReportItem::label(QStringLiteral("qrlKaiSyokeiCap"),
                                    QRectF(114.5, 1.5, 30, 6), QStringLiteral("買 上 小 計"), font)
               << ReportItem::label(QStringLiteral("qrlKaiSyokei"), QRectF(144.5, 1.5, 36.5, 6),
                                    QString(), font, Align::Right);
}

}  // namespace krb

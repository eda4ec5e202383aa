/*
 * Builds the daily summary: it parses the request, fetches the day's sales and purchase totals in
 * one call, merges both sides into one line per member, then lays out, paginates and delivers the
 * report. Sales rows are added before purchase rows. So members who sold come first in sheet
 * order, and members who only bought follow. Any std::exception raised during the run becomes an
 * output failure row and a false result.
 */
#include "reports/daily_summary_report.h"

#include "data/client_table.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "report_model/report_run.h"
#include "report_model/summary_report_layout.h"
#include "app_core/screen_context.h"

#include <QHash>

#include <exception>

namespace krb {

namespace {

// An empty packet with the layout's columns, so each result slot has its expected shape before
// fetch runs.
DataPacket emptyResult(const TableLayout& layout)
{
    return DataPacket(ColumnStore(layout.fields));
}

using Line = SummaryReportLayout::Line;

// Adds one side's rows to the lines, keyed by the member's short name in the order the
// members are first met.
void addSide(ClientTable& side, bool purchases, QList<Line>& lines,
             QHash<QString, qsizetype>& byName, SummaryReportLayout::Header& header)
{
    // Purchase rows are keyed by the Baibai short name and code, sales rows by the Kaiin ones.
    // Both feed the same byName map, so one name that appears on both sides shares a single line.
    const Field shortName = side.FieldByName(purchases ? schema::keisan::BaibaiRyakusyo
                                                       : schema::keisan::KaiinRyakusyo);
    const Field code = side.FieldByName(purchases ? schema::keisan::BaibaiCD
                                                  : schema::keisan::KaiinCD);
    const Field date = side.FieldByName(schema::keisan::DempyoBi);
    const Field total = side.FieldByName(schema::dailyTotals::SoGokei);
    const Field tax = side.FieldByName(schema::dailyTotals::SoZeiGaku);
    for (side.First(); !side.Eof(); side.Next()) {
        header.includeDate(date.AsString());
        const QString name = shortName.AsString();
        auto it = byName.find(name);
        if (it == byName.end()) {
            it = byName.insert(name, lines.size());
            lines.append({code.AsString(), name, {}, {}, {}});
        }
        Line& line = lines[*it];
        const auto add = [](Currency& sum, const Field& value) {
            // Each addition, to a line or to a header total alike, goes through checkedAdd and
            // inRange.
            sum = inRange(sum.checkedAdd(value.AsCurrency()));
        };
        if (purchases) {
            add(line.purchases, total);
            add(header.purchases, total);
        } else {
            add(line.sales, total);
            add(line.commission, tax);
            add(header.sales, total);
            add(header.commission, tax);
        }
    }
}

}  // namespace

TfrmGTN1530PR1::TfrmGTN1530PR1(const ScreenContext& context) : SummaryReportForm(context) {}

bool TfrmGTN1530PR1::PrintExecute(const QString& text)
{
    const SummaryRequest request = SummaryRequest::parse(text);
    try {
        const DataPacket conditions =
            reportConditions({{schema::keisan::ShusaiNM, request.organizer},
                              {schema::keisan::DempyoBi, request.first},
                              {schema::queryConditions::Ryakusyo, request.second}});
        QList<DataPacket> results{emptyResult(layouts::dailySalesTotals()),
                                  emptyResult(layouts::dailyPurchaseTotals())};
        // A zero from fetch, or fewer than the two result packets, ends the run with false before
        // any table is read.
        if (fetch(requests::GetNichiSyukei, conditions, results) == 0 || results.size() < 2)
            return false;
        ClientTable sales;
        sales.SetData(results.at(0));
        ClientTable purchases;
        purchases.SetData(results.at(1));
        // A day with neither sales nor purchases prints nothing.
        if (sales.IsEmpty() && purchases.IsEmpty()) return false;

        SummaryReportLayout::Header header;
        // Organizer and staff name come from the first row of whichever side has rows, with sales
        // preferred.
        ClientTable& first = sales.IsEmpty() ? purchases : sales;
        first.First();
        header.organizer = first.FieldByName(schema::keisan::ShusaiNM).AsString();
        header.staffName = first.FieldByName(schema::keisan::TantoNM).AsString();
        QList<Line> lines;
        QHash<QString, qsizetype> byName;
        // Sales go first so they decide the line order. Purchases then add to matching lines or
        // append new ones.
        addSide(sales, false, lines, byName, header);
        addSide(purchases, true, lines, byName, header);

        // The daily lines keep the short name in 会員名.
        SummaryReportLayout layout(schema::keisan::KaiinNM);
        // The header is complete by now, since addSide filled its totals and dates while building
        // the lines.
        layout.setHeader(header);
        for (const Line& line : lines) layout.addLine(line);
        return deliverSummary(layout.paginate(creationDateText()), request);
    } catch (const std::exception& error) {
        // Failures from the conditions, the fetch, the tables or the layout end as an error row in
        // cdsError instead of escaping PrintExecute.
        addOutputFailure(m_context.cdsError, failureReason(error));
        return false;
    }
}

}  // namespace krb

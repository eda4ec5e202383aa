/*
 * Builds and outputs the sales-slip report for a list of slip rows. PrintExecute walks every list
 * row, and addSlip fetches that slip's lines from the data service into the layout's lines table
 * and one summary row into its headers table. The layout is then paginated, named after the first
 * slip and delivered by PrnMode. The caller's current list row is restored afterwards, and any
 * failure ends up as a row in the context's error table.
 */
#include "reports/slip_report.h"

#include "data/data_service.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "data/work_rows.h"
#include "report_model/report_run.h"
#include "report_model/slip_report_layout.h"
#include "report_model/statement_totals.h"
#include "app_core/app_state.h"
#include "app_core/error_table.h"

#include <exception>

namespace krb {

namespace {

// Line-number field, set on the blank rows that pad a slip to a whole page.
const QString kGyono = schema::work::GyoNo;

// What a file of slips is named after: date, number and seller of the first slip, and how
// many more there are.
QString slipSubject(ClientTable& rows, int count)
{
    const auto value = [&rows](const QString& name) {
        return rows.FieldByName(name).AsString().trimmed();
    };
    // The date loses its slashes and the parts are joined by underscores, so "YYYY/MM/DD", number
    // 12 and seller S give "YYYYMMDD_12_S".
    QString subject = value(schema::slipMemberList::DempyoBi).remove(u'/') + u'_'
                      + value(schema::slipMemberList::DempyoNo) + u'_'
                      + value(schema::slipMemberList::Ryakusyo);
    // With three slips the name ends "ほか2件", counting the slips after the first.
    if (count > 1) subject += QStringLiteral("ほか%1件").arg(count - 1);
    return subject;
}

}  // namespace

TfrmGTN1510PR1::TfrmGTN1510PR1(const ScreenContext& context) : ReportForm(context) {}

bool TfrmGTN1510PR1::PrintExecute(ClientTable& rows)
{
    ClientTable& errors = m_context.cdsError;
    try {
        SlipReportLayout layout;
        // A failed request ends the run: it has been told, and the next would fail alike.
        bool failed = false;
        // The list's current row is bookmarked and restored after the loop, so the caller's screen
        // keeps its position.
        const ClientTable::Bookmark mark = rows.GetBookmark();
        rows.First();
        // Names the output after the first row only, read before the loop moves the cursor; an
        // empty list gives an empty subject.
        const QString subject = rows.IsEmpty() ? QString() : slipSubject(rows, rows.RecordCount());
        // The loop stops at the first failed request, so later slips are never fetched.
        for (; !rows.Eof() && !failed; rows.Next()) failed = !addSlip(rows, layout);
        rows.GotoBookmark(mark);
        // A run where no slip had lines leaves the headers empty and is reported the same way as a
        // failed request.
        if (failed || layout.headers().IsEmpty()) {
            AddError(errors, QStringLiteral("伝票"), QStringLiteral("該当印刷物"));
            return false;
        }
        QString why;
        ReportDocument document = layout.paginate(creationDateText());
        document.subject = subject;
        if (deliver(document, m_context.app.PrnMode, &why)) return true;
        addOutputFailure(errors, why);
    } catch (const std::exception& error) {
        addOutputFailure(errors, failureReason(error));
    }
    return false;
}

bool TfrmGTN1510PR1::addSlip(ClientTable& row, SlipReportLayout& layout)
{
    const auto value = [&row](const QString& name) { return row.FieldByName(name).AsString(); };
    const QString organizer = schema::keisan::ShusaiNM, date = schema::keisan::DempyoBi,
                  number = schema::keisan::DempyoNo;
    // The list row's 略称 is sent under the member-abbreviation key of the query.
    const DataPacket conditions = reportConditions(
        {{organizer, value(organizer)}, {date, value(date)}, {number, value(number)},
         {schema::keisan::KaiinRyakusyo, value(schema::queryConditions::Ryakusyo)}});

    QList<DataPacket> results;
    const int found = requestReportData(m_context, requests::GetDempyoMeisai, conditions, results);
    // kNoData is the one negative result that counts as "no slip", not as a failure.
    if (found < 0 && found != service::kNoData) return false;
    // A slip without lines adds nothing and is not an error, so the run carries on with the next
    // row.
    if (found <= 0 || results.isEmpty() || results.first().rowCount() == 0) return true;

    ClientTable slip(QStringLiteral("cdsDTLP"), layouts::keisan().fields);
    slip.CreateDataSet();
    LoadWorkRows(results.first(), slip, 1);

    ClientTable& lines = layout.lines();
    // Each slip line is copied as it is, and its own line numbers are kept.
    for (slip.First(); !slip.Eof(); slip.Next()) CopyRow(slip, lines, false);
    // Numbering resumes after the last real line until the count reaches a multiple of
    // kLinesPerPage. With kLinesPerPage at 10, a 23-line slip gets blank rows 24 to 30, and a
    // 20-line slip gets none.
    for (int n = slip.RecordCount() + 1; (n - 1) % SlipReportLayout::kLinesPerPage != 0; ++n) {
        lines.Append();
        lines.FieldByName(kGyono).SetAsInteger(n);
        lines.Post();
    }

    // The header fields are taken from the first line of the slip.
    slip.First();
    ClientTable& headers = layout.headers();
    headers.Append();
    namespace k = schema::keisan;
    for (const FieldName name : {k::DempyoBi, k::DempyoNo, k::KaiinCD, k::KaiinNM, k::KaiinRyakusyo,
                                 k::ShusaiNM, k::TantoCD, k::TantoNM, k::TantoRyakusyo})
        headers.FieldByName(name).SetAsString(slip.FieldByName(name).AsString());
    // A slip holds sales lines only: nothing bought.
    ClientTable noPurchases;
    const StatementTotals totals = StatementTotals::of(slip, noPurchases);
    headers.FieldByName(schema::keisan::UriageGokei).SetAsCurrency(totals.uriageGokei);
    headers.FieldByName(schema::keisan::UriageBukin).SetAsCurrency(totals.uriageBukin);
    headers.FieldByName(schema::keisan::KaiageGokei).SetAsCurrency(totals.kaiageGokei);
    headers.FieldByName(schema::statementTotals::SashihikiUriage)
        .SetAsCurrency(totals.sashihikiUriage);
    headers.FieldByName(schema::keisan::SashihikiShiharai).SetAsCurrency(totals.sashihikiShiharai);
    headers.Post();
    return true;
}

}  // namespace krb

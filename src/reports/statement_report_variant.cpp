/*
 * Builds one statement document covering several members over a common period. Each member row's
 * lines are fetched into the same StatementReportLayout, which is then paginated once and
 * delivered by PrnMode. memberRunStarts is a separate helper that picks the first row of each run
 * of one member in a list.
 */
#include "reports/statement_report_variant.h"

#include "data/schema.h"
#include "report_model/report_run.h"
#include "report_model/statement_report_layout.h"
#include "platform/text_trim.h"
#include "app_core/app_state.h"
#include "shell/busy_cursor.h"

#include <exception>

namespace krb {

TfrmGTN1520PR1::TfrmGTN1520PR1(const ScreenContext& context) : ReportForm(context) {}

QList<int> TfrmGTN1520PR1::memberRunStarts(ClientTable& list)
{
    QList<int> starts;
    QString last;
    const Field member = list.FieldByName(schema::queryConditions::Ryakusyo);
    // Moves the list's cursor and leaves it on the last record; an empty list gives an empty
    // result.
    for (int recNo = 1; recNo <= list.RecordCount(); ++recNo) {
        list.SetRecNo(recNo);
        const QString abbr = trimBlanks(member.AsString());
        // Blanks are trimmed before comparing. So 略称 values A, A, B, A give starts 1, 3 and 4, and
        // the first row always starts a run.
        if (!starts.isEmpty() && abbr == last) continue;
        starts << recNo;
        last = abbr;
    }
    return starts;
}

bool TfrmGTN1520PR1::PrintExecute(const ClientTable& condition, ClientTable& members)
{
    const auto value = [](const ClientTable& table, const char* field) {
        return StatementReportLayout::currentText(table, QString::fromUtf8(field));
    };
    const QString start = value(condition, "開始日付");
    const QString end = value(condition, "終了日付");
    QString why;
    try {
        StatementReportLayout layout;
        QString subject;
        // An inactive members table fetches nothing, and the empty layout is still paginated and
        // delivered.
        if (members.Active()) {
            const ClientTable::Bookmark place = members.GetBookmark();
            BusyCursor busy;
            for (members.First(); !members.Eof(); members.Next()) {
                // The subject is the first non-empty 略称 met.
                if (subject.isEmpty()) subject = value(members, "略称").trimmed();
                layout.fetchMember(m_context, value(members, "主催名"), start, end,
                                   value(members, "略称"));
            }
            members.GotoBookmark(place);
            // The count is of rows, not of distinct members: three rows give "ほか2名".
            if (members.RecordCount() > 1)
                subject += QStringLiteral("ほか%1名").arg(members.RecordCount() - 1);
        }
        ReportDocument document = layout.paginate(creationDateText());
        document.subject = subject;
        if (deliver(document, m_context.app.PrnMode, &why)) return true;
    } catch (const std::exception& error) {
        // a table that refused a value, a total beyond the currency: recorded below like a
        // failed output
        why = failureReason(error);
    }
    addOutputFailure(m_context.cdsError, why);
    return false;
}

}  // namespace krb

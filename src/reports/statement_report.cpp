/*
 * Builds and outputs the statement for the one member named in the current condition row. The
 * layout fetches that member's lines, paginates, and is delivered by PrnMode with the trimmed 略称
 * as its subject. Exceptions and failed output both end as one output-failure row.
 */
#include "reports/statement_report.h"

#include "report_model/report_run.h"
#include "report_model/statement_report_layout.h"
#include "app_core/app_state.h"
#include "shell/busy_cursor.h"

#include <exception>

namespace krb {

TfrmGTN1120PR1::TfrmGTN1120PR1(const ScreenContext& context) : ReportForm(context) {}

bool TfrmGTN1120PR1::PrintExecute(const ClientTable& condition)
{
    const auto value = [&condition](const char* field) {
        return StatementReportLayout::currentText(condition, QString::fromUtf8(field));
    };
    QString why;
    try {
        StatementReportLayout layout;
        {
            // The busy cursor is scoped to the fetch, so it is gone before the preview or print
            // dialog opens.
            BusyCursor busy;
            layout.fetchMember(m_context, value("主催名"), value("開始日付"), value("終了日付"),
                               value("略称"));
        }
        ReportDocument document = layout.paginate(creationDateText());
        document.subject = value("略称").trimmed();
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

#include "statements/report_print_jobs.h"

#include "reports/daily_summary_report.h"
#include "reports/period_summary_report.h"
#include "reports/slip_report.h"
#include "reports/statement_report_variant.h"
#include "shell/app_state.h"

namespace krb {

void ReportPrintJobs::choosePrinter(ReportForm& form) const
{
    form.setPrinterIndex(form.output().printers().indexOf(m_context.app.PrnName));
}

bool ReportPrintJobs::printSlips(ClientTable& rows)
{
    TfrmGTN1510PR1 form(m_context);
    choosePrinter(form);
    return form.PrintExecute(rows);
}

bool ReportPrintJobs::printStatements(const ClientTable& condition, ClientTable& members)
{
    TfrmGTN1520PR1 form(m_context);
    choosePrinter(form);
    return form.PrintExecute(condition, members);
}

bool ReportPrintJobs::printDailySummary(const QString& request)
{
    TfrmGTN1530PR1 form(m_context);
    choosePrinter(form);
    return form.PrintExecute(request);
}

bool ReportPrintJobs::printPeriodSummary(const QString& request)
{
    TfrmGTN1540PR1 form(m_context);
    choosePrinter(form);
    return form.PrintExecute(request);
}

}  // namespace krb

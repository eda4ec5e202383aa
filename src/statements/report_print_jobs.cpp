/*
 * Runs one report form per print job and gathers the PDF files those runs write. Each job builds
 * its form locally, selects the printer through choosePrinter, runs PrintExecute and passes the
 * outcome through kept, which adds any written file names to m_written. takeWrittenFiles hands the
 * gathered names over and leaves the list empty. A form whose static type is SummaryReportForm
 * takes the second kept overload, which uses its per-name file list and falls back to the single
 * written file when that list is empty.
 */
#include "statements/report_print_jobs.h"

#include "reports/daily_summary_report.h"
#include "reports/period_summary_report.h"
#include "reports/slip_report.h"
#include "reports/statement_report_variant.h"
#include "reports/summary_report_form.h"
#include "app_core/app_state.h"

#include <utility>

namespace krb {

// Selects, by position, the entry of the form's own printer list whose name equals PrnName.
void ReportPrintJobs::choosePrinter(ReportForm& form) const
{
    form.setPrinterIndex(form.output().printers().indexOf(m_context.app.PrnName));
}

// Notes the PDF files the form's run wrote and passes its outcome on.
bool ReportPrintJobs::kept(const ReportForm& form, bool printed)
{
    if (!form.writtenFile().isEmpty()) m_written << form.writtenFile();
    return printed;
}

// A summary on the PDF printer writes one file per name of its request.
bool ReportPrintJobs::kept(const SummaryReportForm& form, bool printed)
{
    if (form.pdfFiles().isEmpty()) return kept(static_cast<const ReportForm&>(form), printed);
    m_written << form.pdfFiles();
    return printed;
}

QStringList ReportPrintJobs::takeWrittenFiles()
{
    // std::exchange returns the gathered names and resets m_written to an empty list, so each file
    // name is handed out once.
    return std::exchange(m_written, {});
}

bool ReportPrintJobs::printSlips(ClientTable& rows)
{
    TfrmGTN1510PR1 form(m_context);
    choosePrinter(form);
    return kept(form, form.PrintExecute(rows));
}

bool ReportPrintJobs::printStatements(const ClientTable& condition, ClientTable& members)
{
    TfrmGTN1520PR1 form(m_context);
    choosePrinter(form);
    return kept(form, form.PrintExecute(condition, members));
}

bool ReportPrintJobs::printDailySummary(const QString& request)
{
    TfrmGTN1530PR1 form(m_context);
    choosePrinter(form);
    return kept(form, form.PrintExecute(request));
}

bool ReportPrintJobs::printPeriodSummary(const QString& request)
{
    TfrmGTN1540PR1 form(m_context);
    choosePrinter(form);
    return kept(form, form.PrintExecute(request));
}

}  // namespace krb

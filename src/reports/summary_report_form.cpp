/*
 * Holds what the summary reports share: a data fetch that folds every failure into "nothing
 * found", and output. Output goes to the preview or printer through deliver, or, for the PDF
 * printer, through SummaryPdfOutput, which writes one file per requested name and keeps the list
 * of files written.
 */
#include "reports/summary_report_form.h"

#include "data/data_service.h"
#include "platform/printer_list.h"
#include "report_model/report_run.h"
#include "report_model/summary_pdf_output.h"
#include "app_core/app_state.h"
#include "app_core/error_table.h"

namespace krb {

SummaryReportForm::SummaryReportForm(const ScreenContext& context) : ReportForm(context) {}

int SummaryReportForm::fetch(const Request& request, const DataPacket& conditions,
                             QList<DataPacket>& results)
{
    const int found = requestReportData(m_context, request, conditions, results);
    if (found == service::kConnectionLost)
        AddError(m_context.cdsError, QStringLiteral("計算書"), QStringLiteral("該当印刷物"));
    // Every negative result, including a lost connection, becomes 0, so callers only test for rows
    // found.
    return qMax(found, 0);
}

bool SummaryReportForm::deliverSummary(const ReportDocument& document,
                                       const SummaryRequest& request)
{
    // The list is cleared first, so a run that does not reach the PDF path reports no files.
    m_pdfFiles.clear();
    // An output file set on the form (the command line's way) takes the place of any
    // printer.
    if (outputFile().isEmpty() && request.toPdfPrinter()) return outputPdf(document, request);
    QString why;
    if (deliver(document, request.mode, &why)) return true;
    addOutputFailure(m_context.cdsError, why);
    return false;
}

bool SummaryReportForm::outputPdf(const ReportDocument& document, const SummaryRequest& request)
{
    // Selects the PDF printer on the form before each file is printed.
    setPrinterIndex(output().printers().indexOf(PrinterList::pdfPrinterName()));
    const SummaryPdfOutput pdf(m_context.app.IniPath, output().pdfPrinterSettings());
    const SummaryPdfOutput::Result result =
        pdf.run(request.pdfFileNames(), [&](QString* why, QString* written) {
            // Each file is printed with mode "1", whatever request.mode says, and the path
            // actually written is handed back.
            const bool printed = deliver(document, QStringLiteral("1"), why);
            *written = writtenFile();
            return printed;
        });
    // The files kept are the ones written, even when a later file failed.
    m_pdfFiles = result.files;
    switch (result.outcome) {
    case SummaryPdfOutput::Outcome::Written:
        return true;
    case SummaryPdfOutput::Outcome::NoFolder:
        AddError(m_context.cdsError, QStringLiteral("計算書"), QStringLiteral("PDF出力先"));
        return false;
    case SummaryPdfOutput::Outcome::Failed:
        break;
    }
    // Only Failed reaches this point, with the reason SummaryPdfOutput gave.
    addOutputFailure(m_context.cdsError, result.why);
    return false;
}

}  // namespace krb

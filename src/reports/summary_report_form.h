#pragma once

#include "data/data_packet.h"
#include "data/requests.h"
#include "reports/report_form.h"
#include "report_model/summary_request.h"

#include <QStringList>

namespace krb {

// What the daily and the period summary share: their request to the data service and
// their output, which in printer mode on the PDF printer writes PDF files into BINDIR.
class SummaryReportForm : public ReportForm
{
public:
    // Lays the summary out from the print request (fields each ended by ":": organizer,
    // PrnMode, PrnName, two conditions, PDF file names) and outputs it. False when
    // nothing was found (no error row) or, with the reason in the error table, when the
    // output failed.
    virtual bool PrintExecute(const QString& request) = 0;

    // The PDF files the last run wrote through the PDF printer.
    const QStringList& pdfFiles() const { return m_pdfFiles; }

protected:
    explicit SummaryReportForm(const ScreenContext& context);

    // Runs the summary query (a failure told at once) and gives the number of rows found;
    // 0 when nothing was found. A lost connection is recorded as "計算書" "該当印刷物".
    int fetch(const Request& request, const DataPacket& conditions, QList<DataPacket>& results);

    // Previews, prints or writes the PDF files as the request says. False, with the
    // reason in the error table, when the output failed.
    bool deliverSummary(const ReportDocument& document, const SummaryRequest& request);

private:
    bool outputPdf(const ReportDocument& document, const SummaryRequest& request);

    QStringList m_pdfFiles;
};

}  // namespace krb

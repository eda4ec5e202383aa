/*
 * Holds the state of one report run and routes the finished document to an output file, a printer
 * or the preview.
 */
#include "reports/report_form.h"

#include "app_core/app_state.h"

namespace krb {

ReportForm::ReportForm(const ScreenContext& context)
    : m_context(context), m_output(context.messages)
{
    // The PDF printer writes into the application's BinFolder when its settings name no file.
    m_output.setBinFolder(context.app.BinFolder);
}

QDate ReportForm::today() const
{
    // An unset or invalid day falls back to the system clock on every call.
    return m_today.isValid() ? m_today : QDate::currentDate();
}

QString ReportForm::creationDateText() const
{
    const QDate day = today();
    // Year, month and day are zero-padded to 4, 2 and 2 digits, so month 3 prints as 03.
    return QStringLiteral("作成日：%1年%2月%3日")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

bool ReportForm::deliver(const ReportDocument& document, const QString& mode, QString* why)
{
    m_document = document;
    m_writtenFile.clear();
    ReportOutput::Result result;
    // A set output file takes precedence over the mode, so a command-line run never prints or
    // opens a preview.
    if (!m_outputFile.isEmpty()) {
        result = m_fileFormat == FileFormat::Csv ? ReportOutput::writeCsv(m_document, m_outputFile)
                                                 : ReportOutput::writePdf(m_document, m_outputFile);
    } else if (mode == QLatin1String("1")) {
        result = m_output.print(m_document, m_printerIndex);
    } else {
        m_output.preview(m_document);
        result.ok = true;
    }
    // A preview, or a print to a system printer, leaves this empty, because those results carry no
    // file.
    m_writtenFile = result.file;
    // why may be null, and it is written only on failure.
    if (!result.ok && why) *why = result.message;
    return result.ok;
}

}  // namespace krb

#pragma once

#include "report_model/report_document.h"
#include "reports/report_output.h"
#include "app_core/screen_context.h"

#include <QDate>
#include <QString>

namespace krb {

// What the report forms share: what a run works with, where its output goes, and the
// document of the last run, which tests and the command line read.
//
// A caller creates a form for one run, sets its printer (the position of PrnName in the
// printer list), calls the form's PrintExecute and discards it.
class ReportForm
{
public:
    explicit ReportForm(const ScreenContext& context);
    virtual ~ReportForm() = default;
    ReportForm(const ReportForm&) = delete;
    ReportForm& operator=(const ReportForm&) = delete;

    // The printer printing goes to, as its position in the printer list; -1 when the
    // chosen printer is not installed.
    void setPrinterIndex(int index) { m_printerIndex = index; }
    int printerIndex() const { return m_printerIndex; }

    // What a file written instead of previewing or printing holds.
    enum class FileFormat { Pdf, Csv };

    // Writes the output to this file instead of previewing or printing (the command line's
    // way): the pages as PDF, or the report's lines and totals as CSV. Empty: output by
    // the print mode.
    void setOutputFile(const QString& path, FileFormat format = FileFormat::Pdf)
    {
        m_outputFile = path;
        m_fileFormat = format;
    }
    void setPdfFile(const QString& path) { setOutputFile(path, FileFormat::Pdf); }
    const QString& outputFile() const { return m_outputFile; }

    // The printer list, the PDF printer's settings and the folder it writes to.
    ReportOutput& output() { return m_output; }

    // The day printed as the creation date; today unless set.
    void setToday(const QDate& day) { m_today = day; }
    QDate today() const;

    // The document the last run laid out; empty before a run.
    const ReportDocument& document() const { return m_document; }
    // What the last output wrote, when it wrote a file.
    const QString& writtenFile() const { return m_writtenFile; }

protected:
    // "作成日：" + year + "年" + month + "月" + day + "日".
    QString creationDateText() const;

    // Keeps document as the run's document and sends it on: to the output file when one is
    // set, else by mode ("1" prints at the printer index, anything else opens the
    // preview). False, with *why set, when the output failed.
    bool deliver(const ReportDocument& document, const QString& mode, QString* why);

    const ScreenContext m_context;

private:
    ReportOutput m_output;
    ReportDocument m_document;
    QString m_outputFile;
    FileFormat m_fileFormat = FileFormat::Pdf;
    QString m_writtenFile;
    QDate m_today;
    int m_printerIndex = -1;
};

}  // namespace krb

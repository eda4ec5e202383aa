#pragma once

#include "platform/pdf_printer_settings.h"
#include "platform/printer_list.h"
#include "report_model/report_document.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace krb {

class MessageLayer;

// Where a paginated report goes: the preview window, a printer of the printer list (the
// built-in PDF printer included), or a PDF file.
class ReportOutput
{
public:
    struct Result
    {
        bool ok = false;
        QString message;  // why it failed, for the report's error rows
        QString file;     // the file written, when the PDF printer or a file was used
    };

    // Printers from installedPrinters(), the PDF printer's settings from their default
    // place, no BINDIR folder.
    explicit ReportOutput(MessageLayer& messages);

    void setPrinters(const PrinterList& printers) { m_printers = printers; }
    const PrinterList& printers() const { return m_printers; }
    void setPdfPrinterSettings(const PdfPrinterSettings& settings) { m_pdfSettings = settings; }
    const PdfPrinterSettings& pdfPrinterSettings() const { return m_pdfSettings; }
    // The folder the PDF printer writes to when its settings name no file.
    void setBinFolder(const QString& folder) { m_binFolder = folder; }
    void setParentWidget(QWidget* parent) { m_parent = parent; }

    // Shows the report in the modal preview window, through the message layer's dialog
    // seam; gives the dialog's result.
    int preview(const ReportDocument& document);
    // Prints to the printer at index of the printer list. An index outside the list (-1
    // for a printer no longer installed) fails with a message and prints nothing.
    Result print(const ReportDocument& document, int printerIndex);
    // print() at the position of printerName in the printer list.
    Result printTo(const ReportDocument& document, const QString& printerName);
    // Writes the report as a PDF file; the document's title goes into the file's
    // information when withTitle.
    static Result writePdf(const ReportDocument& document, const QString& path,
                           bool withTitle = true);
    // Writes the report's lines and totals as a CSV file (ReportCsv).
    static Result writeCsv(const ReportDocument& document, const QString& path);

    static QString noPrinterMessage();
    // How many PDF files a batch wrote and into which folder.
    static QString writtenFilesMessage(const QStringList& files);

private:
    Result printPdf(const ReportDocument& document);
    Result printSystem(const ReportDocument& document, const QString& name);

    MessageLayer& m_messages;
    PrinterList m_printers;
    PdfPrinterSettings m_pdfSettings;
    QString m_binFolder;
    QPointer<QWidget> m_parent;
};

}  // namespace krb

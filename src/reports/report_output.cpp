/*
 * Sends a laid-out report to one of several destinations: the modal preview, a system printer, the
 * built-in PDF printer driven by its settings, or a PDF or CSV file. print() resolves a list index
 * and branches to printPdf or printSystem. The static file writers are also the path
 * ReportForm::deliver takes when an output file is set. Every path except preview reports its
 * outcome as a Result, with a message for error rows and the file it wrote.
 */
#include "reports/report_output.h"

#include "report_model/report_csv.h"
#include "reports/installed_printers.h"
#include "reports/report_painter.h"
#include "shell/messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>

namespace krb {

ReportOutput::ReportOutput(MessageLayer& messages)
    : m_messages(messages), m_printers(installedPrinters())
{
}

QString ReportOutput::writtenFilesMessage(const QStringList& files)
{
    // Folders are kept in the order first met, without duplicates. For example, three files in two
    // folders give the count 3 and both folders, the second indented on its own line.
    QStringList folders;
    for (const QString& file : files) {
        const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
        if (!folders.contains(folder)) folders << folder;
    }
    return QStringLiteral("PDFファイルを%1件作成しました。\n出力先：%2")
        .arg(files.size())
        .arg(folders.join(QStringLiteral("\n　　　　")));
}

QString ReportOutput::noPrinterMessage()
{
    return QStringLiteral("指定されたプリンターはインストールされていません。");
}

int ReportOutput::preview(const ReportDocument& document)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document.title);
    QPrintPreviewDialog dialog(&printer, m_parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(document.title);
    // Centred on the screen, large enough to read a page.
    if (const QScreen* screen =
            m_parent ? m_parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The dialog takes four fifths of the available width and nine tenths of the height, then
        // is centred. For example, 1920×1040 gives 1536×936.
        QRect frame(0, 0, area.width() * 4 / 5, area.height() * 9 / 10);
        frame.moveCenter(area.center());
        dialog.setGeometry(frame);
    }
    // The preview asks for pages through this slot. document is captured by reference and is used
    // only while the modal dialog runs.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&document](QPrinter* target) { ReportPainter::paint(document, *target); });
    return m_messages.execDialog(dialog);
}

ReportOutput::Result ReportOutput::print(const ReportDocument& document, int printerIndex)
{
    // An index outside the list yields no name and fails before any device is opened.
    const QString name = m_printers.nameAt(printerIndex);
    if (name.isEmpty()) return {false, noPrinterMessage(), {}};
    if (m_printers.isPdfPrinter(printerIndex)) return printPdf(document);
    return printSystem(document, name);
}

ReportOutput::Result ReportOutput::printTo(const ReportDocument& document,
                                           const QString& printerName)
{
    return print(document, m_printers.indexOf(printerName));
}

ReportOutput::Result ReportOutput::printPdf(const ReportDocument& document)
{
    // The path comes from the PDF settings, the BinFolder, and the document's title and subject.
    // An empty path means there is no destination.
    const QString path = m_pdfSettings.outputFile(m_binFolder, document.title, document.subject);
    if (path.isEmpty())
        return {false, QStringLiteral("PDFファイルの出力先が決まっていません。"), {}};
    Result result = writePdf(document, path, m_pdfSettings.docInfo());
    // The viewer opens only after a successful write, and only when the settings ask for it.
    if (result.ok && m_pdfSettings.execViewer())
        QDesktopServices::openUrl(QUrl::fromLocalFile(result.file));
    return result;
}

ReportOutput::Result ReportOutput::printSystem(const ReportDocument& document,
                                               const QString& name)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    // A name in the list that Qt no longer finds fails with the same message as a bad index.
    if (info.isNull()) return {false, noPrinterMessage(), {}};
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(document.title);
    if (!printer.isValid() || !ReportPainter::paint(document, printer))
        return {false, QStringLiteral("プリンター「%1」に出力できません。").arg(name), {}};
    return {true, {}, {}};
}

ReportOutput::Result ReportOutput::writePdf(const ReportDocument& document, const QString& path,
                                            bool withTitle)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Missing parent folders are created first. If that fails, the file check below catches it.
    QDir().mkpath(QFileInfo(absolute).absolutePath());
    bool painted = false;
    {
        QPdfWriter writer(absolute);
        writer.setCreator(QStringLiteral("カルネダ"));
        if (withTitle) writer.setTitle(document.title);
        writer.setResolution(600);
        painted = ReportPainter::paint(document, writer);
    }  // the file is complete once the writer is gone
    // Success needs a painted document and a non-empty file at the path. The returned path is
    // absolute.
    if (!painted || !QFileInfo(absolute).isFile() || QFileInfo(absolute).size() == 0)
        return {false, QStringLiteral("PDFファイルを書き込めません：%1").arg(absolute), {}};
    return {true, {}, absolute};
}

ReportOutput::Result ReportOutput::writeCsv(const ReportDocument& document, const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QDir().mkpath(QFileInfo(absolute).absolutePath());
    QString why;
    // ReportCsv's reason for failing becomes the Result message.
    if (!ReportCsv::write(document, absolute, &why)) return {false, why, {}};
    return {true, {}, absolute};
}

}  // namespace krb

#pragma once

#include <QDateTime>
#include <QString>

namespace krb {

// The settings file of the built-in PDF printer: section "Acrobat PDFWriter" of a profile
// file with PDFFileName (the file the next print is written to), bDocInfo (put the report
// title into the document information) and bExecViewer (open the file once written).
// Every read goes to the file, so what a report pointed the printer at is what it uses.
class PdfPrinterSettings
{
public:
    // What redirectTo found before it changed anything, for restore.
    struct Saved
    {
        QString pdfFileName;
        QString docInfo;
        QString execViewer;
    };

    static QString sectionName();  // "Acrobat PDFWriter"
    // <system directory>/spool/drivers/w32x86/2/__PDF.INI
    static QString defaultPath();
    static QString pathUnder(const QString& systemDirectory);
    // name with every character a file name cannot hold (path separators, ":*?\"<>|",
    // control characters) replaced by "_", so the file stays in the folder it is put in.
    static QString safeFileName(const QString& name);

    explicit PdfPrinterSettings(const QString& path = defaultPath()) : m_path(path) {}

    const QString& path() const { return m_path; }

    QString pdfFileName() const;
    bool docInfo() const;     // bDocInfo is "1"
    bool execViewer() const;  // bExecViewer is "1"

    // The file a print goes to: PDFFileName when set; otherwise, in binFolder, the title
    // (characters a file name cannot hold replaced by "_") and the time, as
    // "<title>_yyyyMMdd_HHmmss.pdf". Empty when neither is available.
    QString outputFile(const QString& binFolder, const QString& title,
                       const QDateTime& now = QDateTime::currentDateTime()) const;

    // Saves the current PDFFileName, bDocInfo and bExecViewer into saved, then points
    // PDFFileName at file with both switches "0". False when the file cannot be written.
    bool redirectTo(const QString& file, Saved* saved) const;
    // Writes the saved PDFFileName back, and each switch as "1" when it was anything but
    // "0" before, else "0". False when the file cannot be written.
    bool restore(const Saved& saved) const;

private:
    QString value(const QString& key) const;
    bool write(const QString& pdfFileName, const QString& docInfo,
               const QString& execViewer) const;

    QString m_path;
};

}  // namespace krb

#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace krb {

// The settings file of the built-in PDF printer: section "Acrobat PDFWriter" of a profile
// file with PDFFileName (the file the next print is written to), bDocInfo (put the report
// title into the document information) and bExecViewer (open the file once written).
// Every read goes to the file, so what a report pointed the printer at is what it uses.
class PdfPrinterSettings
{
public:
    // What redirectTo found before it changed anything, for restore: each key's value,
    // or nothing when the key was absent.
    struct Saved
    {
        bool fileExisted = false;
        std::optional<QString> pdfFileName;
        std::optional<QString> docInfo;
        std::optional<QString> execViewer;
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

    // The file a print goes to, never one that exists already: PDFFileName when set;
    // otherwise, in binFolder, "<title>_<yyyyMMdd>_<subject>.pdf" (the subject left out
    // when empty; characters a file name cannot hold replaced by "_"). A name that is
    // taken gets "_2", "_3", ... before ".pdf". Empty when neither is available.
    QString outputFile(const QString& binFolder, const QString& title,
                       const QString& subject = {},
                       const QDate& today = QDate::currentDate()) const;
    // path itself when no file has it, else the first of "<stem>_2.pdf", "<stem>_3.pdf",
    // ... that is free.
    static QString unusedName(const QString& path);

    // Saves the current PDFFileName, bDocInfo and bExecViewer into saved, then points
    // PDFFileName at file with both switches "0". False when the file cannot be written.
    bool redirectTo(const QString& file, Saved* saved) const;
    // Writes the saved PDFFileName back, and each switch as "1" when it was anything but
    // "0" before, else "0". A key that was absent is taken out again, and a settings file
    // that did not exist is removed, so a switch nobody set never turns on. False when the
    // file cannot be written.
    bool restore(const Saved& saved) const;

private:
    QString value(const QString& key) const;
    bool write(const std::optional<QString>& pdfFileName,
               const std::optional<QString>& docInfo,
               const std::optional<QString>& execViewer) const;

    QString m_path;
};

}  // namespace krb

#pragma once

#include "platform/pdf_printer_settings.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace krb {

// Writes a summary as PDF files through the PDF printer: the files go into the folder
// BINDIR of section DIR of KRB.INI; for each one the printer's settings file is pointed
// at it (PDFFileName, bDocInfo and bExecViewer "0"), the report is printed, and the
// settings are put back.
class SummaryPdfOutput
{
public:
    enum class Outcome { Written, NoFolder, Failed };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString why;        // Failed: the reason, for the error rows
        QStringList files;  // the files written, in order
    };
    // Prints the report once to the PDF printer, setting *written to the file it wrote
    // (the printer never overwrites one, so it may differ from the name asked for); false
    // with *why set when it fails.
    using Print = std::function<bool(QString* why, QString* written)>;

    SummaryPdfOutput(const QString& iniPath, const PdfPrinterSettings& settings)
        : m_iniPath(iniPath), m_settings(settings) {}

    // Prints once per file name. Names are taken as names in the folder: characters a
    // file name cannot hold are replaced, so no name leads out of it.
    Result run(const QStringList& fileNames, const Print& print) const;

private:
    QString m_iniPath;
    PdfPrinterSettings m_settings;
};

}  // namespace krb

#pragma once

#include <QString>
#include <QStringList>

namespace krb {

// The print request the daily and period summaries are given: fields each ended by ":",
// read with NthColonField.
struct SummaryRequest
{
    QString organizer;    // 1: 主催名; the period summary takes an empty one as every organizer
    QString mode;         // 2: PrnMode, "1" prints, anything else previews
    QString printerName;  // 3: PrnName
    QString first;        // 4: the slip date (daily), the period start (period)
    QString second;       // 5: the member's short name (daily), the period end (period)
    QString pdfFile;      // 6: the PDF file name
    QString originalPdf;  // 7: "計算書(本)…pdf"
    QString copyPdf;      // 8: "計算書(控)…pdf"
    QString copyWanted;   // 9: "1" writes the copy too

    static SummaryRequest parse(const QString& text);

    // Printer mode on the PDF printer with field 5 set: the report goes to PDF files.
    bool toPdfPrinter() const;
    // The PDF files to write, as named in the request: field 6 when it is set, otherwise
    // the original (field 7) and, when field 9 is "1", the copy (field 8).
    QStringList pdfFileNames() const;
};

}  // namespace krb

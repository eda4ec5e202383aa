#include "report_model/summary_request.h"

#include "platform/printer_list.h"
#include "app_core/common_routines.h"

namespace krb {

SummaryRequest SummaryRequest::parse(const QString& text)
{
    SummaryRequest r;
    QString* fields[] = {&r.organizer, &r.mode,        &r.printerName, &r.first,     &r.second,
                         &r.pdfFile,   &r.originalPdf, &r.copyPdf,     &r.copyWanted};
    int n = 0;
    for (QString* field : fields) *field = NthColonField(text, ++n);
    return r;
}

bool SummaryRequest::toPdfPrinter() const
{
    return mode == QLatin1String("1") && printerName == PrinterList::pdfPrinterName()
           && !second.isEmpty();
}

QStringList SummaryRequest::pdfFileNames() const
{
    // The print-conditions screen names the files in fields 7 and 8 and leaves field 6
    // empty; field 6 still wins when a caller sets it.
    if (!pdfFile.isEmpty()) return {pdfFile};
    QStringList names;
    if (!originalPdf.isEmpty()) names << originalPdf;
    if (copyWanted == QLatin1String("1") && !copyPdf.isEmpty()) names << copyPdf;
    return names;
}

}  // namespace krb

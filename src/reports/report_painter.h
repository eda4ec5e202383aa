#pragma once

#include "report_model/report_document.h"

class QPagedPaintDevice;

namespace krb {

// Draws a paginated report onto a PDF writer, a printer or the preview's printer.
class ReportPainter
{
public:
    // The face every text without its own family is set in: the first installed of
    // reportFontFamilies(), a Japanese face, so Japanese prints with the shapes it is meant
    // to have, is embedded in PDF files and comes back from them as written.
    static QString defaultFamily();

    // Sets the device's page to the document's paper without margins (the document's
    // positions already include them) and draws every page. False when the device
    // cannot be painted on (no printer, a file that cannot be written).
    static bool paint(const ReportDocument& document, QPagedPaintDevice& device);
};

}  // namespace krb

#pragma once

#include "platform/printer_list.h"

#include <QString>

namespace krb {

// The printers of this machine (Qt's list of installed printers) and the built-in PDF
// printer, in that order.
PrinterList installedPrinters();
// The same list as one text, every name ended by CR LF, as the printer drop-downs read it.
QString installedPrinterText();

}  // namespace krb

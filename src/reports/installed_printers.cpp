/*
 * Reads Qt's installed printer names into a PrinterList and renders that list as drop-down text.
 */
#include "reports/installed_printers.h"

#include <QPrinterInfo>

namespace krb {

PrinterList installedPrinters()
{
    return PrinterList(QPrinterInfo::availablePrinterNames());
}

QString installedPrinterText()
{
    return installedPrinters().toText();
}

}  // namespace krb

/*
 * Looks up a printed item by name with a linear scan, so the first match wins, giving empty text
 * or pen width 0 when there is none, and counts detail lines over all pages.
 */
#include "report_model/report_document.h"

namespace krb {

const PrintedItem* PrintedBand::item(const QString& name) const
{
    for (const PrintedItem& i : items)
        if (i.name == name) return &i;
    return nullptr;
}

QString PrintedBand::text(const QString& name) const
{
    const PrintedItem* i = item(name);
    return i ? i->text : QString();
}

int PrintedBand::penWidth(const QString& name) const
{
    const PrintedItem* i = item(name);
    return i ? i->penWidth : 0;
}

int ReportDocument::lineCount() const
{
    int n = 0;
    for (const PrintedPage& p : pages) n += int(p.lines.size());
    return n;
}

}  // namespace krb

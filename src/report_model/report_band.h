#pragma once

#include "report_model/band_event.h"
#include "report_model/report_item.h"

#include <QList>

#include <functional>

namespace krb {

// One band of a report: its height, its items, and the event run before each printing.
struct ReportBand
{
    using BeforePrint = std::function<void(BandEvent&)>;

    double heightMm = 0;
    QList<ReportItem> items;
    BeforePrint beforePrint;

    bool isEmpty() const { return heightMm <= 0 && items.isEmpty() && !beforePrint; }
};

}  // namespace krb

#pragma once

#include "reports/summary_report_form.h"

namespace krb {

// The period summary "交換会計算書": one line per member who sold or bought in a period,
// for one organizer or, with an empty organizer, for all of them.
class TfrmGTN1540PR1 : public SummaryReportForm
{
public:
    explicit TfrmGTN1540PR1(const ScreenContext& context);

    // Fields 4 and 5 of the request: period start, period end.
    bool PrintExecute(const QString& request) override;
};

}  // namespace krb

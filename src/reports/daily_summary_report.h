#pragma once

#include "reports/summary_report_form.h"

namespace krb {

// The daily summary "交換会計算書": one line per member for one slip date, with what the
// member sold, bought and paid in commission that day.
class TfrmGTN1530PR1 : public SummaryReportForm
{
public:
    explicit TfrmGTN1530PR1(const ScreenContext& context);

    // Fields 4 and 5 of the request: slip date, member short name.
    bool PrintExecute(const QString& request) override;
};

}  // namespace krb

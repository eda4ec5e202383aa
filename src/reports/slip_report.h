#pragma once

#include "reports/report_form.h"

namespace krb {

class ClientTable;
class SlipReportLayout;

// The slip report "売 上 伝 票": every slip named by the given list rows (主催名, 伝票日付,
// 伝票番号, 略称), each from a new page with its own header and page subtotals.
class TfrmGTN1510PR1 : public ReportForm
{
public:
    explicit TfrmGTN1510PR1(const ScreenContext& context);

    // Fetches the lines of every row's slip and previews or prints them by PrnMode.
    // False, with the reason in the error table, when no slip has lines or the output
    // failed.
    bool PrintExecute(ClientTable& rows);

private:
    // Appends the slip's lines (numbered from 1, padded to whole pages) and its header
    // row, when it has lines. False when the request failed; the failure has been told.
    bool addSlip(ClientTable& row, SlipReportLayout& layout);
};

}  // namespace krb

#pragma once

#include "reports/report_form.h"

namespace krb {

class ClientTable;

// The statement report "交換会計算書" of one member over a slip-date period: what the
// member sold with the commission, what the member bought, and the net amount, printed
// side by side 30 lines a page with page subtotals.
class TfrmGTN1120PR1 : public ReportForm
{
public:
    explicit TfrmGTN1120PR1(const ScreenContext& context);

    // condition: the current row's 主催名, 開始日付, 終了日付 and 略称. Fetches the member's
    // lines and previews or prints the statement by PrnMode; a fetch that finds nothing or
    // fails still gives one page. false, with the row "計算書" / "出力処理失敗" added to the
    // error table, when building or output failed.
    bool PrintExecute(const ClientTable& condition);
};

}  // namespace krb

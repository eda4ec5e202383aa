#pragma once

#include "reports/report_form.h"

#include <QList>

namespace krb {

class ClientTable;

// The statement report for several members in one run: each member's statement over the
// same period, every member from a new page with a header of its own.
class TfrmGTN1520PR1 : public ReportForm
{
public:
    explicit TfrmGTN1520PR1(const ScreenContext& context);

    // condition: the current row's 開始日付 and 終了日付; members: every row's 主催名 and
    // 略称, in order. Members without lines add nothing, and a run without any lines still
    // gives its one page. false, with "計算書" / "出力処理失敗" in the error table, when
    // building or output failed.
    bool PrintExecute(const ClientTable& condition, ClientTable& members);

    // The rows of a member list (略称 per row) to print statements for: the first row of
    // every run of one member, so a member listed on several dates in a row prints once
    // and a member met again after another prints again. Record numbers, from 1.
    static QList<int> memberRunStarts(ClientTable& list);
};

}  // namespace krb

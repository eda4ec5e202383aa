#pragma once

#include "data/commission_rate.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace krb {

class ClientTable;

// Amount and commission of the slip entry screen: each line row of the shown page gets its
// 金額 and its commission (消費税額), and the page and slip totals are summed afresh. Nothing
// is kept between runs.

// The commission rate in force on a slip date ("yyyy/mm/dd"). The screen passes the main
// window's rate lookup; it may throw when a rate is unreadable.
using RateForDate = std::function<CommissionRate(const QString& slipDate)>;

// What one line row adds to the page.
struct LineSums
{
    Currency amount;
    Currency commission;
};

// The four totals shown under the lines.
struct SlipTotals
{
    Currency pageCommission;   // 売上歩金, "頁歩金"
    Currency pageAmount;       // 買上合計, "頁小計"
    Currency slipCommission;   // 買上総歩金, "総歩金"
    Currency slipAmount;       // 買上総合計, "総合計"
};

// Calculates one line row (a one-row table with the statement columns) in place and returns
// what it adds to the page:
// - a product name shorter than two CP932 bytes after trimming wipes the row's entry,
//   buyer, organizer and staff columns, and the row adds nothing;
// - a quantity or unit price of 0 becomes empty;
// - 金額 = unit price × quantity, or the unit price alone without a quantity, or the typed
//   amount when both are empty; 消費税額 = 金額 × rate of the row's 伝票日付, both at four
//   decimals, ties to even, never rounded to whole yen.
// A failure inside (an unreadable rate, a refused value) empties 数量 and 単価 and is not
// reported; whatever the row had added before it stays in the result.
LineSums CalculateLine(ClientTable& row, const RateForDate& rateFor);

// Calculates rows (the shown page's line rows, row 1 first) and sums the totals. The slip
// totals add the working lines of every other page, leaving out lines marked removed
// (_DELETEKB "1"); the shown page counts through its rows only, since its working lines
// may be behind the rows until the next transfer. page is 1 to 5, the first digit of
// 明細行番. Nothing when a total does not fit the currency (the rows are calculated all
// the same).
std::optional<SlipTotals> CalculatePage(const QList<ClientTable*>& rows,
                                        ClientTable& workingLines, int page,
                                        const RateForDate& rateFor);

// The totals CalculatePage would give, from the rows as they stand (an edit not yet posted
// included), changing nothing: whether an entry can be taken without a total leaving the
// currency.
std::optional<SlipTotals> TotalsAsTyped(const QList<ClientTable*>& rows,
                                        ClientTable& workingLines, int page,
                                        const RateForDate& rateFor);

// Writes the totals into the totals record (売上歩金, 買上合計, 買上総歩金, 買上総合計),
// appending its one row when it has none; without totals the four stay empty.
void WriteTotals(ClientTable& totalsRecord, const std::optional<SlipTotals>& totals);

}  // namespace krb

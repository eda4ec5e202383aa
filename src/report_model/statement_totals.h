#pragma once

#include "data/currency.h"

#include <QString>

namespace krb {

class ClientTable;

// The totals of one member's statement: what the member sold (the sales lines, member in
// 会員名略称), the commission on it, what the member bought (the purchase lines, member in
// 売買先略称), and the slip dates the lines span.
struct StatementTotals
{
    Currency uriageGokei;        // 売上合計: 金額 of the sales lines
    Currency uriageBukin;        // 売上歩金: 消費税額 of the sales lines
    Currency kaiageGokei;        // 買上合計: 金額 of the purchase lines
    Currency sashihikiUriage;    // 差引売上額 = 売上合計 − 売上歩金
    Currency sashihikiShiharai;  // 差引支払額 = 差引売上額 − 買上合計; negative: paid in
    QString earliestDate;        // lowest 伝票日付 of both sides; "9999/99/99" without lines
    QString latestDate;          // highest 伝票日付 of both sides; empty without lines

    // Sums both tables from their first row to their last; their positions are restored.
    // Throws CurrencyOverflow when a total does not fit the currency.
    static StatementTotals of(ClientTable& sales, ClientTable& purchases);
};

}  // namespace krb

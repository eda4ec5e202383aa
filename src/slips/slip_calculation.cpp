#include "slips/slip_calculation.h"

#include "data/client_table.h"
#include "platform/sjis.h"
#include "platform/text_trim.h"

#include <exception>

namespace krb {

namespace {

QString name(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The columns a product name too short to be one wipes: the line's entry, its buyer and
// the organizer and staff the page check stamps on it.
const char* const kWipedColumns[] = {
    "商品コード", "商品名", "単価", "数量", "金額", "売買先コード", "売買先名",
    "売買先略称", "主催名", "担当者コード", "担当者名", "担当者名略称",
};

// Lines of this screen are all "K"; only those count towards the page amount.
const QLatin1String kSalesLine("K");
const QLatin1String kFlagSet("1");

void clearIfZero(ClientTable& row, const QString& column)
{
    const Field field = row.FieldByName(column);
    if (!field.IsNull() && field.AsCurrency().isZero()) field.Clear();
}

// The body of CalculateLine with the row in Edit state; sums grows as the row adds to it.
void calculateEditedLine(ClientTable& row, const RateForDate& rateFor, LineSums& sums)
{
    const QString productName = trimBlanks(row.FieldByName(name("商品名")).AsString());
    if (sjisByteLength(productName) < 2) {
        for (const char* column : kWipedColumns) row.FieldByName(name(column)).Clear();
        return;
    }

    clearIfZero(row, name("数量"));
    clearIfZero(row, name("単価"));

    const Field quantity = row.FieldByName(name("数量"));
    const Field unitPrice = row.FieldByName(name("単価"));
    const Field amount = row.FieldByName(name("金額"));
    // Null reads as 0, so an empty quantity or unit price counts as 0.
    const Currency q = quantity.AsCurrency();
    if (!q.isZero()) {
        amount.SetAsCurrency(unitPrice.AsCurrency().multipliedBy(q));
    } else if (!unitPrice.AsCurrency().isZero()) {
        amount.SetAsCurrency(unitPrice.AsCurrency());
    } else {
        // Neither quantity nor price: the amount the user typed stands, negative or not.
        unitPrice.Clear();
    }

    const Currency rate = rateFor(row.FieldByName(name("伝票日付")).AsString());
    const Currency commission = amount.AsCurrency().multipliedBy(rate);
    row.FieldByName(name("消費税額")).SetAsCurrency(commission);

    sums.commission += commission;
    if (row.FieldByName(name("明細区分")).AsString() == kSalesLine)
        sums.amount += amount.AsCurrency();
}

// A failed line keeps neither quantity nor unit price, so the page check asks for them
// again instead of the row showing values that were never calculated.
void emptyQuantityAndPrice(ClientTable& row)
{
    try {
        if (!row.IsEditing()) row.Edit();
        row.FieldByName(name("数量")).Clear();
        row.FieldByName(name("単価")).Clear();
        row.Post();
    } catch (const std::exception&) {
        // The row cannot take even that; leave it for the screen's own checks.
        if (row.IsEditing()) row.Cancel();
    }
}

}  // namespace

LineSums CalculateLine(ClientTable& row, const RateForDate& rateFor)
{
    LineSums sums;
    try {
        if (row.IsEditing()) row.Post();  // the cell just left may still be in the buffer
        row.Edit();
        calculateEditedLine(row, rateFor, sums);
        row.Post();
    } catch (const std::exception&) {
        emptyQuantityAndPrice(row);
    }
    return sums;
}

SlipTotals CalculatePage(const QList<ClientTable*>& rows, ClientTable& workingLines, int page,
                         const RateForDate& rateFor)
{
    Currency pageAmount;
    Currency pageCommission;
    for (ClientTable* row : rows) {
        const LineSums sums = CalculateLine(*row, rateFor);
        pageAmount += sums.amount;
        pageCommission += sums.commission;
    }

    Currency otherAmount;
    Currency otherCommission;
    const QString pageDigit = QString::number(page);
    const ClientTable::Bookmark mark = workingLines.GetBookmark();
    workingLines.DisableControls();
    for (workingLines.First(); !workingLines.Eof(); workingLines.Next()) {
        if (workingLines.FieldByName(name("明細行番")).AsString().left(1) == pageDigit
            || workingLines.FieldByName(name("_DELETEKB")).AsString() == kFlagSet)
            continue;
        otherAmount += workingLines.FieldByName(name("金額")).AsCurrency();
        otherCommission += workingLines.FieldByName(name("消費税額")).AsCurrency();
    }
    workingLines.GotoBookmark(mark);
    workingLines.EnableControls();

    return {pageCommission, pageAmount, pageCommission + otherCommission,
            pageAmount + otherAmount};
}

void WriteTotals(ClientTable& totalsRecord, const SlipTotals& totals)
{
    if (!totalsRecord.IsEditing()) {
        if (totalsRecord.IsEmpty()) totalsRecord.Append();
        else totalsRecord.Edit();
    }
    totalsRecord.FieldByName(name("売上歩金")).SetAsCurrency(totals.pageCommission);
    totalsRecord.FieldByName(name("買上合計")).SetAsCurrency(totals.pageAmount);
    totalsRecord.FieldByName(name("買上総歩金")).SetAsCurrency(totals.slipCommission);
    totalsRecord.FieldByName(name("買上総合計")).SetAsCurrency(totals.slipAmount);
    totalsRecord.Post();
}

}  // namespace krb

#include "slips/slip_calculation.h"

#include "data/client_table.h"
#include "data/schema.h"
#include "platform/sjis.h"
#include "platform/text_trim.h"
#include "slips/slip_columns.h"

#include <exception>

namespace krb {

namespace {

namespace k = schema::keisan;

// The columns a product name too short to be one wipes: the line's entry, its buyer and
// the organizer and staff the page check stamps on it.
constexpr FieldName kWipedColumns[] = {
    k::SyohinCD, k::SyohinNM, k::Tanka, k::Suryo, k::Kingaku, k::BaibaiCD, k::BaibaiNM,
    k::BaibaiRyakusyo, k::ShusaiNM, k::TantoCD, k::TantoNM, k::TantoRyakusyo,
};

void clearIfZero(ClientTable& row, const QString& column)
{
    const Field field = row.FieldByName(column);
    if (!field.IsNull() && field.AsCurrency().isZero()) field.Clear();
}

// Whether the row's product name is long enough for the row to count.
bool isFilled(ClientTable& row)
{
    return sjisByteLength(trimBlanks(row.FieldByName(k::SyohinNM).AsString())) >= 2;
}

// Null reads as 0, so an empty quantity or unit price counts as 0.
bool hasQuantityOrPrice(ClientTable& row)
{
    return !row.FieldByName(k::Suryo).AsCurrency().isZero()
        || !row.FieldByName(k::Tanka).AsCurrency().isZero();
}

// 金額 as the calculation sets it: unit price × quantity, the unit price alone without a
// quantity, or the amount typed when there is neither.
Currency lineAmount(ClientTable& row)
{
    const Currency q = row.FieldByName(k::Suryo).AsCurrency();
    const Currency price = row.FieldByName(k::Tanka).AsCurrency();
    if (!q.isZero()) return inRange(price.checkedMultiply(q));
    if (!price.isZero()) return price;
    return row.FieldByName(k::Kingaku).AsCurrency();
}

// What a filled row with this amount adds to the page: its commission, and the amount
// itself on a sales line.
LineSums lineSums(ClientTable& row, Currency amount, const RateForDate& rateFor)
{
    const CommissionRate rate = rateFor(row.FieldByName(k::DempyoBi).AsString());
    const Currency commission = inRange(rate.appliedTo(amount));
    const bool sales = row.FieldByName(k::MeisaiKubun).AsString() == slipcol::kSalesLine;
    return {sales ? amount : Currency(), commission};
}

// The body of CalculateLine with the row in Edit state; sums receives what the row adds.
void calculateEditedLine(ClientTable& row, const RateForDate& rateFor, LineSums& sums)
{
    if (!isFilled(row)) {
        for (const FieldName column : kWipedColumns) row.FieldByName(column).Clear();
        return;
    }

    clearIfZero(row, k::Suryo);
    clearIfZero(row, k::Tanka);
    const Field amount = row.FieldByName(k::Kingaku);
    // Neither quantity nor price: the amount the user typed stands, negative or not.
    if (hasQuantityOrPrice(row)) amount.SetAsCurrency(lineAmount(row));
    else row.FieldByName(k::Tanka).Clear();

    const LineSums added = lineSums(row, amount.AsCurrency(), rateFor);
    row.FieldByName(k::ZeiGaku).SetAsCurrency(added.commission);
    sums = added;
}

// Keeps a table's current row and holds back its controls while it is walked.
class KeptPlace
{
public:
    explicit KeptPlace(ClientTable& table) : m_table(table), m_mark(table.GetBookmark())
    {
        m_table.DisableControls();
    }
    ~KeptPlace()
    {
        m_table.GotoBookmark(m_mark);
        m_table.EnableControls();
    }
    KeptPlace(const KeptPlace&) = delete;
    KeptPlace& operator=(const KeptPlace&) = delete;

private:
    ClientTable& m_table;
    ClientTable::Bookmark m_mark;
};

// The four totals from what the shown page's rows add and the working lines of every
// other page; nothing when one of them does not fit the currency.
std::optional<SlipTotals> totalsOf(const QList<LineSums>& pageSums, ClientTable& workingLines,
                                   int page)
{
    const auto add = [](Currency& sum, Currency value) {
        sum = inRange(sum.checkedAdd(value));
    };
    try {
        SlipTotals t;
        for (const LineSums& sums : pageSums) {
            add(t.pageAmount, sums.amount);
            add(t.pageCommission, sums.commission);
        }
        t.slipAmount = t.pageAmount;
        t.slipCommission = t.pageCommission;
        const QString pageDigit = QString::number(page);
        const KeptPlace kept(workingLines);
        for (workingLines.First(); !workingLines.Eof(); workingLines.Next()) {
            if (workingLines.FieldByName(k::MeisaiGyoban).AsString().left(1) == pageDigit
                || workingLines.FieldByName(schema::work::DeleteKB).AsString() == slipcol::kFlagSet)
                continue;
            add(t.slipAmount, workingLines.FieldByName(k::Kingaku).AsCurrency());
            add(t.slipCommission, workingLines.FieldByName(k::ZeiGaku).AsCurrency());
        }
        return t;
    } catch (const CurrencyOverflow&) {
        return std::nullopt;
    }
}

// A failed line keeps neither quantity nor unit price, so the page check asks for them
// again instead of the row showing values that were never calculated.
void emptyQuantityAndPrice(ClientTable& row)
{
    try {
        if (!row.IsEditing()) row.Edit();
        row.FieldByName(k::Suryo).Clear();
        row.FieldByName(k::Tanka).Clear();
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

std::optional<SlipTotals> CalculatePage(const QList<ClientTable*>& rows,
                                        ClientTable& workingLines, int page,
                                        const RateForDate& rateFor)
{
    QList<LineSums> pageSums;
    for (ClientTable* row : rows) pageSums << CalculateLine(*row, rateFor);
    return totalsOf(pageSums, workingLines, page);
}

std::optional<SlipTotals> TotalsAsTyped(const QList<ClientTable*>& rows,
                                        ClientTable& workingLines, int page,
                                        const RateForDate& rateFor)
{
    QList<LineSums> pageSums;
    for (ClientTable* row : rows) {
        try {
            if (isFilled(*row)) pageSums << lineSums(*row, lineAmount(*row), rateFor);
        } catch (const std::exception&) {
            // The calculation would empty this row's quantity and price: it adds nothing.
        }
    }
    return totalsOf(pageSums, workingLines, page);
}

void WriteTotals(ClientTable& totalsRecord, const std::optional<SlipTotals>& totals)
{
    if (!totalsRecord.IsEditing()) {
        if (totalsRecord.IsEmpty()) totalsRecord.Append();
        else totalsRecord.Edit();
    }
    const std::pair<FieldName, Currency SlipTotals::*> values[] = {
        {schema::slipTotals::UriageBukin, &SlipTotals::pageCommission},
        {schema::slipTotals::KaiageGokei, &SlipTotals::pageAmount},
        {schema::slipTotals::KaiageSoBukin, &SlipTotals::slipCommission},
        {schema::slipTotals::KaiageSoGokei, &SlipTotals::slipAmount},
    };
    for (const auto& [column, value] : values) {
        const Field field = totalsRecord.FieldByName(column);
        if (totals) field.SetAsCurrency((*totals).*value);
        else field.Clear();
    }
    totalsRecord.Post();
}

}  // namespace krb

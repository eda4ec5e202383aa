/*
 * Moves the slip's lines between the working lines in SlipWorkTables::cdsDTL, which hold every
 * page, and the 25 one-row tables of the shown page, each paired with a shadow copy. showPage
 * fills rows and shadows alike, so a row that differs from its shadow was edited on screen.
 * checkPage then transferPage write those edits back, marking lines inserted, updated or deleted
 * against the baseline cdsDTL_ORG. recalculate keeps m_totalsFit between calls, so a totals
 * overflow is told once rather than at every cell. loadLines and emptyLines reset that flag for a
 * new slip.
 */
#include "slips/slip_page_transfer.h"

#include "data/client_table.h"
#include "data/work_rows.h"
#include "platform/text_trim.h"
#include "app_core/error_table.h"
#include "slips/slip_columns.h"
#include "slips/slip_work_tables.h"

#include <algorithm>

namespace krb {

using namespace slipcol;

namespace {

// What a removed line or a fresh row holds nothing of.
constexpr FieldName kEntryColumns[] = {
    kProductCode, kProductName, kPrice, kQuantity, kAmount, kBuyerCode, kBuyerName,
    kBuyer, kOrganizer, kStaffCode, kStaffName, kStaffAbbr,
};

// What the user enters on a row: the columns that decide whether leaving loses edits.
constexpr FieldName kUserColumns[] = {
    kProductCode, kProductName, kQuantity, kPrice, kAmount, kBuyerCode, kBuyerName,
    kBuyer,
};

// What clearing a row or removing a stored line empties.
constexpr FieldName kClearedColumns[] = {
    kProductCode, kProductName, kPrice, kQuantity, kAmount, kBuyerCode, kBuyerName,
};

QString text(ClientTable& table, const QString& column)
{
    return table.FieldByName(column).AsString();
}

void set(ClientTable& table, const QString& column, const QString& value)
{
    table.FieldByName(column).SetAsString(value);
}

// Edits only when no edit is open, so values already typed into an open edit are kept and are
// posted by the caller.
void beginEdit(ClientTable& table)
{
    if (!table.IsEditing()) table.Edit();
}

void postIfEditing(ClientTable& table)
{
    if (table.IsEditing()) table.Post();
}

// A row counts as filled only by a non-blank product name; a product code, quantity or buyer alone
// does not make it a line.
bool hasProduct(ClientTable& row)
{
    return !trimBlanks(text(row, kProductName)).isEmpty();
}

// Holds back the bound controls' refreshes until the row is complete.
class QuietTable
{
public:
    // Disables the bound controls for the object's lifetime; the destructor enables them again
    // even if copying throws.
    explicit QuietTable(ClientTable& table) : m_table(table) { m_table.DisableControls(); }
    ~QuietTable() { m_table.EnableControls(); }
    QuietTable(const QuietTable&) = delete;
    QuietTable& operator=(const QuietTable&) = delete;

private:
    ClientTable& m_table;
};

}  // namespace

QString SlipPageTransfer::lineNoText(int page, int row)
{
    // The page times 100 plus the row, zero-padded to three digits: page 1 row 3 gives "103", page
    // 2 row 25 gives "225". showPage reads the page back from the first digit, so the scheme holds
    // for pages 1 to 9.
    return QStringLiteral("%1").arg(page * 100 + row, 3, 10, QLatin1Char('0'));
}

void SlipPageTransfer::loadLines(const DataPacket& lines)
{
    // The baseline gets the same rows as the working lines, so linesDiffer is false straight after
    // a load.
    LoadWorkRows(lines, m_t.cdsDTL, 1);
    LoadWorkRows(lines, m_t.cdsDTL_ORG, 1);
    // The flag is reset so that the first recalculation of this slip can tell an overflow again.
    m_totalsFit = true;  // another slip: its totals are told afresh
}

void SlipPageTransfer::emptyLines()
{
    // The rows, their shadows, the totals record and its copy, and both line tables are all
    // emptied, so nothing of the previous slip can be compared or transferred.
    for (ClientTable* t : m_t.rows()) t->EmptyDataSet();
    for (int r = 1; r <= SlipWorkTables::kRows; ++r) m_t.shadow(r).EmptyDataSet();
    for (ClientTable* t : {&m_t.cdsDTLE00, &m_t.cdsDTLE00_ORG, &m_t.cdsDTL, &m_t.cdsDTL_ORG})
        t->EmptyDataSet();
    m_totalsFit = true;
}

// A fresh row holds the header and its position only; nothing of a line shown before
// stays behind.
void SlipPageTransfer::prepareRow(ClientTable& row, int page, int r,
                                  const SlipHeaderValues& header)
{
    // Emptying before appending keeps each row at exactly one record; row and shadow both go
    // through this, so a fresh row starts equal to its shadow.
    row.EmptyDataSet();
    row.Append();
    set(row, kDate, header.date);
    set(row, kSellerCode, header.sellerCode);
    set(row, kSellerName, header.sellerName);
    set(row, kSeller, header.seller);
    set(row, kSlipNo, header.slipNo);
    set(row, kLineKind, kSalesLine);
    set(row, kLineNo, lineNoText(page, r));
    row.Post();
}

// The current working line into row. A stored value the row refuses (a quantity or price
// beyond the row's limits, written by other means than this screen) is left empty
// rather than keeping the slip from opening.
void SlipPageTransfer::copyLineInto(ClientTable& row)
{
    // A whole-row copy is tried first. CopyRow with true overwrites the row's single record rather
    // than appending one.
    try {
        CopyRow(m_t.cdsDTL, row, true);
        return;
    } catch (const TableError&) {
    }
    // The fallback copies field by field by name, so only the values the row refuses are lost; a
    // price above 10000000, for example, leaves an empty price while the rest of the line shows.
    row.Edit();
    for (int i = 0; i < row.FieldCount(); ++i) {
        const Field target = row.Fields(i);
        try {
            target.SetAsString(text(m_t.cdsDTL, target.FieldName()));
        } catch (const TableError&) {
            target.Clear();
        }
    }
    row.Post();
}

void SlipPageTransfer::showPage(int page, const SlipHeaderValues& header)
{
    const QString pageDigit = QString::number(page);
    ClientTable& lines = m_t.cdsDTL;
    // The bookmark keeps the current working line, which the scan below moves, so callers find
    // cdsDTL where they left it.
    const ClientTable::Bookmark mark = lines.GetBookmark();
    // Every row and its shadow are prepared before any line is copied, so a position with no
    // stored line still shows the header and its line number.
    for (int r = 1; r <= SlipWorkTables::kRows; ++r) {
        for (ClientTable* t : {&m_t.row(r), &m_t.shadow(r)}) {
            const QuietTable quiet(*t);
            prepareRow(*t, page, r, header);
        }
    }
    for (lines.First(); !lines.Eof(); lines.Next()) {
        const QString lineNo = text(lines, kLineNo);
        // Only lines with this header's date and seller, and with a page digit equal to the page,
        // belong here; a line "312" is skipped on page 1.
        if (text(lines, kDate) != header.date || text(lines, kSeller) != header.seller
            || lineNo.left(1) != pageDigit)
            continue;
        // The digits after the page digit give the row: "312" gives 12. A value outside 1 to 25
        // has no row and is skipped.
        const int r = lineNo.mid(1).toInt();
        if (r < 1 || r > SlipWorkTables::kRows) continue;
        const bool removed = FlagSet(lines, kDeleted);
        for (ClientTable* t : {&m_t.row(r), &m_t.shadow(r)}) {
            const QuietTable quiet(*t);
            copyLineInto(*t);
            // A removed line is copied and then emptied in both the row and the shadow, so it
            // shows blank and does not count as an edit.
            if (!removed) continue;
            t->Edit();
            for (const FieldName column : kEntryColumns) t->FieldByName(column).Clear();
            t->Post();
        }
    }
    lines.GotoBookmark(mark);
}

PageCheckResult SlipPageTransfer::checkPage(const SlipStamp& stamp, ClientTable& errors)
{
    PageCheckResult result;
    for (int r = 1; r <= SlipWorkTables::kRows; ++r) {
        ClientTable& row = m_t.row(r);
        postIfEditing(row);
        // Rows without a product are not checked and are not stamped.
        if (!hasProduct(row)) continue;
        int code = 0;
        // A quantity with no unit price fails. The price is tested untrimmed, unlike the quantity,
        // so a price of blanks passes.
        if (!trimBlanks(text(row, kQuantity)).isEmpty() && text(row, kPrice).isEmpty()) {
            AddError(errors, QStringLiteral("E00004"), QStringLiteral("単価を入力してください。"));
            // Position code row × 100 + column: a missing price on row 3 gives 3 × 100 + Price
            // (4), that is 304.
            code = r * 100 + Price;
            result.failedCells << code;
        }
        if (trimBlanks(text(row, kBuyer)).isEmpty()) {
            AddError(errors, QStringLiteral("E00004"),
                     QStringLiteral("売買先名を入力してください。"));
            result.failedCells << r * 100 + Buyer;
            // When a row lacks both, the price cell is the one focused.
            if (code == 0) code = r * 100 + Buyer;
        }
        // focusCode keeps the first failing row, since it is set only while still 0.
        if (code != 0 && result.focusCode == 0) result.focusCode = code;
        // Once any error is in errors, this and every later row is left unstamped, including
        // errors the caller added before the call.
        if (!errors.IsEmpty()) continue;
        row.Edit();
        set(row, kOrganizer, stamp.organizer);
        set(row, kStaffCode, stamp.staffCode);
        set(row, kStaffName, stamp.staffName);
        set(row, kStaffAbbr, stamp.staffAbbr);
        row.Post();
    }
    // Passing depends only on this page's failed cells, not on what errors held before.
    result.passed = result.failedCells.isEmpty();
    return result;
}

void SlipPageTransfer::transferPage(const SlipStamp& stamp)
{
    ClientTable& lines = m_t.cdsDTL;
    for (int r = 1; r <= SlipWorkTables::kRows; ++r) {
        ClientTable& row = m_t.row(r);
        ClientTable& shadow = m_t.shadow(r);
        postIfEditing(row);
        // Rows equal to their shadow are skipped, so an unedited page writes nothing and marks
        // nothing updated.
        if (row.IsEmpty() || !RowDiffers(row, shadow)) continue;
        const QString lineNo = text(row, kLineNo);

        // An emptied row removes its line if one exists, then clears its entry columns. Copying
        // the row into the shadow keeps an unfilled row from being handed over again.
        if (!hasProduct(row)) {
            if (lines.Locate(kLineNo, lineNo)) removeLine(lineNo);
            row.Edit();
            for (const FieldName column : kEntryColumns) row.FieldByName(column).Clear();
            row.Post();
            CopyRow(row, shadow, true);
            continue;
        }

        if (lines.Locate(kLineNo, lineNo)) {
            // The line keeps its own number and insert mark whatever the row carries.
            const QString rowNo = text(lines, kRowNo);
            const QString inserted = text(lines, kInserted);
            CopyRow(row, lines, true);
            // The line is compared with its baseline record: if the edits bring it back to its
            // stored values, it carries no update mark and a save has nothing to write for it.
            const bool asStored =
                m_t.cdsDTL_ORG.Locate(kLineNo, lineNo) && !RowDiffers(row, m_t.cdsDTL_ORG);
            lines.Edit();
            set(lines, kRowNo, rowNo);
            set(lines, kInserted, inserted);
            // A line inserted since opening keeps only its insert mark. The update mark, the
            // cleared delete mark and the updater stamp go only to stored lines that really
            // changed.
            if (asStored) {
                lines.FieldByName(kUpdated).Clear();
            } else if (inserted != kFlagSet) {
                set(lines, kUpdated, kFlagSet);
                lines.FieldByName(kDeleted).Clear();
                set(lines, kUpdatedBy, stamp.userCd);
                set(lines, kUpdatedOn, stamp.pcName);
            }
            lines.Post();
            continue;
        }

        // The creator and updater stamps go on the row first, so the append below carries them
        // into the new line.
        row.Edit();
        set(row, kCreatedBy, stamp.userCd);
        set(row, kUpdatedBy, stamp.userCd);
        set(row, kCreatedOn, stamp.pcName);
        set(row, kUpdatedOn, stamp.pcName);
        row.Post();
        // CopyRow with false appends, so the new line's row number is the record count before it
        // plus one: 7 lines before give row number 8.
        const int before = lines.RecordCount();
        CopyRow(row, lines, false);
        lines.Edit();
        lines.FieldByName(kRowNo).SetAsInteger(before + 1);
        set(lines, kInserted, kFlagSet);
        lines.FieldByName(kDeleted).Clear();
        lines.FieldByName(kUpdated).Clear();
        lines.Post();
    }
}

void SlipPageTransfer::removeLine(const QString& lineNo)
{
    ClientTable& lines = m_t.cdsDTL;
    if (!lines.Locate(kLineNo, lineNo)) return;
    // A line never saved has nothing to delete in the store, so it is dropped outright.
    if (FlagSet(lines, kInserted)) {
        lines.Delete();
        return;
    }
    lines.Edit();
    // A stored line stays as an emptied record marked deleted, and its update mark is cleared, so
    // the save sees a deletion rather than an update.
    for (const FieldName column : kClearedColumns) lines.FieldByName(column).Clear();
    set(lines, kDeleted, kFlagSet);
    lines.FieldByName(kUpdated).Clear();
    lines.Post();
}

void SlipPageTransfer::clearRow(int r)
{
    ClientTable& row = m_t.row(r);
    if (row.IsEmpty()) return;
    beginEdit(row);
    for (const FieldName column : kClearedColumns) row.FieldByName(column).Clear();
    row.Post();
    // The line number is not among the cleared columns, so it still names this row's line after
    // the clear.
    removeLine(text(row, kLineNo));
}

SlipRecalculation SlipPageTransfer::recalculate(int page, const RateForDate& rateFor)
{
    SlipRecalculation out;
    const QList<ClientTable*> rows = m_t.rows();
    // Entries not yet posted are the ones the user is typing; TotalsAsTyped judges the totals with
    // them included.
    const bool pending = std::any_of(rows.begin(), rows.end(),
                                     [](const ClientTable* row) { return row->IsEditing(); });
    if (pending && !TotalsAsTyped(rows, m_t.cdsDTL, page, rateFor)) {
        for (ClientTable* row : rows) {
            if (!row->IsEditing()) continue;
            // Cancelling drops the unposted entry, so the totals below are computed from posted
            // values only.
            row->Cancel();
            out.refused = true;
        }
    }
    out.totals = CalculatePage(rows, m_t.cdsDTL, page, rateFor);
    WriteTotals(m_t.cdsDTLE00, out.totals);
    // Told on a refusal, or when the totals stop fitting after they fitted. A stored slip whose
    // totals never fit is told at its first recalculation, because loadLines set m_totalsFit, and
    // not again.
    out.tell = out.refused || (m_totalsFit && !out.totals);
    // Recording whether the totals fit now makes the next call tell only a change from fitting to
    // not fitting.
    m_totalsFit = out.totals.has_value();
    m_lastRefused = out.refused;
    return out;
}

bool SlipPageTransfer::linesDiffer()
{
    return ListDiffers(m_t.cdsDTL, m_t.cdsDTL_ORG);
}

bool SlipPageTransfer::rowEntryDiffers(int r)
{
    ClientTable& row = m_t.row(r);
    ClientTable& shadow = m_t.shadow(r);
    postIfEditing(row);
    // When either table is empty, the row differs only if the other one is not.
    if (row.IsEmpty() || shadow.IsEmpty()) return row.IsEmpty() != shadow.IsEmpty();
    for (const FieldName column : kUserColumns)
        if (text(row, column) != text(shadow, column)) return true;
    return false;
}

bool SlipPageTransfer::editsPending()
{
    // Working-line changes are checked first, then each row's entry columns as they stand against
    // the shadow, which catches edits not yet transferred.
    if (linesDiffer()) return true;
    for (int r = 1; r <= SlipWorkTables::kRows; ++r)
        if (rowEntryDiffers(r)) return true;
    return false;
}

void SlipPageTransfer::takeProduct(int page, int r, const SlipProduct& product,
                                   const SlipHeaderValues& header, const SlipStamp& stamp)
{
    ClientTable& row = m_t.row(r);
    // The row gets the header and its line number as well as the product, so a row that had never
    // been prepared still becomes a full line.
    beginEdit(row);
    set(row, kDate, header.date);
    set(row, kSellerCode, header.sellerCode);
    set(row, kSellerName, header.sellerName);
    set(row, kSlipNo, header.slipNo);
    set(row, kLineKind, kSalesLine);
    set(row, kLineNo, lineNoText(page, r));
    set(row, kProductCode, product.code);
    set(row, kProductName, product.name);
    set(row, kPrice, product.price);
    // Buyer and amount are cleared because they belonged to the row's previous product; the
    // quantity starts at 1.
    for (const FieldName column : {kBuyerCode, kBuyerName, kBuyer, kAmount})
        row.FieldByName(column).Clear();
    set(row, kQuantity, QStringLiteral("1"));
    set(row, kOrganizer, stamp.organizer);
    set(row, kStaffCode, stamp.staffCode);
    set(row, kStaffName, stamp.staffName);
    set(row, kStaffAbbr, stamp.staffAbbr);
    row.Post();
}

void SlipPageTransfer::setBuyer(int r, const QString& code, const QString& name,
                                const QString& abbr)
{
    ClientTable& row = m_t.row(r);
    beginEdit(row);
    set(row, kBuyerCode, code);
    set(row, kBuyerName, name);
    set(row, kBuyer, abbr);
    row.Post();
}

}  // namespace krb

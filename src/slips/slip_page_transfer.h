#pragma once

#include "slips/slip_calculation.h"

#include <QList>
#include <QString>

namespace krb {

class ClientTable;
class DataPacket;
class SlipWorkTables;

// The slip header as the line rows take it over.
struct SlipHeaderValues
{
    QString date;        // the date field's text, "yyyy/mm/dd"
    QString sellerCode;  // 会員コード
    QString sellerName;  // 会員名
    QString seller;      // 会員名略称
    QString slipNo;      // the current slip-number entry; "新規" for a slip not yet saved
};

// Whom the lines are written under (organizer and staff) and by (user and computer).
struct SlipStamp
{
    QString organizer;
    QString staffCode;
    QString staffName;
    QString staffAbbr;
    QString userCd;
    QString pcName;
};

// A product chosen in the product search; the unit price as the product table holds it.
struct SlipProduct
{
    QString code;
    QString name;
    QString price;
};

// The outcome of the page check.
struct PageCheckResult
{
    bool passed = true;
    QList<int> failedCells;  // position codes (row × 100 + column) of the cells in error
    int focusCode = 0;       // the cell of the first row in error
};

// What a recalculation came to.
struct SlipRecalculation
{
    std::optional<SlipTotals> totals;  // nothing: a total does not fit the currency
    // An entry not yet posted was dropped, since it would have put a total beyond the
    // currency: the entry is refused as one out of range would be.
    bool refused = false;
    // Tell the user: an entry was refused, or the totals just stopped fitting (a stored
    // slip whose totals never fitted is told once, not at every cell).
    bool tell = false;
};

// Moves the slip's lines between its working lines (all pages) and the 25 line rows of
// the shown page: preparing a page, checking it, handing its changed rows back as
// updated, added or removed lines, and the row writes of the lookups. Free of widgets.
class SlipPageTransfer
{
public:
    // Position-code columns of a line row.
    enum Column { No = 0, Code = 1, Name = 2, Quantity = 3, Price = 4, Amount = 5, Buyer = 6 };

    explicit SlipPageTransfer(SlipWorkTables& tables) : m_t(tables) {}

    // 明細行番 of row r on page p: "103" is page 1, row 3.
    static QString lineNoText(int page, int row);

    // The working lines and their baseline from a fetch, numbered from 1.
    void loadLines(const DataPacket& lines);
    // Empties the line rows and their shadows, the totals record and the working lines.
    void emptyLines();

    // Prepares every row and shadow of page for the header, then copies the working lines
    // of that page into them; a removed line shows as an empty row.
    void showPage(int page, const SlipHeaderValues& header);

    // Every filled row needs a buyer, and a unit price when it has a quantity. Rows that
    // pass while no error has been added are stamped with the organizer and staff.
    // Failures are added to errors, which the caller empties first.
    PageCheckResult checkPage(const SlipStamp& stamp, ClientTable& errors);

    // Hands every row that differs from its shadow to the working lines: an existing line
    // is overwritten and marked updated (or unmarked when it is back to its stored
    // values), a new one is appended marked inserted, an emptied one is removed.
    void transferPage(const SlipStamp& stamp);

    // Removes the working line lineNo: a line added since opening goes at once, a stored
    // one is emptied and marked deleted for the save.
    void removeLine(const QString& lineNo);

    // Empties row r's entry and removes its working line.
    void clearRow(int r);

    // Recalculates the shown page and writes the totals record. Entries not yet posted
    // that would put a page or slip total beyond the currency are cancelled first.
    SlipRecalculation recalculate(int page, const RateForDate& rateFor);
    // Whether the last recalculation refused an entry.
    bool lastRefused() const { return m_lastRefused; }

    // Whether the working lines differ from their baseline.
    bool linesDiffer();
    // linesDiffer(), or a row that differs from its shadow in what the user enters.
    bool editsPending();

    // Fills row r of page with a chosen product: quantity 1, no amount, no buyer.
    void takeProduct(int page, int r, const SlipProduct& product, const SlipHeaderValues& header,
                     const SlipStamp& stamp);
    // Sets row r's buyer (売買先コード, 売買先名, 売買先略称).
    void setBuyer(int r, const QString& code, const QString& name, const QString& abbr);

private:
    void prepareRow(ClientTable& row, int page, int r, const SlipHeaderValues& header);
    void copyLineInto(ClientTable& row);
    bool rowEntryDiffers(int r);

    SlipWorkTables& m_t;
    bool m_totalsFit = true;
    bool m_lastRefused = false;
};

}  // namespace krb

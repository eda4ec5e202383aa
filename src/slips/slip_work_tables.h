#pragma once

#include "data/client_table.h"

#include <QList>

#include <array>
#include <memory>

namespace krb {

// The working tables of the slip entry screen, all created empty with it: the header
// row, the slip-number list, the 25 one-row line tables of the shown page with their
// shadow copies, the totals record, and the slip's working lines with their baseline.
class SlipWorkTables
{
public:
    static constexpr int kRows = 25;
    static constexpr int kPages = 5;

    SlipWorkTables();
    ~SlipWorkTables();
    SlipWorkTables(const SlipWorkTables&) = delete;
    SlipWorkTables& operator=(const SlipWorkTables&) = delete;

    ClientTable cdsSearch;    // the slip header being entered
    ClientTable cdsDempyoNo;  // slip numbers offered for the seller and date
    ClientTable cdsDTLE00;    // the totals record
    ClientTable cdsDTLE00_ORG;
    ClientTable cdsDTL;       // every line of the open slip, all pages
    ClientTable cdsDTL_ORG;   // the lines as loaded

    // Line row r (1 to 25) of the shown page, cdsDTLE<rr>, and its shadow copy as last shown.
    ClientTable& row(int r);
    ClientTable& shadow(int r);
    // Rows 1 to 25 in order.
    QList<ClientTable*> rows() const;

    // Empties every table.
    void emptyAll();

    // A line row: the statement columns with a 30-byte product name and the quantity and
    // unit price limited to 0..9999 and 0..10000000.
    static FieldDefs lineRowFields();

private:
    std::array<std::unique_ptr<ClientTable>, kRows> m_rows;
    std::array<std::unique_ptr<ClientTable>, kRows> m_shadows;
};

}  // namespace krb

#pragma once

#include <QString>

#include <cstdint>

namespace krb {

class ClientTable;

// The value of a stored row's field as grids, lookups and reports show it: text as
// stored, numbers in their shortest form, money with its decimals, date-times in the
// program's date format; empty for null.
QString cellText(const ClientTable& table, int field, uint32_t storedRow);
// The same in a number format ("#,##0", "#"; empty: as cellText).
QString formattedCellText(const ClientTable& table, int field, uint32_t storedRow,
                          const QString& format);

}  // namespace krb

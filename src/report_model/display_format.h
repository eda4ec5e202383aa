#pragma once

#include "data/currency.h"

#include <QString>

namespace krb {

class Field;

// Number patterns as the report fields use them: "0" a digit always shown, "#" a digit
// shown when significant, "," anywhere in the whole part groups thousands, "." the
// decimal point; other characters before and after the digits are printed as they are
// ("#0件"). Up to three sections split by ";" give the positive, negative and zero forms;
// a negative value in its own section is printed without its sign. Values are rounded
// half away from zero to the decimals the pattern shows (at most four); a value that
// rounds to zero loses its sign. An empty pattern gives the plain value.
QString formatNumber(Currency value, const QString& pattern);

// The current row's value of field as a report field shows it: numbers through
// formatNumber, date-times through pattern as a QDateTime format ("yyyy/MM/dd HH:mm:ss"
// when empty), text as it is. A null value prints as an empty text.
QString formatFieldValue(const Field& field, const QString& pattern);

}  // namespace krb

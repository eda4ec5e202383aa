/*
 * Turns one stored cell into display text. cellText switches on the column's type and returns an
 * empty string for null. formattedCellText sends numeric cells through Currency formatting. It
 * falls back to cellText for an empty format, a non-numeric column, a null cell, or a float that
 * Currency cannot hold.
 */
#include "data/cell_text.h"

#include "data/client_table.h"
#include "data/column_store.h"
#include "data/currency.h"
#include "data/table_field.h"

#include <optional>

namespace krb {

QString cellText(const ClientTable& table, int field, uint32_t storedRow)
{
    const krb::Column& column = table.Store().column(field);
    if (column.isNull(storedRow)) return {};
    // Text columns return here, so the switch below only has to format numbers and date-times
    // taken from the CellValue.
    if (column.type() == FieldType::Text) return column.text(storedRow);
    const CellValue v = column.get(storedRow);
    switch (column.type()) {
    case FieldType::Integer: return QString::number(v.i);
    case FieldType::Currency: return Currency::fromRaw(v.i).toString();
    case FieldType::Float: return shortestNumber(v.f);
    case FieldType::DateTime: return dateTimeText(v.i);
    case FieldType::Text: break;
    }
    return {};
}

QString formattedCellText(const ClientTable& table, int field, uint32_t storedRow,
                          const QString& format)
{
    const krb::Column& column = table.Store().column(field);
    const FieldType type = column.type();
    const bool numeric = type == FieldType::Integer || type == FieldType::Currency
        || type == FieldType::Float;
    if (format.isEmpty() || !numeric || column.isNull(storedRow))
        return cellText(table, field, storedRow);
    const CellValue v = column.get(storedRow);
    // Every numeric kind becomes a Currency so that one formatter serves all of them. A currency
    // cell already holds raw money, an integer is converted, and only the float conversion can
    // fail.
    const std::optional<Currency> value = type == FieldType::Currency ? Currency::fromRaw(v.i)
        : type == FieldType::Integer ? Currency::fromInt(v.i)
                                     : Currency::fromDouble(v.f);
    if (!value) return cellText(table, field, storedRow);  // a float beyond the money range
    // Only the exact format "#" gives the plain form; any other non-empty format gets thousands
    // separators.
    return format == QLatin1String("#") ? value->formatPlain() : value->formatThousands();
}

}  // namespace krb

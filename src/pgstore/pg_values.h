#pragma once

#include "data/column_store.h"
#include "data/field_def.h"

#include <QByteArray>

#include <optional>

namespace krb {

// The values of the tables as PostgreSQL's text form has them: text as UTF-8, money as
// numeric with four decimals, date-times as ISO timestamps to the millisecond, integers
// and floats as numbers.
namespace pgvalue {

// The SQL type of a field's column.
const char* sqlType(FieldType type);

// A value as a statement parameter; nullopt for NULL.
std::optional<QByteArray> parameter(FieldType type, const CellValue& value);

// A value from its text form (as COPY or a result gives it, unescaped). False when the
// text does not fit the type.
bool parse(FieldType type, const char* text, int length, CellValue* value);

// COPY's text format: a value escaped for a data line ("\N" for NULL) and back.
void appendCopyValue(QByteArray& line, FieldType type, const CellValue& value);
QByteArray unescapeCopy(const char* text, int length);

}  // namespace pgvalue

}  // namespace krb

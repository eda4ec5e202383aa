#pragma once

#include "data/currency.h"
#include "data/field_def.h"

#include <QDateTime>
#include <QMetaType>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace krb {

class ClientTable;

// A handle on one field of a table's current row (or of its edit buffer while the
// table is being edited). Cheap to copy; invalid when made by FindField for a name
// the table does not have.
class Field
{
public:
    Field() = default;
    Field(ClientTable* table, int index) : m_table(table), m_index(index) {}

    bool isValid() const { return m_table != nullptr; }
    explicit operator bool() const { return isValid(); }

    int Index() const { return m_index; }
    const FieldDef& Def() const;
    const QString& FieldName() const { return Def().name; }
    FieldType DataType() const { return Def().type; }
    int Size() const { return Def().size; }

    bool IsNull() const;
    QString AsString() const;
    int AsInteger() const;
    double AsFloat() const;
    Currency AsCurrency() const;
    QDateTime AsDateTime() const;
    QVariant AsVariant() const;

    // Writes need the table in Edit or Insert state. Text is cut to the field's size
    // in CP932 bytes; a numeric value outside the field's range, or a text that is
    // not a value of the field's type, raises TableError and is not taken. An empty
    // text clears a non-text field.
    void SetAsString(const QString& value) const;
    void SetAsInteger(int value) const;
    void SetAsFloat(double value) const;
    void SetAsCurrency(Currency value) const;
    void SetAsDateTime(const QDateTime& value) const;
    void SetAsVariant(const QVariant& value) const;
    void Clear() const;

private:
    ClientTable* m_table = nullptr;
    int m_index = -1;
};

// Text forms used wherever values are shown or exchanged as text.
QString dateTimeText(const QDateTime& dt);  // "yyyy/MM/dd HH:mm:ss"
QString dateTimeText(int64_t millis);       // the same of a stored date-time
// Reads "yyyy/MM/dd HH:mm:ss" (also with ".zzz"), "yyyy/MM/dd HH:mm", "yyyy/MM/dd" (also
// with "-", digits without leading zeros) as the stored milliseconds of that wall-clock
// moment; nothing when it is none of them. No time zone is consulted, so every moment of
// the calendar is taken as written.
std::optional<int64_t> parseDateTimeMillis(const QString& text);
// Converts a value to the field's type without cutting or range checks; raises
// TableError (Kind::Conversion) for a value the type cannot hold.
struct CellValue;
CellValue toCellValue(const FieldDef& def, const QVariant& value);
// Shortest general form of a number, as the range message shows it.
QString shortestNumber(double v);

}  // namespace krb

Q_DECLARE_METATYPE(krb::Currency)

/*
 * Converts between a table field's stored cell values and Qt values or text. Reads take
 * ClientTable::read and convert the CellValue by the field's type. Writes go through SetAsVariant,
 * which calls requireEditing, converts with toCellValue, then cuts text to CP932 bytes or checks
 * the numeric range before calling write. Date-times are stored as milliseconds of a wall-clock
 * moment and shown as "yyyy/MM/dd HH:mm:ss". Text that does not parse as the target type raises a
 * Conversion TableError.
 */
#include "data/table_field.h"

#include "data/client_table.h"
#include "platform/sjis.h"

#include <cmath>

namespace krb {

namespace {

[[noreturn]] void conversionError(const QString& text, FieldType type)
{
    QString what;
    switch (type) {
    case FieldType::Integer: what = QStringLiteral("整数値"); break;
    case FieldType::DateTime: what = QStringLiteral("正しい日付と時刻"); break;
    // Currency falls here as well, so its message uses the floating-point wording.
    default: what = QStringLiteral("正しい浮動小数点数値"); break;
    }
    throw TableError(TableError::Kind::Conversion,
                     QStringLiteral("'%1' は%2ではありません").arg(text, what));
}

// Parses text into a value of a non-text type; empty text is null.
CellValue parseText(const QString& raw, FieldType type)
{
    // Text is kept untrimmed; only an empty text is null.
    if (type == FieldType::Text) return raw.isEmpty() ? CellValue{} : CellValue::ofText(raw);
    // Other types are trimmed first, so whitespace-only input reads as null.
    const QString text = raw.trimmed();
    if (text.isEmpty()) return {};
    switch (type) {
    case FieldType::Text: break;
    case FieldType::Integer: {
        bool ok = false;
        // toInt reports failure for values outside int, so such text is refused.
        const int v = text.toInt(&ok);
        if (!ok) conversionError(raw, type);
        return CellValue::ofInt(v);
    }
    case FieldType::Currency: {
        const auto c = Currency::parse(text);
        if (!c) conversionError(raw, type);
        // Currency is stored as its raw scaled integer.
        return CellValue::ofInt(c->raw());
    }
    case FieldType::Float: {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok || !std::isfinite(v)) conversionError(raw, type);
        return CellValue::ofFloat(v);
    }
    case FieldType::DateTime: {
        const std::optional<int64_t> millis = parseDateTimeMillis(text);
        if (!millis) conversionError(raw, type);
        return CellValue::ofInt(*millis);
    }
    }
    return {};
}

double numericValue(const CellValue& v, FieldType type)
{
    switch (type) {
    case FieldType::Integer: return double(v.i);
    // The raw integer is divided by kScale, so range checks compare currency in whole units.
    case FieldType::Currency: return double(v.i) / Currency::kScale;
    case FieldType::Float: return v.f;
    default: return 0;
    }
}

}  // namespace

QString dateTimeText(const QDateTime& dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) : QString();
}

QString dateTimeText(int64_t millis)
{
    // The date and time are formatted separately, keeping time zones out, as parsing does.
    const auto [date, time] = millisToDateAndTime(millis);
    return date.toString(QStringLiteral("yyyy/MM/dd")) + u' '
        + time.toString(QStringLiteral("HH:mm:ss"));
}

std::optional<int64_t> parseDateTimeMillis(const QString& raw)
{
    QString text = raw.trimmed();
    text.replace(u'-', u'/');
    // The date and the time are read apart: a date-time read whole would be placed in the
    // local time zone, which costs a look at the zone's rules per value and moves or refuses
    // the hour a daylight-saving change skips.
    const qsizetype space = text.indexOf(u' ');
    // Both "-" and "/" separators reach here as "/"; "M" and "d" accept one or two digits.
    const QDate date = QDate::fromString(space < 0 ? text : text.left(space), u"yyyy/M/d");
    if (!date.isValid()) return std::nullopt;
    // A date alone means midnight.
    if (space < 0) return dateAndTimeToMillis(date, QTime(0, 0));
    const QString clock = text.mid(space + 1);
    // Formats are tried in order: "12:30" fails the first two and matches "H:m", while
    // "12:30:15.250" needs "H:m:s.z".
    for (const QStringView format : {u"H:m:s", u"H:m:s.z", u"H:m"}) {
        const QTime time = QTime::fromString(clock, format);
        if (time.isValid()) return dateAndTimeToMillis(date, time);
    }
    return std::nullopt;
}

QString shortestNumber(double v)
{
    // Whole values below 1e15 print without a decimal point, so 3.0 gives "3"; others use 15
    // significant digits.
    if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

CellValue toCellValue(const FieldDef& def, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return {};
    // Currency is a custom metatype, so it is matched before the switch on built-in type ids.
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        const Currency c = value.value<Currency>();
        switch (def.type) {
        case FieldType::Currency: return CellValue::ofInt(c.raw());
        case FieldType::Float: return CellValue::ofFloat(c.toDouble());
        case FieldType::Integer: return CellValue::ofInt(c.roundedUnits());
        // Text and date-time targets take the currency's text form.
        default: return parseText(c.toString(), def.type);
        }
    }
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        if (def.type == FieldType::DateTime)
            return CellValue::ofInt(dateTimeToMillis(value.toDateTime()));
        // Non-date-time fields get the formatted text; for numeric fields that text does not parse
        // and raises Conversion.
        return parseText(dateTimeText(value.toDateTime()), def.type);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        switch (def.type) {
        case FieldType::Integer: return CellValue::ofInt(value.toLongLong());
        case FieldType::Currency: {
            const auto c = Currency::fromUnits(value.toLongLong());
            // A unit count that Currency cannot hold is reported with the number's text.
            if (!c) conversionError(value.toString(), def.type);
            return CellValue::ofInt(c->raw());
        }
        case FieldType::Float: return CellValue::ofFloat(value.toDouble());
        default: return parseText(value.toString(), def.type);
        }
    case QMetaType::Double:
    case QMetaType::Float:
        switch (def.type) {
        // llround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
        case FieldType::Integer: return CellValue::ofInt(qint64(std::llround(value.toDouble())));
        case FieldType::Currency: {
            const auto c = Currency::fromDouble(value.toDouble());
            if (!c) conversionError(shortestNumber(value.toDouble()), def.type);
            return CellValue::ofInt(c->raw());
        }
        case FieldType::Float: return CellValue::ofFloat(value.toDouble());
        // shortestNumber makes 3.0 arrive as "3", so a Text field stores no trailing ".0".
        default: return parseText(shortestNumber(value.toDouble()), def.type);
        }
    default:
        // Strings and any other variant types go through their text form.
        return parseText(value.toString(), def.type);
    }
}

// ---- Field -------------------------------------------------------------------------------

const FieldDef& Field::Def() const
{
    Q_ASSERT(m_table);
    return m_table->def(m_index);
}

bool Field::IsNull() const
{
    return m_table->read(m_index).null;
}

QString Field::AsString() const
{
    const CellValue v = m_table->read(m_index);
    if (v.null) return {};
    switch (DataType()) {
    case FieldType::Text: return v.s;
    case FieldType::Integer: return QString::number(v.i);
    case FieldType::Currency: return Currency::fromRaw(v.i).toString();
    case FieldType::Float: return shortestNumber(v.f);
    case FieldType::DateTime: return dateTimeText(v.i);
    }
    return {};
}

int Field::AsInteger() const
{
    const CellValue v = m_table->read(m_index);
    // A null cell reads as 0 here, as in the other numeric getters.
    if (v.null) return 0;
    switch (DataType()) {
    case FieldType::Integer: return int(v.i);
    case FieldType::Currency:
        return int(Currency::fromRaw(v.i).roundedUnits());
    case FieldType::Float: return int(std::llround(v.f));
    case FieldType::Text: {
        // Stored text is parsed on read; text that is not an integer raises Conversion.
        const CellValue p = parseText(v.s, FieldType::Integer);
        return int(p.i);
    }
    // A date-time has no integer form; the message shows it as text.
    case FieldType::DateTime: conversionError(AsString(), FieldType::Integer);
    }
    return 0;
}

double Field::AsFloat() const
{
    const CellValue v = m_table->read(m_index);
    if (v.null) return 0;
    switch (DataType()) {
    case FieldType::Text: return parseText(v.s, FieldType::Float).f;
    case FieldType::DateTime: conversionError(AsString(), FieldType::Float);
    // This covers Integer, Currency in whole units, and Float.
    default: return numericValue(v, DataType());
    }
}

Currency Field::AsCurrency() const
{
    const CellValue v = m_table->read(m_index);
    if (v.null) return {};
    switch (DataType()) {
    case FieldType::Currency: return Currency::fromRaw(v.i);
    // An integer is taken as whole currency units.
    case FieldType::Integer: return Currency::fromInt(v.i);
    case FieldType::Float: {
        const auto c = Currency::fromDouble(v.f);
        // A float beyond Currency's range is refused.
        if (!c) conversionError(AsString(), FieldType::Currency);
        return *c;
    }
    case FieldType::Text: return Currency::fromRaw(parseText(v.s, FieldType::Currency).i);
    case FieldType::DateTime: conversionError(AsString(), FieldType::Currency);
    }
    return {};
}

QDateTime Field::AsDateTime() const
{
    const CellValue v = m_table->read(m_index);
    if (v.null) return {};
    switch (DataType()) {
    case FieldType::DateTime: return millisToDateTime(v.i);
    case FieldType::Text: return millisToDateTime(parseText(v.s, FieldType::DateTime).i);
    // Numeric types cannot be read as a date-time.
    default: conversionError(AsString(), FieldType::DateTime);
    }
}

QVariant Field::AsVariant() const
{
    const CellValue v = m_table->read(m_index);
    if (v.null) return {};
    switch (DataType()) {
    case FieldType::Text: return v.s;
    // The variant holds an int, narrowing the stored 64-bit value.
    case FieldType::Integer: return int(v.i);
    case FieldType::Currency: return QVariant::fromValue(Currency::fromRaw(v.i));
    case FieldType::Float: return v.f;
    case FieldType::DateTime: return millisToDateTime(v.i);
    }
    return {};
}

void Field::SetAsVariant(const QVariant& value) const
{
    // The editing state is checked before any conversion.
    m_table->requireEditing();
    const FieldDef& d = Def();
    CellValue v = toCellValue(d, value);
    if (!v.null) {
        if (d.type == FieldType::Text) {
            // A size of 0 means no limit.
            if (d.size > 0) v.s = cutToSjisBytes(v.s, d.size);
        } else if (d.minValue || d.maxValue) {
            const double x = numericValue(v, d.type);
            const double lo = d.minValue.value_or(-INFINITY);
            const double hi = d.maxValue.value_or(INFINITY);
            if (x < lo || x > hi) {
                throw TableError(
                    TableError::Kind::Range,
                    QStringLiteral("%1 は項目 '%2' に適した値ではありません。%3 から %4 の範囲が許されます")
                        .arg(shortestNumber(x), d.name, shortestNumber(lo), shortestNumber(hi)));
            }
        }
    }
    // Only a value that passed every check reaches the table; a throw above leaves the cell
    // unchanged.
    m_table->write(m_index, std::move(v));
}

void Field::SetAsString(const QString& value) const
{
    // Each typed setter funnels through SetAsVariant, so the same conversion, cutting and range
    // rules apply.
    SetAsVariant(QVariant(value));
}

void Field::SetAsInteger(int value) const
{
    SetAsVariant(QVariant(value));
}

void Field::SetAsFloat(double value) const
{
    SetAsVariant(QVariant(value));
}

void Field::SetAsCurrency(Currency value) const
{
    SetAsVariant(QVariant::fromValue(value));
}

void Field::SetAsDateTime(const QDateTime& value) const
{
    // An invalid date-time clears the field.
    SetAsVariant(value.isValid() ? QVariant(value) : QVariant());
}

void Field::Clear() const
{
    // Clearing writes null and still requires the editing state.
    SetAsVariant(QVariant());
}

}  // namespace krb

/*
 * Converts cell values between the program's field types and PostgreSQL text. It gives each field
 * type's SQL column type, the text for parameters and for COPY with its escapes, and parses COPY
 * text back into CellValue. DateTime cells hold milliseconds counted from the Julian day epoch and
 * are written as timestamps with three fraction digits. Currency cells hold an integer scaled by
 * Currency::kScale and are written with the fraction padded to four digits.
 */
#include "pgstore/pg_values.h"

#include "data/currency.h"

#include <QDate>
#include <QDateTime>

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace krb::pgvalue {

namespace {

constexpr int64_t kMillisPerDay = 86400000;

QByteArray money(int64_t raw)
{
    const bool negative = raw < 0;
    // Negating in unsigned arithmetic keeps the most negative value from overflowing.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    const uint64_t scale = uint64_t(Currency::kScale);
    QByteArray out = negative ? "-" : "";
    out += QByteArray::number(magnitude / scale);
    out += '.';
    // Example with a kScale of 10000: a raw value of -12345 gives magnitude 12345, which is
    // written as "-1" then "." then "2345", so "-1.2345".
    out += QByteArray::number(magnitude % scale).rightJustified(4, '0');
    return out;
}

bool parseMoney(const char* p, const char* end, int64_t* raw)
{
    bool negative = false;
    // An optional sign comes first; '+' is accepted and leaves the value positive.
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    uint64_t whole = 0;
    const char* start = p;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) whole = whole * 10 + uint64_t(*p - '0');
    // At least one whole digit is required, so ".5" is refused.
    if (p == start) return false;
    uint64_t fraction = 0;
    int digits = 0;
    if (p < end && *p == '.') {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p) {
            // Digits after the fourth are read but dropped, which truncates instead of rounding;
            // "1.23456" keeps 2345.
            if (digits < 4) fraction = fraction * 10 + uint64_t(*p - '0');
            ++digits;
        }
    }
    if (p != end) return false;
    // A shorter fraction is padded with zeros, so "1.5" gives a fraction of 5000.
    for (; digits < 4; ++digits) fraction *= 10;
    const uint64_t magnitude = whole * uint64_t(Currency::kScale) + fraction;
    *raw = negative ? int64_t(uint64_t(0) - magnitude) : int64_t(magnitude);
    return true;
}

int digitsAt(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
    return v;
}

bool allDigits(const char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] < '0' || p[i] > '9') return false;
    return true;
}

// "YYYY-MM-DD HH:MM:SS[.fff...]" as the ISO date style writes it.
bool parseTimestamp(const char* p, int length, int64_t* millis)
{
    // The separator positions and the digit groups are checked before any digit is read, so
    // digitsAt only ever sees digits.
    if (length < 19 || p[4] != '-' || p[7] != '-' || p[10] != ' ' || p[13] != ':' || p[16] != ':'
        || !allDigits(p, 4) || !allDigits(p + 5, 2) || !allDigits(p + 8, 2) || !allDigits(p + 11, 2)
        || !allDigits(p + 14, 2) || !allDigits(p + 17, 2))
        return false;
    const QDate date(digitsAt(p, 4), digitsAt(p + 5, 2), digitsAt(p + 8, 2));
    // QDate rejects impossible dates such as February 30.
    if (!date.isValid()) return false;
    int ms = 0;
    if (length > 19) {
        // A dot must be followed by at least one digit and by digits only, so a time zone or any
        // other suffix is refused.
        if (p[19] != '.' || length == 20 || !allDigits(p + 20, length - 20)) return false;
        const int digits = std::min(length - 20, 3);
        // Only the first three fraction digits count, padded to milliseconds: ".5" gives 500 and
        // ".123456" gives 123.
        ms = digitsAt(p + 20, digits);
        for (int d = digits; d < 3; ++d) ms *= 10;
    }
    *millis =
        date.toJulianDay() * kMillisPerDay
        + ((digitsAt(p + 11, 2) * 60 + digitsAt(p + 14, 2)) * 60 + digitsAt(p + 17, 2)) * 1000LL
        + ms;
    return true;
}

QByteArray timestamp(int64_t millis)
{
    // Division truncates toward zero, so a negative remainder is moved into the previous day to
    // keep ms within one day.
    int64_t day = millis / kMillisPerDay;
    int64_t ms = millis % kMillisPerDay;
    if (ms < 0) {
        ms += kMillisPerDay;
        --day;
    }
    const QDate date = QDate::fromJulianDay(day);
    char text[48];
    // The time always has three fraction digits, matching the timestamp(3) columns.
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d",
                                date.year(), date.month(), date.day(), int(ms / 3600000),
                                int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000));
    return QByteArray(text, n);
}

}  // namespace

const char* sqlType(FieldType type)
{
    switch (type) {
    case FieldType::Text: return "text";
    case FieldType::Integer: return "integer";
    case FieldType::DateTime: return "timestamp(3)";
    case FieldType::Currency: return "numeric(19,4)";
    case FieldType::Float: return "double precision";
    }
    return "text";
}

std::optional<QByteArray> parameter(FieldType type, const CellValue& v)
{
    // A null cell becomes an absent parameter, which is sent as NULL.
    if (v.null) return std::nullopt;
    switch (type) {
    case FieldType::Text: return v.s.toUtf8();
    case FieldType::Integer: return QByteArray::number(qlonglong(v.i));
    case FieldType::DateTime: return timestamp(v.i);
    case FieldType::Currency: return money(v.i);
    // 17 significant digits are enough to get the same double back when the text is parsed.
    case FieldType::Float: return QByteArray::number(v.f, 'g', 17);
    }
    return std::nullopt;
}

bool parse(FieldType type, const char* text, int length, CellValue* value)
{
    const char* end = text + length;
    switch (type) {
    case FieldType::Text: *value = CellValue::ofText(QString::fromUtf8(text, length)); return true;
    case FieldType::Integer: {
        int32_t i = 0;
        // from_chars refuses values outside the int32 range, and the ptr check refuses any
        // trailing text.
        const auto r = std::from_chars(text, end, i);
        if (r.ec != std::errc() || r.ptr != end) return false;
        *value = CellValue::ofInt(i);
        return true;
    }
    case FieldType::DateTime: {
        int64_t ms = 0;
        if (!parseTimestamp(text, length, &ms)) return false;
        *value = CellValue::ofInt(ms);
        return true;
    }
    case FieldType::Currency: {
        int64_t raw = 0;
        if (!parseMoney(text, end, &raw)) return false;
        *value = CellValue::ofInt(raw);
        return true;
    }
    case FieldType::Float: {
        // strtod needs a terminated string, hence the copy. The whole text must be consumed, and
        // an empty text is refused.
        const std::string copy(text, size_t(length));
        char* stop = nullptr;
        const double d = std::strtod(copy.c_str(), &stop);
        if (copy.empty() || stop != copy.c_str() + copy.size()) return false;
        *value = CellValue::ofFloat(d);
        return true;
    }
    }
    return false;
}

void appendCopyValue(QByteArray& line, FieldType type, const CellValue& value)
{
    const std::optional<QByteArray> text = parameter(type, value);
    if (!text) {
        line += "\\N";
        return;
    }
    // Only text values are escaped: numbers, timestamps and money are written unchanged.
    if (type != FieldType::Text) {
        line += *text;
        return;
    }
    for (const char c : *text) {
        switch (c) {
        case '\\': line += "\\\\"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        case '\t': line += "\\t"; break;
        default: line += c;
        }
    }
}

QByteArray unescapeCopy(const char* text, int length)
{
    QByteArray out;
    out.reserve(length);
    for (int i = 0; i < length; ++i) {
        // A backslash at the very end is kept as it is.
        if (text[i] != '\\' || i + 1 == length) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        // Any other escaped character stands for itself, so "\\" gives one backslash.
        default: out += c;
        }
    }
    return out;
}

}  // namespace krb::pgvalue

/*
 * Formats money and field values by report number patterns. formatNumber picks a section of the
 * pattern by the value's sign and parses it into a Section. It rounds the magnitude to that
 * section's decimals, and prints the zero section instead when the result is zero and one exists.
 * formatFieldValue sends each field type through formatNumber, a date-time format or its plain
 * text.
 */
#include "report_model/display_format.h"

#include "data/table_field.h"

#include <QStringList>

#include <cstdlib>

namespace krb {

namespace {

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#' || c == u',' || c == u'.';
}

QString groupThousands(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes before each digit that has a multiple of three digits after it: "1234567"
        // becomes "1,234,567".
        if (i > 0 && (n - i) % 3 == 0) out += u',';
        out += digits.at(i);
    }
    return out;
}

int64_t powerOfTen(int n)
{
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// One section applied to a magnitude already known to be non-negative.
struct Section
{
    QString prefix;
    QString suffix;
    bool grouping = false;
    int minWhole = 0;
    int minDecimals = 0;
    int maxDecimals = 0;

    // "#,##0.0#件" gives an empty prefix and the suffix "件". It groups thousands, and has minWhole
    // 1, minDecimals 1 and maxDecimals 2.
    explicit Section(const QString& pattern)
    {
        qsizetype first = -1;
        qsizetype last = -1;
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            if (!isPlaceholder(pattern.at(i))) continue;
            if (first < 0) first = i;
            last = i;
        }
        // A section without placeholders is all prefix: no digit is forced and no decimal is kept.
        if (first < 0) {
            prefix = pattern;
            return;
        }
        prefix = pattern.left(first);
        suffix = pattern.mid(last + 1);
        const QString body = pattern.mid(first, last - first + 1);
        const qsizetype point = body.indexOf(u'.');
        const QString whole = point < 0 ? body : body.left(point);
        const QString fraction = point < 0 ? QString() : body.mid(point + 1);
        grouping = whole.contains(u',');
        minWhole = int(whole.count(u'0'));
        minDecimals = qMin(int(fraction.count(u'0')), 4);
        maxDecimals = qMin(int(fraction.count(u'0') + fraction.count(u'#')), 4);
    }

    // The magnitude rounded half away from zero to maxDecimals, in units of that decimal.
    uint64_t rounded(uint64_t magnitude) const
    {
        // The raw value carries four decimals. With maxDecimals 2, raw 12345678 has unit 100 and
        // remainder 78; since 78×2 is at least 100, it rounds up to 123457, which prints as
        // "1,234.57".
        const uint64_t unit = uint64_t(powerOfTen(4 - maxDecimals));
        const uint64_t q = magnitude / unit;
        return (magnitude % unit) * 2 >= unit ? q + 1 : q;
    }

    QString format(uint64_t roundedMagnitude) const
    {
        const uint64_t scale = uint64_t(powerOfTen(maxDecimals));
        const uint64_t whole = roundedMagnitude / scale;
        // A zero whole part prints nothing unless the pattern has '0' digits: "#.00" gives ".50"
        // for one half.
        QString digits = whole == 0 ? QString() : QString::number(whole);
        while (digits.size() < minWhole) digits.prepend(u'0');
        if (grouping) digits = groupThousands(digits);
        QString decimals;
        // Trailing zeros go down to minDecimals: "0.0#" gives "1.5" for 1.50.
        if (maxDecimals > 0) {
            decimals = QString::number(roundedMagnitude % scale)
                           .rightJustified(maxDecimals, u'0');
            while (decimals.size() > minDecimals && decimals.endsWith(u'0')) decimals.chop(1);
        }
        return prefix + digits + (decimals.isEmpty() ? QString() : u'.' + decimals) + suffix;
    }
};

}  // namespace

QString formatNumber(Currency value, const QString& pattern)
{
    // An empty pattern and the program's money pattern skip section parsing.
    if (pattern.isEmpty()) return value.toString();
    // The program's money format everywhere else; the same rounding and grouping.
    if (pattern == QStringLiteral("#,##0")) return value.formatThousands();

    const QStringList sections = pattern.split(u';');
    const bool negative = value.raw() < 0;
    // Unsigned, so the lowest value has a magnitude too.
    const uint64_t magnitude = negative ? 0 - uint64_t(value.raw()) : uint64_t(value.raw());
    // An empty negative section counts as none, so the first section prints the value with a
    // leading minus.
    const bool ownNegative = negative && sections.size() >= 2 && !sections.at(1).isEmpty();
    const Section section(ownNegative ? sections.at(1) : sections.at(0));
    const uint64_t rounded = section.rounded(magnitude);
    // Zero is judged after rounding, with the sign's section. With "0;(0);-" and -0.4, "(0)"
    // rounds to 0, so the zero section prints "-".
    if (rounded == 0 && sections.size() >= 3 && !sections.at(2).isEmpty())
        return Section(sections.at(2)).format(0);
    const QString text = section.format(rounded);
    return negative && !ownNegative && rounded != 0 ? u'-' + text : text;
}

QString formatFieldValue(const Field& field, const QString& pattern)
{
    if (!field.isValid() || field.IsNull()) return {};
    switch (field.DataType()) {
    case FieldType::Currency:
        return formatNumber(field.AsCurrency(), pattern);
    case FieldType::Integer:
        // With no pattern, integers print in full without going through Currency.
        if (pattern.isEmpty()) return QString::number(field.AsInteger());
        return formatNumber(Currency::fromInt(field.AsInteger()), pattern);
    case FieldType::Float:
        if (pattern.isEmpty()) return field.AsString();
        if (const std::optional<Currency> value = Currency::fromDouble(field.AsFloat()))
            return formatNumber(*value, pattern);
        return field.AsString();  // beyond the money range: shown as it is
    case FieldType::DateTime:
        return field.AsDateTime().toString(
            pattern.isEmpty() ? QStringLiteral("yyyy/MM/dd HH:mm:ss") : pattern);
    case FieldType::Text:
        break;
    }
    return field.AsString();
}

}  // namespace krb

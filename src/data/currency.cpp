/*
 * Implements the fixed-point Currency on its raw integer scaled by kScale. Products, percentages
 * and quotients are widened to __int128, rounded half to even by divideHalfEven, then narrowed by
 * fromWide, which gives nothing outside the int64 range. Sums and differences use the compiler's
 * overflow builtins instead. Parsing builds the raw value in 128 bits and narrows it the same way.
 */
#include "data/currency.h"

#include <cmath>

namespace krb {

namespace {

// Rounds numerator / denominator (denominator > 0) half to even.
__int128 divideHalfEven(__int128 numerator, __int128 denominator)
{
    __int128 q = numerator / denominator;
    __int128 r = numerator % denominator;
    // Division truncates toward zero, so q is rounded toward zero and r carries the numerator's
    // sign; only r's magnitude matters from here.
    if (r < 0) { r = -r; }
    const __int128 twice = r * 2;
    const bool negative = numerator < 0;
    // Ties go to the even quotient: 25/10 stays 2, 35/10 becomes 4, and -35/10 becomes -4 (q % 2
    // is -1 for a negative odd q).
    if (twice > denominator || (twice == denominator && (q % 2 != 0))) {
        q += negative ? -1 : 1;
    }
    return q;
}

QString groupThousands(QString digits)
{
    // Inserts a comma every three digits from the right, stopping before index 0: 1234567 becomes
    // 1,234,567.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u',');
    return digits;
}

std::optional<Currency> fromWide(__int128 raw)
{
    if (raw > INT64_MAX || raw < INT64_MIN) return std::nullopt;
    return Currency::fromRaw(int64_t(raw));
}

}  // namespace

std::optional<Currency> Currency::fromUnits(int64_t whole)
{
    // The multiplication is done in 128 bits, so a large whole cannot wrap before the range check.
    return fromWide(__int128(whole) * kScale);
}

std::optional<Currency> Currency::fromDouble(double value)
{
    // nearbyint rounds in the current rounding mode, half to even by default; a NaN fails both
    // comparisons below and is refused.
    const double scaled = std::nearbyint(value * kScale);
    // 2^63 is exact as a double; every double below it converts without overflow.
    if (!(scaled >= -0x1p63 && scaled < 0x1p63)) return std::nullopt;
    return fromRaw(int64_t(scaled));
}

std::optional<Currency> Currency::parse(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool negative = false;
    qsizetype i = 0;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        ++i;
    }
    // The range holds fewer than 20 digits; more are refused before they could wrap.
    __int128 whole = 0;
    int wholeDigits = 0;
    int groupDigits = 0;  // digits since the last ","
    bool grouped = false;
    for (; i < text.size() && text[i] != u'.'; ++i) {
        const QChar c = text[i];
        // In "12,345" the comma comes with groupDigits 2 and is accepted as the first group; in
        // "1,2,3" the second comma fails because grouped is set and only one digit followed.
        if (c == u',') {
            // A separator closes a group: the first of one to three digits, later ones
            // of exactly three.
            if (groupDigits == 0 || groupDigits > 3 || (grouped && groupDigits != 3))
                return std::nullopt;
            grouped = true;
            groupDigits = 0;
            continue;
        }
        if (c < u'0' || c > u'9' || wholeDigits == 19) return std::nullopt;
        whole = whole * 10 + (c.unicode() - u'0');
        ++wholeDigits;
        ++groupDigits;
    }
    // The last group must also have three digits, so "1,23" is refused.
    if (grouped && groupDigits != 3) return std::nullopt;
    int64_t fraction = 0;
    int fractionDigits = 0;
    if (i < text.size()) {  // at "."
        for (++i; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c < u'0' || c > u'9' || fractionDigits == 4) return std::nullopt;
            fraction = fraction * 10 + (c.unicode() - u'0');
            ++fractionDigits;
        }
        // A lone "." is refused, while ".5" and "5." are accepted.
        if (fractionDigits == 0 && wholeDigits == 0) return std::nullopt;
    } else if (wholeDigits == 0) {
        return std::nullopt;
    }
    // Pads the fraction to four digits: ".5" gives 5, then 5000.
    for (int d = fractionDigits; d < 4; ++d) fraction *= 10;
    const __int128 raw = whole * kScale + fraction;
    // Negating before narrowing lets the minimum -922,337,203,685,477.5808 parse, although its
    // magnitude exceeds INT64_MAX.
    return fromWide(negative ? -raw : raw);
}

QString Currency::toString() const
{
    // -(m_raw + 1) is representable even for INT64_MIN, and adding 1 in unsigned gives its
    // magnitude 2^63.
    const uint64_t magnitude = m_raw < 0 ? uint64_t(-(m_raw + 1)) + 1 : uint64_t(m_raw);
    QString s = QString::number(magnitude / kScale);
    uint64_t frac = magnitude % kScale;
    if (frac != 0) {
        // Pads to four digits, then drops trailing zeros: frac 7000 gives "7" (536.7) and frac 25
        // gives "0025".
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0')) f.chop(1);
        s += u'.' + f;
    }
    return m_raw < 0 ? u'-' + s : s;
}

int64_t Currency::roundedUnits() const
{
    const int64_t q = m_raw / kScale;
    const int64_t r = m_raw % kScale;
    // Half a unit or more rounds away from zero: raw 25000 gives 3, raw -25000 gives -3, raw 24999
    // gives 2.
    if (r >= kScale / 2) return q + 1;
    if (r <= -kScale / 2) return q - 1;
    return q;
}

QString Currency::formatThousands() const
{
    const int64_t units = roundedUnits();
    const QString digits = groupThousands(QString::number(units < 0 ? -units : units));
    return units < 0 ? u'-' + digits : digits;
}

QString Currency::formatPlain() const
{
    const int64_t units = roundedUnits();
    // A value rounding to zero, e.g. 0.4, also gives empty text.
    return units == 0 ? QString() : QString::number(units);
}

std::optional<Currency> Currency::checkedAdd(Currency other) const
{
    int64_t raw = 0;
    if (__builtin_add_overflow(m_raw, other.m_raw, &raw)) return std::nullopt;
    return fromRaw(raw);
}

std::optional<Currency> Currency::checkedSubtract(Currency other) const
{
    int64_t raw = 0;
    if (__builtin_sub_overflow(m_raw, other.m_raw, &raw)) return std::nullopt;
    return fromRaw(raw);
}

// Both raws carry the 10^4 scale, so the product is divided by kScale once: 1.5 × 2.25 is 15000 ×
// 22500 = 337,500,000, then 33750, i.e. 3.375.
std::optional<Currency> Currency::checkedMultiply(Currency other) const
{
    // |a × b| < 2^126, so the product itself cannot wrap the 128-bit intermediate.
    return fromWide(divideHalfEven(__int128(m_raw) * other.m_raw, kScale));
}

std::optional<Currency> Currency::checkedPercentOf(Currency percent) const
{
    // Dividing by kScale × 100 removes the percent's scale and its hundredths at once: 1 × 8.125 %
    // is 10000 × 81250 / 1,000,000 = 812.5, a tie rounded to even 812, i.e. 0.0812.
    return fromWide(divideHalfEven(__int128(m_raw) * percent.m_raw, kScale * 100));
}

Currency Currency::dividedBy(int64_t divisor) const
{
    Q_ASSERT(divisor > 0);
    // The quotient's magnitude never exceeds the raw value's, so the narrowing cast cannot
    // overflow: raw 10000 / 3 gives 3333, i.e. 0.3333.
    return fromRaw(int64_t(divideHalfEven(m_raw, divisor)));
}

// what() carries the same message() text, converted to std::string.
CurrencyOverflow::CurrencyOverflow() : std::overflow_error(message().toStdString()) {}

QString CurrencyOverflow::message()
{
    return QStringLiteral("金額の計算結果が扱える範囲を超えています。");
}

Currency inRange(std::optional<Currency> result)
{
    if (!result) throw CurrencyOverflow();
    return *result;
}

}  // namespace krb

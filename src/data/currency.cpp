#include "data/currency.h"

#include <cmath>

namespace krb {

namespace {

// Rounds numerator / denominator (denominator > 0) half to even.
int64_t divideHalfEven(__int128 numerator, __int128 denominator)
{
    __int128 q = numerator / denominator;
    __int128 r = numerator % denominator;
    if (r < 0) { r = -r; }
    const __int128 twice = r * 2;
    const bool negative = numerator < 0;
    if (twice > denominator || (twice == denominator && (q % 2 != 0))) {
        q += negative ? -1 : 1;
    }
    return int64_t(q);
}

QString groupThousands(QString digits)
{
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u',');
    return digits;
}

}  // namespace

Currency Currency::fromDouble(double value)
{
    return fromRaw(int64_t(std::nearbyint(value * kScale)));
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
    __int128 whole = 0;
    int wholeDigits = 0;
    for (; i < text.size() && text[i] != u'.'; ++i) {
        const QChar c = text[i];
        if (c == u',' && wholeDigits > 0) continue;
        if (c < u'0' || c > u'9') return std::nullopt;
        whole = whole * 10 + (c.unicode() - u'0');
        if (whole > INT64_MAX / kScale) return std::nullopt;
        ++wholeDigits;
    }
    int64_t fraction = 0;
    int fractionDigits = 0;
    if (i < text.size()) {  // at "."
        for (++i; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c < u'0' || c > u'9' || fractionDigits == 4) return std::nullopt;
            fraction = fraction * 10 + (c.unicode() - u'0');
            ++fractionDigits;
        }
        if (fractionDigits == 0 && wholeDigits == 0) return std::nullopt;
    } else if (wholeDigits == 0) {
        return std::nullopt;
    }
    for (int d = fractionDigits; d < 4; ++d) fraction *= 10;
    const int64_t raw = int64_t(whole) * kScale + fraction;
    return fromRaw(negative ? -raw : raw);
}

QString Currency::toString() const
{
    const uint64_t magnitude = m_raw < 0 ? uint64_t(-(m_raw + 1)) + 1 : uint64_t(m_raw);
    QString s = QString::number(magnitude / kScale);
    uint64_t frac = magnitude % kScale;
    if (frac != 0) {
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0')) f.chop(1);
        s += u'.' + f;
    }
    return m_raw < 0 ? u'-' + s : s;
}

Currency Currency::roundedToUnits() const
{
    const int64_t q = m_raw / kScale;
    const int64_t r = m_raw % kScale;
    if (r >= kScale / 2) return fromInt(q + 1);
    if (r <= -kScale / 2) return fromInt(q - 1);
    return fromInt(q);
}

QString Currency::formatThousands() const
{
    const int64_t units = roundedToUnits().raw() / kScale;
    const QString digits = groupThousands(QString::number(units < 0 ? -units : units));
    return units < 0 ? u'-' + digits : digits;
}

QString Currency::formatPlain() const
{
    const int64_t units = roundedToUnits().raw() / kScale;
    return units == 0 ? QString() : QString::number(units);
}

Currency Currency::multipliedBy(Currency other) const
{
    return fromRaw(divideHalfEven(__int128(m_raw) * other.m_raw, kScale));
}

Currency Currency::dividedBy(int64_t divisor) const
{
    Q_ASSERT(divisor != 0);
    if (divisor < 0) return fromRaw(divideHalfEven(-__int128(m_raw), -__int128(divisor)));
    return fromRaw(divideHalfEven(m_raw, divisor));
}

}  // namespace krb

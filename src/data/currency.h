#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

namespace krb {

// Money, quantities and commissions: a fixed-point number with four decimal
// places held as a 64-bit integer scaled by 10,000. Sums are exact; products
// and quotients are computed with a 128-bit intermediate and rounded half to even.
class Currency
{
public:
    static constexpr int64_t kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t raw) { Currency c; c.m_raw = raw; return c; }
    static constexpr Currency fromInt(int64_t whole) { return fromRaw(whole * kScale); }
    // Rounds half to even at the fourth decimal.
    static Currency fromDouble(double value);
    // Accepts an optional sign, digits with optional "," group separators and at most
    // four decimals after "."; surrounding blanks are ignored. Anything else is refused.
    static std::optional<Currency> parse(QStringView text);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / kScale; }
    constexpr bool isZero() const { return m_raw == 0; }

    // Plain decimal text without separators and without trailing zeros: 6500, 536.7, -0.25.
    QString toString() const;
    // "#,##0": whole units, rounded half away from zero, with thousands separators.
    QString formatThousands() const;
    // "#": whole units without separators; zero gives an empty text.
    QString formatPlain() const;
    // Whole units, rounded half away from zero.
    Currency roundedToUnits() const;

    // this × other, rounded half to even at the fourth decimal.
    Currency multipliedBy(Currency other) const;
    // this ÷ divisor (an integer), rounded half to even at the fourth decimal.
    Currency dividedBy(int64_t divisor) const;

    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    constexpr Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    Currency& operator+=(Currency o) { m_raw += o.m_raw; return *this; }
    Currency& operator-=(Currency o) { m_raw -= o.m_raw; return *this; }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    int64_t m_raw = 0;
};

}  // namespace krb

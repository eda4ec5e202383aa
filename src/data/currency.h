#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace krb {

// Money, quantities and commissions: a fixed-point number with four decimal
// places held as a 64-bit integer scaled by 10,000, so the range is
// -922,337,203,685,477.5808 to 922,337,203,685,477.5807. Sums are exact; products
// and quotients are computed with a 128-bit intermediate and rounded half to even.
//
// Arithmetic that can leave the range is checked: it gives nothing instead of a
// wrapped value, and inRange() turns that into CurrencyOverflow where a caller
// reports failures by exception.
class Currency
{
public:
    static constexpr int64_t kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t raw) { Currency c; c.m_raw = raw; return c; }
    // whole must be within the range (a programmer's promise, e.g. a 32-bit count).
    static constexpr Currency fromInt(int64_t whole) { return fromRaw(whole * kScale); }
    // Whole units; nothing when they are outside the range.
    static std::optional<Currency> fromUnits(int64_t whole);
    // Rounds half to even at the fourth decimal; nothing for a value outside the range
    // or not a number.
    static std::optional<Currency> fromDouble(double value);
    // Accepts an optional sign, digits and at most four decimals after "."; the whole
    // part may be grouped by "," into threes ("1,234,567", never "1,2,3"); surrounding
    // blanks are ignored. Anything else, and a value outside the range, is refused.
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
    // Whole units, rounded half away from zero (always an int64: the range's ends
    // round to ±922,337,203,685,478, which no Currency holds).
    int64_t roundedUnits() const;

    // The checked arithmetic: the exact result, or nothing when it leaves the range.
    std::optional<Currency> checkedAdd(Currency other) const;
    std::optional<Currency> checkedSubtract(Currency other) const;
    // this × other, rounded half to even at the fourth decimal.
    std::optional<Currency> checkedMultiply(Currency other) const;
    // this × percent ÷ 100, rounded once, half to even at the fourth decimal.
    std::optional<Currency> checkedPercentOf(Currency percent) const;
    // this ÷ divisor (a positive integer), rounded half to even at the fourth decimal;
    // the result is never larger than this.
    Currency dividedBy(int64_t divisor) const;

    constexpr auto operator<=>(const Currency&) const = default;

private:
    int64_t m_raw = 0;
};

// A money result that would leave the currency's range. message() is what the user is
// told; the data service, the reports and the slip screen all show this one text.
class CurrencyOverflow : public std::overflow_error
{
public:
    CurrencyOverflow();
    static QString message();
};

// The value of a checked operation; throws CurrencyOverflow when it has none.
Currency inRange(std::optional<Currency> result);

}  // namespace krb

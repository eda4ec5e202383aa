#pragma once

#include "data/currency.h"

#include <optional>

namespace krb {

// A rate of the rate table: its stored text read as a number of percent. The rate as a
// fraction is that number divided by 100; it is kept as the percentage, so a rate such as
// 8.125 % loses no digit before it is applied, and the commission of an amount is rounded
// once, half to even at the fourth decimal.
class CommissionRate
{
public:
    CommissionRate() = default;
    static CommissionRate fromPercent(Currency percent)
    {
        CommissionRate r;
        r.m_percent = percent;
        return r;
    }

    Currency percent() const { return m_percent; }
    bool isZero() const { return m_percent.isZero(); }
    // amount × percent ÷ 100; nothing when the product leaves the currency's range.
    std::optional<Currency> appliedTo(Currency amount) const
    {
        return amount.checkedPercentOf(m_percent);
    }

    bool operator==(const CommissionRate&) const = default;

private:
    Currency m_percent;
};

}  // namespace krb

#pragma once

#include <cmath>

namespace krb {

// The rates a rate row may hold: a whole number of percent from 0 to 99. The rate screen
// refuses anything else, and so does every other way a rate gets into the table.
inline bool IsStorableRatePercent(double percent)
{
    return percent >= 0 && percent < 100 && percent == std::floor(percent);
}

}  // namespace krb

#include "service/refusal_throttle.h"

#include <algorithm>

namespace krb {

int RefusalThrottle::fail(const QString& address)
{
    // Bounded so a long run of failures neither overflows nor lets the table grow unboundedly.
    if (m_failures.size() > 10000) m_failures.clear();
    const int failures = ++m_failures[address];
    qint64 delay = m_baseMs;
    for (int i = 1; i < failures && delay < m_maxMs; ++i) delay *= 2;
    return int(std::min<qint64>(delay, m_maxMs));
}

}  // namespace krb

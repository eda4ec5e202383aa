#pragma once

#include <QHash>
#include <QString>

namespace krb {

// How long to keep a peer waiting before a refusal: the base delay for a first failure,
// doubling with each further failure from the same address up to the cap. A success
// clears the address's count.
class RefusalThrottle
{
public:
    RefusalThrottle(int baseMs, int maxMs) : m_baseMs(baseMs), m_maxMs(maxMs) {}
    // Counts one failure of address and returns the delay to apply to it.
    int fail(const QString& address);
    void succeed(const QString& address) { m_failures.remove(address); }

private:
    int m_baseMs;
    int m_maxMs;
    QHash<QString, int> m_failures;
};

}  // namespace krb

#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace krb {

// The distinct texts of one column. Rows hold 32-bit ids into it, so a text that
// repeats over a million rows is stored once. Id 0 is always the empty text.
class StringPool
{
public:
    StringPool();

    uint32_t intern(const QString& text);
    std::optional<uint32_t> find(const QString& text) const;
    const QString& at(uint32_t id) const { return m_strings[id]; }
    uint32_t size() const { return uint32_t(m_strings.size()); }

    // Appends without looking for an existing copy (loading a file whose pool is
    // already distinct). The lookup hash is rebuilt lazily.
    void appendUnchecked(QString text);
    void clear();

    // Rank of each id in text order (QString comparison), computed when first asked
    // after a change.
    const std::vector<uint32_t>& ranks() const;

private:
    void ensureLookup() const;

    std::vector<QString> m_strings;
    mutable QHash<QString, uint32_t> m_lookup;
    mutable bool m_lookupValid = false;
    mutable std::vector<uint32_t> m_ranks;
    mutable bool m_ranksValid = false;
};

}  // namespace krb

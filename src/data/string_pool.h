#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace krb {

// The distinct texts of one column. Rows hold 32-bit ids into it, so a text that
// repeats over a million rows is stored once. Id 0 is always the empty text.
//
// Lookup is an open-addressing table of ids keyed by a hash stored per text, so
// growing it never hashes a text twice and a miss rarely compares strings.
class StringPool
{
public:
    StringPool();

    uint32_t intern(const QString& text);
    std::optional<uint32_t> find(QStringView text) const;
    const QString& at(uint32_t id) const { return m_strings[id]; }
    uint32_t size() const { return uint32_t(m_strings.size()); }

    // Appends without looking for an existing copy (loading a file whose texts are
    // already distinct); distinct() then confirms they are.
    void appendUnchecked(QString text);
    bool distinct() const;
    void clear();

    // Rank of each id in text order (CP932 bytes, compareSjis), computed when first asked
    // after a change.
    const std::vector<uint32_t>& ranks() const;

private:
    static uint32_t hashOf(QStringView text);
    void ensureLookup() const;
    void insertSlot(uint32_t id) const;

    std::vector<QString> m_strings;
    std::vector<uint32_t> m_hashes;         // per id
    mutable std::vector<uint32_t> m_slots;  // id + 1, 0 = free; size a power of two
    mutable bool m_lookupValid = false;
    mutable std::vector<uint32_t> m_ranks;
    mutable bool m_ranksValid = false;
};

}  // namespace krb

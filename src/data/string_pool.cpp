#include "data/string_pool.h"

#include <algorithm>
#include <numeric>

namespace krb {

StringPool::StringPool()
{
    m_strings.emplace_back();
}

void StringPool::ensureLookup() const
{
    if (m_lookupValid) return;
    m_lookup.clear();
    m_lookup.reserve(qsizetype(m_strings.size()));
    for (uint32_t i = 0; i < m_strings.size(); ++i) m_lookup.insert(m_strings[i], i);
    m_lookupValid = true;
}

uint32_t StringPool::intern(const QString& text)
{
    if (text.isEmpty()) return 0;
    ensureLookup();
    const auto it = m_lookup.constFind(text);
    if (it != m_lookup.cend()) return it.value();
    const uint32_t id = uint32_t(m_strings.size());
    m_strings.push_back(text);
    m_lookup.insert(text, id);
    m_ranksValid = false;
    return id;
}

std::optional<uint32_t> StringPool::find(const QString& text) const
{
    if (text.isEmpty()) return 0u;
    ensureLookup();
    const auto it = m_lookup.constFind(text);
    if (it == m_lookup.cend()) return std::nullopt;
    return it.value();
}

void StringPool::appendUnchecked(QString text)
{
    m_strings.push_back(std::move(text));
    m_lookupValid = false;
    m_ranksValid = false;
}

void StringPool::clear()
{
    m_strings.clear();
    m_strings.emplace_back();
    m_lookup.clear();
    m_lookupValid = false;
    m_ranksValid = false;
}

const std::vector<uint32_t>& StringPool::ranks() const
{
    if (m_ranksValid) return m_ranks;
    std::vector<uint32_t> ids(m_strings.size());
    std::iota(ids.begin(), ids.end(), 0u);
    std::sort(ids.begin(), ids.end(),
              [this](uint32_t a, uint32_t b) { return m_strings[a] < m_strings[b]; });
    m_ranks.assign(m_strings.size(), 0);
    // Equal texts (possible after appendUnchecked) share a rank.
    uint32_t rank = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0 && m_strings[ids[i]] != m_strings[ids[i - 1]]) ++rank;
        m_ranks[ids[i]] = rank;
    }
    m_ranksValid = true;
    return m_ranks;
}

}  // namespace krb

/*
 * Interns texts as dense ids. m_strings and m_hashes run in parallel by id, and m_slots is an
 * open-addressing table holding id + 1. ensureLookup rebuilds that table lazily whenever
 * m_lookupValid is cleared or it has fewer than two slots per text. intern goes through find, then
 * appends and either adds one slot or regrows; appendUnchecked only appends and invalidates, which
 * is why distinct() is the check afterwards. ranks() is cached until any change clears
 * m_ranksValid.
 */
#include "data/string_pool.h"

#include "platform/sjis.h"

#include <algorithm>
#include <numeric>

namespace krb {

StringPool::StringPool()
{
    // Id 0 holds the empty text from construction on, so find and intern answer empty input with 0
    // without probing.
    m_strings.emplace_back();
    m_hashes.push_back(hashOf(QStringView()));
}

uint32_t StringPool::hashOf(QStringView text)
{
    // FNV-1a over the UTF-16 units, finished with a multiply so low bits mix well.
    uint32_t h = 2166136261u;
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    // The final shifts and multiply carry high bits into the low bits that the slot mask keeps.
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return h;
}

void StringPool::insertSlot(uint32_t id) const
{
    // Masking wraps the probe because the slot count is a power of two; a free slot always exists
    // because the table is kept at twice the text count.
    const size_t mask = m_slots.size() - 1;
    size_t i = m_hashes[id] & mask;
    while (m_slots[i] != 0) i = (i + 1) & mask;
    m_slots[i] = id + 1;
}

void StringPool::ensureLookup() const
{
    // For example, 20 texts need 40 slots, so capacity doubles from 16 past 32 to 64.
    if (m_lookupValid && m_slots.size() >= m_strings.size() * 2) return;
    size_t capacity = 16;
    while (capacity < m_strings.size() * 2) capacity *= 2;
    m_slots.assign(capacity, 0);
    for (uint32_t id = 0; id < m_strings.size(); ++id) insertSlot(id);
    m_lookupValid = true;
}

std::optional<uint32_t> StringPool::find(QStringView text) const
{
    if (text.isEmpty()) return 0u;
    ensureLookup();
    const uint32_t h = hashOf(text);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = h & mask; m_slots[i] != 0; i = (i + 1) & mask) {
        const uint32_t id = m_slots[i] - 1;
        // The stored hash is compared first, so strings are compared only on a full hash match.
        if (m_hashes[id] == h && m_strings[id] == text) return id;
    }
    return std::nullopt;
}

uint32_t StringPool::intern(const QString& text)
{
    if (text.isEmpty()) return 0;
    if (const auto id = find(text)) return *id;
    const uint32_t id = uint32_t(m_strings.size());
    m_strings.push_back(text);
    m_hashes.push_back(hashOf(text));
    m_ranksValid = false;
    // The size already counts the new text, so a rebuild here reinserts it along with all the
    // others.
    if (m_slots.size() < m_strings.size() * 2) ensureLookup();  // grows and reinserts
    else insertSlot(id);
    return id;
}

void StringPool::appendUnchecked(QString text)
{
    m_hashes.push_back(hashOf(text));
    m_strings.push_back(std::move(text));
    m_lookupValid = false;
    m_ranksValid = false;
}

bool StringPool::distinct() const
{
    ensureLookup();
    for (uint32_t id = 0; id < m_strings.size(); ++id)
        if (find(m_strings[id]) != id) return false;
    return true;
}

void StringPool::clear()
{
    m_strings.clear();
    m_hashes.clear();
    m_strings.emplace_back();
    m_hashes.push_back(hashOf(QStringView()));
    m_slots.clear();
    m_lookupValid = false;
    m_ranksValid = false;
}

const std::vector<uint32_t>& StringPool::ranks() const
{
    if (m_ranksValid) return m_ranks;
    std::vector<uint32_t> ids(m_strings.size());
    std::iota(ids.begin(), ids.end(), 0u);
    std::sort(ids.begin(), ids.end(),
              [this](uint32_t a, uint32_t b) {
                  return compareSjis(m_strings[a], m_strings[b]) < 0;
              });
    m_ranks.assign(m_strings.size(), 0);
    uint32_t rank = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        // Rank grows only when the text differs from its predecessor, so sorted texts x, y, y, z
        // take ranks 0, 1, 1, 2.
        if (i > 0 && m_strings[ids[i]] != m_strings[ids[i - 1]]) ++rank;
        m_ranks[ids[i]] = rank;
    }
    m_ranksValid = true;
    return m_ranks;
}

}  // namespace krb

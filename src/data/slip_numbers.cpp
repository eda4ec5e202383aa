/*
 * Keeps a count of live statement rows per slip-number text, so a new slip's number comes from
 * this map rather than from the rows. follow() rebuilds the counts from the slip-number column's
 * pool when the table or its change count differs from what caughtUp() last recorded. added() and
 * removed() adjust the counts for a reported save, and caughtUp() then marks the table as current.
 * next() reads the greatest key.
 */
#include "data/slip_numbers.h"

#include "data/client_table.h"
#include "data/schema.h"
#include "data/table_error.h"
#include "platform/text_trim.h"

#include <algorithm>
#include <vector>

namespace krb {

namespace {

constexpr int kLastSlipNo = 900000;
// Once the top number passes this, next() stops counting upward and searches 1 to kLastSlipNo for
// the smallest value no counted text holds.
constexpr int kRestartAbove = 899999;

bool isNumber(const QString& text)
{
    const QString trimmed = trimBlanks(text);
    // Only ASCII digits count, after trimming; blank or empty text is never a number, so such
    // texts are never counted.
    return !trimmed.isEmpty() && std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
}

}  // namespace

bool SlipNumbers::follows(const ClientTable& statements) const
{
    return m_table == &statements && m_seenChange == statements.ChangeCount();
}

void SlipNumbers::follow(const ClientTable& statements)
{
    if (follows(statements)) return;
    m_rows.clear();
    const ColumnStore& store = statements.Store();
    const int field = store.fieldIndex(schema::keisan::DempyoNo);
    if (field >= 0) {
        const Column& col = store.column(field);
        // Pools keep the texts of deleted rows, so rows are counted per pool id first.
        std::vector<int> perId(col.pool().size(), 0);
        for (uint32_t r : statements.Order())
            if (!col.isNull(r)) ++perId[col.ids()[r]];
        for (uint32_t id = 1; id < perId.size(); ++id) {
            const QString& number = col.pool().at(id);
            if (perId[id] > 0 && isNumber(number)) m_rows[number] += perId[id];
        }
    }
    caughtUp(statements);
}

void SlipNumbers::added(const QString& number)
{
    if (isNumber(number)) ++m_rows[number];
}

void SlipNumbers::removed(const QString& number)
{
    const auto it = m_rows.find(number);
    if (it == m_rows.end()) return;
    // A text that was never counted is ignored. A count reaching zero erases the key, so next() no
    // longer sees it.
    if (--it->second == 0) m_rows.erase(it);
}

void SlipNumbers::caughtUp(const ClientTable& statements)
{
    m_table = &statements;
    m_seenChange = statements.ChangeCount();
}

int SlipNumbers::held(const QString& number) const
{
    const auto it = m_rows.find(number);
    return it == m_rows.end() ? 0 : it->second;
}

QString SlipNumbers::next() const
{
    // For example, keys 000120 and 000121 give a top of 121 and a result of 000122; an empty map
    // gives 000001.
    const int top = m_rows.empty() ? 0 : trimBlanks(m_rows.rbegin()->first).toInt();
    int next = top + 1;
    if (top > kRestartAbove) {
        // One flag per value from 0 to 900000. For example, with a top of 900000 and 1 and 2 held,
        // the search returns 3.
        std::vector<uint8_t> taken(kLastSlipNo + 1, 0);
        for (const auto& [text, rows] : m_rows) {
            const int value = trimBlanks(text).toInt();
            if (value >= 1 && value <= kLastSlipNo) taken[size_t(value)] = 1;
        }
        next = 1;
        while (next <= kLastSlipNo && taken[size_t(next)]) ++next;
        if (next > kLastSlipNo)
            throw TableError(TableError::Kind::State,
                             QStringLiteral("伝票番号の空きがありません。"));
    }
    // Zero-padded to six digits, so 3 becomes 000003.
    return QStringLiteral("%1").arg(next, 6, 10, QLatin1Char('0'));
}

}  // namespace krb

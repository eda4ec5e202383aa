/*
 * Gives the statement queries their shared machinery: reading the one-row condition table, looking
 * up typed columns of the statement table, filtering rows and writing results column by column.
 * Text cells are handled as pool ids. equalTextIds pairs the ids of two pools by merging their
 * rank orders, which lets ShortNameIds number two short-name columns in one space and lets a
 * second TextCopier reuse the first one's result ids. RowFilter gathers equality and date-range
 * conditions, then narrows the table's sorted order to one contiguous run by binary search. Rows
 * in that run are still checked one by one with pass().
 */
#include "data/statement_scan.h"

#include "data/main_tables.h"
#include "data/schema.h"
#include "data/table_field.h"
#include "platform/sjis.h"
#include "platform/text_trim.h"

#include <algorithm>
#include <cmath>

namespace krb::ops::scan {

Conditions::Conditions(const DataPacket& input)
{
    m_table.SetData(input);
    // Every raw() read takes its value from this single current row.
    m_table.First();
}

QString Conditions::raw(const QString& name)
{
    const Field f = m_table.FindField(name);
    // A missing condition column reads as a null, empty QString rather than failing.
    return f.isValid() ? f.AsString() : QString();
}

QString Conditions::trimmed(const QString& name)
{
    return trimBlanks(raw(name));
}

void missingColumn(const QString& name)
{
    throw TableError(TableError::Kind::NoSuchField,
                     QStringLiteral("フィールド '%1' が見つかりません").arg(name));
}

Statements::Statements(ClientTable& table) : m_table(table), m_store(table.Store())
{
    // A row still in the edit buffer belongs to the table as a scan would meet it.
    if (table.IsEditing()) table.Post();
}

int Statements::index(const QString& name, FieldType type) const
{
    const int c = m_store.fieldIndex(name);
    // A column of the wrong type fails exactly like an absent one.
    if (c < 0 || m_store.fields()[c].type != type) missingColumn(name);
    return c;
}

// Both pools keep their texts' ranks in text order, so one merge of the two orders
// finds every pair: far cheaper than a hash lookup per text.
std::vector<uint32_t> equalTextIds(const StringPool& from, const StringPool& to)
{
    const std::vector<uint32_t>& fromRanks = from.ranks();
    const std::vector<uint32_t>& toRanks = to.ranks();
    // One id per rank (equal texts share a rank).
    const auto byRank = [](const std::vector<uint32_t>& ranks) {
        // UINT32_MAX marks unused slots; equal texts share a rank, so the last id of that rank is
        // kept. Example: ranks {1,0,1} give ids {1,2} after the resize to the highest rank + 1.
        std::vector<uint32_t> ids(ranks.size(), UINT32_MAX);
        uint32_t count = 0;
        for (uint32_t id = 0; id < ranks.size(); ++id) {
            ids[ranks[id]] = id;
            count = std::max(count, ranks[id] + 1);
        }
        ids.resize(count);
        return ids;
    };
    const std::vector<uint32_t> f = byRank(fromRanks);
    const std::vector<uint32_t> t = byRank(toRanks);
    std::vector<uint32_t> matchOfRank(f.size(), UINT32_MAX);
    // Standard merge of two sorted sequences. Example: from {A,C}, to {B,C}: A<B advances i, C>B
    // advances j, C=C records the match.
    for (size_t i = 0, j = 0; i < f.size() && j < t.size();) {
        const int c = compareSjis(from.at(f[i]), to.at(t[j]));
        if (c < 0) {
            ++i;
        } else if (c > 0) {
            ++j;
        } else {
            matchOfRank[i++] = t[j++];
        }
    }
    std::vector<uint32_t> out(fromRanks.size());
    // Each from id is mapped through its rank, so every id holding a given text gets the same
    // match.
    for (uint32_t id = 0; id < fromRanks.size(); ++id) out[id] = matchOfRank[fromRanks[id]];
    return out;
}

ShortNameIds::ShortNameIds(const Column& sellers, const Column& buyers)
    : m_sellerCount(sellers.pool().size()),
      m_buyerToSeller(equalTextIds(buyers.pool(), sellers.pool()))
{
}

void RowFilter::equal(const QString& column, const QString& value)
{
    const int c = m_store.fieldIndex(column);
    if (c < 0) missingColumn(column);
    // The column is still checked, but an empty value adds no condition.
    if (value.isEmpty()) return;
    const Column& col = m_store.column(c);
    const auto id = col.pool().find(value);
    // The entry is still recorded, with UINT32_MAX, while m_none makes rowsToVisit return nothing.
    if (!id) m_none = true;  // a text no row holds
    m_equal.push_back({c, value, col.ids().data(), id.value_or(UINT32_MAX)});
}

void RowFilter::dateRange(const QString& column, const QString& from, const QString& to)
{
    m_dateField = m_store.fieldIndex(column);
    if (m_dateField < 0) missingColumn(column);
    m_from = from;
    m_to = to;
    // With both bounds empty, m_dateIds stays null, so pass() and rowsToVisit ignore the date.
    if (from.isEmpty() && to.isEmpty()) return;
    const Column& dates = m_store.column(m_dateField);
    m_dateOk.resize(dates.pool().size());
    for (uint32_t id = 0; id < dates.pool().size(); ++id) {
        const QString& d = dates.pool().at(id);
        // Both bounds are inclusive and missing ones are open, evaluated once per distinct date
        // text rather than per row.
        m_dateOk[id] = (from.isEmpty() || QString::compare(from, d) <= 0)
                       && (to.isEmpty() || QString::compare(to, d) >= 0);
    }
    m_dateIds = dates.ids().data();
}

std::span<const uint32_t> RowFilter::rowsToVisit(const ClientTable& table) const
{
    const std::vector<uint32_t>& order = table.Order();
    if (m_none) return {};

    std::vector<const Equal*> prefix;
    const Column* range = nullptr;
    // The leading index fields that have an equality condition form the prefix. The first other
    // field ends the walk, and it can add a range only if it is the date field with bounds.
    for (const QString& name : table.OrderFieldNames()) {
        const int f = m_store.fieldIndex(name);
        if (f < 0 || m_store.fields()[f].type != FieldType::Text) break;
        const auto eq = std::find_if(m_equal.begin(), m_equal.end(),
                                     [f](const Equal& e) { return e.field == f; });
        if (eq != m_equal.end()) {
            prefix.push_back(&*eq);
            continue;
        }
        if (f == m_dateField && m_dateIds) range = &m_store.column(f);
        break;
    }
    // With no usable prefix, every row in the order is a candidate.
    if (prefix.empty() && !range) return order;

    // Null text sorts before the empty text; both read as empty, which keeps the
    // comparisons below monotone over the order.
    const auto comparePrefix = [&](uint32_t r) {
        for (const Equal* e : prefix) {
            const Column& c = m_store.column(e->field);
            const int cmp = compareSjis(c.text(r), e->value);
            if (cmp != 0) return cmp;
        }
        return 0;
    };
    // lo is the first row whose prefix is not below the values and, given a from bound, whose date
    // is not before it.
    const auto lo = std::partition_point(order.begin(), order.end(), [&](uint32_t r) {
        const int c = comparePrefix(r);
        if (c != 0) return c < 0;
        return range && !m_from.isEmpty() && compareSjis(range->text(r), m_from) < 0;
    });
    // hi is the first row past lo whose prefix is above the values or whose date is past the to
    // bound.
    const auto hi = std::partition_point(lo, order.end(), [&](uint32_t r) {
        const int c = comparePrefix(r);
        if (c != 0) return c < 0;
        return !range || m_to.isEmpty() || compareSjis(range->text(r), m_to) <= 0;
    });
    return {lo, hi};
}

Scan::Scan(OperationContext& ctx, const DataPacket& input)
    : statements(ctx.tables.cdsMainKeisan), conditions(input), filter(statements.store())
{
}

void Scan::filterByPeriod()
{
    namespace c = schema::queryConditions;
    // Condition values are trimmed first; an organizer left blank sets no condition.
    filter.equal(schema::keisan::ShusaiNM, conditions.trimmed(c::ShusaiNM));
    filter.dateRange(schema::keisan::DempyoBi, conditions.trimmed(c::KaishiHizuke),
                     conditions.trimmed(c::SyuryoHizuke));
}

int ResultWriter::column(const QString& name) const
{
    const int c = m_store.fieldIndex(name);
    if (c < 0) missingColumn(name);
    return c;
}

void ResultWriter::repeat(int col, uint32_t from, uint32_t to)
{
    Column& c = m_store.column(col);
    // The null flag is copied first, then the value in the storage its type uses.
    c.setNull(to, c.isNull(from));
    switch (c.type()) {
    case FieldType::Text: c.ids()[to] = c.ids()[from]; break;
    case FieldType::Integer: c.ints()[to] = c.ints()[from]; break;
    case FieldType::DateTime:
    case FieldType::Currency: c.longs()[to] = c.longs()[from]; break;
    case FieldType::Float: c.doubles()[to] = c.doubles()[from]; break;
    }
}

void ResultWriter::setValue(int col, uint32_t row, const QVariant& value)
{
    const FieldDef& def = m_store.fields()[col];
    CellValue v = toCellValue(def, value);
    // Text is cut to the column's byte size in Shift JIS; only non-text values are range-checked.
    if (!v.null && def.type == FieldType::Text && def.size > 0) {
        v.s = cutToSjisBytes(v.s, def.size);
    } else if (!v.null && (def.minValue || def.maxValue)) {
        const double x = def.type == FieldType::Float ? v.f
                         : def.type == FieldType::Currency
                             ? double(v.i) / Currency::kScale
                             : double(v.i);
        // A missing bound leaves that side unbounded; currency is compared in whole units after
        // dividing by kScale.
        if (x < def.minValue.value_or(-INFINITY) || x > def.maxValue.value_or(INFINITY))
            throw TableError(TableError::Kind::Range, def.name);
    }
    m_store.column(col).set(row, v);
}

TextCopier::TextCopier(ResultWriter& out, int col, const Column& src, TextCopier* first)
    : m_out(out), m_col(col), m_src(src), m_first(first),
      m_direct(out.store().fields()[col].type == FieldType::Text)
{
    Q_ASSERT(!first || first->m_col == col);
    // Only a text result column takes ids; other types go through setText and its conversions.
    if (m_direct) m_map.assign(src.pool().size(), 0);
}

uint32_t TextCopier::resultId(uint32_t srcId)
{
    uint32_t& mapped = m_map[srcId];
    // Entries hold result id + 1 so that 0 can mean unseen.
    if (mapped != 0) return mapped - 1;
    const QString& text = m_src.pool().at(srcId);
    if (m_first) {
        // The pairing with the first copier's pool is built at the first unmapped text only.
        if (m_toFirst.empty()) m_toFirst = equalTextIds(m_src.pool(), m_first->m_src.pool());
        if (m_toFirst[srcId] != UINT32_MAX) {
            // Sharing the first copier's id keeps one pool entry per text across both columns.
            mapped = m_first->resultId(m_toFirst[srcId]) + 1;
            return mapped - 1;
        }
    }
    StringPool& pool = m_out.store().column(m_col).pool();
    // Both copiers append into one pool, so the distinct state must be shared.
    bool& distinct = m_first ? m_first->m_appendDistinct : m_appendDistinct;
    const int size = m_out.store().fields()[m_col].size;
    const QString cut = size > 0 ? cutToSjisBytes(text, size) : text;
    // Unhashed appending is used only while texts are known distinct and this one was not
    // shortened by the cut.
    if (distinct && cut.size() == text.size()) {
        pool.appendUnchecked(cut);
        // The new text's id is size - 1, so size is the id + 1 form the map stores.
        mapped = pool.size();
    } else {
        // Once off, the flag stays off and interning dedupes from then on.
        distinct = false;
        mapped = pool.intern(cut) + 1;
    }
    return mapped - 1;
}

void copyText(ResultWriter& out, int col, const Column& src, std::span<const uint32_t> rows)
{
    TextCopier copier(out, col, src);
    for (uint32_t i = 0; i < rows.size(); ++i) copier.copy(i, rows[i]);
}

std::vector<FieldDefs> callerLayouts(const QList<DataPacket>& results, int count)
{
    std::vector<FieldDefs> layouts;
    for (int i = 0; i < count; ++i)
        layouts.push_back(i < results.size() ? results[i].fields() : FieldDefs());
    return layouts;
}

std::vector<FieldDefs> statementLayouts(const OperationContext& ctx, int count)
{
    // Each of the count results takes the statement table's own field layout.
    return std::vector<FieldDefs>(size_t(count), ctx.tables.cdsMainKeisan.Store().fields());
}

}  // namespace krb::ops::scan

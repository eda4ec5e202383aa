/*
 * Implements the typed columns and the ColumnStore that keeps one column per field. Each column
 * holds its values in one per-type array plus a null bitmap of 64-bit words, and text as ids into
 * a string pool. The store grows or shrinks all columns together, columns read and write single
 * cells as CellValue and compare rows for sorting and searching, and extract copies chosen rows
 * into a new store. Date-times are converted to milliseconds counted from Julian day 0.
 */
#include "data/column_store.h"

#include "platform/large_memory.h"
#include "platform/sjis.h"

#include <QTimeZone>

#include <algorithm>

namespace krb {

namespace {

constexpr int64_t kMillisPerDay = 86400000;

template <typename T>
int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Text: return QStringLiteral("text");
    case FieldType::Integer: return QStringLiteral("integer");
    case FieldType::DateTime: return QStringLiteral("datetime");
    case FieldType::Currency: return QStringLiteral("currency");
    case FieldType::Float: return QStringLiteral("float");
    }
    return QStringLiteral("?");
}

int64_t dateTimeToMillis(const QDateTime& dt)
{
    return dateAndTimeToMillis(dt.date(), dt.time());
}

int64_t dateAndTimeToMillis(QDate date, QTime time)
{
    // The time zone is ignored: day 2451545 at noon gives 2451545 * 86400000 + 43200000.
    return date.toJulianDay() * kMillisPerDay + time.msecsSinceStartOfDay();
}

std::pair<QDate, QTime> millisToDateAndTime(int64_t ms)
{
    int64_t day = ms / kMillisPerDay;
    int64_t rest = ms % kMillisPerDay;
    // Division rounds toward zero, so negative times are moved to the day before: -1 gives day -1
    // and 86399999 ms.
    if (rest < 0) { rest += kMillisPerDay; --day; }
    return {QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(rest))};
}

QDateTime millisToDateTime(int64_t ms)
{
    const auto [date, time] = millisToDateAndTime(ms);
    return QDateTime(date, time);
}

void Column::resize(uint32_t rows)
{
    switch (m_type) {
    // New value slots are written as zeros, matching what set stores for a null.
    case FieldType::Text: m_ids.resize(rows, 0); break;
    case FieldType::Integer: m_i32.resize(rows, 0); break;
    case FieldType::DateTime:
    case FieldType::Currency: m_i64.resize(rows, 0); break;
    case FieldType::Float: m_f64.resize(rows, 0); break;
    }
    const size_t words = (size_t(rows) + 63) / 64;
    const uint32_t old = m_rows;
    m_nulls.resize(words, 0);
    if (rows > old) {
        // New bits in a partly used word are set one by one, whole new words at once: growing from
        // 70 to 200 rows sets rows 70 to 127 singly, then words 2 and 3.
        for (uint32_t r = old; r < rows && (r & 63); ++r) setNull(r, true);
        const size_t firstFull = (size_t(old) + 63) / 64;
        for (size_t w = firstFull; w < words; ++w) m_nulls[w] = ~uint64_t(0);
    }
    m_rows = rows;
}

namespace {

// Asks for huge pages behind a large array that is about to be filled (see
// largememory::expectFill).
template <typename T>
void adviseHugePages(const ColumnValues<T>& v, size_t filled)
{
    // Only the part about to be filled is advised, and never more than the capacity.
    largememory::expectFill(v.data(), std::min(filled, v.capacity()) * sizeof(T));
}

// Room for n values of which the first `filled` are about to be written; only those ask
// for huge pages, so the room beyond them costs nothing until rows are added.
template <typename T>
void reserveLarge(ColumnValues<T>& v, size_t n, size_t filled)
{
    const bool grows = n > v.capacity();
    v.reserve(n);
    // Advice is asked only when reserve really gave fresh memory to an empty array.
    if (grows && v.empty()) adviseHugePages(v, filled);
}

}  // namespace

void Column::reserve(uint32_t rows, uint32_t filling)
{
    switch (m_type) {
    case FieldType::Text: reserveLarge(m_ids, rows, filling); break;
    case FieldType::Integer: reserveLarge(m_i32, rows, filling); break;
    case FieldType::DateTime:
    case FieldType::Currency: reserveLarge(m_i64, rows, filling); break;
    case FieldType::Float: reserveLarge(m_f64, rows, filling); break;
    }
    m_nulls.reserve((size_t(rows) + 63) / 64);
}

void Column::clear()
{
    m_ids.clear();
    m_i32.clear();
    m_i64.clear();
    m_f64.clear();
    m_nulls.clear();
    m_rows = 0;
    // The string pool is emptied too, so ids from before are meaningless afterwards.
    m_pool.clear();
}

CellValue Column::get(uint32_t row) const
{
    CellValue v;
    v.null = isNull(row);
    // A null cell comes back with none of its value members set.
    if (v.null) return v;
    switch (m_type) {
    case FieldType::Text: v.s = m_pool.at(m_ids[row]); break;
    case FieldType::Integer: v.i = m_i32[row]; break;
    case FieldType::DateTime:
    case FieldType::Currency: v.i = m_i64[row]; break;
    case FieldType::Float: v.f = m_f64[row]; break;
    }
    return v;
}

void Column::set(uint32_t row, const CellValue& v)
{
    setNull(row, v.null);
    switch (m_type) {
    // A null text cell stores id 0; null numbers store 0, so the arrays never hold leftover
    // values.
    case FieldType::Text: m_ids[row] = v.null ? 0 : m_pool.intern(v.s); break;
    case FieldType::Integer: m_i32[row] = v.null ? 0 : int32_t(v.i); break;
    case FieldType::DateTime:
    case FieldType::Currency: m_i64[row] = v.null ? 0 : v.i; break;
    case FieldType::Float: m_f64[row] = v.null ? 0 : v.f; break;
    }
}

int Column::compareRows(uint32_t a, uint32_t b) const
{
    const bool na = isNull(a), nb = isNull(b);
    // Nulls order before values and equal each other: null against a value gives threeWay(false,
    // true), which is -1.
    if (na || nb) return threeWay(!na, !nb);
    switch (m_type) {
    case FieldType::Text:
        if (m_ids[a] == m_ids[b]) return 0;
        // Equal ids mean equal texts; otherwise the pool's ranks order the texts without comparing
        // strings.
        return threeWay(m_pool.ranks()[m_ids[a]], m_pool.ranks()[m_ids[b]]);
    case FieldType::Integer: return threeWay(m_i32[a], m_i32[b]);
    case FieldType::DateTime:
    case FieldType::Currency: return threeWay(m_i64[a], m_i64[b]);
    case FieldType::Float: return threeWay(m_f64[a], m_f64[b]);
    }
    return 0;
}

int Column::compareWith(uint32_t row, const CellValue& v) const
{
    const bool n = isNull(row);
    if (n || v.null) return threeWay(!n, !v.null);
    switch (m_type) {
    case FieldType::Text: {
        // The given text has no pool rank, so the strings themselves are compared.
        return compareSjis(m_pool.at(m_ids[row]), v.s);
    }
    // The 32-bit value is widened to compare with the 64-bit v.i.
    case FieldType::Integer: return threeWay(int64_t(m_i32[row]), v.i);
    case FieldType::DateTime:
    case FieldType::Currency: return threeWay(m_i64[row], v.i);
    case FieldType::Float: return threeWay(m_f64[row], v.f);
    }
    return 0;
}

size_t Column::memoryBytes() const
{
    // Counts capacity rather than size, and each pooled string as 24 bytes plus 2 per UTF-16 unit.
    size_t n = m_ids.capacity() * 4 + m_i32.capacity() * 4 + m_i64.capacity() * 8
               + m_f64.capacity() * 8 + m_nulls.capacity() * 8;
    for (uint32_t i = 0; i < m_pool.size(); ++i) n += 24 + size_t(m_pool.at(i).size()) * 2;
    return n;
}

void ColumnStore::reset(const FieldDefs& fields)
{
    // Drops every row and makes one empty column per field.
    m_fields = fields;
    m_columns.clear();
    m_columns.reserve(size_t(fields.size()));
    for (const FieldDef& f : fields) m_columns.emplace_back(f.type);
    m_rows = 0;
}

void ColumnStore::adoptFieldDefs(const FieldDefs& fields)
{
    // Only the definitions are swapped; the columns stay as they are.
    Q_ASSERT(sameLayout(fields, m_fields));
    m_fields = fields;
}

void ColumnStore::clearRows()
{
    for (Column& c : m_columns) c.clear();
    m_rows = 0;
}

void ColumnStore::reserve(uint32_t rows, uint32_t filling)
{
    for (Column& c : m_columns) c.reserve(rows, filling);
}

uint32_t ColumnStore::appendRow()
{
    // The new row is null in every column and its index is the old count.
    resizeRows(m_rows + 1);
    return m_rows - 1;
}

void ColumnStore::resizeRows(uint32_t rows)
{
    for (Column& c : m_columns) c.resize(rows);
    m_rows = rows;
}

void ColumnStore::resizeRowsAfterLoad(uint32_t rows)
{
    for (Column& c : m_columns) c.setLoadedRowCount(rows);
    m_rows = rows;
}

int ColumnStore::fieldIndex(const QString& name) const
{
    // The first field with exactly this name; -1 when there is none.
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name == name) return int(i);
    return -1;
}

ColumnStore ColumnStore::extract(const std::vector<uint32_t>& rows) const
{
    // Row i of the result is rows[i] of this store, in the order given.
    ColumnStore out(m_fields);
    out.resizeRows(uint32_t(rows.size()));
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const Column& src = m_columns[c];
        Column& dst = out.m_columns[c];
        if (src.type() == FieldType::Text) {
            // A fresh pool that holds only the texts the chosen rows use.
            std::vector<uint32_t> remap(src.pool().size(), UINT32_MAX);
            // Id 0, which set writes for null text, stays id 0.
            remap[0] = 0;
            for (uint32_t i = 0; i < rows.size(); ++i) {
                const uint32_t r = rows[i];
                dst.setNull(i, src.isNull(r));
                uint32_t& id = remap[src.ids()[r]];
                // Each source id gets a new id the first time it is seen: rows using ids 5, 2, 5
                // get the next slot, the one after it, then that first slot again.
                if (id == UINT32_MAX) {
                    id = dst.pool().size();
                    // Appended without a lookup, since remap already adds each source text only
                    // once.
                    dst.pool().appendUnchecked(src.pool().at(src.ids()[r]));
                }
                dst.ids()[i] = id;
            }
            continue;
        }
        for (uint32_t i = 0; i < rows.size(); ++i) {
            const uint32_t r = rows[i];
            const bool null = src.isNull(r);
            dst.setNull(i, null);
            switch (src.type()) {
            case FieldType::Text: break;
            case FieldType::Integer: dst.ints()[i] = src.ints()[r]; break;
            case FieldType::DateTime:
            case FieldType::Currency: dst.longs()[i] = src.longs()[r]; break;
            case FieldType::Float: dst.doubles()[i] = src.doubles()[r]; break;
            }
        }
    }
    return out;
}

size_t ColumnStore::memoryBytes() const
{
    size_t n = 0;
    for (const Column& c : m_columns) n += c.memoryBytes();
    return n;
}

}  // namespace krb

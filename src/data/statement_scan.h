#pragma once

#include "data/client_table.h"
#include "data/column_store.h"
#include "data/currency.h"
#include "data/data_packet.h"
#include "data/operation_context.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// What every statement query shares: the condition row, one pass over the statement
// table through the row filter, keyed result rows with money totals, and results
// written column by column.
//
// The queries read the statement table column by column (ClientTable::Store/Order)
// instead of walking it through Field objects: a text cell is a pool id, so an
// equality condition is one integer compare per row, and a date range is one lookup
// in a mask over the (small) pool of dates.

namespace krb::ops::scan {

// The one-row condition table. A column that is missing reads as empty text.
class Conditions
{
public:
    explicit Conditions(const DataPacket& input);

    QString raw(const QString& name);
    QString trimmed(const QString& name);

private:
    ClientTable m_table;
};

// Throws the failure of a column a query needs and the table lacks.
[[noreturn]] void missingColumn(const QString& name);

// A running money total: null until a non-null value is added, so a total of nothing
// but empty amounts stays empty. A sum that leaves the currency's range throws
// CurrencyOverflow, which the queries let through as a failed request.
class MoneySum
{
public:
    void add(const Column& c, uint32_t row)
    {
        if (!c.isNull(row)) add(Currency::fromRaw(c.longs()[row]));
    }
    void add(const MoneySum& other)
    {
        if (!other.m_null) add(other.m_value);
    }
    void add(Currency value)
    {
        m_value = inRange(m_value.checkedAdd(value));
        m_null = false;
    }
    bool isNull() const { return m_null; }
    Currency value() const { return m_value; }

private:
    Currency m_value;
    bool m_null = true;
};

// A key's totals: the statement row that created the entry, its amounts and its
// commissions.
struct Sums
{
    uint32_t row;
    MoneySum amount = {};
    MoneySum tax = {};
};

// The statement table as the queries read it.
class Statements
{
public:
    explicit Statements(ClientTable& table);

    const ClientTable& table() const { return m_table; }
    const ColumnStore& store() const { return m_store; }

    int index(const QString& name, FieldType type) const;
    const Column& text(const QString& name) const
    {
        return m_store.column(index(name, FieldType::Text));
    }
    const Column& money(const QString& name) const
    {
        return m_store.column(index(name, FieldType::Currency));
    }

    // The given rows, in that order, with every column.
    DataPacket result(const std::vector<uint32_t>& rows) const
    {
        return DataPacket(m_store.extract(rows));
    }

private:
    const ClientTable& m_table;
    const ColumnStore& m_store;
};

// For each id of pool `from`, the id of the equal text in pool `to`, or UINT32_MAX.
std::vector<uint32_t> equalTextIds(const StringPool& from, const StringPool& to);

// Short names are met in two columns with pools of their own (会員名略称 and
// 売買先略称). This numbers them in one space: a buyer's short name gets the seller
// pool's id when that text is there, otherwise an id past the seller pool.
class ShortNameIds
{
public:
    ShortNameIds(const Column& sellers, const Column& buyers);

    uint32_t ofBuyer(uint32_t buyerId) const
    {
        const uint32_t id = m_buyerToSeller[buyerId];
        return id != UINT32_MAX ? id : m_sellerCount + buyerId;
    }

private:
    uint32_t m_sellerCount;
    std::vector<uint32_t> m_buyerToSeller;
};

// The statement row filter: text columns that must equal a value, and a range of
// 伝票日付. An empty value sets no condition.
class RowFilter
{
public:
    explicit RowFilter(const ColumnStore& store) : m_store(store) {}

    void equal(const QString& column, const QString& value);
    void dateRange(const QString& column, const QString& from, const QString& to);

    bool pass(uint32_t row) const
    {
        for (const Equal& e : m_equal)
            if (e.ids[row] != e.id) return false;
        return !m_dateIds || m_dateOk[m_dateIds[row]];
    }

    // The part of the table's order that can hold passing rows, in that order. The
    // order is sorted by the index fields, so when the index begins with fields this
    // filter asks to equal a text (optionally followed by the date field with a
    // range) the candidates are one contiguous run, found by binary search.
    std::span<const uint32_t> rowsToVisit(const ClientTable& table) const;

private:
    struct Equal
    {
        int field;
        QString value;
        const uint32_t* ids;
        uint32_t id;
    };

    const ColumnStore& m_store;
    std::vector<Equal> m_equal;
    bool m_none = false;
    int m_dateField = -1;
    QString m_from;
    QString m_to;
    std::vector<uint8_t> m_dateOk;
    const uint32_t* m_dateIds = nullptr;
};

// One run of a query: the statement table, the condition row and the row filter the
// query sets up from the conditions.
class Scan
{
public:
    Scan(OperationContext& ctx, const DataPacket& input);

    Statements statements;
    Conditions conditions;
    RowFilter filter;

    // The organizer, and the slip dates from 開始日付 to 終了日付 (each only when given):
    // the conditions every period query shares.
    void filterByPeriod();

    // Calls fn(row) for every passing statement row, in the table's order.
    template <typename Fn>
    void forEachRow(Fn&& fn) const
    {
        for (const uint32_t r : filter.rowsToVisit(statements.table()))
            if (filter.pass(r)) fn(r);
    }
};

// Maps a tuple of pool ids to a small integer (the result row it created). Open
// addressing, so a lookup costs the same however many keys there are.
template <size_t N>
class KeyIndex
{
public:
    using Key = std::array<uint32_t, N>;

    KeyIndex() { rehash(64); }

    // The value of key; when key is new it is stored with value fresh and isNew is set.
    uint32_t insert(const Key& key, uint32_t fresh, bool& isNew)
    {
        if ((m_used + 1) * 2 > m_values.size()) rehash(m_values.size() * 2);
        size_t slot = hash(key) & m_mask;
        while (m_values[slot] != kEmpty) {
            if (same(m_keys[slot], key)) {
                isNew = false;
                return m_values[slot];
            }
            slot = (slot + 1) & m_mask;
        }
        m_keys[slot] = key;
        m_values[slot] = fresh;
        ++m_used;
        isNew = true;
        return fresh;
    }

    // The value of key, or kEmpty.
    uint32_t find(const Key& key) const
    {
        size_t slot = hash(key) & m_mask;
        while (m_values[slot] != kEmpty) {
            if (same(m_keys[slot], key)) return m_values[slot];
            slot = (slot + 1) & m_mask;
        }
        return kEmpty;
    }

    static constexpr uint32_t kEmpty = UINT32_MAX;

private:
    // Element by element: std::array's == ends up in a memcmp call here.
    static bool same(const Key& a, const Key& b)
    {
        for (size_t i = 0; i < N; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

    static size_t hash(const Key& key)
    {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (uint32_t x : key) {
            h = (h ^ x) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        return size_t(h);
    }

    void rehash(size_t capacity)
    {
        std::vector<Key> keys(capacity);
        std::vector<uint32_t> values(capacity, kEmpty);
        const size_t mask = capacity - 1;
        for (size_t i = 0; i < m_values.size(); ++i) {
            if (m_values[i] == kEmpty) continue;
            size_t slot = hash(m_keys[i]) & mask;
            while (values[slot] != kEmpty) slot = (slot + 1) & mask;
            keys[slot] = m_keys[i];
            values[slot] = m_values[i];
        }
        m_keys = std::move(keys);
        m_values = std::move(values);
        m_mask = mask;
    }

    std::vector<Key> m_keys;
    std::vector<uint32_t> m_values;
    size_t m_mask = 0;
    size_t m_used = 0;
};

// Totals per key: each new key appends an entry for the row that brought it, and every
// row adds its 金額 and 消費税額 to its key's entry.
template <size_t N>
class KeyedSums
{
public:
    KeyedSums(const Column& amount, const Column& tax) : m_amount(amount), m_tax(tax) {}

    void add(const typename KeyIndex<N>::Key& key, uint32_t row)
    {
        bool isNew = false;
        const uint32_t e = m_index.insert(key, uint32_t(m_entries.size()), isNew);
        if (isNew) m_entries.push_back({row});
        m_entries[e].amount.add(m_amount, row);
        m_entries[e].tax.add(m_tax, row);
    }

    const KeyIndex<N>& index() const { return m_index; }
    const std::vector<Sums>& entries() const { return m_entries; }

private:
    const Column& m_amount;
    const Column& m_tax;
    KeyIndex<N> m_index;
    std::vector<Sums> m_entries;
};

// A result in a caller's layout, filled column by column. Values go in as the Field
// API would take them (text cut to the column's size, conversions to other types,
// ranges checked), but without an edit buffer per row.
class ResultWriter
{
public:
    explicit ResultWriter(const FieldDefs& layout) : m_store(layout) {}

    int column(const QString& name) const;
    void resize(size_t rows) { m_store.resizeRows(uint32_t(rows)); }
    ColumnStore& store() { return m_store; }
    DataPacket take() { return DataPacket(std::move(m_store)); }

    void setText(int col, uint32_t row, const QString& text) { setValue(col, row, text); }

    // Gives row `to` the value that row `from` holds in column col.
    void repeat(int col, uint32_t from, uint32_t to);

    // A null sum leaves the new row's cell null.
    void setMoney(int col, uint32_t row, const MoneySum& sum)
    {
        if (!sum.isNull()) setMoney(col, row, sum.value());
    }

    void setMoney(int col, uint32_t row, Currency value)
    {
        const FieldDef& def = m_store.fields()[col];
        Column& c = m_store.column(col);
        if (def.type == FieldType::Currency && !def.minValue && !def.maxValue) {
            c.longs()[row] = value.raw();
            c.setNull(row, false);
            return;
        }
        setValue(col, row, QVariant::fromValue(value));
    }

private:
    void setValue(int col, uint32_t row, const QVariant& value);

    ColumnStore m_store;
};

// Copies one statement text column into one result column. Each distinct source
// text is cut and added to the result's pool once; rows then only get ids.
//
// Adding through the pool's hash costs far more than the rest of a query, so texts are
// appended unhashed while they are known to be distinct: they come from one distinct
// pool, and a second copier into the same column (buyer beside seller) first looks its
// text up in the first copier's source pool and shares that id. Once a text had to be
// cut, equal texts are possible, and the column goes through the hash from then on.
class TextCopier
{
public:
    TextCopier(ResultWriter& out, int col, const Column& src, TextCopier* first = nullptr);

    void copy(uint32_t dstRow, uint32_t srcRow)
    {
        const uint32_t id = m_src.ids()[srcRow];
        if (!m_direct) {
            m_out.setText(m_col, dstRow, m_src.pool().at(id));
            return;
        }
        if (id == 0) return;  // empty text: the new row's cell stays null
        Column& dst = m_out.store().column(m_col);
        dst.ids()[dstRow] = resultId(id);
        dst.setNull(dstRow, false);
    }

private:
    uint32_t resultId(uint32_t srcId);

    ResultWriter& m_out;
    int m_col;
    const Column& m_src;
    TextCopier* m_first;
    bool m_direct;
    bool m_appendDistinct = true;
    std::vector<uint32_t> m_map;  // source id → result id + 1; 0 = not yet seen
    std::vector<uint32_t> m_toFirst;  // source id → the equal text's id in m_first's source
};

// Result row i takes, in column col of out, the text statement row rows[i] holds in src.
void copyText(ResultWriter& out, int col, const Column& src, std::span<const uint32_t> rows);

// The layouts a query's results take when nothing goes wrong and when it fails: the
// caller's empty packets (results[0..count-1]) or the statement table's own.
std::vector<FieldDefs> callerLayouts(const QList<DataPacket>& results, int count);
std::vector<FieldDefs> statementLayouts(const OperationContext& ctx, int count);

// Runs a query: body(scan) sets up the filter from the conditions, makes its one pass
// and gives its filled results; the query answers their total row count.
//
// On any failure every result goes back empty in its layout and the query answers 0,
// as the screens expect of an empty result. A total that does not fit the currency is
// different: an empty result would pass for "no data", so it goes on to the service as
// a failed request, after the results are emptied the same way.
template <typename Body>
int run(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results,
        const std::vector<FieldDefs>& layouts, Body&& body)
{
    bool overflow = false;
    try {
        Scan scan(ctx, input);
        results = body(scan);
        int count = 0;
        for (const DataPacket& r : results) count += r.rowCount();
        return count;
    } catch (const CurrencyOverflow&) {
        overflow = true;
    } catch (const std::exception&) {
    }
    results.clear();
    for (const FieldDefs& l : layouts) results.append(DataPacket(ColumnStore(l)));
    if (overflow) throw CurrencyOverflow();
    return 0;
}

}  // namespace krb::ops::scan

#include "data/statement_queries.h"

#include "data/client_table.h"
#include "data/currency.h"
#include "data/main_tables.h"
#include "data/table_field.h"
#include "platform/sjis.h"
#include "platform/text_trim.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

// The queries read the statement table column by column (ClientTable::Store/Order)
// instead of walking it through Field objects: a text cell is a pool id, so an
// equality condition is one integer compare per row, and a date range is one lookup
// in a mask over the (small) pool of dates.

namespace krb::ops {

namespace {

// The one-row condition table. A column that is missing reads as empty text.
class Conditions
{
public:
    explicit Conditions(const DataPacket& input)
    {
        m_table.SetData(input);
        m_table.First();
    }

    QString raw(const QString& name)
    {
        const Field f = m_table.FindField(name);
        return f.isValid() ? f.AsString() : QString();
    }
    QString trimmed(const QString& name) { return trimBlanks(raw(name)); }

private:
    ClientTable m_table;
};

[[noreturn]] void missingColumn(const QString& name)
{
    throw TableError(TableError::Kind::NoSuchField,
                     QStringLiteral("フィールド '%1' が見つかりません").arg(name));
}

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

// The statement table as the queries read it.
class Statements
{
public:
    explicit Statements(ClientTable& table) : m_table(table), m_store(table.Store())
    {
        // A row still in the edit buffer belongs to the table as a scan would meet it.
        if (table.IsEditing()) table.Post();
    }

    const ClientTable& table() const { return m_table; }
    const ColumnStore& store() const { return m_store; }

    int index(const QString& name, FieldType type) const
    {
        const int c = m_store.fieldIndex(name);
        if (c < 0 || m_store.fields()[c].type != type) missingColumn(name);
        return c;
    }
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
// Both pools keep their texts' ranks in text order, so one merge of the two orders
// finds every pair: far cheaper than a hash lookup per text.
std::vector<uint32_t> equalTextIds(const StringPool& from, const StringPool& to)
{
    const std::vector<uint32_t>& fromRanks = from.ranks();
    const std::vector<uint32_t>& toRanks = to.ranks();
    // One id per rank (equal texts share a rank).
    const auto byRank = [](const std::vector<uint32_t>& ranks) {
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
    for (uint32_t id = 0; id < fromRanks.size(); ++id) out[id] = matchOfRank[fromRanks[id]];
    return out;
}

// Short names are met in two columns with pools of their own (会員名略称 and
// 売買先略称). This numbers them in one space: a buyer's short name gets the seller
// pool's id when that text is there, otherwise an id past the seller pool.
class ShortNameIds
{
public:
    ShortNameIds(const Column& sellers, const Column& buyers)
        : m_sellerCount(sellers.pool().size()),
          m_buyerToSeller(equalTextIds(buyers.pool(), sellers.pool()))
    {
    }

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

    void equal(const QString& column, const QString& value)
    {
        const int c = m_store.fieldIndex(column);
        if (c < 0) missingColumn(column);
        if (value.isEmpty()) return;
        const Column& col = m_store.column(c);
        const auto id = col.pool().find(value);
        if (!id) m_none = true;  // a text no row holds
        m_equal.push_back({c, value, col.ids().data(), id.value_or(UINT32_MAX)});
    }

    void dateRange(const QString& column, const QString& from, const QString& to)
    {
        m_dateField = m_store.fieldIndex(column);
        if (m_dateField < 0) missingColumn(column);
        m_from = from;
        m_to = to;
        if (from.isEmpty() && to.isEmpty()) return;
        const Column& dates = m_store.column(m_dateField);
        m_dateOk.resize(dates.pool().size());
        for (uint32_t id = 0; id < dates.pool().size(); ++id) {
            const QString& d = dates.pool().at(id);
            m_dateOk[id] = (from.isEmpty() || QString::compare(from, d) <= 0)
                           && (to.isEmpty() || QString::compare(to, d) >= 0);
        }
        m_dateIds = dates.ids().data();
    }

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

// The conditions every period query shares: the organizer, and the slip dates from
// 開始日付 to 終了日付 (each condition only when given).
void addPeriodConditions(RowFilter& filter, Conditions& cond)
{
    filter.equal(QStringLiteral("主催名"), cond.trimmed(QStringLiteral("主催名")));
    filter.dateRange(QStringLiteral("伝票日付"), cond.trimmed(QStringLiteral("開始日付")),
                     cond.trimmed(QStringLiteral("終了日付")));
}

std::span<const uint32_t> RowFilter::rowsToVisit(const ClientTable& table) const
{
    const std::vector<uint32_t>& order = table.Order();
    if (m_none) return {};

    std::vector<const Equal*> prefix;
    const Column* range = nullptr;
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
    const auto lo = std::partition_point(order.begin(), order.end(), [&](uint32_t r) {
        const int c = comparePrefix(r);
        if (c != 0) return c < 0;
        return range && !m_from.isEmpty() && compareSjis(range->text(r), m_from) < 0;
    });
    const auto hi = std::partition_point(lo, order.end(), [&](uint32_t r) {
        const int c = comparePrefix(r);
        if (c != 0) return c < 0;
        return !range || m_to.isEmpty() || compareSjis(range->text(r), m_to) <= 0;
    });
    return {lo, hi};
}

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

// A result in a caller's layout, filled column by column. Values go in as the Field
// API would take them (text cut to the column's size, conversions to other types,
// ranges checked), but without an edit buffer per row.
class ResultWriter
{
public:
    explicit ResultWriter(const FieldDefs& layout) : m_store(layout) {}

    int column(const QString& name) const
    {
        const int c = m_store.fieldIndex(name);
        if (c < 0) missingColumn(name);
        return c;
    }
    void resize(size_t rows) { m_store.resizeRows(uint32_t(rows)); }
    ColumnStore& store() { return m_store; }
    DataPacket take() { return DataPacket(std::move(m_store)); }

    void setText(int col, uint32_t row, const QString& text) { setValue(col, row, text); }

    // Gives row `to` the value that row `from` holds in column col.
    void repeat(int col, uint32_t from, uint32_t to)
    {
        Column& c = m_store.column(col);
        c.setNull(to, c.isNull(from));
        switch (c.type()) {
        case FieldType::Text: c.ids()[to] = c.ids()[from]; break;
        case FieldType::Integer: c.ints()[to] = c.ints()[from]; break;
        case FieldType::DateTime:
        case FieldType::Currency: c.longs()[to] = c.longs()[from]; break;
        case FieldType::Float: c.doubles()[to] = c.doubles()[from]; break;
        }
    }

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
    void setValue(int col, uint32_t row, const QVariant& value)
    {
        const FieldDef& def = m_store.fields()[col];
        CellValue v = toCellValue(def, value);
        if (!v.null && def.type == FieldType::Text && def.size > 0) {
            v.s = cutToSjisBytes(v.s, def.size);
        } else if (!v.null && (def.minValue || def.maxValue)) {
            const double x = def.type == FieldType::Float ? v.f
                             : def.type == FieldType::Currency
                                 ? double(v.i) / Currency::kScale
                                 : double(v.i);
            if (x < def.minValue.value_or(-INFINITY) || x > def.maxValue.value_or(INFINITY))
                throw TableError(TableError::Kind::Range, def.name);
        }
        m_store.column(col).set(row, v);
    }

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
    TextCopier(ResultWriter& out, int col, const Column& src, TextCopier* first = nullptr)
        : m_out(out), m_col(col), m_src(src), m_first(first),
          m_direct(out.store().fields()[col].type == FieldType::Text)
    {
        Q_ASSERT(!first || first->m_col == col);
        if (m_direct) m_map.assign(src.pool().size(), 0);
    }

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
    uint32_t resultId(uint32_t srcId)
    {
        uint32_t& mapped = m_map[srcId];
        if (mapped != 0) return mapped - 1;
        const QString& text = m_src.pool().at(srcId);
        if (m_first) {
            if (m_toFirst.empty()) m_toFirst = equalTextIds(m_src.pool(), m_first->m_src.pool());
            if (m_toFirst[srcId] != UINT32_MAX) {
                mapped = m_first->resultId(m_toFirst[srcId]) + 1;
                return mapped - 1;
            }
        }
        StringPool& pool = m_out.store().column(m_col).pool();
        bool& distinct = m_first ? m_first->m_appendDistinct : m_appendDistinct;
        const int size = m_out.store().fields()[m_col].size;
        const QString cut = size > 0 ? cutToSjisBytes(text, size) : text;
        if (distinct && cut.size() == text.size()) {
            pool.appendUnchecked(cut);
            mapped = pool.size();
        } else {
            distinct = false;
            mapped = pool.intern(cut) + 1;
        }
        return mapped - 1;
    }

    ResultWriter& m_out;
    int m_col;
    const Column& m_src;
    TextCopier* m_first;
    bool m_direct;
    bool m_appendDistinct = true;
    std::vector<uint32_t> m_map;  // source id → result id + 1; 0 = not yet seen
    std::vector<uint32_t> m_toFirst;  // source id → the equal text's id in m_first's source
};

FieldDefs callerLayout(const QList<DataPacket>& results, qsizetype i)
{
    return i < results.size() ? results[i].fields() : FieldDefs();
}

// Runs a query. On any failure every result goes back empty in its layout and the
// query answers 0, as the screens expect of an empty result. A total that does not fit
// the currency is different: an empty result would pass for "no data", so it goes on
// to the service as a failed request, after the results are emptied the same way.
template <typename Body>
int guarded(QList<DataPacket>& results, const std::vector<FieldDefs>& layouts, Body&& body)
{
    bool overflow = false;
    try {
        return body();
    } catch (const CurrencyOverflow&) {
        overflow = true;
    } catch (const std::exception&) {
    }
    results.clear();
    for (const FieldDefs& l : layouts) results.append(DataPacket(ColumnStore(l)));
    if (overflow) throw CurrencyOverflow();
    return 0;
}

std::vector<FieldDefs> statementLayouts(const ClientTable& table, int count)
{
    return std::vector<FieldDefs>(size_t(count), table.Store().fields());
}

struct Sums
{
    uint32_t row;  // the statement row that created the entry
    MoneySum amount = {};
    MoneySum tax = {};
};

}  // namespace

int GetDempyoIchiran(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results)
{
    const std::vector<FieldDefs> layouts{callerLayout(results, 0)};
    return guarded(results, layouts, [&] {
        Statements st(ctx.tables.cdsMainKeisan);
        Conditions cond(input);
        ResultWriter out(layouts[0]);
        const int oOrg = out.column(QStringLiteral("主催名"));
        const int oDate = out.column(QStringLiteral("伝票日付"));
        const int oSlip = out.column(QStringLiteral("伝票番号"));
        const int oShort = out.column(QStringLiteral("略称"));
        const int oCode = out.column(QStringLiteral("コード"));
        const int oName = out.column(QStringLiteral("名称"));

        const Column& org = st.text(QStringLiteral("主催名"));
        const Column& date = st.text(QStringLiteral("伝票日付"));
        const Column& slip = st.text(QStringLiteral("伝票番号"));
        const Column& seller = st.text(QStringLiteral("会員名略称"));

        RowFilter filter(st.store());
        addPeriodConditions(filter, cond);
        filter.equal(QStringLiteral("伝票番号"), cond.trimmed(QStringLiteral("伝票番号")));

        KeyIndex<4> seen;
        std::vector<uint32_t> firstRows;
        for (const uint32_t r : filter.rowsToVisit(st.table())) {
            if (!filter.pass(r)) continue;
            bool isNew = false;
            seen.insert({org.ids()[r], date.ids()[r], slip.ids()[r], seller.ids()[r]},
                        uint32_t(firstRows.size()), isNew);
            if (isNew) firstRows.push_back(r);
        }

        out.resize(firstRows.size());
        const std::pair<int, const Column*> copies[] = {
            {oOrg, &org}, {oDate, &date}, {oSlip, &slip}, {oShort, &seller},
            {oCode, &st.text(QStringLiteral("会員コード"))},
            {oName, &st.text(QStringLiteral("会員名"))},
        };
        for (const auto& [col, src] : copies) {
            TextCopier copier(out, col, *src);
            for (uint32_t i = 0; i < firstRows.size(); ++i) copier.copy(i, firstRows[i]);
        }
        results = {out.take()};
        return int(firstRows.size());
    });
}

int GetKaiinIchiran(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results)
{
    const std::vector<FieldDefs> layouts{callerLayout(results, 0)};
    return guarded(results, layouts, [&] {
        Statements st(ctx.tables.cdsMainKeisan);
        Conditions cond(input);
        ResultWriter out(layouts[0]);
        const int oOrg = out.column(QStringLiteral("主催名"));
        const int oDate = out.column(QStringLiteral("伝票日付"));
        out.column(QStringLiteral("伝票番号"));  // written empty
        const int oShort = out.column(QStringLiteral("略称"));
        const int oCode = out.column(QStringLiteral("コード"));
        const int oName = out.column(QStringLiteral("名称"));

        const Column& org = st.text(QStringLiteral("主催名"));
        const Column& date = st.text(QStringLiteral("伝票日付"));
        const Column& seller = st.text(QStringLiteral("会員名略称"));
        const Column& buyer = st.text(QStringLiteral("売買先略称"));

        RowFilter filter(st.store());
        addPeriodConditions(filter, cond);

        // One entry per (organizer, short name): the statement row met first and
        // whether the name was met as the buyer there.
        struct Entry { uint32_t row; bool buyer; };
        ShortNameIds names(seller, buyer);
        KeyIndex<2> seen;
        std::vector<Entry> entries;
        for (const uint32_t r : filter.rowsToVisit(st.table())) {
            if (!filter.pass(r)) continue;
            bool isNew = false;
            seen.insert({org.ids()[r], seller.ids()[r]}, uint32_t(entries.size()), isNew);
            if (isNew) entries.push_back({r, false});
            seen.insert({org.ids()[r], names.ofBuyer(buyer.ids()[r])}, uint32_t(entries.size()),
                        isNew);
            if (isNew) entries.push_back({r, true});
        }

        out.resize(entries.size());
        TextCopier orgs(out, oOrg, org);
        TextCopier dates(out, oDate, date);
        TextCopier sellerShort(out, oShort, seller);
        TextCopier sellerCode(out, oCode, st.text(QStringLiteral("会員コード")));
        TextCopier sellerName(out, oName, st.text(QStringLiteral("会員名")));
        TextCopier buyerShort(out, oShort, buyer, &sellerShort);
        TextCopier buyerCode(out, oCode, st.text(QStringLiteral("売買先コード")), &sellerCode);
        TextCopier buyerName(out, oName, st.text(QStringLiteral("売買先名")), &sellerName);
        for (uint32_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            orgs.copy(i, e.row);
            dates.copy(i, e.row);
            (e.buyer ? buyerShort : sellerShort).copy(i, e.row);
            (e.buyer ? buyerCode : sellerCode).copy(i, e.row);
            (e.buyer ? buyerName : sellerName).copy(i, e.row);
        }
        results = {out.take()};
        return int(entries.size());
    });
}

int GetDempyoMeisai(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results)
{
    ClientTable& table = ctx.tables.cdsMainKeisan;
    return guarded(results, statementLayouts(table, 1), [&] {
        Statements st(table);
        Conditions cond(input);
        RowFilter filter(st.store());
        for (const QString& name : {QStringLiteral("主催名"), QStringLiteral("伝票日付"),
                                    QStringLiteral("伝票番号"), QStringLiteral("会員名略称")})
            filter.equal(name, cond.raw(name));

        std::vector<uint32_t> rows;
        for (const uint32_t r : filter.rowsToVisit(st.table()))
            if (filter.pass(r)) rows.push_back(r);
        results = {st.result(rows)};
        return int(rows.size());
    });
}

int GetKeisanSyoMeisai(OperationContext& ctx, const DataPacket& input,
                       QList<DataPacket>& results)
{
    ClientTable& table = ctx.tables.cdsMainKeisan;
    return guarded(results, statementLayouts(table, 2), [&] {
        Statements st(table);
        Conditions cond(input);
        const Column& seller = st.text(QStringLiteral("会員名略称"));
        const Column& buyer = st.text(QStringLiteral("売買先略称"));

        RowFilter filter(st.store());
        addPeriodConditions(filter, cond);

        const QString name = cond.trimmed(QStringLiteral("略称"));
        const bool anyone = name.isEmpty();
        const uint32_t sellerId = seller.pool().find(name).value_or(UINT32_MAX);
        const uint32_t buyerId = buyer.pool().find(name).value_or(UINT32_MAX);

        std::vector<uint32_t> sales;
        std::vector<uint32_t> purchases;
        for (const uint32_t r : filter.rowsToVisit(st.table())) {
            if (!filter.pass(r)) continue;
            if (anyone || seller.ids()[r] == sellerId) sales.push_back(r);
            if (anyone || buyer.ids()[r] == buyerId) purchases.push_back(r);
        }
        results = {st.result(sales), st.result(purchases)};
        return int(sales.size() + purchases.size());
    });
}

int GetNichiSyukei(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results)
{
    const std::vector<FieldDefs> layouts{callerLayout(results, 0), callerLayout(results, 1)};
    return guarded(results, layouts, [&] {
        Statements st(ctx.tables.cdsMainKeisan);
        Conditions cond(input);
        const Column& org = st.text(QStringLiteral("主催名"));
        const Column& date = st.text(QStringLiteral("伝票日付"));
        const Column& seller = st.text(QStringLiteral("会員名略称"));
        const Column& buyer = st.text(QStringLiteral("売買先略称"));
        const Column& amount = st.money(QStringLiteral("金額"));
        const Column& tax = st.money(QStringLiteral("消費税額"));

        // Sales (keyed by seller) and purchases (keyed by buyer): the statement columns
        // each side copies into result columns of the same name, and its totals.
        struct Side
        {
            const Column& shortName;
            QStringList copied;  // statement columns, copied into columns of the same name
            KeyIndex<3> index;
            std::vector<Sums> entries;
        };
        const QStringList common{QStringLiteral("主催名"), QStringLiteral("伝票日付"),
                                 QStringLiteral("担当者コード"), QStringLiteral("担当者名")};
        Side sides[2] = {
            {seller, common + QStringList{QStringLiteral("会員コード"), QStringLiteral("会員名"),
                                          QStringLiteral("会員名略称")}, {}, {}},
            {buyer, common + QStringList{QStringLiteral("売買先コード"),
                                         QStringLiteral("売買先名"),
                                         QStringLiteral("売買先略称")}, {}, {}},
        };
        ResultWriter outs[2] = {ResultWriter(layouts[0]), ResultWriter(layouts[1])};
        for (int s = 0; s < 2; ++s) {
            for (const QString& c : sides[s].copied) outs[s].column(c);
            outs[s].column(QStringLiteral("総合計"));
            outs[s].column(QStringLiteral("総税額"));
        }

        RowFilter filter(st.store());
        filter.equal(QStringLiteral("主催名"), cond.trimmed(QStringLiteral("主催名")));
        filter.equal(QStringLiteral("伝票日付"), cond.trimmed(QStringLiteral("伝票日付")));
        const QString name = cond.trimmed(QStringLiteral("略称"));
        const bool anyone = name.isEmpty();
        const uint32_t wanted[2] = {seller.pool().find(name).value_or(UINT32_MAX),
                                    buyer.pool().find(name).value_or(UINT32_MAX)};

        for (const uint32_t r : filter.rowsToVisit(st.table())) {
            if (!filter.pass(r)) continue;
            for (int s = 0; s < 2; ++s) {
                Side& side = sides[s];
                const uint32_t who = side.shortName.ids()[r];
                if (!anyone && who != wanted[s]) continue;
                bool isNew = false;
                const uint32_t e = side.index.insert({org.ids()[r], date.ids()[r], who},
                                                     uint32_t(side.entries.size()), isNew);
                if (isNew) side.entries.push_back({r});
                side.entries[e].amount.add(amount, r);
                side.entries[e].tax.add(tax, r);
            }
        }

        int count = 0;
        QList<DataPacket> filled;
        for (int s = 0; s < 2; ++s) {
            ResultWriter& out = outs[s];
            const std::vector<Sums>& entries = sides[s].entries;
            out.resize(entries.size());
            for (const QString& c : sides[s].copied) {
                TextCopier copier(out, out.column(c), st.text(c));
                for (uint32_t i = 0; i < entries.size(); ++i) copier.copy(i, entries[i].row);
            }
            const int total = out.column(QStringLiteral("総合計"));
            const int totalTax = out.column(QStringLiteral("総税額"));
            for (uint32_t i = 0; i < entries.size(); ++i) {
                out.setMoney(total, i, entries[i].amount);
                out.setMoney(totalTax, i, entries[i].tax);
            }
            count += int(entries.size());
            filled.append(out.take());
        }
        results = filled;
        return count;
    });
}

int GetKikanSyukei(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results)
{
    const std::vector<FieldDefs> layouts{callerLayout(results, 0)};
    return guarded(results, layouts, [&] {
        Statements st(ctx.tables.cdsMainKeisan);
        Conditions cond(input);
        ResultWriter out(layouts[0]);
        const int oOrg = out.column(QStringLiteral("主催名"));
        const int oStaffCode = out.column(QStringLiteral("担当者コード"));
        const int oStaffName = out.column(QStringLiteral("担当者名"));
        const int oShort = out.column(QStringLiteral("会員名略称"));
        const int oCode = out.column(QStringLiteral("会員コード"));
        const int oName = out.column(QStringLiteral("会員名"));
        const int oMin = out.column(QStringLiteral("最小日付"));
        const int oMax = out.column(QStringLiteral("最大日付"));
        const int oTotal = out.column(QStringLiteral("総合計"));
        const int oTax = out.column(QStringLiteral("総税額"));
        const int oBuyMin = out.column(QStringLiteral("売買最小日付"));
        const int oBuyMax = out.column(QStringLiteral("売買最大日付"));
        const int oBuyTotal = out.column(QStringLiteral("売買総合計"));
        const int oBuyTax = out.column(QStringLiteral("売買総税額"));

        const Column& org = st.text(QStringLiteral("主催名"));
        const Column& date = st.text(QStringLiteral("伝票日付"));
        const Column& seller = st.text(QStringLiteral("会員名略称"));
        const Column& buyer = st.text(QStringLiteral("売買先略称"));
        const Column& amount = st.money(QStringLiteral("金額"));
        const Column& tax = st.money(QStringLiteral("消費税額"));

        RowFilter filter(st.store());
        addPeriodConditions(filter, cond);

        // The earliest and latest dates are over every passing row, not per member.
        std::vector<uint8_t> dateSeen(date.pool().size(), 0);
        ShortNameIds names(seller, buyer);
        KeyIndex<2> salesIndex;
        KeyIndex<2> purchaseIndex;
        std::vector<Sums> sales;
        std::vector<Sums> purchases;
        const auto add = [&](KeyIndex<2>& index, std::vector<Sums>& entries,
                             const KeyIndex<2>::Key& key, uint32_t r) {
            bool isNew = false;
            const uint32_t e = index.insert(key, uint32_t(entries.size()), isNew);
            if (isNew) entries.push_back({r});
            entries[e].amount.add(amount, r);
            entries[e].tax.add(tax, r);
        };
        for (const uint32_t r : filter.rowsToVisit(st.table())) {
            if (!filter.pass(r)) continue;
            dateSeen[date.ids()[r]] = 1;
            add(salesIndex, sales, {org.ids()[r], seller.ids()[r]}, r);
            add(purchaseIndex, purchases, {org.ids()[r], names.ofBuyer(buyer.ids()[r])}, r);
        }
        QString earliest = QStringLiteral("9999/99/99");
        QString latest;
        for (uint32_t id = 0; id < dateSeen.size(); ++id) {
            if (!dateSeen[id]) continue;
            const QString& d = date.pool().at(id);
            if (QString::compare(earliest, d) > 0) earliest = d;
            if (QString::compare(latest, d) < 0) latest = d;
        }

        // Result rows: every seller in order of first sale, then buyers who did not sell.
        struct Row { uint32_t source; bool fromSales; MoneySum amount; MoneySum tax; };
        std::vector<Row> rows;
        for (const Sums& s : sales) rows.push_back({s.row, true, {}, {}});
        for (const Sums& p : purchases) {
            const uint32_t i = salesIndex.find({org.ids()[p.row],
                                                names.ofBuyer(buyer.ids()[p.row])});
            if (i == KeyIndex<2>::kEmpty) {
                rows.push_back({p.row, false, p.amount, p.tax});
                continue;
            }
            rows[i].amount.add(p.amount);
            rows[i].tax.add(p.tax);
        }

        out.resize(rows.size());
        TextCopier orgs(out, oOrg, org);
        TextCopier staffCode(out, oStaffCode, st.text(QStringLiteral("担当者コード")));
        TextCopier staffName(out, oStaffName, st.text(QStringLiteral("担当者名")));
        TextCopier sellerShort(out, oShort, seller);
        TextCopier sellerCode(out, oCode, st.text(QStringLiteral("会員コード")));
        TextCopier sellerName(out, oName, st.text(QStringLiteral("会員名")));
        TextCopier buyerShort(out, oShort, buyer, &sellerShort);
        TextCopier buyerCode(out, oCode, st.text(QStringLiteral("売買先コード")), &sellerCode);
        TextCopier buyerName(out, oName, st.text(QStringLiteral("売買先名")), &sellerName);
        // Every row of one kind carries the same two dates: converted once, then repeated.
        uint32_t firstSalesRow = UINT32_MAX;
        uint32_t firstPurchaseRow = UINT32_MAX;
        const auto putDates = [&](int lo, int hi, uint32_t& first, uint32_t i) {
            if (first == UINT32_MAX) {
                first = i;
                out.setText(lo, i, earliest);
                out.setText(hi, i, latest);
            } else {
                out.repeat(lo, first, i);
                out.repeat(hi, first, i);
            }
        };
        for (uint32_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            orgs.copy(i, row.source);
            staffCode.copy(i, row.source);
            staffName.copy(i, row.source);
            (row.fromSales ? sellerShort : buyerShort).copy(i, row.source);
            (row.fromSales ? sellerCode : buyerCode).copy(i, row.source);
            (row.fromSales ? sellerName : buyerName).copy(i, row.source);
            if (row.fromSales) {
                putDates(oMin, oMax, firstSalesRow, i);
                out.setMoney(oTotal, i, sales[i].amount);
                out.setMoney(oTax, i, sales[i].tax);
            } else {
                putDates(oBuyMin, oBuyMax, firstPurchaseRow, i);
            }
            out.setMoney(oBuyTotal, i, row.amount);
            out.setMoney(oBuyTax, i, row.tax);
        }
        results = {out.take()};
        return int(rows.size());
    });
}

int ClearSaiban(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results)
{
    Q_UNUSED(input);
    ClientTable& table = ctx.tables.cdsMainSaiban;
    if (table.Active()) table.EmptyDataSet();  // also drops a row left in the edit buffer
    results.clear();
    return 0;
}

}  // namespace krb::ops

/*
 * Keeps an in-memory dataset over a ColumnStore with browse, edit and insert states, an optional
 * index order, an optional filter and optional change recording. m_order lists the live stored
 * rows in index order, or in storage order without an index. m_view holds the filtered subset
 * while filtering is on, and m_pos and m_cur give the current position and stored row. Appends
 * under an index are queued in m_pending and merged later by flushPending, and a stale position is
 * found again by ensurePos. While DisableControls is in effect notifications are only noted, and
 * EnableControls emits each one once.
 */
#include "data/client_table.h"

#include "data/table_file.h"
#include "platform/sjis.h"

#include <QCoreApplication>

#include <algorithm>
#include <numeric>

namespace krb {

namespace {

// Splits a ';'-separated field list, trimming each name and dropping empty parts, so "A; ;B;"
// gives A and B.
QStringList splitNames(const QString& names)
{
    QStringList out;
    for (const QString& part : names.split(u';')) {
        const QString n = part.trimmed();
        if (!n.isEmpty()) out << n;
    }
    return out;
}

// Stable LSD radix sort of rows by text columns (ranks of their pools), nulls first.
void radixSortByText(std::vector<uint32_t>& rows, const ColumnStore& store,
                     const std::vector<int>& fields)
{
    std::vector<uint32_t> tmp(rows.size());
    // Fields are sorted from last to first and each pass is stable, so the first field ends up
    // primary and later fields only break ties.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        const Column& col = store.column(*it);
        const std::vector<uint32_t>& ranks = col.pool().ranks();
        // A pool rank plus one is the bucket, leaving bucket 0 for null so that null cells sort
        // first.
        const uint32_t buckets = uint32_t(ranks.size()) + 1;  // bucket 0: null
        // count is shifted by one: counting key k at k+1 and then summing makes count[k] the first
        // slot of bucket k. For example, keys 2,0,2 give [0,1,0,2], which sums to [0,1,1,3]. The
        // key-0 row goes to slot 0 and the two key-2 rows to slots 1 and 2.
        std::vector<uint32_t> count(size_t(buckets) + 1, 0);
        auto key = [&](uint32_t r) { return col.isNull(r) ? 0u : ranks[col.ids()[r]] + 1; };
        for (uint32_t r : rows) ++count[key(r) + 1];
        for (size_t b = 1; b < count.size(); ++b) count[b] += count[b - 1];
        for (uint32_t r : rows) tmp[count[key(r)]++] = r;
        rows.swap(tmp);
    }
}

}  // namespace

ClientTable::ClientTable(QObject* parent) : QObject(parent) {}

ClientTable::ClientTable(const QString& name, const FieldDefs& fields, QObject* parent)
    : QObject(parent), m_name(name), m_declared(fields)
{
}

ClientTable::~ClientTable() = default;

// ---- notifications -------------------------------------------------------------------

void ClientTable::notifyData()
{
    // While controls are disabled the signal is only remembered as pending, and EnableControls
    // emits it later; the same holds for the two methods below.
    if (m_disableCount > 0) { m_pendingData = true; return; }
    emit dataChanged();
}

void ClientTable::notifyCurrent()
{
    if (m_disableCount > 0) { m_pendingCurrent = true; return; }
    emit currentChanged();
}

void ClientTable::notifyStructure()
{
    if (m_disableCount > 0) { m_pendingStructure = true; return; }
    emit structureChanged();
}

void ClientTable::DisableControls() { ++m_disableCount; }

void ClientTable::EnableControls()
{
    // Disable and Enable calls nest by count. Only the call that brings the count to zero emits,
    // and an extra EnableControls at zero does nothing.
    if (m_disableCount == 0 || --m_disableCount > 0) return;
    const bool s = std::exchange(m_pendingStructure, false);
    const bool d = std::exchange(m_pendingData, false);
    const bool c = std::exchange(m_pendingCurrent, false);
    // Structure is emitted before data, and a pending data change also emits currentChanged even
    // when no current change was pending.
    if (s) emit structureChanged();
    if (d) emit dataChanged();
    if (c || d) emit currentChanged();
}

// ---- lifecycle ---------------------------------------------------------------------

void ClientTable::replaceStore(ColumnStore store, bool keepIndex, bool firstLoad)
{
    // Worked out before the swap. It only counts as the same layout when the table was already
    // active.
    const bool sameFields = sameLayout(store.fields(), m_store.fields()) && Active();
    if (m_state == State::Edit || m_state == State::Insert) m_buffer.clear();
    const uint64_t previousIdBase = m_idBase;
    // Row ids keep growing across replacements: the new store's ids start after the old store's
    // rows. The exception is a first load while not recording, which restarts at 0. For example,
    // base 0 with 10 rows followed by EmptyDataSet gives base 10.
    m_idBase = firstLoad && !m_recording ? 0 : m_idBase + m_store.rowCount();
    // Pending appends are merged into m_order before it is kept as the previous order.
    flushPending();
    std::vector<uint32_t> previousOrder = std::move(m_order);
    ColumnStore previous = std::exchange(m_store, std::move(store));
    ++m_changeCount;
    m_pending.clear();
    m_state = State::Browse;
    m_editRow = UINT32_MAX;
    ++m_generation;
    m_indexFields.clear();
    // With keepIndex the index names are resolved again against the new fields. If any name is
    // missing, the whole index is dropped, names included.
    if (keepIndex) {
        for (const QString& n : splitNames(m_indexNames)) {
            const int i = m_store.fieldIndex(n);
            if (i < 0) { m_indexFields.clear(); m_indexNames.clear(); break; }
            m_indexFields.push_back(i);
        }
    } else {
        m_indexNames.clear();
    }
    // The store's own order is trusted only while m_changeCount still equals m_knownOrderAt; any
    // later change ends that trust.
    m_knownOrder = m_store.orderedBy();
    m_knownOrderAt = m_changeCount;
    rebuildOrder();
    rebuildView();
    setPos(view().empty() ? -1 : 0);
    if (m_recording)
        recordReplace(std::move(previous), std::move(previousOrder), previousIdBase);
    if (!sameFields) notifyStructure();
    notifyData();
    notifyCurrent();
    emit stateChanged();
}

void ClientTable::CreateDataSet()
{
    // The store starts empty with the declared fields, and any loaded file generation is
    // forgotten.
    m_loadedGeneration = {};
    replaceStore(ColumnStore(m_declared), true, true);
}

void ClientTable::EmptyDataSet()
{
    requireActive();
    ColumnStore empty(m_store.fields());
    replaceStore(std::move(empty), true);
}

void ClientTable::Close()
{
    // Close leaves m_indexNames and the filter settings in place, so a later load, which keeps the
    // index, can resolve the same index again.
    m_store = ColumnStore();
    m_order.clear();
    m_pending.clear();
    m_view.clear();
    m_buffer.clear();
    setPos(-1);
    m_eof = m_bof = true;
    m_state = State::Inactive;
    ++m_generation;
    notifyStructure();
    notifyData();
    notifyCurrent();
    emit stateChanged();
}

void ClientTable::LoadFromFile(const QString& path)
{
    ColumnStore loaded = readTableFile(path);
    // When fields were declared, the file must match them. adoptFieldDefs then puts the declared
    // definitions in place of the file's.
    if (!m_declared.isEmpty() && !sameLayout(loaded.fields(), m_declared)) {
        throw TableError(TableError::Kind::File,
                         QStringLiteral("%1: 項目の構成が違います。").arg(path));
    }
    if (!m_declared.isEmpty()) loaded.adoptFieldDefs(m_declared);  // keeps declared ranges
    m_loadedGeneration = loaded.generation();
    replaceStore(std::move(loaded), true, true);
}

void ClientTable::LoadRows(ColumnStore rows)
{
    if (!m_declared.isEmpty() && !sameLayout(rows.fields(), m_declared))
        throw TableError(TableError::Kind::State,
                         QStringLiteral("%1: 項目の構成が違います。").arg(m_name));
    if (!m_declared.isEmpty()) rows.adoptFieldDefs(m_declared);
    m_loadedGeneration = {};
    replaceStore(std::move(rows), true, true);
}

void ClientTable::SaveToFile(const QString& path, const TableGeneration& generation)
{
    requireActive();
    checkBrowse();
    // The given generation is stamped on the store. The rows are written in Order() together with
    // the index field names joined by ';'.
    m_store.setGeneration(generation);
    writeTableFile(path, m_store, Order(), OrderFieldNames().join(u';'));
}

DataPacket ClientTable::GetData()
{
    requireActive();
    checkBrowse();
    // checkBrowse posts any open edit first, so the packet includes it.
    return DataPacket(m_store.extract(Order()));
}

void ClientTable::SetData(const DataPacket& packet)
{
    const ColumnStore& src = packet.store();
    // Every packet row is copied with the identity order. reserve then adds room of about one
    // sixteenth plus 64 rows: 1600 rows reserve 1764.
    std::vector<uint32_t> all(src.rowCount());
    std::iota(all.begin(), all.end(), 0u);
    ColumnStore rows = src.extract(all);
    // Room for rows added later, as after loading a file.
    rows.reserve(uint32_t(all.size() + all.size() / 16 + 64));
    replaceStore(std::move(rows), true);
}

void ClientTable::requireActive() const
{
    if (!Active())
        throw TableError(TableError::Kind::State,
                         QStringLiteral("%1: 閉じたデータセットでは操作できません。").arg(m_name));
}

void ClientTable::requireEditing() const
{
    if (!IsEditing())
        throw TableError(TableError::Kind::State,
                         QStringLiteral("%1: データセットは編集モードではありません。").arg(m_name));
}

// ---- order, index and filter ------------------------------------------------------------

int ClientTable::compareIndexed(uint32_t a, uint32_t b) const
{
    // For text, equal pool ids count as equal without comparing strings; otherwise the pooled
    // texts are compared with compareSjis. Other types and nulls use the column's compareRows, and
    // the first non-zero field decides.
    for (int f : m_indexFields) {
        const Column& c = m_store.column(f);
        int r;
        if (c.type() == FieldType::Text && !c.isNull(a) && !c.isNull(b)) {
            const uint32_t ia = c.ids()[a], ib = c.ids()[b];
            r = ia == ib ? 0 : compareSjis(c.pool().at(ia), c.pool().at(ib));
        } else {
            r = c.compareRows(a, b);
        }
        if (r != 0) return r;
    }
    return 0;
}

bool ClientTable::storageOrderIsIndexOrder() const
{
    // Rows loaded from a file keep the order the file vouches for until they change.
    if (m_changeCount != m_knownOrderAt || m_indexFields.empty()) return false;
    const QStringList wanted = OrderFieldNames();
    return wanted.size() <= m_knownOrder.size()
           && std::equal(wanted.begin(), wanted.end(), m_knownOrder.begin());
}

bool ClientTable::isSortedByIndex(const std::vector<uint32_t>& rows) const
{
    // Ranks turn each text comparison into an integer one.
    for (size_t i = 1; i < rows.size(); ++i) {
        for (int f : m_indexFields) {
            const int r = m_store.column(f).compareRows(rows[i - 1], rows[i]);
            if (r < 0) break;
            if (r > 0) return false;
        }
    }
    return true;
}

void ClientTable::rebuildOrder()
{
    // Live rows in storage order: after a load or SetData every stored row is live.
    m_order.resize(m_store.rowCount());
    std::iota(m_order.begin(), m_order.end(), 0u);
    // Sorting is skipped when the known storage order or the linear check already shows index
    // order. Otherwise all-text indexes use the radix sort and mixed ones a stable comparison
    // sort.
    if (m_indexFields.empty()) return;
    if (storageOrderIsIndexOrder() || isSortedByIndex(m_order)) return;
    const bool allText = std::all_of(m_indexFields.begin(), m_indexFields.end(), [&](int f) {
        return m_store.fields()[f].type == FieldType::Text;
    });
    if (allText) {
        radixSortByText(m_order, m_store, m_indexFields);
    } else {
        std::stable_sort(m_order.begin(), m_order.end(), [&](uint32_t a, uint32_t b) {
            for (int f : m_indexFields) {
                const int r = m_store.column(f).compareRows(a, b);
                if (r != 0) return r < 0;
            }
            return false;
        });
    }
}

void ClientTable::SetIndexFieldNames(const QString& names)
{
    requireActive();
    checkBrowse();
    std::vector<int> fields;
    for (const QString& n : splitNames(names)) {
        const int i = m_store.fieldIndex(n);
        if (i < 0)
            throw TableError(TableError::Kind::NoSuchField,
                             QStringLiteral("フィールド '%1' が見つかりません").arg(n));
        fields.push_back(i);
    }
    flushPending();
    // Rows ordered by the longer current index are also ordered by any leading part of it. So only
    // the names change, and m_indexFields keeps the longer list.
    if (!fields.empty() && fields.size() <= m_indexFields.size()
        && std::equal(fields.begin(), fields.end(), m_indexFields.begin())) {
        // Already in this order, and finer: keep it.
        m_indexNames = names;
        return;
    }
    const uint32_t current = CurrentRow();
    m_indexNames = names;
    m_indexFields = std::move(fields);
    // Re-sort the live rows (which may have gaps after deletions) from storage order.
    std::vector<uint32_t> live;
    live.reserve(m_order.size());
    {
        // Marking live rows in a bitmap and scanning storage positions puts them back in storage
        // order in linear time. That is the starting point the stable sorts expect.
        std::vector<bool> isLive(m_store.rowCount(), false);
        for (uint32_t r : m_order) isLive[r] = true;
        for (uint32_t r = 0; r < m_store.rowCount(); ++r)
            if (isLive[r]) live.push_back(r);
    }
    if (!m_indexFields.empty()) {
        if (!storageOrderIsIndexOrder() && !isSortedByIndex(live)) {
            const bool allText = std::all_of(m_indexFields.begin(), m_indexFields.end(),
                [&](int f) { return m_store.fields()[f].type == FieldType::Text; });
            if (allText) {
                radixSortByText(live, m_store, m_indexFields);
            } else {
                std::stable_sort(live.begin(), live.end(), [&](uint32_t a, uint32_t b) {
                    for (int f : m_indexFields) {
                        const int r = m_store.column(f).compareRows(a, b);
                        if (r != 0) return r < 0;
                    }
                    return false;
                });
            }
        }
    }
    m_order = std::move(live);
    rebuildView();
    const auto& v = view();
    const auto it = std::find(v.begin(), v.end(), current);
    // The row that was current before is looked for in the new view. If it is gone, the first row
    // becomes current, or -1 when the view is empty.
    setPos(it == v.end() ? (v.empty() ? -1 : 0) : int(it - v.begin()));
    notifyData();
    notifyCurrent();
}

QStringList ClientTable::OrderFieldNames() const
{
    QStringList names;
    for (int f : m_indexFields) names << m_store.fields()[f].name;
    return names;
}

bool ClientTable::passesFilter(uint32_t row) const
{
    // While the filter runs, m_filterRow makes CurrentRow and read report the tested row. It is
    // reset even when the filter throws.
    if (!m_filter) return true;
    auto* self = const_cast<ClientTable*>(this);
    self->m_filterRow = row;
    bool ok = false;
    try {
        ok = m_filter(*this);
    } catch (...) {
        self->m_filterRow = UINT32_MAX;
        throw;
    }
    self->m_filterRow = UINT32_MAX;
    return ok;
}

void ClientTable::rebuildView()
{
    flushPending();
    m_view.clear();
    // Without filtering m_view stays empty, and ensurePos works on m_order instead.
    if (!m_filtered) return;
    for (uint32_t r : m_order)
        if (passesFilter(r)) m_view.push_back(r);
}

void ClientTable::SetOnFilterRecord(FilterFn filter)
{
    m_filter = std::move(filter);
    // Applying SetFiltered(true) again rebuilds the view with the new filter at once.
    if (m_filtered && Active()) SetFiltered(true);
}

void ClientTable::SetFiltered(bool filtered)
{
    if (Active()) checkBrowse();
    m_filtered = filtered;
    if (!Active()) return;
    rebuildView();
    setPos(view().empty() ? -1 : 0);
    notifyData();
    notifyCurrent();
}

// ---- navigation ----------------------------------------------------------------------

void ClientTable::setPos(int pos)
{
    const auto& v = view();
    m_pos = pos;
    m_posValid = true;
    // A position outside the view leaves no current row (UINT32_MAX), and only negative positions
    // set bof and eof.
    m_cur = pos >= 0 && size_t(pos) < v.size() ? v[size_t(pos)] : UINT32_MAX;
    m_eof = m_bof = pos < 0;
}

void ClientTable::flushPending() const
{
    if (m_pending.empty()) return;
    auto* self = const_cast<ClientTable*>(this);
    std::vector<uint32_t> pending;
    pending.swap(self->m_pending);
    // Storage positions grow with each append, so a stable sort keeps entry order
    // among equal keys; each pending row goes after the stored rows with its key.
    std::stable_sort(pending.begin(), pending.end(),
                     [this](uint32_t a, uint32_t b) { return compareIndexed(a, b) < 0; });
    // at[j] is where pending[j] would go among the stored order alone. Sorted pending rows give
    // non-decreasing at values.
    std::vector<size_t> at(pending.size());
    for (size_t j = 0; j < pending.size(); ++j) at[j] = sortedPosition(pending[j]);
    const size_t n = m_order.size();
    m_order.resize(n + pending.size());
    size_t end = n;
    // The merge runs back to front so that each block of m_order moves only once. The rows from
    // at[j] to end shift right by j+1, and pending[j] lands at at[j]+j. With order [a,c] and
    // pending x at 1, c moves to slot 2 and x goes to slot 1.
    for (size_t j = pending.size(); j-- > 0;) {
        std::copy_backward(m_order.begin() + qsizetype(at[j]), m_order.begin() + qsizetype(end),
                           m_order.begin() + qsizetype(end + j + 1));
        m_order[at[j] + j] = pending[j];
        end = at[j];
    }
    // The current row's new place is known here, so no later search is needed: a
    // merged row sits at at[j] + j, a stored row moves down by the rows merged before it.
    if (m_filtered) {
        m_posValid = false;
        return;
    }
    const auto merged = std::find(pending.begin(), pending.end(), m_cur);
    if (merged != pending.end()) {
        const size_t j = size_t(merged - pending.begin());
        m_pos = int(at[j] + j);
        m_posValid = true;
    } else if (m_posValid && m_pos >= 0) {
        // upper_bound counts the rows merged at or before the current position. For example, m_pos
        // 3 with at values 1, 3, 5 becomes 5.
        const size_t before =
            size_t(std::upper_bound(at.begin(), at.end(), size_t(m_pos)) - at.begin());
        m_pos += int(before);
    } else {
        m_posValid = false;
    }
}

void ClientTable::ensurePos() const
{
    // When the position is stale it is found again. With an index and no filter, partition_point
    // skips the rows with smaller keys by binary search, and a linear find runs from there.
    // Otherwise the whole list is searched.
    flushPending();
    if (m_posValid) return;
    const auto& v = m_filtered ? m_view : m_order;
    if (m_cur == UINT32_MAX) {
        m_pos = -1;
    } else {
        auto from = v.begin();
        if (!m_indexFields.empty() && !m_filtered)
            from = std::partition_point(v.begin(), v.end(),
                                        [&](uint32_t r) { return compareIndexed(r, m_cur) < 0; });
        const auto it = std::find(from, v.end(), m_cur);
        m_pos = it == v.end() ? -1 : int(it - v.begin());
    }
    m_posValid = true;
}

uint32_t ClientTable::CurrentRow() const
{
    if (m_filterRow != UINT32_MAX) return m_filterRow;
    return m_cur;
}

int ClientTable::RecordCount() const
{
    if (!Active()) return 0;
    return int(view().size());
}

int ClientTable::RecNo() const
{
    // RecNo is 1-based. It is 0 during an insert and also with no current row, since m_pos is then
    // -1.
    if (m_state == State::Insert) return 0;
    ensurePos();
    return m_pos + 1;
}

void ClientTable::SetRecNo(int recNo)
{
    requireActive();
    checkBrowse();
    const int n = int(view().size());
    if (n == 0) return;
    // Out-of-range numbers are clamped: with 5 rows, 0 goes to the first row and 9 to the last.
    setPos(std::clamp(recNo, 1, n) - 1);
    notifyCurrent();
}

void ClientTable::First()
{
    requireActive();
    checkBrowse();
    setPos(view().empty() ? -1 : 0);
    // Unlike the other moves, First leaves bof set even when the view has rows.
    m_bof = true;
    notifyCurrent();
}

void ClientTable::Last()
{
    requireActive();
    checkBrowse();
    // An empty view gives position -1, which leaves no current row.
    setPos(int(view().size()) - 1);
    notifyCurrent();
}

void ClientTable::Next()
{
    requireActive();
    checkBrowse();
    m_bof = false;
    ensurePos();
    if (m_pos + 1 < int(view().size())) {
        setPos(m_pos + 1);
        notifyCurrent();
    } else {
        // At the last row Next keeps its position and only sets eof; Prior does the same with bof.
        m_eof = true;
    }
}

void ClientTable::Prior()
{
    requireActive();
    checkBrowse();
    m_eof = false;
    ensurePos();
    if (m_pos > 0) {
        setPos(m_pos - 1);
        notifyCurrent();
    } else {
        m_bof = true;
    }
}

ClientTable::Bookmark ClientTable::GetBookmark() const
{
    return Bookmark{CurrentRow(), m_generation};
}

bool ClientTable::GotoBookmark(const Bookmark& bookmark)
{
    requireActive();
    checkBrowse();
    // A bookmark from another generation is refused, as is one taken with no current row.
    // replaceStore and Close each start a new generation.
    if (bookmark.generation != m_generation || bookmark.row == UINT32_MAX) return false;
    const auto& v = view();
    const auto it = std::find(v.begin(), v.end(), bookmark.row);
    if (it == v.end()) return false;
    setPos(int(it - v.begin()));
    notifyCurrent();
    return true;
}

bool ClientTable::Locate(const QString& names, const QVariantList& values)
{
    requireActive();
    checkBrowse();
    const QStringList fieldNames = splitNames(names);
    if (fieldNames.size() != values.size())
        throw TableError(TableError::Kind::State,
                         QStringLiteral("%1: 検索の項目と値の数が合いません。").arg(m_name));
    struct Key { int field; CellValue value; uint32_t id; };
    std::vector<Key> keys;
    for (qsizetype i = 0; i < fieldNames.size(); ++i) {
        const Field f = FieldByName(fieldNames[i]);
        Key key{f.Index(), {}, 0};
        try {
            key.value = toCellValue(f.Def(), values[i]);
        } catch (const TableError&) {
            return false;  // a value the field cannot hold matches no row
        }
        if (f.DataType() == FieldType::Text) {
            // Null and empty text are the same value to a search.
            if (key.value.null) key.value = CellValue::ofText(QString());
            // Text keys become pool ids once, so each row is tested by comparing ids. A text
            // missing from the pool matches no row and returns at once.
            const auto id = m_store.column(f.Index()).pool().find(key.value.s);
            if (!id) return false;
            key.id = *id;
        }
        keys.push_back(std::move(key));
    }
    const auto matches = [&](uint32_t r) {
        for (const Key& k : keys) {
            const Column& c = m_store.column(k.field);
            if (c.type() == FieldType::Text) {
                if ((c.isNull(r) ? 0u : c.ids()[r]) != k.id) return false;
            } else if (c.isNull(r) != k.value.null) {
                return false;
            } else if (!k.value.null && c.compareWith(r, k.value) != 0) {
                return false;
            }
        }
        return true;
    };

    const auto& v = view();
    size_t begin = 0, end = v.size();
    // The leading index fields that are all searched for bound a run of candidates.
    std::vector<const Key*> prefix;
    for (int f : m_indexFields) {
        const auto it = std::find_if(keys.begin(), keys.end(),
                                     [f](const Key& k) { return k.field == f; });
        // The prefix stops at the first index field that has no key, a null key, or an empty text
        // key. Rows past that point are checked by matches alone.
        if (it == keys.end() || it->value.null || (it->value.s.isEmpty()
                                                   && m_store.fields()[f].type == FieldType::Text))
            break;
        prefix.push_back(&*it);
    }
    if (!prefix.empty()) {
        const auto cmp = [&](uint32_t r) {
            for (const Key* k : prefix) {
                const int c = m_store.column(k->field).compareWith(r, k->value);
                if (c != 0) return c;
            }
            return 0;
        };
        // Two binary searches bound the run whose prefix fields equal the keys. With index (A,B)
        // and keys for A and C, this is the run with that A. matches then checks C inside the run,
        // and the first hit becomes current.
        const auto lo = std::partition_point(v.begin(), v.end(),
                                             [&](uint32_t r) { return cmp(r) < 0; });
        const auto hi = std::partition_point(lo, v.end(),
                                             [&](uint32_t r) { return cmp(r) <= 0; });
        begin = size_t(lo - v.begin());
        end = size_t(hi - v.begin());
    }
    for (size_t i = begin; i < end; ++i) {
        if (matches(v[i])) {
            setPos(int(i));
            notifyCurrent();
            return true;
        }
    }
    return false;
}

// ---- editing ---------------------------------------------------------------------------

void ClientTable::checkBrowse()
{
    // An open edit or insert is posted before browsing operations, so buffered values are stored
    // before the position or order changes.
    if (IsEditing()) Post();
}

void ClientTable::Append()
{
    requireActive();
    checkBrowse();
    // The current row is remembered so that Cancel can return to it. The buffer gets one default
    // value per field.
    m_curBeforeInsert = m_cur;
    m_buffer.assign(size_t(m_store.fieldCount()), CellValue{});
    m_state = State::Insert;
    m_editRow = UINT32_MAX;
    m_eof = m_bof = false;
    emit stateChanged();
    notifyCurrent();
}

void ClientTable::Edit()
{
    requireActive();
    if (IsEditing()) return;
    // Editing an empty view turns into an Append.
    if (view().empty()) {
        Append();
        return;
    }
    m_editRow = CurrentRow();
    m_buffer.resize(size_t(m_store.fieldCount()));
    // The buffer starts as a copy of the whole row, and writes change only the buffer until Post.
    for (int f = 0; f < m_store.fieldCount(); ++f) m_buffer[size_t(f)] = m_store.column(f).get(m_editRow);
    m_state = State::Edit;
    emit stateChanged();
}

size_t ClientTable::sortedPosition(uint32_t row) const
{
    // Without an index a new row goes to the end. With one, it goes after all equal keys, so rows
    // with equal keys stay in the order they were entered.
    if (m_indexFields.empty()) return m_order.size();
    // After the last row with an equal or smaller key.
    const auto it = std::partition_point(m_order.begin(), m_order.end(),
                                         [&](uint32_t r) { return compareIndexed(r, row) <= 0; });
    return size_t(it - m_order.begin());
}

void ClientTable::commitBuffer()
{
    const bool inserting = m_state == State::Insert;
    // An edit needs a valid m_pos for the quick lookup of its row below.
    if (!inserting) ensurePos();
    const uint32_t row = inserting ? m_store.appendRow() : m_editRow;
    for (int f = 0; f < m_store.fieldCount(); ++f) m_store.column(f).set(row, m_buffer[size_t(f)]);

    // An indexed, unfiltered insert only appends to storage and queues the row. flushPending
    // places it in m_order when needed, so a run of appends is merged in one pass.
    if (inserting && !m_indexFields.empty() && !m_filtered) {
        m_pending.push_back(row);
        m_cur = row;
        m_posValid = false;
        m_eof = m_bof = false;
        return;
    }
    size_t at;
    if (inserting) {
        at = sortedPosition(row);
        m_order.insert(m_order.begin() + qsizetype(at), row);
    } else {
        // The edited row is usually at m_pos; otherwise it is searched for.
        at = !m_filtered && m_pos >= 0 && m_order[size_t(m_pos)] == row
                 ? size_t(m_pos)
                 : size_t(std::find(m_order.begin(), m_order.end(), row) - m_order.begin());
        Q_ASSERT(at < m_order.size());
        // An edited row stays put if it still sorts between its neighbours. Otherwise it is taken
        // out and put back after its equals.
        const bool inPlace = m_indexFields.empty()
            || ((at == 0 || compareIndexed(m_order[at - 1], row) <= 0)
                && (at + 1 == m_order.size() || compareIndexed(row, m_order[at + 1]) <= 0));
        if (!inPlace) {
            m_order.erase(m_order.begin() + qsizetype(at));
            at = sortedPosition(row);
            m_order.insert(m_order.begin() + qsizetype(at), row);
        }
    }
    // The view is rebuilt because the edit may change whether the row passes the filter. If the
    // row drops out, the old index is kept, clamped to the view.
    if (m_filtered) {
        rebuildView();
        const auto it = std::find(m_view.begin(), m_view.end(), row);
        if (it != m_view.end()) setPos(int(it - m_view.begin()));
        else setPos(m_view.empty() ? -1 : std::min(std::max(m_pos, 0), int(m_view.size()) - 1));
    } else {
        setPos(int(at));
    }
}

void ClientTable::Post()
{
    if (!IsEditing()) return;
    const bool inserting = m_state == State::Insert;
    size_t orderPosBefore = 0;
    std::vector<CellValue> before;
    // The row's order position and old values are captured before commitBuffer overwrites them.
    if (m_recording && !inserting) {
        orderPosBefore = orderPosition(m_editRow);
        before = rowImage(m_editRow);
    }
    const uint32_t editRow = m_editRow;
    commitBuffer();
    if (m_recording)
        recordPost(inserting, inserting ? m_store.rowCount() - 1 : editRow, orderPosBefore,
                   std::move(before));
    ++m_changeCount;
    m_buffer.clear();
    m_editRow = UINT32_MAX;
    m_state = State::Browse;
    emit stateChanged();
    notifyData();
    notifyCurrent();
}

void ClientTable::Cancel()
{
    if (!IsEditing()) return;
    const bool inserting = m_state == State::Insert;
    m_buffer.clear();
    m_editRow = UINT32_MAX;
    m_state = State::Browse;
    if (inserting) {
        // Nothing was stored, so the row that was current before Append becomes current again. If
        // it is no longer in the view, the first row is taken.
        m_cur = m_curBeforeInsert;
        m_posValid = false;
        ensurePos();
        if (m_pos < 0) setPos(view().empty() ? -1 : 0);
        m_eof = m_bof = m_pos < 0;
    }
    emit stateChanged();
    notifyCurrent();
}

void ClientTable::Delete()
{
    requireActive();
    // In insert state Delete only cancels. In edit state the edit is dropped and then the current
    // row is deleted.
    if (m_state == State::Insert) {
        Cancel();
        return;
    }
    if (m_state == State::Edit) Cancel();
    ensurePos();
    const uint32_t row = m_cur;
    if (row == UINT32_MAX || m_pos < 0) return;
    if (m_recording) recordDelete(row, m_filtered ? orderPosition(row) : size_t(m_pos));
    ++m_changeCount;
    if (m_filtered) {
        // The row stays in the store; only the order lists drop it. Under a filter it is found by
        // search in m_order and by position in m_view.
        m_order.erase(std::find(m_order.begin(), m_order.end(), row));
        m_view.erase(m_view.begin() + m_pos);
    } else {
        m_order.erase(m_order.begin() + m_pos);
    }
    const int n = int(view().size());
    if (n == 0) {
        setPos(-1);
    } else if (m_pos >= n) {
        setPos(n - 1);
        m_eof = true;
    } else {
        setPos(m_pos);
    }
    notifyData();
    notifyCurrent();
}

// ---- fields ----------------------------------------------------------------------------

Field ClientTable::FieldByName(const QString& name)
{
    const Field f = FindField(name);
    if (!f.isValid())
        throw TableError(TableError::Kind::NoSuchField,
                         QStringLiteral("%1: フィールド '%2' が見つかりません").arg(m_name, name));
    return f;
}

Field ClientTable::FindField(const QString& name)
{
    // A closed table has no fields, so every name gives an invalid Field.
    if (!Active()) return {};
    const int i = m_store.fieldIndex(name);
    return i < 0 ? Field() : Field(this, i);
}

Field ClientTable::Fields(int index)
{
    requireActive();
    Q_ASSERT(index >= 0 && index < m_store.fieldCount());
    return Field(this, index);
}

CellValue ClientTable::read(int field) const
{
    // Inside a filter call the tested stored row is read instead of the edit buffer.
    if (IsEditing() && m_filterRow == UINT32_MAX) return m_buffer[size_t(field)];
    const uint32_t row = CurrentRow();
    if (row == UINT32_MAX) return {};
    return m_store.column(field).get(row);
}

void ClientTable::write(int field, CellValue value)
{
    requireEditing();
    m_buffer[size_t(field)] = std::move(value);
    // While controls are disabled fieldChanged is dropped rather than held back.
    if (m_disableCount == 0) emit fieldChanged(field);
}

}  // namespace krb

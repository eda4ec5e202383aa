// Change recording, undo and replay of ClientTable.
#include "data/client_table.h"

#include <algorithm>

namespace krb {

namespace {

// Every refusal in ApplyChange and moveTo ends here, as a State TableError naming the table and
// the reason.
[[noreturn]] void doesNotFit(const QString& table, const QString& why)
{
    throw TableError(TableError::Kind::State,
                     QStringLiteral("%1: 変更を適用できません（%2）。").arg(table, why));
}

}  // namespace

// The pointer is kept, not owned; from now on changes are appended to into->rows, and the undo
// list starts empty, so a rollback reaches back only to this call.
void ClientTable::StartRecording(TableChanges* into)
{
    Q_ASSERT(into);
    m_recording = into;
    m_undo.clear();
}

// Dropping the undo steps makes the recorded changes final.
void ClientTable::StopRecording()
{
    m_recording = nullptr;
    m_undo.clear();
}

// Values of every field of one stored row, in field order: the shape of RowChange values and
// UndoStep::before.
std::vector<CellValue> ClientTable::rowImage(uint32_t row) const
{
    std::vector<CellValue> values;
    values.reserve(size_t(m_store.fieldCount()));
    for (int f = 0; f < m_store.fieldCount(); ++f) values.push_back(m_store.column(f).get(row));
    return values;
}

// In an indexed table the row sits among the rows that compare equal to it, so a binary search
// finds the first of those and the linear search starts there (keys 1,2,2,3 and a row keyed 2:
// search from position 1); unindexed tables search from the start.
size_t ClientTable::orderPosition(uint32_t row) const
{
    flushPending();
    auto from = m_order.begin();
    if (!m_indexFields.empty())
        from = std::partition_point(m_order.begin(), m_order.end(),
                                    [&](uint32_t r) { return compareIndexed(r, row) < 0; });
    auto it = std::find(from, m_order.end(), row);
    // When the row is not at or after its sorted place, the part before it is searched too.
    if (it == m_order.end()) it = std::find(m_order.begin(), from, row);
    Q_ASSERT(it != m_order.end() || from == m_order.begin());
    return size_t(it - m_order.begin());
}

void ClientTable::recordPost(bool inserting, uint32_t row, size_t orderPosBefore,
                             std::vector<CellValue> before)
{
    // The change carries the row id (m_idBase plus storage position) and the values after the
    // post; the undo step keeps the row's earlier place in m_order and, for an update, its earlier
    // values.
    m_recording->rows.push_back(RowChange{
        inserting ? RowChange::Kind::Insert : RowChange::Kind::Update, m_idBase + row,
        rowImage(row)});
    UndoStep step;
    step.kind = inserting ? RowChange::Kind::Insert : RowChange::Kind::Update;
    step.row = row;
    step.orderPos = orderPosBefore;
    step.before = std::move(before);
    m_undo.push_back(std::move(step));
}

void ClientTable::recordDelete(uint32_t row, size_t orderPos)
{
    m_recording->rows.push_back(RowChange{RowChange::Kind::Delete, m_idBase + row, {}});
    UndoStep step;
    step.kind = RowChange::Kind::Delete;
    step.row = row;
    step.orderPos = orderPos;
    m_undo.push_back(std::move(step));
}

void ClientTable::recordReplace(ColumnStore previous, std::vector<uint32_t> previousOrder,
                                uint64_t previousIdBase)
{
    // An Empty change has id 0 and no values; the undo step holds the whole earlier store, order
    // and id base.
    m_recording->rows.push_back(RowChange{RowChange::Kind::Empty, 0, {}});
    UndoStep step;
    step.kind = RowChange::Kind::Empty;
    step.store = std::move(previous);
    step.order = std::move(previousOrder);
    step.idBase = previousIdBase;
    m_undo.push_back(std::move(step));
    // Rows put in place of the old ones (SetData) are new rows.
    for (uint32_t row : m_order) {
        // Each row now present is recorded as an insert with its id and values, in index order.
        m_recording->rows.push_back(
            RowChange{RowChange::Kind::Insert, m_idBase + row, rowImage(row)});
    }
}

void ClientTable::RollBackRecording()
{
    // A pending edit is cancelled first, so no buffered row is posted afterwards.
    if (IsEditing()) Cancel();
    m_recording = nullptr;
    if (m_undo.empty()) return;
    // The current row is remembered by storage position; it is kept afterwards only if that
    // position is still stored.
    const uint32_t current = m_cur;
    for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it) {
        UndoStep& step = *it;
        // Flushing before each step puts rows still waiting in m_pending into m_order, so
        // positions can be looked up and changed.
        flushPending();
        switch (step.kind) {
        case RowChange::Kind::Insert:
            // Undone last first, so the row is the last stored one.
            m_order.erase(m_order.begin() + qsizetype(orderPosition(step.row)));
            // Cutting the store to step.row rows drops that row: with rows 0 to 9 and step.row 9,
            // 9 rows remain.
            m_store.resizeRows(step.row);
            break;
        case RowChange::Kind::Update:
            // The row leaves m_order, gets its earlier values back, then returns to the place it
            // had before the post moved it.
            m_order.erase(m_order.begin() + qsizetype(orderPosition(step.row)));
            for (int f = 0; f < m_store.fieldCount(); ++f)
                m_store.column(f).set(step.row, step.before[size_t(f)]);
            m_order.insert(m_order.begin() + qsizetype(step.orderPos), step.row);
            break;
        case RowChange::Kind::Delete:
            // A deleted row's values were never removed from the store; only its place in m_order
            // is given back.
            m_order.insert(m_order.begin() + qsizetype(step.orderPos), step.row);
            break;
        case RowChange::Kind::Empty:
            // Restoring the id base with the store brings back the ids the earlier rows had.
            m_store = std::move(step.store);
            m_order = std::move(step.order);
            m_idBase = step.idBase;
            break;
        }
    }
    m_undo.clear();
    // Both counters grow as for any other change of the rows.
    ++m_changeCount;
    ++m_generation;
    rebuildView();
    m_cur = current < m_store.rowCount() ? current : UINT32_MAX;
    m_posValid = false;
    ensurePos();
    // When the remembered row is gone or not visible, the first visible row becomes current, or
    // none when nothing is visible.
    setPos(m_pos >= 0 ? m_pos : (view().empty() ? -1 : 0));
    notifyData();
    notifyCurrent();
}

void ClientTable::moveTo(uint64_t rowId)
{
    // Ids map to storage positions by subtracting m_idBase: with base 100 and 5 stored rows only
    // ids 100 to 104 pass.
    if (rowId < m_idBase || rowId - m_idBase >= m_store.rowCount())
        doesNotFit(m_name, QStringLiteral("行 %1 がありません").arg(rowId));
    m_cur = uint32_t(rowId - m_idBase);
    m_posValid = false;
    ensurePos();
    // A stored row that ensurePos cannot find among the visible rows is refused.
    if (m_pos < 0) doesNotFit(m_name, QStringLiteral("行 %1 は削除されています").arg(rowId));
    setPos(m_pos);
}

void ClientTable::ApplyChange(const RowChange& change)
{
    requireActive();
    // checkBrowse posts any pending row first, so the change starts from Browse.
    checkBrowse();
    const bool withValues =
        change.kind == RowChange::Kind::Insert || change.kind == RowChange::Kind::Update;
    // Insert and Update must bring one value per field before anything is touched.
    if (withValues && change.values.size() != size_t(m_store.fieldCount()))
        doesNotFit(m_name, QStringLiteral("項目の数が違います"));
    switch (change.kind) {
    case RowChange::Kind::Insert:
        // Inserts must come in id order: with base 0 and 7 stored rows only id 7 fits.
        if (change.row != NextRowId())
            doesNotFit(m_name, QStringLiteral("新しい行の番号 %1 が %2 ではありません")
                                   .arg(change.row).arg(NextRowId()));
        // Replaying through Append, Edit, Post and Delete sends the usual signals and records the
        // change when recording.
        Append();
        // The buffer is replaced whole by the recorded values, in field order.
        m_buffer = change.values;
        Post();
        break;
    case RowChange::Kind::Update:
        moveTo(change.row);
        Edit();
        m_buffer = change.values;
        Post();
        break;
    case RowChange::Kind::Delete:
        moveTo(change.row);
        Delete();
        break;
    case RowChange::Kind::Empty:
        EmptyDataSet();
        break;
    }
}

}  // namespace krb

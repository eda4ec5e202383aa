#pragma once

#include "data/change_set.h"
#include "data/column_store.h"
#include "data/data_packet.h"
#include "data/table_error.h"
#include "data/table_field.h"

#include <QObject>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

namespace krb {

// An in-memory table of declared, typed fields with a current row: the main tables,
// every screen's working tables and every query result.
//
// Rows are stored column by column (ColumnStore); the table keeps the live rows'
// storage positions in index order, so deleting and re-sorting never move the values
// themselves. A row being edited or appended lives in a buffer until Post.
//
// Changes are announced through signals so bound controls and grid models can follow;
// between DisableControls and EnableControls they are held back and announced once.
class ClientTable : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    struct Bookmark
    {
        uint32_t row = UINT32_MAX;
        quint64 generation = 0;
    };
    using FilterFn = std::function<bool(const ClientTable&)>;

    explicit ClientTable(QObject* parent = nullptr);
    ClientTable(const QString& name, const FieldDefs& fields, QObject* parent = nullptr);
    ~ClientTable() override;

    const QString& Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

    // The declared fields: what CreateDataSet creates and what a loaded file must hold.
    void SetDeclaredFields(const FieldDefs& fields) { m_declared = fields; }
    const FieldDefs& DeclaredFields() const { return m_declared; }

    void CreateDataSet();
    void EmptyDataSet();
    void Close();
    bool Active() const { return m_state != State::Inactive; }
    State TableState() const { return m_state; }
    bool IsEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    // Replaces fields and rows with the file's. Raises TableError (Kind::File) when the
    // file is missing, unreadable, damaged, or holds fields other than the declared
    // ones; the table is then left as it was.
    void LoadFromFile(const QString& path);
    // Replaces fields and rows as a load does: the rows are a new generation whose ids
    // start at 0 in the given order. The fields must be the declared ones.
    void LoadRows(ColumnStore rows);
    // Writes all rows in index order, replacing the file atomically; raises TableError
    // (Kind::File) when it cannot, leaving the previous file in place. The file carries
    // generation.
    void SaveToFile(const QString& path, const TableGeneration& generation = {});
    // The generation of the file the rows were last loaded from (null when created).
    const TableGeneration& LoadedGeneration() const { return m_loadedGeneration; }

    // All rows (filtered or not) in index order.
    DataPacket GetData();
    void SetData(const DataPacket& packet);

    int RecordCount() const;
    int RecNo() const;  // 1-based position in the visible rows; 0 when there are none
    void SetRecNo(int recNo);
    bool IsEmpty() const { return RecordCount() == 0; }

    // Field names separated by ";" (a trailing ";" is ignored); empty: insertion order.
    void SetIndexFieldNames(const QString& names);
    const QString& IndexFieldNames() const { return m_indexNames; }
    // The fields the rows are actually ordered by. Setting an index that is a leading
    // part of the current one keeps the finer order (rows with equal leading fields stay
    // ordered by the rest), so this may name more fields than IndexFieldNames.
    QStringList OrderFieldNames() const;

    // Exact, case-sensitive match on one field or on several ("a;b", one value each).
    bool Locate(const QString& names, const QVariantList& values);
    bool Locate(const QString& name, const QVariant& value)
    {
        return Locate(name, QVariantList{value});
    }

    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }

    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    Field FieldByName(const QString& name);  // raises TableError when absent
    Field FindField(const QString& name);    // invalid Field when absent
    int FieldCount() const { return Active() ? m_store.fieldCount() : 0; }
    Field Fields(int index);
    const FieldDefs& ActiveFields() const { return m_store.fields(); }

    Bookmark GetBookmark() const;
    bool GotoBookmark(const Bookmark& bookmark);

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    void SetOnFilterRecord(FilterFn filter);
    void SetFiltered(bool filtered);
    bool Filtered() const { return m_filtered; }

    // Direct read access for the queries and the file codec: the stored columns and
    // the storage positions of the live rows in index order.
    const ColumnStore& Store() const { return m_store; }
    const std::vector<uint32_t>& Order() const
    {
        flushPending();
        return m_order;
    }
    // Grows with every change of the rows (post, delete, empty, load, SetData), so a
    // caller can tell whether a table changed since it last looked.
    quint64 ChangeCount() const { return m_changeCount; }

    // ---- change recording (client_table_changes.cpp) ----
    // While recording, every posted insert and edit, every delete and every emptying or
    // replacing of the rows is added to *into, with what it takes to undo it.
    void StartRecording(TableChanges* into);
    // Ends recording and keeps the changes.
    void StopRecording();
    // Undoes every change since StartRecording (a pending edit is cancelled) and ends
    // recording.
    void RollBackRecording();
    bool Recording() const { return m_recording != nullptr; }
    // Applies a recorded change to the rows it was recorded on. Raises TableError
    // (Kind::State) when it does not fit them: an insert whose id is not the next one, a
    // row that does not exist, values for another field list.
    void ApplyChange(const RowChange& change);
    // The id the next new row takes (see RowChange).
    uint64_t NextRowId() const { return m_idBase + m_store.rowCount(); }

    // Storage positions of the rows a filter lets through (all rows when unfiltered),
    // in index order: what navigation and grids see.
    const std::vector<uint32_t>& VisibleRows() const { return view(); }
    // Storage position of the current row; UINT32_MAX when there is none.
    uint32_t CurrentRow() const;

signals:
    void structureChanged();
    void dataChanged();
    void currentChanged();
    void stateChanged();
    void fieldChanged(int fieldIndex);

private:
    friend class Field;
    // What undoes one recorded change.
    struct UndoStep
    {
        RowChange::Kind kind = RowChange::Kind::Insert;
        uint32_t row = UINT32_MAX;        // Insert, Update, Delete
        size_t orderPos = 0;              // Update, Delete: its place in m_order before
        std::vector<CellValue> before;    // Update
        ColumnStore store;                // Empty: the rows before
        std::vector<uint32_t> order;      // Empty
        uint64_t idBase = 0;              // Empty
    };

    // Change recording.
    void recordPost(bool inserting, uint32_t row, size_t orderPosBefore,
                    std::vector<CellValue> before);
    void recordDelete(uint32_t row, size_t orderPos);
    void recordReplace(ColumnStore previous, std::vector<uint32_t> previousOrder,
                       uint64_t previousIdBase);
    size_t orderPosition(uint32_t row) const;  // place of a live row in m_order
    std::vector<CellValue> rowImage(uint32_t row) const;
    void moveTo(uint64_t rowId);               // current row by id; raises when absent

    // Field access, used by Field.
    const FieldDef& def(int field) const { return m_store.fields()[field]; }
    CellValue read(int field) const;
    void write(int field, CellValue value);

    void requireActive() const;
    void requireEditing() const;
    void checkBrowse();  // posts a pending row
    // firstLoad: the rows are a new generation (created or loaded) whose ids start at 0.
    void replaceStore(ColumnStore store, bool keepIndex, bool firstLoad = false);
    void rebuildOrder();
    void rebuildView();
    const std::vector<uint32_t>& view() const
    {
        flushPending();
        return m_filtered ? m_view : m_order;
    }
    void flushPending() const;
    void ensurePos() const;
    bool passesFilter(uint32_t row) const;
    size_t sortedPosition(uint32_t row) const;  // where row belongs in m_order
    int compareIndexed(uint32_t a, uint32_t b) const;
    bool isSortedByIndex(const std::vector<uint32_t>& rows) const;
    bool storageOrderIsIndexOrder() const;
    void commitBuffer();
    void setPos(int pos);
    void notifyData();
    void notifyCurrent();
    void notifyStructure();

    QString m_name;
    FieldDefs m_declared;
    ColumnStore m_store;
    // Live rows in index order. Rows appended to an indexed table wait in m_pending and
    // are merged in one pass when the order is next needed, so a burst of appends to a
    // large table does not move the whole order once per row.
    mutable std::vector<uint32_t> m_order;
    mutable std::vector<uint32_t> m_pending;
    std::vector<uint32_t> m_view;
    uint32_t m_cur = UINT32_MAX;   // storage position of the current row
    mutable int m_pos = -1;        // its place in view(), valid when m_posValid
    mutable bool m_posValid = true;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Inactive;
    std::vector<CellValue> m_buffer;
    uint32_t m_editRow = UINT32_MAX;  // storage position being edited
    uint32_t m_curBeforeInsert = UINT32_MAX;
    QString m_indexNames;
    std::vector<int> m_indexFields;
    bool m_filtered = false;
    FilterFn m_filter;
    uint32_t m_filterRow = UINT32_MAX;  // row shown to the filter callback
    int m_disableCount = 0;
    bool m_pendingData = false;
    bool m_pendingCurrent = false;
    bool m_pendingStructure = false;
    quint64 m_generation = 1;
    quint64 m_changeCount = 0;
    TableGeneration m_loadedGeneration;
    uint64_t m_idBase = 0;                 // id of storage row 0
    TableChanges* m_recording = nullptr;
    std::vector<UndoStep> m_undo;
    QStringList m_knownOrder;  // fields the stored rows were loaded in order of
    quint64 m_knownOrderAt = 0;  // m_changeCount when they were loaded
};

}  // namespace krb

/*
 * Presents a ClientTable as a read-only Qt table model. setTable connects the table's signals:
 * changes of structure and data trigger reload(), which resets the model and finds each column's
 * field again by name, and moves of the current row become currentRowChanged. Model rows map to
 * stored rows in one of two ways: through the table's own order, read live, or through a list
 * collected by walking the filtered table. storedRow() hides which one applies. The m_collecting
 * flag silences the table's signals while that walk moves the table's cursor.
 */
#include "shell/client_table_model.h"

#include "data/column_store.h"
#include "data/currency.h"
#include "data/table_field.h"

namespace krb {

ClientTableModel::ClientTableModel(QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void ClientTableModel::setTable(ClientTable* table)
{
    for (const auto& c : std::as_const(m_connections)) disconnect(c);
    m_connections.clear();
    m_table = table;
    if (table) {
        m_connections << connect(table, &ClientTable::structureChanged, this,
                                 &ClientTableModel::reload)
                      << connect(table, &ClientTable::dataChanged, this,
                                 &ClientTableModel::reload)
                      << connect(table, &ClientTable::currentChanged, this,
                                 &ClientTableModel::tableCurrentChanged)
                      << connect(table, &QObject::destroyed, this, [this] {
                          // The QPointer already reads null here. Resetting through
                          // setTable(nullptr) drops the connections and leaves an empty model.
                          m_table = nullptr;
                          setTable(nullptr);
                      });
    }
    reload();
}

void ClientTableModel::reload()
{
    // Walking the table in collectFilteredRows moves its cursor and can signal back into reload.
    // This guard stops that from resetting a model that is already mid-reset.
    if (m_collecting) return;
    beginResetModel();
    // A column whose field the table lacks keeps -1 and shows empty cells.
    m_fieldIndex.assign(size_t(m_columns.size()), -1);
    m_filteredRows.clear();
    m_useOrder = true;
    if (m_table && m_table->Active()) {
        for (qsizetype c = 0; c < m_columns.size(); ++c)
            m_fieldIndex[size_t(c)] = m_table->Store().fieldIndex(m_columns[c].field);
        if (m_table->Filtered()) collectFilteredRows();
    }
    endResetModel();
}

// The table keeps its filtered view to itself, so the visible rows are gathered by
// walking it. Walking would post a pending row, so while one is being edited the model
// keeps showing the unfiltered order until the row is posted.
void ClientTableModel::collectFilteredRows()
{
    if (m_table->IsEditing()) return;
    m_useOrder = false;
    m_collecting = true;
    // The bookmark restores the table's current row after the walk, so viewing a filter does not
    // move it.
    const auto mark = m_table->GetBookmark();
    m_table->DisableControls();
    for (m_table->First(); !m_table->Eof(); m_table->Next())
        m_filteredRows.push_back(m_table->CurrentRow());
    m_table->GotoBookmark(mark);
    m_table->EnableControls();
    m_collecting = false;
}

void ClientTableModel::tableCurrentChanged()
{
    if (m_collecting) return;
    emit currentRowChanged(currentRow());
}

int ClientTableModel::currentRow() const
{
    // A row being inserted is not in the model yet, so there is no model row for it.
    if (!m_table || !m_table->Active() || m_table->TableState() == ClientTable::State::Insert)
        return -1;
    // RecNo is 1-based, so RecNo 3 is model row 2. A record number past the model's rows gives -1.
    const int row = m_table->RecNo() - 1;
    return row < rowCount() ? row : -1;
}

void ClientTableModel::setCurrentRow(int row)
{
    if (!m_table || !m_table->Active() || row < 0 || row >= rowCount()) return;
    // Skipping an unchanged row avoids moving the table's cursor, and firing its signals, for
    // nothing.
    if (row == currentRow()) return;
    m_table->SetRecNo(row + 1);
}

uint32_t ClientTableModel::storedRow(int row) const
{
    // Unfiltered, model row r is Order()[r]; filtered, it is the r-th row met while walking the
    // table.
    return m_useOrder ? m_table->Order()[size_t(row)] : m_filteredRows[size_t(row)];
}

int ClientTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_table || !m_table->Active()) return 0;
    return int(m_useOrder ? m_table->Order().size() : m_filteredRows.size());
}

int ClientTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

WorkRowStyle ClientTableModel::workRowStyle(int row) const
{
    if (row < 0 || row >= rowCount()) return {};
    return DrawWorkRowStyle(*m_table, storedRow(row));
}

QVariant ClientTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int field = m_fieldIndex[size_t(index.column())];
    if (field < 0) return {};
    switch (role) {
    case Qt::DisplayRole:
        return formattedCellText(*m_table, field, storedRow(index.row()),
                                 m_columns[index.column()].displayFormat);
    case Qt::TextAlignmentRole: {
        const Qt::Alignment given = m_columns[index.column()].alignment;
        // A column's own alignment wins; the field's type decides only when none is given.
        if (given.toInt() != 0) return int(given);
        const FieldType type = m_table->Store().fields()[field].type;
        const bool numeric = type == FieldType::Integer || type == FieldType::Currency
            || type == FieldType::Float;
        return int((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant ClientTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const GridColumn& column = m_columns[section];
    if (role == Qt::DisplayRole) return column.title;
    if (role == Qt::TextAlignmentRole) return int(column.titleAlignment);
    return {};
}

Qt::ItemFlags ClientTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    // There is no ItemIsEditable, so the grid only shows and selects.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace krb

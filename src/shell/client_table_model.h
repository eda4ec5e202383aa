#pragma once

#include "data/cell_text.h"
#include "data/client_table.h"
#include "data/work_rows.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

#include <vector>

namespace krb {

// A read-only grid model over a ClientTable, showing chosen fields as columns in the
// table's order (its filter respected). It follows the table: changes of rows or fields
// reset the model, a move of the table's current row is announced by currentRowChanged.
// Rows being appended or edited show once they are posted.
class ClientTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct GridColumn
    {
        QString field;
        QString title;
        Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        // Cells: none given puts numbers right and everything else left.
        Qt::Alignment alignment = {};
        // "#,##0" or "#" for numbers (see DbEdit); empty shows the plain value.
        QString displayFormat = {};
    };

    explicit ClientTableModel(QList<GridColumn> columns, QObject* parent = nullptr);

    // Binds the model to a table (nullptr: none). The table must outlive the binding.
    void setTable(ClientTable* table);
    ClientTable* table() const { return m_table; }
    const QList<GridColumn>& columns() const { return m_columns; }

    // The table's current row as a model row; -1 when it has none.
    int currentRow() const;
    // Moves the table's current row.
    void setCurrentRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The value of a stored row's field as the grid shows it (see data/cell_text.h).
    static QString cellText(const ClientTable& table, int field, uint32_t storedRow)
    {
        return krb::cellText(table, field, storedRow);
    }
    static QString formattedCellText(const ClientTable& table, int field, uint32_t storedRow,
                                     const QString& format)
    {
        return krb::formattedCellText(table, field, storedRow, format);
    }

    // How a row is painted by the working-row rule (DrawWorkRowStyle), read from the
    // row itself so painting never moves the table's cursor.
    WorkRowStyle workRowStyle(int row) const;

signals:
    void currentRowChanged(int row);

private:
    void reload();
    void tableCurrentChanged();
    uint32_t storedRow(int row) const;
    void collectFilteredRows();

    QList<GridColumn> m_columns;
    QPointer<ClientTable> m_table;
    std::vector<int> m_fieldIndex;        // per column; -1 when the table lacks the field
    bool m_useOrder = true;               // unfiltered: read the table's own order live
    std::vector<uint32_t> m_filteredRows;  // filtered: the visible rows, collected on reset
    bool m_collecting = false;
    QList<QMetaObject::Connection> m_connections;
};

}  // namespace krb

/*
 * Fills a read-only drop-down from a list table's visible rows and keeps a parallel list of keys,
 * one per item. Its shown item follows either a bound data field or the list table's current row.
 * setListSource and setDataField each drop their old connections, connect to the new table's
 * change signals and resync at once. rebuildItems and syncSelection share m_syncing, so a resync
 * that arrives while items are being rebuilt or the index is being set is skipped.
 */
#include "shell/db_lookup_combo.h"

#include "data/client_table.h"
#include "shell/client_table_model.h"

namespace krb {

DbLookupCombo::DbLookupCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // activated is emitted only for a user's choice, not for setCurrentIndex, so syncing the shown
    // item never writes back into the data field.
    connect(this, &QComboBox::activated, this, &DbLookupCombo::choose);
}

void DbLookupCombo::setListSource(ClientTable* list, const QString& listField,
                                  const QString& keyField)
{
    // Dropping the old connections first stops a previous list table from still rebuilding this
    // combo.
    for (const auto& c : std::as_const(m_listConnections)) disconnect(c);
    m_listConnections.clear();
    m_list = list;
    m_listField = listField;
    m_keyField = keyField.isEmpty() ? listField : keyField;
    if (list) {
        m_listConnections
            << connect(list, &ClientTable::structureChanged, this, &DbLookupCombo::rebuildItems)
            << connect(list, &ClientTable::dataChanged, this, &DbLookupCombo::rebuildItems)
            << connect(list, &ClientTable::currentChanged, this, &DbLookupCombo::syncSelection);
    }
    rebuildItems();
}

void DbLookupCombo::setDataField(ClientTable* table, const QString& fieldName)
{
    for (const auto& c : std::as_const(m_dataConnections)) disconnect(c);
    m_dataConnections.clear();
    m_data = table;
    m_dataField = fieldName;
    if (table) {
        // The shown item is worked out again whenever the data table changes shape, data, current
        // row or state, or when a field's value changes.
        for (auto signal : {&ClientTable::structureChanged, &ClientTable::dataChanged,
                            &ClientTable::currentChanged, &ClientTable::stateChanged})
            m_dataConnections << connect(table, signal, this, &DbLookupCombo::syncSelection);
        m_dataConnections << connect(table, &ClientTable::fieldChanged, this,
                                     [this] { syncSelection(); });
    }
    syncSelection();
}

// Items are read from the stored rows, so filling the list never moves its cursor.
void DbLookupCombo::rebuildItems()
{
    m_syncing = true;
    clear();
    m_keys.clear();
    // An inactive or editing list table leaves both the items and m_keys empty, so syncSelection
    // can find no index.
    if (m_list && m_list->Active() && !m_list->IsEditing()) {
        const int shown = m_list->Store().fieldIndex(m_listField);
        const int key = m_list->Store().fieldIndex(m_keyField);
        Q_ASSERT(shown >= 0 && key >= 0);
        QStringList items;
        // Items and keys are filled in the same order, so item i's key is m_keys[i].
        for (uint32_t row : m_list->VisibleRows()) {
            items << ClientTableModel::cellText(*m_list, shown, row);
            m_keys << ClientTableModel::cellText(*m_list, key, row);
        }
        addItems(items);
    }
    m_syncing = false;
    // clear() dropped the current item, so it is chosen again from the rebuilt keys.
    syncSelection();
}

void DbLookupCombo::syncSelection()
{
    if (m_syncing) return;
    m_syncing = true;
    int index = -1;
    if (m_data) {
        const Field f = m_data->FindField(m_dataField);
        // No matching key gives -1, so no item is shown. With duplicate keys, the first matching
        // item is shown.
        if (f.isValid()) index = m_keys.indexOf(f.AsString());
    } else if (m_list && m_list->Active() && m_list->TableState() != ClientTable::State::Insert) {
        // RecNo is 1-based, so record 3 gives item 2. A row being inserted has no item yet, so
        // Insert is excluded.
        index = m_list->RecNo() - 1;
    }
    // If the index is past the end, nothing is shown. For example, RecNo 1 with no items left
    // gives index 0, which is not below a count of 0.
    setCurrentIndex(index < count() ? index : -1);
    m_syncing = false;
}

void DbLookupCombo::choose(int row)
{
    if (row < 0 || !m_list) return;
    // Item rows are 0-based and record numbers 1-based, so item 0 selects record 1.
    m_list->SetRecNo(row + 1);
    if (m_data) {
        const Field f = m_data->FindField(m_dataField);
        Q_ASSERT(f.isValid());
        // Edit is called only when the data table is not already editing.
        if (!m_data->IsEditing()) m_data->Edit();
        f.SetAsString(m_keys.value(row));
    }
    // chosen is emitted whether or not a data field is bound.
    emit chosen(row);
}

}  // namespace krb

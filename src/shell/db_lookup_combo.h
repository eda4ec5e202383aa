#pragma once

#include <QComboBox>
#include <QList>
#include <QPointer>

namespace krb {

class ClientTable;

// A drop-down list over the rows of a list table, showing one of its fields.
//
// Choosing an item makes that row the list table's current row. When a data field is
// bound, the choice also writes the row's key into that field (the data table is put
// into Edit first), and the shown item follows the field's value: the item whose key
// equals it, or none. Without a data field the shown item follows the list table's
// current row. The items follow the list table's rows.
class DbLookupCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit DbLookupCombo(QWidget* parent = nullptr);

    // listField is shown; keyField (listField when empty) is what a choice writes.
    void setListSource(ClientTable* list, const QString& listField,
                       const QString& keyField = {});
    void setDataField(ClientTable* table, const QString& fieldName);

    ClientTable* listTable() const { return m_list; }
    ClientTable* dataTable() const { return m_data; }
    // The key of each item, in item order.
    const QStringList& keys() const { return m_keys; }

signals:
    // The user chose the item at row (0-based in the list table's visible rows).
    void chosen(int row);

private:
    void rebuildItems();
    void syncSelection();
    void choose(int row);

    QPointer<ClientTable> m_list;
    QString m_listField;
    QString m_keyField;
    QPointer<ClientTable> m_data;
    QString m_dataField;
    QStringList m_keys;
    bool m_syncing = false;
    QList<QMetaObject::Connection> m_listConnections;
    QList<QMetaObject::Connection> m_dataConnections;
};

}  // namespace krb

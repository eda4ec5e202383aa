#pragma once

#include "data/column_store.h"

#include <memory>

namespace krb {

// A table's field list and all its rows as one value: the unit of every data-service
// request and result. Copies behave as independent values (the rows are immutable
// and shared between copies until a table takes them over with SetData).
class DataPacket
{
public:
    DataPacket();
    explicit DataPacket(ColumnStore store);

    const FieldDefs& fields() const { return m_store->fields(); }
    int rowCount() const { return int(m_store->rowCount()); }
    bool isEmpty() const { return m_store->fieldCount() == 0; }
    const ColumnStore& store() const { return *m_store; }

private:
    std::shared_ptr<const ColumnStore> m_store;
};

}  // namespace krb

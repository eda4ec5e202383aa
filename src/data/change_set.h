#pragma once

#include "data/column_store.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace krb {

// One change of one row. A row's identity is its table's row id: rows loaded from a file
// are numbered 0, 1, ... in file order and each new row takes the next number; emptying a
// table continues the numbering after the emptied rows, so within one loaded generation of
// the tables an id is never given twice.
struct RowChange
{
    enum class Kind : uint8_t {
        Insert = 1,  // a new row with id `row` and the values
        Update = 2,  // the row's whole new image
        Delete = 3,
        Empty = 4,   // every row deleted at once; `row` and values unused
    };
    Kind kind = Kind::Insert;
    uint64_t row = 0;
    std::vector<CellValue> values;  // Insert and Update: one per field, in field order

    bool operator==(const RowChange&) const = default;
};

// What one request changed in one table, in the order it happened.
struct TableChanges
{
    QString table;  // the table's name (cdsMainKaiin ...)
    std::vector<RowChange> rows;

    bool operator==(const TableChanges&) const = default;
};

// What one request changed: per table touched, its row changes in order. The unit of
// durability: it is written whole or not at all, and applying it to the tables it was
// recorded on gives the tables the request left behind.
class ChangeSet
{
public:
    bool isEmpty() const;
    const std::vector<TableChanges>& tables() const { return m_tables; }
    // The changes of table, added when absent.
    TableChanges& changesOf(const QString& table);
    // Table names in order of their first change.
    QStringList tableNames() const;

    // Self-describing bytes (each value carries its kind) and back. decode raises
    // TableError (Kind::File) on anything it cannot read whole.
    QByteArray encode() const;
    static ChangeSet decode(const QByteArray& bytes);

    bool operator==(const ChangeSet&) const = default;

private:
    std::vector<TableChanges> m_tables;
};

bool operator==(const CellValue& a, const CellValue& b);

// Receives each request's change set before the request's answer is given. Raises
// TableError when it cannot keep it; the request is then undone.
class ChangeSink
{
public:
    virtual ~ChangeSink() = default;
    virtual void commit(const ChangeSet& changes) = 0;
};

}  // namespace krb

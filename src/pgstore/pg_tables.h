#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace krb {

class ClientTable;
class MainTables;
class PgConnection;
struct TableLayout;

// Where each row of a loaded table lives in the database: rows loaded get ids 0, 1, ...
// in `row_no` order, so a row id below the loaded count maps to the loaded row's row_no
// and later ids follow the largest row_no one to one.
class RowNumbers
{
public:
    void reset(std::vector<int64_t> loaded);
    int64_t rowNo(uint64_t rowId) const;

private:
    std::vector<int64_t> m_loaded;
    int64_t m_next = 0;  // the row_no of the first id past the loaded rows
};

namespace pgtables {

// Loads one table (COPY in text form, in row_no order) with its index set; *rows gets
// where its rows are. Raises StoreError.
void load(PgConnection& conn, const TableLayout& layout, ClientTable& table, RowNumbers* rows);
// Every table, created empty first; rows[i] for fileTables()[i].
void loadAll(PgConnection& conn, MainTables& tables, std::vector<RowNumbers>& rows);

// Appends the table's rows in index order (row_no 0, 1, ...) with COPY. Raises StoreError.
void write(PgConnection& conn, const TableLayout& layout, ClientTable& table);

// A table's rows in index order as COPY lines, for a checksum that is the same whichever
// side the rows came from.
QByteArray checksum(ClientTable& table);

}  // namespace pgtables

}  // namespace krb

/*
 * Moves table rows between ClientTable column stores and PostgreSQL using COPY in text form, and
 * maps row ids to row_no values. load streams a table's rows in row_no order, splits each line at
 * its tabs, parses each field into the column store, and records each loaded row's row_no in
 * RowNumbers. loadAll does the same for every table under one read-only snapshot. write and
 * checksum both walk a table in its index order and build identical COPY lines numbered 0, 1, and
 * so on. A table that is written and then loaded back therefore hashes the same.
 */
#include "pgstore/pg_tables.h"

#include "data/client_table.h"
#include "data/main_tables.h"
#include "data/table_store.h"
#include "pgstore/pg_connection.h"
#include "pgstore/pg_schema.h"
#include "pgstore/pg_values.h"

#include <QCryptographicHash>

#include <charconv>

namespace krb {

void RowNumbers::reset(std::vector<int64_t> loaded)
{
    m_loaded = std::move(loaded);
    // Example: loaded row_nos 0, 3 and 7 give m_next 8, so row id 3 maps to 8 and row id 5 maps to
    // 10. With nothing loaded, every id maps to itself.
    m_next = m_loaded.empty() ? 0 : m_loaded.back() + 1;
}

int64_t RowNumbers::rowNo(uint64_t rowId) const
{
    return rowId < m_loaded.size() ? m_loaded[size_t(rowId)]
                                   : m_next + int64_t(rowId - m_loaded.size());
}

namespace pgtables {

namespace {

[[noreturn]] void badLine(const TableLayout& layout, uint32_t row)
{
    // The row is reported counting from 1, so the row at index 0 appears as row 1.
    throw StoreError(QStringLiteral("ORA22P02"),
                     QStringLiteral("データベースの表 %1 の %2 行目が読めません。")
                         .arg(pgschema::tableName(layout))
                         .arg(row + 1));
}

// One data line of the table's rows in index order.
QByteArray copyLine(const ColumnStore& store, uint32_t row, qint64 rowNo)
{
    // Example: row_no 5 with an Integer field holding 12 and a null Text field gives 5, a tab, 12,
    // a tab, \N, and a newline.
    QByteArray line = QByteArray::number(rowNo);
    for (int f = 0; f < store.fieldCount(); ++f) {
        line += '\t';
        pgvalue::appendCopyValue(line, store.fields()[f].type, store.column(f).get(row));
    }
    line += '\n';
    return line;
}

// The value of field f of a data line (COPY's text form, escapes not yet undone).
CellValue parsed(const TableLayout& layout, int f, uint32_t row, const char* p, int n)
{
    const FieldType type = layout.fields[f].type;
    CellValue v;
    bool ok = false;
    // Only a field that contains a backslash is copied and unescaped; all other fields are parsed
    // in place.
    if (memchr(p, '\\', size_t(n))) {
        const QByteArray plain = pgvalue::unescapeCopy(p, n);
        ok = pgvalue::parse(type, plain.constData(), int(plain.size()), &v);
    } else {
        ok = pgvalue::parse(type, p, n, &v);
    }
    if (!ok) badLine(layout, row);
    return v;
}

// Gives row the value of the row before it.
void repeatPrevious(Column& column, uint32_t row)
{
    switch (column.type()) {
    // A Text column holds ids, so the previous row's id is copied rather than its text.
    case FieldType::Text: column.ids()[row] = column.ids()[row - 1]; break;
    case FieldType::Integer: column.ints()[row] = column.ints()[row - 1]; break;
    case FieldType::DateTime:
    case FieldType::Currency: column.longs()[row] = column.longs()[row - 1]; break;
    case FieldType::Float: column.doubles()[row] = column.doubles()[row - 1]; break;
    }
    // Nullness is copied as well, so a repeated \N stays null.
    column.setNull(row, column.isNull(row - 1));
}

}  // namespace

void load(PgConnection& conn, const TableLayout& layout, ClientTable& table, RowNumbers* rows)
{
    ColumnStore store(layout.fields);
    std::vector<int64_t> rowNos;
    const int fields = store.fieldCount();
    // Each field's text in the row before: neighbouring rows (the lines of one slip, the
    // slips of one day) mostly repeat their values, which then need no parsing.
    std::vector<std::string> previous(size_t(std::max(fields, 0)));
    conn.copyOut("COPY (SELECT " + pgschema::columnList(layout) + " FROM "
                     + quotedName(pgschema::tableName(layout)) + " ORDER BY row_no) TO STDOUT",
                 [&](const char* line, int length) {
                     const uint32_t row = store.appendRow();
                     const char* end = line + length;
                     const char* p = line;
                     // f of -1 stands for the row_no column, which comes before the fields.
                     for (int f = -1; f < fields; ++f) {
                         const char* tab =
                             static_cast<const char*>(memchr(p, '\t', size_t(end - p)));
                         const char* stop = tab ? tab : end;
                         // A tab must follow every column except the last, and the last must have
                         // none, so a line with too few or too many columns is refused.
                         if ((f + 1 < fields) != (tab != nullptr)) badLine(layout, row);
                         const int n = int(stop - p);
                         if (f < 0) {
                             int64_t rowNo = 0;
                             // row_no must be a decimal number that fills the whole column. The
                             // values are kept in the order they arrive, which is row_no order.
                             if (std::from_chars(p, stop, rowNo).ptr != stop) badLine(layout, row);
                             rowNos.push_back(rowNo);
                         } else {
                             std::string& before = previous[size_t(f)];
                             // When a field's raw text equals the text in the row before, the
                             // value is copied from that row instead of parsed. Row 0 has no row
                             // before it.
                             if (row > 0 && before.size() == size_t(n)
                                 && memcmp(before.data(), p, size_t(n)) == 0) {
                                 repeatPrevious(store.column(f), row);
                             } else {
                                 before.assign(p, size_t(n));
                                 // \N is COPY's null, so the cell is not set. The raw text is
                                 // still remembered, so a following \N is repeated as null.
                                 if (!(n == 2 && p[0] == '\\' && p[1] == 'N'))
                                     store.column(f).set(row, parsed(layout, f, row, p, n));
                             }
                         }
                         // After the last column this points one past end, which ends the line.
                         p = stop + 1;
                     }
                 });
    table.LoadRows(std::move(store));
    table.SetIndexFieldNames(layout.indexNames);
    if (rows) rows->reset(std::move(rowNos));
}

void loadAll(PgConnection& conn, MainTables& tables, std::vector<RowNumbers>& rows)
{
    tables.createAll();
    const QList<TableLayout> files = layouts::tableFiles();
    const QList<ClientTable*> fileTables = tables.fileTables();
    // One RowNumbers per table, replacing whatever rows held before.
    rows.assign(size_t(files.size()), RowNumbers());
    // One snapshot for all six tables.
    conn.exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    for (qsizetype i = 0; i < files.size(); ++i)
        load(conn, files[i], *fileTables[i], &rows[size_t(i)]);
    // The transaction only reads, so COMMIT just ends the snapshot.
    conn.exec("COMMIT");
}

void write(PgConnection& conn, const TableLayout& layout, ClientTable& table)
{
    const ColumnStore& store = table.Store();
    const std::vector<uint32_t>& order = table.Order();
    size_t next = 0;
    qint64 rowNo = 0;
    // row_no starts at 0 for every table, which is why toDatabase requires empty tables.
    conn.copyIn("COPY " + quotedName(pgschema::tableName(layout)) + " ("
                    + pgschema::columnList(layout) + ") FROM STDIN",
                [&] {
                    QByteArray chunk;
                    // Each call adds lines until the chunk reaches 1 MiB; the last line may take
                    // it past that size. Once every row has been sent, the call returns an empty
                    // chunk, which ends the COPY.
                    while (next < order.size() && chunk.size() < (1 << 20))
                        chunk += copyLine(store, order[next++], rowNo++);
                    return chunk;
                });
}

QByteArray checksum(ClientTable& table)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const ColumnStore& store = table.Store();
    qint64 rowNo = 0;
    for (const uint32_t row : table.Order()) hash.addData(copyLine(store, row, rowNo++));
    // Takes the first 16 hex digits of the SHA-256 over all the lines. Because the lines include
    // row_no, both the row order and the values change the result.
    return hash.result().toHex().left(16);
}

}  // namespace pgtables

}  // namespace krb

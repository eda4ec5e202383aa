// CSV import into each of the six tables: never crashes, and a CSV that was taken once is
// refused the second time for every table with a key (its rows are then duplicates).
#include "data/client_table.h"
#include "data/table_layouts.h"
#include "tools/row_rules.h"
#include "tools/table_csv.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace krb;
    if (size == 0) return 0;
    const QList<TableLayout> files = layouts::tableFiles();
    const TableLayout& layout = files[data[0] % files.size()];
    const QByteArray csv(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    ClientTable table(layout.tableName, layout.fields);
    table.CreateDataSet();
    table.SetIndexFieldNames(layout.indexNames);
    const RowRules rules(layout.tableName);
    const TableCsv::ImportResult first = TableCsv::append(table, csv, &rules);
    if (!first.ok()) {
        if (table.RecordCount() != 0) std::abort();  // refused whole
        return 0;
    }
    if (table.RecordCount() != first.rows) std::abort();
    (void)TableCsv::toCsv(table);
    if (first.rows > 0) {
        const TableCsv::ImportResult second = TableCsv::append(table, csv, &rules);
        if (second.ok() || table.RecordCount() != first.rows) std::abort();
    }
    return 0;
}

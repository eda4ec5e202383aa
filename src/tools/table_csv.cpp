/*
 * Converts tables to and from CSV. Export writes a header of field names, then each row's string
 * values, through CsvCodec. Import parses the whole CSV and maps header names to field indexes. It
 * loads every row into a scratch table of the same fields, optionally checks them with RowRules
 * against the target, and only then copies them into the target. importFile opens or creates the
 * table file from its layout, runs append, and saves the file at the generation it was loaded
 * with. Every refusal returns an ImportResult that carries the message, with rows left at 0.
 */
#include "tools/table_csv.h"

#include "data/client_table.h"
#include "data/csv_codec.h"
#include "data/table_layouts.h"
#include "platform/sjis.h"
#include "tools/row_rules.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>

#include <numeric>

namespace krb {

namespace {

// A failed result: rows stays 0 and error holds message, so ok() is false whenever the message is
// non-empty.
TableCsv::ImportResult refused(const QString& message)
{
    TableCsv::ImportResult r;
    r.error = message;
    return r;
}

QString lineField(int line, const QString& field)
{
    return QStringLiteral("%1 行目、項目 '%2': ").arg(line).arg(field);
}

}  // namespace

void TableCsv::loadTableFile(ClientTable& table, const QString& path)
{
    // Declared fields are set before the load, so a known file is read with its layout; an unknown
    // file gets an empty FieldDefs. Index names are applied only after the load, and only for a
    // known layout.
    const std::optional<TableLayout> layout = layouts::layoutForFile(path);
    table.SetDeclaredFields(layout ? layout->fields : FieldDefs{});
    table.LoadFromFile(path);
    if (layout) table.SetIndexFieldNames(layout->indexNames);
}

void TableCsv::write(ClientTable& table, QIODevice& out)
{
    // The header reuses the values list, which keeps count entries, so each data row overwrites
    // them in place; rows come in the order First/Next walks the table.
    const int count = table.FieldCount();
    QStringList values;
    for (int i = 0; i < count; ++i) values << table.Fields(i).FieldName();
    out.write(CsvCodec::encodeLine(values));
    for (table.First(); !table.Eof(); table.Next()) {
        for (int i = 0; i < count; ++i) values[i] = table.Fields(i).AsString();
        out.write(CsvCodec::encodeLine(values));
    }
}

QByteArray TableCsv::toCsv(ClientTable& table)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into bytes, which already holds the whole CSV when write returns.
    buffer.open(QIODevice::WriteOnly);
    write(table, buffer);
    return bytes;
}

TableCsv::ImportResult TableCsv::append(ClientTable& table, const QByteArray& csv,
                                        const RowRules* rules)
{
    const CsvCodec::ReadResult parsed = CsvCodec::read(csv);
    if (!parsed.ok()) return refused(parsed.error);
    // Only a CSV with no record at all is refused here; a header without data rows passes and
    // appends zero rows.
    if (parsed.records.isEmpty()) return refused(QStringLiteral("見出しの行がありません"));

    const CsvRecord& header = parsed.records.front();
    QList<int> columns;  // field index of each CSV column
    // Keyed by header name, so a name repeated in the header is refused rather than written twice
    // into one field.
    QHash<QString, int> seen;
    for (const QString& name : header.fields) {
        const Field f = table.FindField(name);
        if (!f) {
            return refused(QStringLiteral("%1 行目: 項目 '%2' はこの表にありません")
                               .arg(header.line)
                               .arg(name));
        }
        if (seen.contains(name)) {
            return refused(QStringLiteral("%1 行目: 項目 '%2' が二度あります")
                               .arg(header.line)
                               .arg(name));
        }
        seen.insert(name, f.Index());
        columns << f.Index();
    }

    // Every row is first taken into an empty table of the same fields, so a refused
    // value leaves the target as it was.
    ClientTable scratch(table.Name(), table.ActiveFields());
    // scratch has the target's active fields, so field indexes match in both tables; columns and
    // the copy loop below use the same index in each.
    scratch.CreateDataSet();
    // Record 0 is the header, so data starts at 1; messages use the line number carried by each
    // record.
    for (qsizetype r = 1; r < parsed.records.size(); ++r) {
        const CsvRecord& record = parsed.records[r];
        scratch.Append();
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const Field f = scratch.Fields(columns[c]);
            const QString& value = record.fields[c];
            // Only Text fields with a positive size get the length check, measured by
            // sjisByteLength: for a field of size 10 and a value of 12 bytes the message reads "12
            // バイト、最大 10 バイト".
            if (f.DataType() == FieldType::Text && f.Size() > 0) {
                const int bytes = sjisByteLength(value);
                if (bytes > f.Size()) {
                    return refused(lineField(record.line, f.FieldName())
                                   + QStringLiteral("長すぎます（%1 バイト、最大 %2 バイト）")
                                         .arg(bytes)
                                         .arg(f.Size()));
                }
            }
            // A TableError means the field cannot take the text; returning here drops scratch, so
            // the target gains no row.
            try {
                f.SetAsString(value);
            } catch (const TableError& e) {
                return refused(lineField(record.line, f.FieldName()) + e.message());
            }
        }
        scratch.Post();
    }
    if (rules) {
        // rows lists scratch rows 0..n-1 in record order, so a break at row b maps back to CSV
        // record b + 1.
        std::vector<uint32_t> rows(size_t(scratch.RecordCount()));
        std::iota(rows.begin(), rows.end(), 0u);
        // The target is passed so rows are also checked against what it already holds; the last
        // argument caps the breaks collected at one, the only one reported.
        const QList<RowRules::Break> breaks = rules->check(scratch, rows, &table, 1);
        if (!breaks.isEmpty()) {
            const RowRules::Break& b = breaks.front();
            // E.g. b.row 0 is record 1, the first data line under the header.
            return refused(lineField(parsed.records[b.row + 1].line, b.field) + b.problem);
        }
    }

    const int count = table.FieldCount();
    // Nulls in scratch are skipped, so those fields of the new target row stay as Append leaves
    // them.
    for (scratch.First(); !scratch.Eof(); scratch.Next()) {
        table.Append();
        for (int i = 0; i < count; ++i) {
            const Field src = scratch.Fields(i);
            if (!src.IsNull()) table.Fields(i).SetAsVariant(src.AsVariant());
        }
        table.Post();
    }
    ImportResult done;
    // Every scratch row was copied, so its count is the number of rows appended.
    done.rows = scratch.RecordCount();
    return done;
}

TableCsv::ImportResult TableCsv::importFile(const QString& path, const QByteArray& csv)
{
    ClientTable table;
    const bool exists = QFileInfo::exists(path);
    try {
        if (exists) {
            loadTableFile(table, path);
        } else {
            const std::optional<TableLayout> layout = layouts::layoutForFile(path);
            // A missing file can only be created when its name has a known layout supplying the
            // fields.
            if (!layout) {
                return refused(QStringLiteral("%1: ファイルがなく、項目も分からないため作れません")
                                   .arg(path));
            }
            table.SetDeclaredFields(layout->fields);
            table.CreateDataSet();
            table.SetIndexFieldNames(layout->indexNames);
        }
    } catch (const TableError& e) {
        return refused(e.message());
    }

    const std::optional<TableLayout> layout = layouts::layoutForFile(path);
    // The layout's table name selects the rules; an unknown file gets nullptr, so only the field
    // checks apply.
    const RowRules rules(layout ? layout->tableName : QString());
    ImportResult result = append(table, csv, layout ? &rules : nullptr);
    // A refusal returns before any save. An existing file that gained no rows is not rewritten,
    // while a new file is saved even with zero rows, which creates it.
    if (!result.ok() || (exists && result.rows == 0)) return result;
    try {
        // The rows were added to the generation the file holds; the folder's journal,
        // which has no record pending (see krbtool import), still fits it.
        table.SaveToFile(path, table.LoadedGeneration());
    } catch (const TableError& e) {
        return refused(e.message());
    }
    return result;
}

}  // namespace krb

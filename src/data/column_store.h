#pragma once

#include "data/column_memory.h"
#include "data/field_def.h"
#include "data/string_pool.h"
#include "data/table_generation.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

namespace krb {

// One value of any field type, used for edit buffers and comparisons. Text holds
// the string, Integer/Currency/DateTime the integer (currency raw, date-time as
// milliseconds of wall-clock time), Float the double.
struct CellValue
{
    bool null = true;
    int64_t i = 0;
    double f = 0;
    QString s;

    static CellValue ofText(QString t) { CellValue v; v.null = false; v.s = std::move(t); return v; }
    static CellValue ofInt(int64_t x) { CellValue v; v.null = false; v.i = x; return v; }
    static CellValue ofFloat(double x) { CellValue v; v.null = false; v.f = x; return v; }
};

// Wall-clock date-times are stored as milliseconds counted from the Julian day 0,
// free of any time zone.
int64_t dateTimeToMillis(const QDateTime& dt);
int64_t dateAndTimeToMillis(QDate date, QTime time);
QDateTime millisToDateTime(int64_t ms);
// The date and the time of day of stored milliseconds; no time zone is consulted.
std::pair<QDate, QTime> millisToDateAndTime(int64_t ms);

// The values of one field for every stored row.
class Column
{
public:
    explicit Column(FieldType type = FieldType::Text) : m_type(type) {}

    FieldType type() const { return m_type; }
    bool isNull(uint32_t row) const { return (m_nulls[row >> 6] >> (row & 63)) & 1u; }
    void setNull(uint32_t row, bool null)
    {
        const uint64_t bit = uint64_t(1) << (row & 63);
        if (null) m_nulls[row >> 6] |= bit; else m_nulls[row >> 6] &= ~bit;
    }

    void resize(uint32_t rows);  // new rows are null
    // After the file codec filled the vectors directly.
    void setLoadedRowCount(uint32_t rows) { m_rows = rows; }
    // Room for rows; the first `filling` are about to be written (large ones may take huge
    // pages).
    void reserve(uint32_t rows, uint32_t filling = 0);
    void clear();

    CellValue get(uint32_t row) const;
    void set(uint32_t row, const CellValue& v);

    // Raw access for the file codec, the queries and sorting.
    ColumnValues<uint32_t>& ids() { return m_ids; }
    const ColumnValues<uint32_t>& ids() const { return m_ids; }
    ColumnValues<int32_t>& ints() { return m_i32; }
    const ColumnValues<int32_t>& ints() const { return m_i32; }
    ColumnValues<int64_t>& longs() { return m_i64; }
    const ColumnValues<int64_t>& longs() const { return m_i64; }
    ColumnValues<double>& doubles() { return m_f64; }
    const ColumnValues<double>& doubles() const { return m_f64; }
    ColumnValues<uint64_t>& nullBits() { return m_nulls; }
    const ColumnValues<uint64_t>& nullBits() const { return m_nulls; }
    StringPool& pool() { return m_pool; }
    const StringPool& pool() const { return m_pool; }

    const QString& text(uint32_t row) const { return m_pool.at(m_ids[row]); }

    // Three-way comparison of two rows; nulls first.
    int compareRows(uint32_t a, uint32_t b) const;
    // Three-way comparison of a row with a value of this column's type.
    int compareWith(uint32_t row, const CellValue& v) const;

    size_t memoryBytes() const;

private:
    FieldType m_type;
    ColumnValues<uint32_t> m_ids;  // Text
    ColumnValues<int32_t> m_i32;   // Integer
    ColumnValues<int64_t> m_i64;   // Currency, DateTime
    ColumnValues<double> m_f64;    // Float
    ColumnValues<uint64_t> m_nulls;
    uint32_t m_rows = 0;
    StringPool m_pool;
};

// Rows of a declared field list, stored column by column.
class ColumnStore
{
public:
    ColumnStore() = default;
    explicit ColumnStore(const FieldDefs& fields) { reset(fields); }

    void reset(const FieldDefs& fields);
    // Replaces the field definitions by ones of the same layout (names, types, sizes),
    // keeping the rows: used to carry declared ranges onto loaded data.
    void adoptFieldDefs(const FieldDefs& fields);
    void clearRows();
    // Room for rows; the first `filling` are about to be written (large ones may take huge
    // pages).
    void reserve(uint32_t rows, uint32_t filling = 0);
    uint32_t appendRow();  // all values null; returns the new row's index
    void resizeRows(uint32_t rows);
    void resizeRowsAfterLoad(uint32_t rows);

    const FieldDefs& fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int fieldIndex(const QString& name) const;  // -1 when absent
    uint32_t rowCount() const { return m_rows; }

    Column& column(int i) { return m_columns[size_t(i)]; }
    const Column& column(int i) const { return m_columns[size_t(i)]; }

    // The fields the rows are known to be in order of (set when loaded from a file
    // written in that order), so setting that index needs no check.
    const QStringList& orderedBy() const { return m_orderedBy; }
    void setOrderedBy(const QStringList& fields) { m_orderedBy = fields; }
    // The generation of the file the rows were loaded from.
    const TableGeneration& generation() const { return m_generation; }
    void setGeneration(const TableGeneration& g) { m_generation = g; }

    // A copy holding only the given rows, in the given order.
    ColumnStore extract(const std::vector<uint32_t>& rows) const;

    size_t memoryBytes() const;

private:
    FieldDefs m_fields;
    QStringList m_orderedBy;
    TableGeneration m_generation;
    std::vector<Column> m_columns;
    uint32_t m_rows = 0;
};

}  // namespace krb

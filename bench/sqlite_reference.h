#pragma once

#include "data/column_store.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace krb::bench {

// The reference the table files are measured against: the same rows in a SQLite
// table with one column per field (text as TEXT, integer, date-time and currency raw
// values as INTEGER, float as REAL), no index, default journal mode, synchronous=FULL.

// The texts of a store's columns in UTF-8, one string per pool id, so that inserting
// binds existing bytes and the timing holds SQLite's own work only.
struct SqliteSource
{
    std::vector<std::vector<std::string>> utf8Pools;  // per column; empty for numbers
};
SqliteSource prepareSqliteSource(const ColumnStore& store);

// Creates path (removing an older file) with a table of the store's fields and
// inserts the given rows in one transaction through one prepared statement.
void sqliteInsertAll(const QString& path, const ColumnStore& store,
                     const std::vector<uint32_t>& rows, const SqliteSource& source);

// One statement line as a program would hold it after reading it from SQLite.
struct PlainStatementRow
{
    static constexpr int kTexts = 24;
    static constexpr int kNumbers = 11;
    std::array<std::string, kTexts> texts;
    std::array<int64_t, kNumbers> numbers{};
    uint64_t nulls = 0;  // bit per field, in field order
};

// Reads every row and column of the table written by sqliteInsertAll (statement
// layout) in rowid order through sqlite3_step / sqlite3_column_*.
void sqliteReadAll(const QString& path, const FieldDefs& fields,
                   std::vector<PlainStatementRow>& out);

}  // namespace krb::bench

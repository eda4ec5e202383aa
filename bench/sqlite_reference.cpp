/*
 * Builds the SQLite reference table and reads it back. prepareSqliteSource converts each text
 * column's pool to UTF-8 ahead of time. sqliteInsertAll creates the file and inserts the chosen
 * rows from those bytes, and sqliteReadAll loads every row into fixed-size rows of texts and
 * numbers. Both sides use the table name keisan and keep its columns in field order, so column
 * index c is also field index c (parameter c + 1 when binding). Failures throw std::runtime_error
 * with SQLite's message attached.
 */
#include "sqlite_reference.h"

#include <QFile>

#include <sqlite3.h>

#include <stdexcept>

namespace krb::bench {

namespace {

[[noreturn]] void sqliteFail(sqlite3* db, const char* what)
{
    // db can be null when sqlite3_open could not allocate a handle; the message is then "?".
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "?"));
}

void exec(sqlite3* db, const std::string& sql)
{
    char* err = nullptr;
    // sqlite3_exec allocates err on failure; its text is copied into msg before sqlite3_free, so
    // the exception owns its own copy.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = sql + ": " + (err ? err : "?");
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

sqlite3* openDb(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) sqliteFail(db, "open");
    // With synchronous=FULL, each commit waits for the data to be synced to disk, so that cost is
    // part of every timed insert.
    exec(db, "PRAGMA synchronous=FULL");
    return db;
}

const char* sqlType(FieldType t)
{
    // Integer, date-time and currency all fall to the default and are stored as INTEGER holding
    // their raw int64 values.
    switch (t) {
    case FieldType::Text: return "TEXT";
    case FieldType::Float: return "REAL";
    default: return "INTEGER";
    }
}

}  // namespace

SqliteSource prepareSqliteSource(const ColumnStore& store)
{
    SqliteSource src;
    // There is one entry per field, so utf8Pools[c] belongs to column c; number columns keep an
    // empty vector.
    src.utf8Pools.resize(size_t(store.fieldCount()));
    for (int c = 0; c < store.fieldCount(); ++c) {
        const Column& col = store.column(c);
        if (col.type() != FieldType::Text) continue;
        auto& pool = src.utf8Pools[size_t(c)];
        pool.reserve(col.pool().size());
        // The position in the vector is the pool id, so utf8Pools[c][id] later finds a row's bytes
        // from its id alone.
        for (uint32_t id = 0; id < col.pool().size(); ++id)
            pool.push_back(col.pool().at(id).toStdString());
    }
    return src;
}

void sqliteInsertAll(const QString& path, const ColumnStore& store,
                     const std::vector<uint32_t>& rows, const SqliteSource& source)
{
    // The database and any leftover rollback journal are both removed, so the run starts with no
    // earlier table or journal beside it.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    sqlite3* db = openDb(path);
    std::string create = "CREATE TABLE keisan (";
    std::string insert = "INSERT INTO keisan VALUES (";
    for (int c = 0; c < store.fieldCount(); ++c) {
        if (c > 0) { create += ", "; insert += ", "; }
        const FieldDef& f = store.fields()[c];
        // Field names are written as double-quoted identifiers.
        create += '"' + f.name.toStdString() + "\" " + sqlType(f.type);
        insert += '?';
    }
    exec(db, create + ")");
    sqlite3_stmt* stmt = nullptr;
    // One placeholder per field; the statement is prepared once and reused for every row through
    // sqlite3_reset.
    if (sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        sqliteFail(db, "prepare insert");
    // All inserts run inside one transaction, so the FULL sync happens at COMMIT rather than once
    // per row.
    exec(db, "BEGIN");
    for (uint32_t r : rows) {
        for (int c = 0; c < store.fieldCount(); ++c) {
            const Column& col = store.column(c);
            // SQLite numbers its parameters from 1, while columns count from 0.
            const int p = c + 1;
            if (col.isNull(r)) {
                sqlite3_bind_null(stmt, p);
                continue;
            }
            switch (col.type()) {
            case FieldType::Text: {
                const std::string& s = source.utf8Pools[size_t(c)][col.ids()[r]];
                // SQLITE_STATIC binds the pool string's bytes without copying, so source must stay
                // alive and unchanged until the row has been stepped.
                sqlite3_bind_text(stmt, p, s.data(), int(s.size()), SQLITE_STATIC);
                break;
            }
            case FieldType::Integer: sqlite3_bind_int64(stmt, p, col.ints()[r]); break;
            case FieldType::DateTime:
            // Date-time and currency share longs() storage and are bound as their raw int64
            // values.
            case FieldType::Currency: sqlite3_bind_int64(stmt, p, col.longs()[r]); break;
            case FieldType::Float: sqlite3_bind_double(stmt, p, col.doubles()[r]); break;
            }
        }
        if (sqlite3_step(stmt) != SQLITE_DONE) sqliteFail(db, "insert");
        // Bindings survive a reset, but this loop rebinds every parameter on every row, so no
        // value carries over from the previous row.
        sqlite3_reset(stmt);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(stmt);
    // The statement is finalized before the close, because sqlite3_close fails while a prepared
    // statement is still open.
    if (sqlite3_close(db) != SQLITE_OK) sqliteFail(db, "close");
}

void sqliteReadAll(const QString& path, const FieldDefs& fields,
                   std::vector<PlainStatementRow>& out)
{
    // Where each field lands in the plain row.
    std::vector<int> slot;
    // slot[c] is field c's position among the texts or among the numbers, counted separately. For
    // example, fields Text, Integer, Text get slots 0, 0, 1.
    int texts = 0, numbers = 0;
    for (const FieldDef& f : fields)
        slot.push_back(f.type == FieldType::Text ? texts++ : numbers++);
    // The counts must equal PlainStatementRow's 24 texts and 11 numbers exactly; otherwise slot
    // indexes could run past the arrays.
    if (texts != PlainStatementRow::kTexts || numbers != PlainStatementRow::kNumbers)
        throw std::logic_error("sqliteReadAll expects the statement layout");

    sqlite3* db = nullptr;
    // Opened read-only, so reading the reference never creates or changes the file.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK)
        sqliteFail(db, "open");
    sqlite3_stmt* stmt = nullptr;
    // SELECT * returns columns in declared order, which sqliteInsertAll made the field order, so
    // result column c is field c.
    if (sqlite3_prepare_v2(db, "SELECT * FROM keisan", -1, &stmt, nullptr) != SQLITE_OK)
        sqliteFail(db, "prepare select");
    const int n = int(fields.size());
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // out is not cleared, so the rows are appended after any rows it already holds.
        PlainStatementRow& row = out.emplace_back();
        for (int c = 0; c < n; ++c) {
            if (fields[c].type == FieldType::Text) {
                // A null text pointer means SQL NULL. The byte count is taken afterwards, so it
                // measures the UTF-8 text just returned.
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                if (!p) {
                    // The null mask has 64 bits, which covers field indexes 0 to 63; the statement
                    // layout uses 35.
                    row.nulls |= uint64_t(1) << c;
                    continue;
                }
                const auto bytes = size_t(sqlite3_column_bytes(stmt, c));
                row.texts[size_t(slot[size_t(c)])].assign(p, bytes);
            } else if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                row.nulls |= uint64_t(1) << c;
            } else {
                // Every non-text field, including REAL columns, is read through
                // sqlite3_column_int64, so float values arrive converted to integers.
                row.numbers[size_t(slot[size_t(c)])] = sqlite3_column_int64(stmt, c);
            }
        }
    }
    // Any end other than SQLITE_DONE, such as a busy or damaged file, throws.
    if (rc != SQLITE_DONE) sqliteFail(db, "step");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

}  // namespace krb::bench

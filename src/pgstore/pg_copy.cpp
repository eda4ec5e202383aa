/*
 * Copies the six tables between a folder of table files and a PostgreSQL database in either
 * direction, and reports each table's file name, row count and checksum. Both directions start
 * with prepare, which connects, makes sure the schema exists and takes the one-server advisory
 * lock, so no server changes the tables while they are copied. toDatabase loads the folder into
 * MainTables and streams each table into the database with pgtables::write inside one transaction.
 * toFolder loads every table through pgtables::loadAll and saves each one to its file. Both return
 * counted, taken from the rows held in memory.
 */
#include "pgstore/pg_copy.h"

#include "data/client_table.h"
#include "data/main_tables.h"
#include "data/table_folder.h"
#include "data/table_layouts.h"
#include "data/table_store.h"
#include "pgstore/pg_connection.h"
#include "pgstore/pg_schema.h"
#include "pgstore/pg_tables.h"

#include <QDir>
#include <QFileInfo>

namespace krb::pgcopy {

namespace {

// Pairs layout i with table i, so it relies on layouts::tableFiles() and fileTables() listing the
// tables in the same order. Each checksum is computed from the rows in memory, not read back from
// the database.
QList<TableCopy> counted(MainTables& tables)
{
    QList<TableCopy> copies;
    const QList<TableLayout> files = layouts::tableFiles();
    const QList<ClientTable*> fileTables = tables.fileTables();
    for (qsizetype i = 0; i < files.size(); ++i)
        copies << TableCopy{files[i].fileName, fileTables[i]->RecordCount(),
                            pgtables::checksum(*fileTables[i])};
    return copies;
}

// Connected, the schema in place and no server on the database while copying.
void prepare(PgConnection& conn, const PgSettings& database)
{
    conn.connect(database);
    pgschema::ensure(conn);
    pgschema::lockForServer(conn);
}

}  // namespace

std::optional<QList<TableCopy>> toDatabase(const QString& folder, const PgSettings& database,
                                           QString* error)
{
    MainTables tables;
    QStringList missing;
    if (!LoadTableFolder(tables, folder, &missing, error)) return std::nullopt;
    // When every file is missing, the folder is not a table folder at all. When only some are
    // missing, the copy goes ahead and those tables copy as empty.
    if (missing.size() == layouts::tableFiles().size()) {
        *error = QStringLiteral("%1 に表ファイルがありません。").arg(folder);
        return std::nullopt;
    }
    PgConnection conn;
    try {
        prepare(conn, database);
        // Refuses a database that already holds rows, because write numbers each table's rows from
        // row_no 0 and would collide with existing rows.
        if (!pgschema::isEmpty(conn)) {
            *error = QStringLiteral("データベースの表が空ではありません（%1）。")
                         .arg(database.description());
            return std::nullopt;
        }
        // All tables are written in one transaction, so nothing is committed unless every table
        // was written.
        conn.exec("BEGIN");
        const QList<TableLayout> files = layouts::tableFiles();
        const QList<ClientTable*> fileTables = tables.fileTables();
        for (qsizetype i = 0; i < files.size(); ++i)
            pgtables::write(conn, files[i], *fileTables[i]);
        conn.exec("COMMIT");
        pgschema::unlockForServer(conn);
    } catch (const StoreError& e) {
        *error = e.message();
        return std::nullopt;
    }
    return counted(tables);
}

std::optional<QList<TableCopy>> toFolder(const PgSettings& database, const QString& folder,
                                         QString* error)
{
    const QList<TableLayout> files = layouts::tableFiles();
    // Refuses a folder that already holds any of the table files, so an earlier copy is never
    // overwritten.
    for (const TableLayout& layout : files) {
        if (QFileInfo::exists(QDir(folder).filePath(layout.fileName))) {
            *error = QStringLiteral("%1 には表ファイル %2 があります。空のフォルダーを指定します。")
                         .arg(folder, layout.fileName);
            return std::nullopt;
        }
    }
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("フォルダー %1 を作れません。").arg(folder);
        return std::nullopt;
    }
    MainTables tables;
    PgConnection conn;
    try {
        prepare(conn, database);
        std::vector<RowNumbers> rows;
        // Reads every table under one read-only snapshot. The row numbers are not needed for files
        // and are dropped.
        pgtables::loadAll(conn, tables, rows);
        // The lock is given back before the files are written, since the database is no longer
        // read.
        pgschema::unlockForServer(conn);
        const QList<ClientTable*> fileTables = tables.fileTables();
        for (qsizetype i = 0; i < files.size(); ++i)
            fileTables[i]->SaveToFile(QDir(folder).filePath(files[i].fileName));
    } catch (const TableError& e) {
        *error = e.message();
        return std::nullopt;
    }
    return counted(tables);
}

}  // namespace krb::pgcopy

/*
 * Creates and checks the PostgreSQL schema for the table layouts, and manages the advisory lock
 * that allows one server per database. ensure takes a transaction-scoped lock and reads the
 * highest version in krb_schema. On a database without the schema, it creates krb_schema and one
 * table with an ordering index per layout, all in one transaction, and it refuses a version newer
 * than kVersion. lockForServer and unlockForServer take and release a separate session-level lock
 * on kServerLock, retrying briefly before giving up. tableName and columnList build the SQL names
 * that the COPY statements elsewhere use.
 */
#include "pgstore/pg_schema.h"

#include "data/table_store.h"
#include "pgstore/pg_connection.h"
#include "pgstore/pg_values.h"

#include <QThread>

namespace krb::pgschema {

namespace {

// The advisory lock key the servers of one database share ("KRB" and 1).
constexpr qint64 kServerLock = 0x4B524201;

QByteArray createTable(const TableLayout& layout)
{
    // Builds row_no bigint PRIMARY KEY followed by each field's quoted name and its type from
    // pgvalue::sqlType; a Currency field, for example, becomes numeric(19,4).
    const QByteArray table = quotedName(tableName(layout));
    QByteArray sql = "CREATE TABLE " + table + " (row_no bigint PRIMARY KEY";
    for (const FieldDef& f : layout.fields)
        sql += ", " + quotedName(f.name) + ' ' + pgvalue::sqlType(f.type);
    sql += ");\n";
    // The index the table is kept in order of: the key of the masters and numbering,
    // the organizer, day, member and slip order of the statement lines.
    QByteArray index;
    // indexNames is a list separated by semicolons, and empty pieces are skipped. A layout with no
    // names gets no CREATE INDEX.
    for (const QString& name : layout.indexNames.split(u';', Qt::SkipEmptyParts))
        index += (index.isEmpty() ? "" : ", ") + quotedName(name);
    if (!index.isEmpty())
        sql += "CREATE INDEX " + quotedName(tableName(layout) + QStringLiteral("_order")) + " ON "
               + table + " (" + index + ");\n";
    return sql;
}

}  // namespace

QString tableName(const TableLayout& layout)
{
    QString name = layout.tableName;
    // Removes every occurrence of cdsMain, not only a leading one, and then lower-cases the rest.
    name.remove(QStringLiteral("cdsMain"));
    return name.toLower();
}

QByteArray columnList(const TableLayout& layout)
{
    QByteArray list = "row_no";
    for (const FieldDef& f : layout.fields) list += ", " + quotedName(f.name);
    return list;
}

void ensure(PgConnection& conn)
{
    conn.exec("BEGIN");
    try {
        // Two servers starting at once on an empty database create it once.
        conn.exec("SELECT pg_advisory_xact_lock(" + QByteArray::number(kServerLock + 1) + ")");
        // to_regclass gives NULL instead of an error when the table is absent, so the check does
        // not abort the transaction. A missing krb_schema leaves version at 0.
        const PgResult exists = conn.exec("SELECT to_regclass('krb_schema') IS NOT NULL");
        int version = 0;
        if (exists.text(0, 0) == QLatin1String("t")) {
            const PgResult v = conn.exec("SELECT max(version) FROM krb_schema");
            // max() over a table with no rows is NULL, which is also taken as version 0.
            version = v.isNull(0, 0) ? 0 : v.text(0, 0).toInt();
        }
        if (version > kVersion)
            throw StoreError(QStringLiteral("ORA0A000"),
                             QStringLiteral("データベースの表の版（%1）はこのプログラムの版（%2）"
                                            "より新しいため使えません。")
                                 .arg(version)
                                 .arg(kVersion));
        if (version == 0) {
            QByteArray sql = "CREATE TABLE krb_schema (version integer NOT NULL, "
                             "changed timestamp NOT NULL DEFAULT now());\n";
            for (const TableLayout& layout : layouts::tableFiles()) sql += createTable(layout);
            // All the CREATE statements go in one exec inside the transaction, so a failure
            // commits no table.
            conn.exec(sql);
            conn.exec("INSERT INTO krb_schema (version) VALUES ($1)",
                      {QByteArray::number(kVersion)});
        }
        // Upgrades from older versions go here, one step per version.
        conn.exec("COMMIT");
    } catch (...) {
        // A lost connection has no transaction left to roll back. In every case the original
        // exception is rethrown.
        if (conn.isOpen()) conn.exec("ROLLBACK");
        throw;
    }
}

bool isEmpty(PgConnection& conn)
{
    for (const TableLayout& layout : layouts::tableFiles()) {
        const PgResult r =
            conn.exec("SELECT EXISTS (SELECT 1 FROM " + quotedName(tableName(layout)) + ")");
        // Stops at the first table that has a row. EXISTS looks for one row instead of counting
        // them all.
        if (r.text(0, 0) == QLatin1String("t")) return false;
    }
    return true;
}

void lockForServer(PgConnection& conn)
{
    constexpr int kTries = 10;
    constexpr int kPauseMs = 100;
    bool locked = false;
    // Makes up to 10 tries, 100 ms apart. No pause comes before the first try, so the total wait
    // is about 0.9 s.
    for (int i = 0; i < kTries && !locked; ++i) {
        if (i > 0) QThread::msleep(kPauseMs);
        // pg_try_advisory_lock answers at once with t or f instead of waiting. The session keeps
        // the lock until it is unlocked or the connection ends.
        locked = conn.exec("SELECT pg_try_advisory_lock($1)", {QByteArray::number(kServerLock)})
                     .text(0, 0)
                 == QLatin1String("t");
    }
    if (!locked)
        throw StoreError(QStringLiteral("ORA55P03"),
                         QStringLiteral("このデータベースは別の karuneda-server が使用中です"
                                        "（1 データベースにサーバーは 1 つだけです）。"));
}

void unlockForServer(PgConnection& conn) noexcept
{
    // A closed connection has nothing to release.
    if (!conn.isOpen()) return;
    try {
        // Releases every session-level advisory lock this connection holds, not only kServerLock.
        conn.exec("SELECT pg_advisory_unlock_all()");
    } catch (const StoreError&) {
        // The connection's end gives the lock back as well.
    }
}

}  // namespace krb::pgschema

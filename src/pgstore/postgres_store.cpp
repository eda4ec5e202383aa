/*
 * Keeps the tables in memory and one PostgreSQL connection in step. Both open() and ensureReady()
 * go through connectAndLoad, which connects, makes sure the schema exists, takes the server's lock
 * and loads every table with its row numbers. commit() turns a change set into parameterized
 * statements, runs them after a savepoint and checks how many rows each touched, then commits at
 * once unless syncs are deferred, when sync() commits later. The flags m_stale, m_open and
 * m_openLost carry what commit, sync and lost() learn from one call to the next.
 */
#include "pgstore/postgres_store.h"

#include "data/client_table.h"
#include "data/table_layouts.h"
#include "pgstore/pg_schema.h"
#include "pgstore/pg_values.h"

namespace krb {

PostgresStore::PostgresStore(PgSettings settings) : m_settings(std::move(settings)) {}

PostgresStore::~PostgresStore()
{
    // What is not committed ends with the connection; the lock goes first, so a server
    // started next finds the database free at once.
    if (m_open && m_conn.inTransaction()) {
        // Nothing may escape a destructor, so the StoreError is caught here rather than left to
        // end the program.
        try {
            m_conn.exec("ROLLBACK");
        } catch (const StoreError&) {
            // The connection's end rolls back as well.
        }
    }
    pgschema::unlockForServer(m_conn);
}

// The connection is closed on any failure so that a half-made one, for example with the schema
// ensured but the lock not taken, is not kept. m_stale keeps its initial true. error must not be
// null.
bool PostgresStore::open(QString* error)
{
    try {
        connectAndLoad();
        return true;
    } catch (const StoreError& e) {
        m_conn.close();
        *error = e.message();
        return false;
    }
}

// m_stale is cleared only after loadAll returns, so a throw at any step leaves the store to be
// loaded again on the next request.
void PostgresStore::connectAndLoad()
{
    m_conn.connect(m_settings);
    pgschema::ensure(m_conn);
    pgschema::lockForServer(m_conn);
    pgtables::loadAll(m_conn, m_tables, m_rows);
    m_stale = false;
}

// When a transaction was holding change sets, m_openLost records that they are gone, so sync()
// refuses them instead of committing nothing without saying so.
void PostgresStore::lost()
{
    m_conn.close();
    m_stale = true;
    if (m_open) m_openLost = true;
}

// The fast path needs both a completed load and a live connection. Otherwise the store reconnects
// and reloads, but within 1000 ms of a failed attempt it rethrows that failure without contacting
// the database: a failure at 0 ms answers a request at 300 ms at once, and a request at 1200 ms
// tries again.
void PostgresStore::ensureReady()
{
    if (!m_stale && m_conn.isOpen()) return;
    constexpr qint64 kRetryMs = 1000;
    if (m_lastFailure && m_sinceFailure.elapsed() < kRetryMs) throw *m_lastFailure;
    try {
        connectAndLoad();
        // This counts only reconnections made here. The load done by open() does not count.
        ++m_reloads;
        m_lastFailure.reset();
    } catch (const StoreError& e) {
        // Marks the store stale before rethrowing, so the next request tries again once the retry
        // time has passed.
        lost();
        m_lastFailure = e;
        m_sinceFailure.start();
        throw;
    }
}

void PostgresStore::commit(const ChangeSet& changes)
{
    // A lost transaction refuses every later change set too, because sync() would refuse them
    // anyway.
    if (m_stale || !m_conn.isOpen() || m_openLost) {
        lost();
        throw StoreError(QStringLiteral("ORA08006"),
                         QStringLiteral("データベースとの接続が切れています。"));
    }
    std::vector<PgStatement> statements;
    std::vector<qint64> expected;  // rows each statement must touch; -1: any number
    // Throws from statementsFor (unknown table, wrong field count) happen before the try block, so
    // nothing is sent and no flag changes.
    statementsFor(changes, statements, expected);
    try {
        // m_open tells the connection whether a transaction already holds earlier change sets.
        // Right after the call this change set is in one, too.
        const std::vector<qint64> affected = m_conn.runAfterSavepoint(statements, m_open);
        m_open = true;
        for (size_t i = 0; i < expected.size(); ++i) {
            // A missing count also refuses the change set. For example, an update of a row that is
            // not in the database touches 0 rows against the expected 1, so the statements are
            // undone and the error names the statement, such as "update_" and the table's name.
            if (expected[i] >= 0 && (i >= affected.size() || affected[i] != expected[i])) {
                m_conn.undoStatements();
                throw StoreError(QStringLiteral("ORAP0002"),
                                 QStringLiteral("変更する行がデータベースにありません（%1）。")
                                     .arg(QString::fromUtf8(statements[i].name)));
            }
        }
        // Without deferral each change set is committed before its request is answered.
        if (!m_deferred) sync();
    } catch (const StoreError&) {
        // A refused statement leaves the transaction as it was before this change set.
        // A lost connection, or a transaction given up, loses the change sets waiting in
        // it; the commit may have taken or not: reload before the next request.
        if (!m_conn.isOpen()) {
            // The connection is gone, so the store must reload.
            lost();
        } else if (m_conn.inTransaction()) {
            m_open = true;  // perhaps only opened by this change set: sync() ends it
        } else if (m_open) {
            // The transaction ended but had been open, so the change sets waiting in it are lost.
            m_openLost = true;
            m_stale = true;
        }
        throw;
    }
}

void PostgresStore::sync()
{
    // Nothing to commit.
    if (!m_open) return;
    const bool lostBefore = m_openLost;
    // The flags are cleared before anything can throw, so every path out of here leaves no
    // transaction counted as open.
    m_open = false;
    m_openLost = false;
    if (lostBefore) {
        m_stale = true;
        // No COMMIT is sent: the transaction is already gone, and the store reloads before the
        // next request.
        throw StoreError(QStringLiteral("ORA08006"),
                         QStringLiteral("データベースとの接続が切れ、更新は確定していません。"));
    }
    try {
        m_conn.exec("COMMIT");
    } catch (const StoreError&) {
        // Whether the COMMIT took is unknown, so the store reloads.
        lost();
        throw;
    }
}

// The layout is found by a linear search, and its index also selects that table's row numbers in
// m_rows. $1 is always the row number. For Insert and Update the fields follow from $2. With three
// fields an insert is "VALUES ($1, $2, $3, $4)" and an update is "SET a = $2, b = $3, c = $4 WHERE
// row_no = $1".
void PostgresStore::statementsFor(const ChangeSet& changes, std::vector<PgStatement>& statements,
                                  std::vector<qint64>& expected) const
{
    const QList<TableLayout> files = layouts::tableFiles();
    for (const TableChanges& t : changes.tables()) {
        qsizetype i = 0;
        while (i < files.size() && files[i].tableName != t.table) ++i;
        if (i == files.size())
            throw StoreError(QStringLiteral("ORA42P01"),
                             QStringLiteral("データベースにない表です（%1）。").arg(t.table));
        const TableLayout& layout = files[i];
        const QString name = pgschema::tableName(layout);
        const QByteArray table = quotedName(name);
        const RowNumbers& rows = m_rows[size_t(i)];
        for (const RowChange& c : t.rows) {
            // The row number is computed for every kind of change, even Empty, whose statement
            // takes no parameters.
            PgParams params{QByteArray::number(qlonglong(rows.rowNo(c.row)))};
            if (c.kind == RowChange::Kind::Insert || c.kind == RowChange::Kind::Update) {
                if (c.values.size() != size_t(layout.fields.size()))
                    throw StoreError(QStringLiteral("ORA42601"),
                                     QStringLiteral("%1: 項目の数が違います。").arg(name));
                for (qsizetype f = 0; f < layout.fields.size(); ++f)
                    params << pgvalue::parameter(layout.fields[f].type, c.values[size_t(f)]);
            }
            switch (c.kind) {
            case RowChange::Kind::Insert: {
                QByteArray values = "$1";
                for (qsizetype f = 0; f < layout.fields.size(); ++f)
                    values += ", $" + QByteArray::number(f + 2);
                statements.push_back({"insert_" + name.toUtf8(),
                                      "INSERT INTO " + table + " (" + pgschema::columnList(layout)
                                          + ") VALUES (" + values + ")",
                                      params});
                expected.push_back(1);
                break;
            }
            case RowChange::Kind::Update: {
                QByteArray set;
                for (qsizetype f = 0; f < layout.fields.size(); ++f)
                    set += (f ? ", " : "") + quotedName(layout.fields[f].name) + " = $"
                           + QByteArray::number(f + 2);
                statements.push_back({"update_" + name.toUtf8(),
                                      "UPDATE " + table + " SET " + set + " WHERE row_no = $1",
                                      params});
                expected.push_back(1);
                break;
            }
            case RowChange::Kind::Delete:
                statements.push_back({"delete_" + name.toUtf8(),
                                      "DELETE FROM " + table + " WHERE row_no = $1", params});
                expected.push_back(1);
                break;
            case RowChange::Kind::Empty:
                // Deletes every row, so any count is accepted.
                statements.push_back({"empty_" + name.toUtf8(), "DELETE FROM " + table, {}});
                expected.push_back(-1);
                break;
            }
        }
    }
}

}  // namespace krb

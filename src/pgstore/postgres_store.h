#pragma once

#include "data/main_tables.h"
#include "data/table_store.h"
#include "pgstore/pg_connection.h"
#include "pgstore/pg_tables.h"

#include <QElapsedTimer>

#include <optional>
#include <vector>

namespace krb {

// The tables of one PostgreSQL database: loaded at the open (the schema created or
// upgraded first, the server's lock taken), each change set written in a transaction that
// is committed before the request is answered. Statements the database refuses refuse
// their request (StoreError, "ORA" and the SQLSTATE); the tables in memory are then undone
// by the data service. With deferred syncs (group commit) the change sets of the requests
// that arrived together share one transaction, each after a savepoint of its own, and
// sync() commits them at once. When the connection is lost the store does not know
// whether the last commit took, so before the next request it connects again and
// reloads every table: the tables in memory always hold what the database holds.
class PostgresStore : public TableStore
{
public:
    explicit PostgresStore(PgSettings settings);
    ~PostgresStore() override;

    MainTables& tables() override { return m_tables; }
    bool open(QString* error) override;
    QString description() const override { return m_settings.description(); }
    void ensureReady() override;
    void commit(const ChangeSet& changes) override;
    void setDeferredSync(bool deferred) override { m_deferred = deferred; }
    bool needsSync() const override { return m_open; }
    void sync() override;
    // Everything is in the database already.
    bool save(QString*) override { return true; }
    QString savedNote() const override
    {
        return QStringLiteral("every answered change is in the database");
    }

    // How many times the tables were reloaded after the connection was lost.
    int reloads() const { return m_reloads; }

private:
    void connectAndLoad();
    // The statements that make the change set's changes, with the rows each must touch.
    void statementsFor(const ChangeSet& changes, std::vector<PgStatement>& statements,
                       std::vector<qint64>& expected) const;
    void lost();

    PgSettings m_settings;
    MainTables m_tables;
    PgConnection m_conn;
    std::vector<RowNumbers> m_rows;  // per file table
    bool m_stale = true;             // the tables must be loaded before the next request
    bool m_deferred = false;
    bool m_open = false;      // a transaction holds change sets not yet committed
    bool m_openLost = false;  // ... and was lost: sync() must refuse them
    int m_reloads = 0;
    // The last failed attempt to connect again: repeated within a second, a request gets
    // its error at once instead of waiting for the database each time.
    std::optional<StoreError> m_lastFailure;
    QElapsedTimer m_sinceFailure;
};

}  // namespace krb

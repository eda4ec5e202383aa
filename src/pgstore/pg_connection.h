#pragma once

#include "pgstore/pg_settings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace krb {

// One result of libpq, freed with it.
class PgResult
{
public:
    explicit PgResult(pg_result* result = nullptr);
    int rows() const;
    // The text of a cell; empty for NULL.
    QString text(int row, int column) const;
    bool isNull(int row, int column) const;
    // The number of rows a command touched.
    qint64 affected() const;

private:
    std::shared_ptr<pg_result> m_result;
};

// Parameters of one statement, sent apart from its text (never spliced into it). A
// missing value is NULL.
using PgParams = QList<std::optional<QByteArray>>;

// One statement of a batch: prepared once under name.
struct PgStatement
{
    QByteArray name;
    QByteArray sql;
    PgParams params;
};

// One connection to PostgreSQL. Every failure raises StoreError with "ORA" and the
// database's SQLSTATE as its code ("ORA08006" when the connection itself is gone).
class PgConnection
{
public:
    PgConnection();
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Connects (again); raises StoreError when it cannot.
    void connect(const PgSettings& settings);
    void close();
    // Whether the connection is known to be usable (as of the last call).
    bool isOpen() const;
    // Whether a transaction is open and not failed.
    bool inTransaction() const;

    // A statement without parameters (schema, transaction control).
    PgResult exec(const QByteArray& sql);
    PgResult exec(const QByteArray& sql, const PgParams& params);
    // A statement prepared once under name and run with params.
    PgResult execPrepared(const QByteArray& name, const QByteArray& sql, const PgParams& params);

    // Runs the statements in one round trip (pipelined) after a savepoint, opening a
    // transaction first unless inTransaction. The rows each statement touched, in order.
    // Raises StoreError for the first statement that fails; what the statements did is then
    // rolled back to the savepoint. The caller commits, or undoes with undoStatements().
    std::vector<qint64> runAfterSavepoint(const std::vector<PgStatement>& statements,
                                          bool inTransaction);
    void undoStatements() { exec("ROLLBACK TO SAVEPOINT krb_request"); }

    // Sets the password of the connected role. Only the password's SCRAM verifier, made
    // here, is sent; raises StoreError.
    void setOwnPassword(const QByteArray& password);

    // COPY ... TO STDOUT: each data line (without its newline) handed to line.
    void copyOut(const QByteArray& sql, const std::function<void(const char*, int)>& line);
    // COPY ... FROM STDIN: next() gives the next chunk of data, empty at the end.
    void copyIn(const QByteArray& sql, const std::function<QByteArray()>& next);

    // The error of the last failure with its code, raised.
    [[noreturn]] void fail(const QString& what, pg_result* result = nullptr);

private:
    void prepare(const QByteArray& name, const QByteArray& sql);

    pg_conn* m_conn = nullptr;
    QList<QByteArray> m_prepared;
};

// Quotes a name of our own schema (a table or column name) for SQL text. Values never
// go through here: they are parameters.
QByteArray quotedName(const QString& name);

}  // namespace krb

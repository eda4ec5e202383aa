/*
 * Wraps one libpq connection to PostgreSQL. PgConnection opens it from PgSettings and runs plain,
 * parameterised and prepared statements, a batch of prepared statements in pipeline mode under a
 * savepoint, COPY out and in, and a change of the connected user's password. PgResult owns each
 * PGresult and clears it. Failures leave as StoreError, with "ORA" and the server's SQLSTATE as
 * the code, or kConnectionLost where there is none. Prepared names are kept in m_prepared until
 * close(), so each name is prepared once per connection.
 */
#include "pgstore/pg_connection.h"

#include "data/table_store.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace krb {

namespace {

// The code a connection that is gone gives when the database named none.
const QString kConnectionLost = QStringLiteral("ORA08006");

// Prefers the result's message, falls back to the connection's, and gives empty text when neither
// exists.
QString message(PGconn* conn, PGresult* result)
{
    const char* text = result ? PQresultErrorMessage(result) : nullptr;
    if (!text || !*text) text = conn ? PQerrorMessage(conn) : "";
    return QString::fromUtf8(text).trimmed();
}

}  // namespace

QString PgSettings::description() const
{
    // Empty settings read "(default)", since connect() leaves them out and libpq then uses its own
    // defaults.
    return QStringLiteral("PostgreSQL database %1 as %2 on %3 port %4")
        .arg(dbname.isEmpty() ? QStringLiteral("(default)") : dbname,
             user.isEmpty() ? QStringLiteral("(default)") : user,
             host.isEmpty() ? QStringLiteral("(default)") : host,
             port.isEmpty() ? QStringLiteral("(default)") : port);
}

// PQclear is the deleter, so the result is freed with the last PgResult; a null result is allowed.
PgResult::PgResult(pg_result* result) : m_result(result, PQclear) {}

int PgResult::rows() const
{
    // A null result has no rows.
    return m_result ? PQntuples(m_result.get()) : 0;
}

QString PgResult::text(int row, int column) const
{
    // libpq gives empty text for a null value; isNull tells the two apart.
    return QString::fromUtf8(PQgetvalue(m_result.get(), row, column));
}

bool PgResult::isNull(int row, int column) const
{
    return PQgetisnull(m_result.get(), row, column) != 0;
}

qint64 PgResult::affected() const
{
    // PQcmdTuples gives empty text for commands with no row count, which reads as 0.
    return m_result ? QByteArray(PQcmdTuples(m_result.get())).toLongLong() : 0;
}

PgConnection::PgConnection() = default;

PgConnection::~PgConnection()
{
    close();
}

void PgConnection::connect(const PgSettings& s)
{
    // Reconnecting drops the old connection and its prepared names first.
    close();
    // These arrays must live until PQconnectdbParams returns, as values points into them.
    const QByteArray host = s.host.toUtf8(), port = s.port.toUtf8(), db = s.dbname.toUtf8(),
                     user = s.user.toUtf8(), timeout = QByteArray::number(s.connectTimeoutSeconds);
    std::vector<const char*> keys;
    std::vector<const char*> values;
    const auto add = [&](const char* key, const QByteArray& value) {
        // An empty setting is not sent, so libpq falls back to its defaults; an empty password is
        // not sent either.
        if (value.isEmpty()) return;
        keys.push_back(key);
        values.push_back(value.constData());
    };
    add("host", host);
    add("port", port);
    add("dbname", db);
    add("user", user);
    add("password", s.password);
    add("connect_timeout", timeout);
    static const QByteArray utf8("UTF8"), app("karuneda-server"),
        options("-c DateStyle=ISO,YMD -c extra_float_digits=1");
    add("client_encoding", utf8);
    add("application_name", app);
    add("options", options);
    // libpq reads both arrays up to a null entry.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // With expand_dbname 0 the database name is taken as a name, never parsed as a connection
    // string.
    m_conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The message is read before close() frees the connection it comes from.
        const QString why = message(m_conn, nullptr);
        close();
        throw StoreError(
            kConnectionLost,
            QStringLiteral("データベースに接続できません（%1）: %2").arg(s.description(), why));
    }
}

void PgConnection::close()
{
    if (m_conn) PQfinish(m_conn);
    m_conn = nullptr;
    // Prepared statements live in the server session, so a new connection must prepare them again.
    m_prepared.clear();
}

bool PgConnection::isOpen() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

bool PgConnection::inTransaction() const
{
    // Only an idle session inside a transaction counts; a transaction that has failed does not.
    return isOpen() && PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
}

void PgConnection::fail(const QString& what, PGresult* result)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // A SQLSTATE S gives the code "ORA" followed by S.
    const QString code =
        state && *state ? QStringLiteral("ORA") + QLatin1String(state) : kConnectionLost;
    const QString text =
        QStringLiteral("データベースエラー（%1）: %2").arg(what, message(m_conn, result));
    // The result is cleared only after its message is read into text.
    if (result) PQclear(result);
    throw StoreError(code, text);
}

PgResult PgConnection::exec(const QByteArray& sql)
{
    return exec(sql, {});
}

PgResult PgConnection::exec(const QByteArray& sql, const PgParams& params)
{
    if (!m_conn) fail(QStringLiteral("接続なし"));
    std::vector<const char*> values;
    // A null parameter is sent as SQL NULL.
    for (const auto& p : params) values.push_back(p ? p->constData() : nullptr);
    // Without parameters PQexec runs the text as is, which may hold several statements;
    // PQexecParams takes one.
    PGresult* r = params.isEmpty() ? PQexec(m_conn, sql.constData())
                                   : PQexecParams(m_conn, sql.constData(), int(values.size()),
                                                  nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(QString::fromUtf8(sql.left(40)), r);
    return PgResult(r);
}

void PgConnection::prepare(const QByteArray& name, const QByteArray& sql)
{
    // A name already prepared keeps its first SQL; sql is then not sent again.
    if (m_prepared.contains(name)) return;
    PGresult* r = PQprepare(m_conn, name.constData(), sql.constData(), 0, nullptr);
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) fail(QString::fromUtf8(name), r);
    PQclear(r);
    // Recorded only after the server accepted it, so a failed prepare is tried again next time.
    m_prepared << name;
}

std::vector<qint64> PgConnection::runAfterSavepoint(const std::vector<PgStatement>& statements,
                                                    bool inTransaction)
{
    if (!m_conn) fail(QStringLiteral("接続なし"));
    // Prepared first, since synchronous calls such as PQprepare cannot run once pipeline mode is
    // entered.
    for (const PgStatement& s : statements) prepare(s.name, s.sql);
    // What the pipeline sends before the statements: their answers are not counted.
    QList<const char*> opening;
    // Inside an open transaction BEGIN is left out and only the savepoint is set.
    if (!inTransaction) opening << "BEGIN";
    opening << "SAVEPOINT krb_request";
    // For example 2500 statements outside a transaction give 2502 queries, sent as 0..999,
    // 1000..1999 and 2000..2501.
    const qsizetype total = opening.size() + qsizetype(statements.size());
    const auto send = [&](qsizetype q) {
        if (q < opening.size())
            return PQsendQueryParams(m_conn, opening[q], 0, nullptr, nullptr, nullptr, nullptr, 0)
                   == 1;
        const PgStatement& s = statements[size_t(q - opening.size())];
        std::vector<const char*> values;
        for (const auto& p : s.params) values.push_back(p ? p->constData() : nullptr);
        return PQsendQueryPrepared(m_conn, s.name.constData(), int(values.size()), values.data(),
                                   nullptr, nullptr, 0)
               == 1;
    };
    // Sent in chunks, each read back whole before the next is sent, so neither side ever
    // waits for the other to read (libpq blocks on a full socket).
    constexpr qsizetype kChunk = 1000;
    if (PQenterPipelineMode(m_conn) != 1) fail(QStringLiteral("pipeline"));
    std::vector<qint64> affected;
    PGresult* failure = nullptr;
    qsizetype failedAt = -1;
    bool connected = true;
    // A chunk holding a failure is the last one sent.
    for (qsizetype from = 0; connected && !failure && from < total; from += kChunk) {
        const qsizetype to = std::min(total, from + kChunk);
        for (qsizetype q = from; connected && q < to; ++q) connected = send(q);
        // After an error the server skips the queries up to the sync, and each of them answers
        // PGRES_PIPELINE_ABORTED.
        connected = connected && PQpipelineSync(m_conn) == 1;
        for (qsizetype q = from; connected && q < to; ++q) {
            PGresult* r = PQgetResult(m_conn);
            if (!r) {
                connected = false;
                break;
            }
            const ExecStatusType status = PQresultStatus(r);
            if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
                // Answers to BEGIN and SAVEPOINT are not counted, so affected[i] belongs to
                // statements[i].
                if (q >= opening.size())
                    affected.push_back(QByteArray(PQcmdTuples(r)).toLongLong());
                PQclear(r);
            } else if (!failure && status != PGRES_PIPELINE_ABORTED) {
                failure = r;
                failedAt = q;
            } else {
                PQclear(r);
            }
            while ((r = PQgetResult(m_conn))) PQclear(r);  // the end of this answer
        }
        // Each chunk must end with the sync's answer, or the connection is treated as lost.
        PGresult* sync = connected ? PQgetResult(m_conn) : nullptr;
        connected = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
        if (sync) PQclear(sync);
    }
    // Pipeline mode can only be left once every answer has been read.
    if (!connected || PQexitPipelineMode(m_conn) != 1) {
        if (failure) PQclear(failure);
        // The connection is in no known state: it is given up.
        const QString why = message(m_conn, nullptr);
        close();
        throw StoreError(kConnectionLost,
                         QStringLiteral("データベースとの接続が切れました: %1").arg(why));
    }
    if (failure) {
        const QString what =
            failedAt < opening.size()
                ? QString::fromLatin1(opening[failedAt])
                : QString::fromUtf8(statements[size_t(failedAt - opening.size())].name);
        // Before the savepoint nothing of this call ran; the transaction is given up.
        const char* undo =
            failedAt < opening.size() ? "ROLLBACK" : "ROLLBACK TO SAVEPOINT krb_request";
        // Runs after pipeline mode is left, as a plain synchronous query.
        PGresult* r = PQexec(m_conn, undo);
        const bool undone = r && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        // fail() is not handed the failure here, so it is cleared first.
        if (!undone) {
            PQclear(failure);
            fail(QString::fromLatin1(undo));
        }
        // Throws with the SQLSTATE of the statement that failed.
        fail(what, failure);
    }
    // One count per statement, in order.
    return affected;
}

PgResult PgConnection::execPrepared(const QByteArray& name, const QByteArray& sql,
                                    const PgParams& params)
{
    if (!m_conn) fail(QStringLiteral("接続なし"));
    // Prepared on first use of the name; later calls send only the parameters.
    prepare(name, sql);
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p ? p->constData() : nullptr);
    PGresult* r = PQexecPrepared(m_conn, name.constData(), int(values.size()), values.data(),
                                 nullptr, nullptr, 0);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(QString::fromUtf8(name), r);
    return PgResult(r);
}

void PgConnection::copyOut(const QByteArray& sql, const std::function<void(const char*, int)>& line)
{
    if (!m_conn) fail(QStringLiteral("接続なし"));
    PGresult* r = PQexec(m_conn, sql.constData());
    // Anything but a COPY OUT answer, such as a plain query, is refused.
    if (!r || PQresultStatus(r) != PGRES_COPY_OUT) fail(QStringLiteral("COPY TO"), r);
    PQclear(r);
    char* buffer = nullptr;
    int n = 0;
    // With 0 the call blocks; it gives a row's length, -1 at the end of the data and -2 on error.
    while ((n = PQgetCopyData(m_conn, &buffer, 0)) > 0) {
        // A trailing newline is left out of the length passed on.
        line(buffer, buffer[n - 1] == '\n' ? n - 1 : n);
        PQfreemem(buffer);
    }
    if (n == -2) fail(QStringLiteral("COPY TO"));
    // After the data, the COPY's own result must report success.
    r = PQgetResult(m_conn);
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) fail(QStringLiteral("COPY TO"), r);
    PQclear(r);
    while ((r = PQgetResult(m_conn))) PQclear(r);
}

void PgConnection::copyIn(const QByteArray& sql, const std::function<QByteArray()>& next)
{
    if (!m_conn) fail(QStringLiteral("接続なし"));
    PGresult* r = PQexec(m_conn, sql.constData());
    if (!r || PQresultStatus(r) != PGRES_COPY_IN) fail(QStringLiteral("COPY FROM"), r);
    PQclear(r);
    // An empty chunk ends the data, so next() must not give one before the end.
    for (QByteArray chunk = next(); !chunk.isEmpty(); chunk = next())
        if (PQputCopyData(m_conn, chunk.constData(), int(chunk.size())) != 1)
            fail(QStringLiteral("COPY FROM"));
    if (PQputCopyEnd(m_conn, nullptr) != 1) fail(QStringLiteral("COPY FROM"));
    r = PQgetResult(m_conn);
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) fail(QStringLiteral("COPY FROM"), r);
    PQclear(r);
    while ((r = PQgetResult(m_conn))) PQclear(r);
}

void PgConnection::setOwnPassword(const QByteArray& password)
{
    if (!m_conn) fail(QStringLiteral("接続なし"));
    // The name of the user the connection runs as.
    const QByteArray user = PQuser(m_conn);
    // The verifier is made on the client, so the plain password never reaches the server.
    char* verifier =
        PQencryptPasswordConn(m_conn, password.constData(), user.constData(), "scram-sha-256");
    if (!verifier) fail(QStringLiteral("password"));
    // ALTER ROLE takes no parameters: the verifier (not the password) goes in as a literal
    // escaped by libpq.
    char* literal = PQescapeLiteral(m_conn, verifier, std::strlen(verifier));
    PQfreemem(verifier);
    if (!literal) fail(QStringLiteral("password"));
    const QByteArray sql = QByteArray("ALTER ROLE CURRENT_USER PASSWORD ") + literal;
    PQfreemem(literal);
    exec(sql);
}

QByteArray quotedName(const QString& name)
{
    // Embedded double quotes are doubled: a"b becomes "a""b".
    QByteArray q = name.toUtf8();
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

}  // namespace krb

/*
 * Runs the application server side of the wire protocol. The Listener passes each accepted socket
 * to accept, which makes a child ServerConnection. Connections pass decoded calls to execute,
 * which checks the protocol version, handles usage entries itself, makes sure the store is ready
 * and then hands the call to the service. Results come back through answer and wait in m_answers
 * until flush syncs the store and sends them. With groupCommit on, the calls from one pass of the
 * event loop share a single sync. Connections are the server's direct QObject children, which is
 * how they are counted, closed and deleted.
 */
#include "service/app_server.h"

#include "data/schema.h"
#include "data/table_error.h"
#include "data/table_store.h"
#include "service/client_settings.h"
#include "service/request_log.h"
#include "service/server_connection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>

namespace krb {

namespace {

// Hands each accepted socket to the server without wrapping it first, so the connection
// decides whether and when TLS starts.
class Listener : public QTcpServer
{
public:
    explicit Listener(std::function<void(qintptr)> accept) : m_accept(std::move(accept)) {}

protected:
    void incomingConnection(qintptr descriptor) override { m_accept(descriptor); }

private:
    std::function<void(qintptr)> m_accept;
};

// Calls RequestLog::printable on client-supplied text before it goes into a log line.
QString shown(const QString& text) { return RequestLog::printable(text); }

QString textAt(const DataPacket& packet, const QString& field)
{
    const int i = packet.store().fieldIndex(field);
    // A missing field or an empty packet gives an empty string, and so does a null cell; only the
    // first row is read.
    if (i < 0 || packet.rowCount() < 1) return {};
    const CellValue v = packet.store().column(i).get(0);
    return v.null ? QString() : v.s;
}

}  // namespace

AppServer::AppServer(MainTables& tables, TableStore* store, ServerOptions options, RequestLog& log,
                     QObject* parent)
    : QObject(parent), m_service(tables), m_store(store), m_options(std::move(options)), m_log(log),
      m_throttle(m_options.refusalDelayMs, m_options.maxRefusalDelayMs)
{
    // Every change the service makes is passed to the store, and deferred sync is turned on only
    // with group commit, so flush controls when data is made durable.
    m_service.setChangeSink(store);
    if (m_store) m_store->setDeferredSync(m_options.groupCommit);
}

AppServer::~AppServer()
{
    // Connections are closed before deferred sync is turned off.
    closeConnections();
    if (m_store) m_store->setDeferredSync(false);
}

bool AppServer::listen(QString* error)
{
    if (m_options.key.isEmpty()) {
        *error = QStringLiteral("no shared secret ([APPSVR] SECRET) is set");
        return false;
    }
    // TLS is used when either path is set; readServerConfig only lets both be set together.
    const bool wantsTls = !m_options.certificatePath.isEmpty()
                          || !m_options.privateKeyPath.isEmpty();
    const QHostAddress host(m_options.host);
    if (host.isNull()) {
        *error = QStringLiteral("%1 is not an address to listen on").arg(m_options.host);
        return false;
    }
    // Without TLS, only a loopback address may be listened on.
    if (!wantsTls && !host.isLoopback()) {
        *error = QStringLiteral("listening on %1 needs TLS: set [APPSVR] TLSCERT and TLSKEY")
                     .arg(m_options.host);
        return false;
    }
    if (wantsTls) {
        QFile certFile(m_options.certificatePath);
        QFile keyFile(m_options.privateKeyPath);
        const QList<QSslCertificate> certs = certFile.open(QIODevice::ReadOnly)
            ? QSslCertificate::fromDevice(&certFile, QSsl::Pem) : QList<QSslCertificate>();
        const QSslKey key = keyFile.open(QIODevice::ReadOnly)
            ? QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem) : QSslKey();
        // The key is read as RSA first. If that fails, the file is rewound and read again as EC.
        const QSslKey ecKey = key.isNull() && keyFile.seek(0)
            ? QSslKey(&keyFile, QSsl::Ec, QSsl::Pem) : QSslKey();
        if (certs.isEmpty() || (key.isNull() && ecKey.isNull())) {
            *error = QStringLiteral("cannot read the TLS certificate %1 or key %2")
                         .arg(m_options.certificatePath, m_options.privateKeyPath);
            return false;
        }
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificateChain(certs);
        tls.setPrivateKey(key.isNull() ? ecKey : key);
        // Clients are not asked for a certificate; they prove themselves with the shared secret.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        m_tls = std::make_unique<QSslConfiguration>(tls);
    }
    m_listener = std::make_unique<Listener>([this](qintptr d) { accept(d); });
    if (!m_listener->listen(host, m_options.port)) {
        *error = QStringLiteral("cannot listen on %1 port %2: %3")
                     .arg(m_options.host).arg(m_options.port)
                     .arg(m_listener->errorString());
        // After a failed listen the listener is dropped, so serverPort returns 0.
        m_listener.reset();
        return false;
    }
    m_log.write(QStringLiteral("listening on %1 port %2%3")
                    .arg(m_options.host).arg(serverPort())
                    .arg(m_tls ? QStringLiteral(" (TLS)") : QString()));
    return true;
}

quint16 AppServer::serverPort() const { return m_listener ? m_listener->serverPort() : 0; }

void AppServer::stopAccepting()
{
    if (m_listener) m_listener->close();
}

void AppServer::closeConnections()
{
    for (ServerConnection* c : findChildren<ServerConnection*>(Qt::FindDirectChildrenOnly))
        delete c;
}

void AppServer::shutdown()
{
    // Accepting stops first. Then the answers still waiting are synced and sent, and each
    // connection is asked to close after sending before all of them are deleted.
    stopAccepting();
    flush();
    for (ServerConnection* c : findChildren<ServerConnection*>(Qt::FindDirectChildrenOnly))
        c->closeAfterSending();
    closeConnections();
}

void AppServer::answer(ServerConnection* connection, const QByteArray& frame)
{
    // Every answer goes through the queue, even without group commit, so the same sync and error
    // handling in flush applies to all of them.
    m_answers.push_back({connection, frame});
    if (!m_options.groupCommit) {
        flush();
        return;
    }
    // Calls that arrive before the queued flush runs share its sync.
    if (!m_flushQueued) {
        m_flushQueued = true;
        QMetaObject::invokeMethod(this, &AppServer::flush, Qt::QueuedConnection);
    }
}

void AppServer::flush()
{
    // The flag is cleared first, so an answer queued while this flush runs schedules the next one.
    m_flushQueued = false;
    if (m_store && m_store->needsSync()) {
        try {
            m_store->sync();
        } catch (const StoreError& e) {
            // The store lost what was not yet durable and reloads before the next call:
            // every waiting call is answered with the store's error instead of its result.
            m_log.write(QStringLiteral("store refused %1 waiting calls: %2 %3")
                            .arg(m_answers.size())
                            .arg(e.code(), e.message()));
            wire::Result refused;
            refused.result = service::kErrors;
            refused.errors = errorPacket(e.code(), e.message());
            const QByteArray frame = wire::encode(refused);
            // The connections still get an answer, and each waiting call receives the same error
            // frame.
            for (Answer& a : m_answers) a.frame = frame;
        } catch (const TableError& e) {
            // A TableError drops every waiting answer and ends service; main exits on storeFailed.
            m_answers.clear();
            m_log.write(QStringLiteral("store failed, stopping: %1").arg(e.message()));
            stopAccepting();
            closeConnections();
            emit storeFailed(e.message());
            return;
        }
    }
    std::vector<Answer> answers;
    // Swapping lets answers queued while sending wait for the next flush instead of changing this
    // loop.
    answers.swap(m_answers);
    for (const Answer& a : answers) {
        // An answer whose connection is null is dropped.
        if (!a.connection) continue;
        a.connection->send(a.frame);
        emit served();
    }
}

int AppServer::connectionCount() const
{
    return int(findChildren<ServerConnection*>(Qt::FindDirectChildrenOnly).size());
}

void AppServer::accept(qintptr descriptor)
{
    // Only connections that have not yet authenticated count toward the limit.
    int pending = 0;
    for (const ServerConnection* c : findChildren<ServerConnection*>(Qt::FindDirectChildrenOnly))
        if (!c->isAuthenticated()) ++pending;
    auto* connection = new ServerConnection(*this, descriptor, this);
    // The connection is still created so it can be aborted with a reason. With
    // maxPendingConnections at 4 and four handshakes open, a fifth socket is aborted.
    if (pending >= m_options.maxPendingConnections)
        connection->abort(QStringLiteral("too many connections in their handshake"));
}

// Logs the use and returns 0 without touching the store or the service. A record without a user
// name is refused with SYS00004.
int AppServer::usageEntry(const wire::Call& call, DataPacket& errors)
{
    namespace u = schema::usageLog;
    const QString user = textAt(call.input, u::ShiyosyaNM);
    if (user.isEmpty()) {
        errors = errorPacket(QStringLiteral("SYS00004"),
                             QStringLiteral("使用者名のない使用記録は受け付けられません。"));
        return service::kErrors;
    }
    m_log.write(QStringLiteral("usage %1 by %2 on %3")
                    .arg(shown(textAt(call.input, u::ShiyoYoto)), shown(user),
                         shown(textAt(call.input, u::ShiyoSochiNM))));
    return 0;
}

bool AppServer::storeReady(DataPacket& errors)
{
    // With no store, the server is always ready.
    if (!m_store) return true;
    try {
        m_store->ensureReady();
        return true;
    } catch (const StoreError& e) {
        errors = errorPacket(e.code(), e.message());
    } catch (const TableError& e) {
        // A TableError has no code of its own and is reported as SYS00002.
        errors = errorPacket(QStringLiteral("SYS00002"), e.message());
    }
    return false;
}

wire::Result AppServer::execute(const wire::Call& call, const QString& peer)
{
    QElapsedTimer timer;
    timer.start();
    wire::Result result;
    // The checks run in order: protocol version, then usage entry, then store readiness, then the
    // service call. Usage entries are therefore accepted even when the store is not ready.
    if (call.fixed != wire::kProtocolVersion) {
        result.result = service::kErrors;
        result.errors = errorPacket(QStringLiteral("SYS00005"),
                                    QStringLiteral("プロトコルのバージョンが合いません（%1）。")
                                        .arg(shown(call.fixed)));
    } else if (call.programId == requests::UsageEntry.programId
               && call.operationCode == requests::UsageEntry.code) {
        result.result = usageEntry(call, result.errors);
    } else if (!storeReady(result.errors)) {
        result.result = service::kErrors;
    } else {
        // The operator is set before every call, so a change is recorded under the calling user
        // and PC.
        m_service.setOperator(Operator{call.userCd, call.pcName});
        // The result packets start as the caller's own, and the service fills them in.
        result.results = call.results;
        result.result = m_service.call(call.programId, call.operationCode, call.input,
                                       result.results, result.errors);
    }
    // Every call is logged once, including refused ones, with its result code and time in
    // milliseconds.
    m_log.write(QStringLiteral("call %1 user=%2 pc=%3 %4 %5 result=%6 ms=%7")
                    .arg(peer, shown(call.userCd), shown(call.pcName), shown(call.programId),
                         shown(call.operationCode))
                    .arg(result.result)
                    .arg(timer.elapsed()));
    return result;
}

}  // namespace krb

#pragma once

#include "data/local_data_service.h"
#include "service/refusal_throttle.h"
#include "service/server_options.h"
#include "service/wire_format.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSslConfiguration;
class QTcpServer;

namespace krb {

class MainTables;
class TableStore;
class RequestLog;
class ServerConnection;

// The application server: accepts connections, lets in only peers that prove they hold
// the shared secret, and runs their calls on the one LocalDataService over tables, one
// at a time in arrival order on this object's thread. A call's change set is durable in
// the store (the folder's journal, synced, or a committed database transaction) before
// its result is sent. With group commit the calls that arrived together run one after
// another, then one sync makes them all durable, then they are answered; reads wait with
// them, so no answer shows a change that is not yet durable.
class AppServer : public QObject
{
    Q_OBJECT
public:
    // store: where change sets go (its tables are tables); none: changes are kept in
    // memory only.
    AppServer(MainTables& tables, TableStore* store, ServerOptions options, RequestLog& log,
              QObject* parent = nullptr);
    ~AppServer() override;

    // The clock the operations stamp rows with (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_service.setClock(std::move(clock)); }

    // Starts listening; false with *error when the options do not allow it (TLS missing
    // off loopback, unreadable certificate or key, no key) or the port is taken.
    bool listen(QString* error);
    quint16 serverPort() const;
    // Stops taking new connections; connections already open go on being served.
    void stopAccepting();
    // Closes every open connection at once.
    void closeConnections();
    // The stop: no new connections, answers already computed sent, every connection closed.
    void shutdown();
    int connectionCount() const;

    // Runs one call as a client's; the request log gets its line.
    wire::Result execute(const wire::Call& call, const QString& peer);
    // Sends a call's answer on its connection once what the call changed is durable.
    void answer(ServerConnection* connection, const QByteArray& frame);

    const ServerOptions& options() const { return m_options; }
    const QSslConfiguration* tls() const { return m_tls.get(); }  // null: plain TCP
    RefusalThrottle& throttle() { return m_throttle; }
    RequestLog& log() { return m_log; }

signals:
    void served();  // after each call's result was handed to its connection
    // The store could not sync: what was answered is safe, the rest is unknown; the
    // server has closed every connection and stopped accepting. The owner ends the process
    // without saving, so the next start replays what the journal holds.
    void storeFailed(const QString& message);

private:
    void accept(qintptr descriptor);
    void flush();
    int usageEntry(const wire::Call& call, DataPacket& errors);
    // Whether the store takes requests now; when not, errors holds why.
    bool storeReady(DataPacket& errors);

    struct Answer
    {
        QPointer<ServerConnection> connection;
        QByteArray frame;
    };

    LocalDataService m_service;
    TableStore* m_store;
    std::vector<Answer> m_answers;
    bool m_flushQueued = false;
    ServerOptions m_options;
    RequestLog& m_log;
    RefusalThrottle m_throttle;
    std::unique_ptr<QSslConfiguration> m_tls;
    std::unique_ptr<QTcpServer> m_listener;
};

}  // namespace krb

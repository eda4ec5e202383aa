#pragma once

#include "data/local_data_service.h"
#include "service/refusal_throttle.h"
#include "service/server_options.h"
#include "service/wire_format.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QSslConfiguration;
class QTcpServer;

namespace krb {

class ChangeSink;
class MainTables;
class RequestLog;
class ServerConnection;

// The application server: accepts connections, lets in only peers that prove they hold
// the shared secret, and runs their calls on the one LocalDataService over tables, one
// at a time in arrival order on this object's thread. A call's change set reaches the
// sink (the journal, synced) before its result is sent.
class AppServer : public QObject
{
    Q_OBJECT
public:
    AppServer(MainTables& tables, ChangeSink* sink, ServerOptions options, RequestLog& log,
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
    int connectionCount() const;

    // Runs one call as a client's; the request log gets its line.
    wire::Result execute(const wire::Call& call, const QString& peer);

    const ServerOptions& options() const { return m_options; }
    const QSslConfiguration* tls() const { return m_tls.get(); }  // null: plain TCP
    RefusalThrottle& throttle() { return m_throttle; }
    RequestLog& log() { return m_log; }

signals:
    void served();  // after each call's result was handed to its connection

private:
    void accept(qintptr descriptor);
    int usageEntry(const wire::Call& call, DataPacket& errors);

    LocalDataService m_service;
    ServerOptions m_options;
    RequestLog& m_log;
    RefusalThrottle m_throttle;
    std::unique_ptr<QSslConfiguration> m_tls;
    std::unique_ptr<QTcpServer> m_listener;
};

}  // namespace krb

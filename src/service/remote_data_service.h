#pragma once

#include "data/data_service.h"
#include "data/operation_context.h"
#include "service/client_settings.h"

#include <QDeadlineTimer>

#include <functional>
#include <memory>
#include <optional>

class QSslSocket;

namespace krb {

namespace wire {
struct Frame;
class FrameReader;
}

// The data service of the server mode: every request goes to karuneda-server over one
// connection, opened on first use and again after it was lost. A new connection first
// sends the usage entry (requests::UsageEntry); a refused usage entry calls the handler
// and the request gives service::kConnectionLost, as does any failure of opening the
// connection or of the call (the connection is then closed). Calls block the caller.
class RemoteDataService : public DataService
{
public:
    explicit RemoteDataService(ClientSettings settings);
    ~RemoteDataService() override;

    bool open();  // connect, TLS, handshake; false on any failure
    void close();
    bool isOpen() const;
    QString lastError() const { return m_lastError; }  // for diagnostics; never the key

    void setOperator(const Operator& op) { m_operator = op; }
    // Called when the usage entry sent after a reconnect returns -9 (the program shows
    // "オラクルデータベースエラー発生" through its message layer).
    void setUsageRefusedHandler(std::function<void()> handler)
    {
        m_usageRefused = std::move(handler);
    }

    using DataService::call;
    int call(const QString& programId, const QString& operationCode, const DataPacket& input,
             QList<DataPacket>& results, DataPacket& errors) override;

private:
    bool fail(const QString& why);
    bool connectSocket(const QDeadlineTimer& deadline);
    bool authenticate(const QDeadlineTimer& deadline);
    bool send(const QByteArray& frame, const QDeadlineTimer& deadline);
    std::optional<wire::Frame> receive(const QDeadlineTimer& deadline);
    // Sends one call and waits for its result; nullopt (connection closed) on failure.
    std::optional<int> exchange(const QString& programId, const QString& operationCode,
                                const DataPacket& input, QList<DataPacket>& results,
                                DataPacket& errors);
    // Whether the open connection was closed by the other side since the last call.
    bool droppedByPeer();

    ClientSettings m_settings;
    Operator m_operator;
    std::function<void()> m_usageRefused;
    std::unique_ptr<QSslSocket> m_socket;
    std::unique_ptr<wire::FrameReader> m_reader;
    bool m_authenticated = false;
    QString m_lastError;
};

}  // namespace krb

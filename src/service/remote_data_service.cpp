#include "service/remote_data_service.h"

#include "data/usage_entry.h"
#include "service/handshake.h"
#include "service/wire_format.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

namespace krb {

RemoteDataService::RemoteDataService(ClientSettings settings)
    : m_settings(std::move(settings))
{
}

RemoteDataService::~RemoteDataService() { close(); }

bool RemoteDataService::isOpen() const
{
    return m_socket && m_authenticated
           && m_socket->state() == QAbstractSocket::ConnectedState;
}

void RemoteDataService::close()
{
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
    m_reader.reset();
    m_authenticated = false;
}

bool RemoteDataService::fail(const QString& why)
{
    m_lastError = why;
    close();
    return false;
}

bool RemoteDataService::open()
{
    close();
    m_lastError.clear();
    if (m_settings.key.isEmpty()) return fail(QStringLiteral("no shared secret configured"));
    if (m_settings.certificatePath.isEmpty() && !isLoopbackHost(m_settings.host))
        return fail(QStringLiteral("a server off this machine needs TLS (no certificate set)"));
    const QDeadlineTimer deadline(m_settings.connectTimeoutMs);
    if (!connectSocket(deadline)) return false;
    if (!authenticate(deadline)) return false;
    return true;
}

bool RemoteDataService::connectSocket(const QDeadlineTimer& deadline)
{
    m_socket = std::make_unique<QSslSocket>();
    m_reader = std::make_unique<wire::FrameReader>(wire::kHandshakeFrameLimit);
    if (m_settings.certificatePath.isEmpty()) {
        m_socket->connectToHost(m_settings.host, m_settings.port);
        if (!m_socket->waitForConnected(int(deadline.remainingTime())))
            return fail(QStringLiteral("connect: %1").arg(m_socket->errorString()));
        return true;
    }
    QFile file(m_settings.certificatePath);
    const QList<QSslCertificate> pinned =
        file.open(QIODevice::ReadOnly) ? QSslCertificate::fromDevice(&file, QSsl::Pem)
                                       : QList<QSslCertificate>();
    if (pinned.size() != 1 || pinned.front().isNull())
        return fail(QStringLiteral("cannot read the server certificate %1")
                        .arg(m_settings.certificatePath));
    // The server is trusted by its certificate alone, compared below, never by a CA.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates({});
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    m_socket->setSslConfiguration(tls);
    m_socket->connectToHostEncrypted(m_settings.host, m_settings.port);
    if (!m_socket->waitForEncrypted(int(deadline.remainingTime())))
        return fail(QStringLiteral("TLS: %1").arg(m_socket->errorString()));
    if (m_socket->peerCertificate() != pinned.front())
        return fail(QStringLiteral("the server's certificate is not the configured one"));
    return true;
}

bool RemoteDataService::send(const QByteArray& frame, const QDeadlineTimer& deadline)
{
    if (m_socket->write(frame) != frame.size()) return fail(QStringLiteral("write failed"));
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(int(deadline.remainingTime())))
            return fail(QStringLiteral("send: %1").arg(m_socket->errorString()));
    }
    return true;
}

std::optional<wire::Frame> RemoteDataService::receive(const QDeadlineTimer& deadline)
{
    try {
        for (;;) {
            if (std::optional<wire::Frame> frame = m_reader->next()) return frame;
            if (m_socket->bytesAvailable() == 0
                && !m_socket->waitForReadyRead(int(deadline.remainingTime()))) {
                fail(QStringLiteral("receive: %1").arg(m_socket->errorString()));
                return std::nullopt;
            }
            m_reader->append(m_socket->readAll());
        }
    } catch (const wire::WireError& e) {
        fail(QStringLiteral("bad frame from the server: %1").arg(QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

bool RemoteDataService::authenticate(const QDeadlineTimer& deadline)
{
    const QByteArray clientNonce = handshake::newNonce();
    if (!send(wire::encode(wire::Hello{wire::kProtocolVersion, clientNonce}), deadline))
        return false;
    try {
        std::optional<wire::Frame> frame = receive(deadline);
        if (!frame) return false;
        if (frame->type == wire::Type::Refused)
            return fail(wire::decodeRefused(frame->body).message);
        if (frame->type != wire::Type::Challenge)
            return fail(QStringLiteral("unexpected answer to the greeting"));
        const QByteArray serverNonce = wire::decodeChallenge(frame->body).nonce;
        const QByteArray mine = handshake::clientProof(m_settings.key, wire::kProtocolVersion,
                                                       clientNonce, serverNonce);
        if (!send(wire::encodeProof(mine), deadline)) return false;
        frame = receive(deadline);
        if (!frame) return false;
        if (frame->type == wire::Type::Refused)
            return fail(wire::decodeRefused(frame->body).message);
        if (frame->type != wire::Type::Welcome)
            return fail(QStringLiteral("unexpected answer to the proof"));
        const QByteArray expected = handshake::serverProof(
            m_settings.key, wire::kProtocolVersion, clientNonce, serverNonce);
        if (!handshake::sameProof(wire::decodeProof(frame->body).mac, expected))
            return fail(QStringLiteral("the server does not hold the shared secret"));
    } catch (const wire::WireError& e) {
        return fail(QStringLiteral("bad handshake message: %1").arg(QString::fromUtf8(e.what())));
    }
    m_reader->setLimit(m_settings.maxResultBytes);
    m_authenticated = true;
    return true;
}

bool RemoteDataService::droppedByPeer()
{
    // Lets the socket notice a close that arrived while the connection sat idle.
    m_socket->waitForReadyRead(0);
    return m_socket->state() != QAbstractSocket::ConnectedState
           || m_socket->bytesAvailable() > 0 || m_reader->midFrame();
}

std::optional<int> RemoteDataService::exchange(const QString& programId,
                                               const QString& operationCode,
                                               const DataPacket& input,
                                               QList<DataPacket>& results, DataPacket& errors)
{
    const QDeadlineTimer deadline(m_settings.callTimeoutMs);
    wire::Call message{programId, operationCode, wire::kProtocolVersion, m_operator.userCd,
                       m_operator.pcName, input, results};
    QByteArray frame;
    try {
        frame = wire::encode(message);
    } catch (const wire::WireError& e) {
        fail(QStringLiteral("cannot send the call: %1").arg(QString::fromUtf8(e.what())));
        return std::nullopt;
    }
    if (!send(frame, deadline)) return std::nullopt;
    const std::optional<wire::Frame> answer = receive(deadline);
    if (!answer) return std::nullopt;
    if (answer->type != wire::Type::Result) {
        fail(QStringLiteral("unexpected message instead of a result"));
        return std::nullopt;
    }
    try {
        wire::Result result = wire::decodeResult(answer->body);
        results = std::move(result.results);
        errors = std::move(result.errors);
        return result.result;
    } catch (const wire::WireError& e) {
        fail(QStringLiteral("bad result: %1").arg(QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

int RemoteDataService::call(const QString& programId, const QString& operationCode,
                            const DataPacket& input, QList<DataPacket>& results,
                            DataPacket& errors)
{
    if (isOpen() && droppedByPeer()) close();
    if (!isOpen()) {
        if (!open()) return service::kConnectionLost;
        QList<DataPacket> usageResults;
        DataPacket usageErrors;
        const std::optional<int> usage =
            exchange(requests::UsageEntry.programId, requests::UsageEntry.code,
                     usageEntryPacket(m_operator), usageResults, usageErrors);
        if (!usage) return service::kConnectionLost;
        if (*usage == service::kErrors) {
            m_lastError = QStringLiteral("the server refused the usage entry");
            close();
            if (m_usageRefused) m_usageRefused();
            return service::kConnectionLost;
        }
    }
    const std::optional<int> result = exchange(programId, operationCode, input, results, errors);
    return result ? *result : service::kConnectionLost;
}

}  // namespace krb

#pragma once

#include "service/wire_format.h"

#include <QTcpSocket>

#include <optional>

namespace krb::test {

// A bare connection to a test server that sends whatever bytes a test gives it.
class RawPeer
{
public:
    explicit RawPeer(quint16 port);
    bool isConnected() const;
    void send(const QByteArray& bytes);
    // The next frame, or nullopt when none arrives whole within a few seconds.
    std::optional<wire::Frame> receive();
    // Whether the server closed the connection (waiting a few seconds at most).
    bool waitClosed();
    // HELLO, CHALLENGE, PROOF with key; the server's answer to the proof.
    std::optional<wire::Frame> handshake(const QByteArray& key,
                                         const QString& version = wire::kProtocolVersion);

    QByteArray clientNonce;
    QByteArray serverNonce;

private:
    QTcpSocket m_socket;
    wire::FrameReader m_reader{wire::kDefaultResultFrameLimit};
};

}  // namespace krb::test

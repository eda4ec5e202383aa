/*
 * Drives the wire protocol by hand over one loopback socket, so tests can send partial or
 * malformed frames that a normal client never would. Every wait is bounded by the same 10-second
 * patience, and a frame reader buffers received bytes so that several frames arriving in one read
 * are handed out one at a time.
 */
#include "raw_peer.h"

#include "service/handshake.h"

#include <QDeadlineTimer>

namespace krb::test {

namespace {
constexpr int kPatienceMs = 10000;
}

RawPeer::RawPeer(quint16 port)
{
    m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    m_socket.waitForConnected(kPatienceMs);
}

bool RawPeer::isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

void RawPeer::send(const QByteArray& bytes)
{
    m_socket.write(bytes);
    m_socket.waitForBytesWritten(kPatienceMs);
}

std::optional<wire::Frame> RawPeer::receive()
{
    // One deadline for the whole loop, so repeated partial reads still give up after 10 s in
    // total.
    const QDeadlineTimer deadline(kPatienceMs);
    for (;;) {
        // Frames already buffered are returned before any wait, e.g. the four answers to calls
        // sent together.
        if (std::optional<wire::Frame> frame = m_reader.next()) return frame;
        if (m_socket.bytesAvailable() == 0
            && !m_socket.waitForReadyRead(int(deadline.remainingTime())))
            return std::nullopt;
        m_reader.append(m_socket.readAll());
    }
}

bool RawPeer::waitClosed()
{
    const QDeadlineTimer deadline(kPatienceMs);
    while (m_socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        m_socket.waitForReadyRead(int(deadline.remainingTime()));
        // Discards whatever the server still sends, so that its close is noticed.
        m_socket.readAll();
    }
    return m_socket.state() != QAbstractSocket::ConnectedState;
}

std::optional<wire::Frame> RawPeer::handshake(const QByteArray& key, const QString& version)
{
    clientNonce = krb::handshake::newNonce();
    send(wire::encode(wire::Hello{version, clientNonce}));
    std::optional<wire::Frame> challenge = receive();
    // A refusal or silence is handed back as it is, and no proof is sent.
    if (!challenge || challenge->type != wire::Type::Challenge) return challenge;
    serverNonce = wire::decodeChallenge(challenge->body).nonce;
    send(wire::encodeProof(
        krb::handshake::clientProof(key, version, clientNonce, serverNonce)));
    return receive();
}

}  // namespace krb::test

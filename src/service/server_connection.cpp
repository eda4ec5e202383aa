#include "service/server_connection.h"

#include "service/app_server.h"
#include "service/handshake.h"
#include "service/request_log.h"

#include <QSslConfiguration>
#include <QSslSocket>

namespace krb {

ServerConnection::ServerConnection(AppServer& server, qintptr descriptor, QObject* parent)
    : QObject(parent), m_server(server), m_socket(new QSslSocket(this)),
      m_reader(wire::kHandshakeFrameLimit)
{
    m_socket->setSocketDescriptor(descriptor);
    // Idle clerks stay connected for hours; keep-alive lets a vanished peer's socket close.
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    m_address = m_socket->peerAddress().toString();
    m_peer = QStringLiteral("%1:%2").arg(m_address).arg(m_socket->peerPort());
    m_handshakeTimer.setSingleShot(true);
    m_readTimer.setSingleShot(true);
    connect(&m_handshakeTimer, &QTimer::timeout, this,
            [this] { abort(QStringLiteral("handshake not finished in time")); });
    connect(&m_readTimer, &QTimer::timeout, this,
            [this] { abort(QStringLiteral("frame not received in time")); });
    connect(m_socket, &QSslSocket::readyRead, this, &ServerConnection::readIncoming);
    connect(m_socket, &QSslSocket::disconnected, this, &ServerConnection::peerLeft);
    connect(m_socket, &QSslSocket::errorOccurred, this, [this] {
        if (m_state == State::Greeting && m_server.tls())
            abort(QStringLiteral("TLS: %1").arg(m_socket->errorString()));
        else
            peerLeft();
    });
    m_handshakeTimer.start(m_server.options().handshakeTimeoutMs);
    if (const QSslConfiguration* tls = m_server.tls()) {
        m_socket->setSslConfiguration(*tls);
        m_socket->startServerEncryption();
    }
}

void ServerConnection::closeQuietly()
{
    if (m_state == State::Closed) return;
    m_state = State::Closed;
    m_handshakeTimer.stop();
    m_readTimer.stop();
    m_socket->abort();
    deleteLater();
}

void ServerConnection::peerLeft()
{
    if (m_state == State::Ready)
        m_server.log().write(QStringLiteral("disconnected %1").arg(m_peer));
    closeQuietly();
}

void ServerConnection::abort(const QString& why)
{
    if (m_state == State::Closed) return;
    m_server.log().write(QStringLiteral("closed %1: %2").arg(m_peer, why));
    closeQuietly();
}

void ServerConnection::readIncoming()
{
    if (m_state == State::Refusing || m_state == State::Closed) {
        m_socket->readAll();  // nothing more is read from a peer being refused
        return;
    }
    m_reader.append(m_socket->readAll());
    try {
        while (m_state != State::Closed && m_state != State::Refusing) {
            const std::optional<wire::Frame> frame = m_reader.next();
            if (!frame) break;
            handle(*frame);
        }
    } catch (const wire::WireError& e) {
        abort(QStringLiteral("bad frame: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    if (m_state == State::Closed || m_state == State::Refusing) return;
    if (!m_reader.midFrame()) m_readTimer.stop();
    else if (!m_readTimer.isActive()) m_readTimer.start(m_server.options().readTimeoutMs);
}

void ServerConnection::handle(const wire::Frame& frame)
{
    // A frame is whole: the next one gets its own read time.
    m_readTimer.stop();
    switch (m_state) {
    case State::Greeting: greet(frame); break;
    case State::Proving: checkProof(frame); break;
    case State::Ready: serve(frame); break;
    case State::Refusing:
    case State::Closed: break;
    }
}

void ServerConnection::greet(const wire::Frame& frame)
{
    if (frame.type != wire::Type::Hello) throw wire::WireError("expected a greeting");
    const wire::Hello hello = wire::decodeHello(frame.body);
    if (hello.version != wire::kProtocolVersion) {
        refuseNow(QStringLiteral("プロトコルのバージョンが合いません（クライアント %1、サーバー %2）。")
                      .arg(RequestLog::printable(hello.version), wire::kProtocolVersion),
                  QStringLiteral("protocol version %1")
                      .arg(RequestLog::printable(hello.version)));
        return;
    }
    m_clientNonce = hello.nonce;
    m_serverNonce = handshake::newNonce();
    m_socket->write(wire::encodeChallenge(m_serverNonce));
    m_state = State::Proving;
}

void ServerConnection::checkProof(const wire::Frame& frame)
{
    if (frame.type != wire::Type::Proof) throw wire::WireError("expected a proof");
    const QByteArray mac = wire::decodeProof(frame.body).mac;
    const QByteArray key = m_server.options().key;
    const QByteArray expected = handshake::clientProof(key, wire::kProtocolVersion,
                                                       m_clientNonce, m_serverNonce);
    if (!handshake::sameProof(mac, expected)) {
        refuseSlowly(QStringLiteral("wrong secret"));
        return;
    }
    m_server.throttle().succeed(m_address);
    m_socket->write(wire::encodeWelcome(handshake::serverProof(
        key, wire::kProtocolVersion, m_clientNonce, m_serverNonce)));
    m_handshakeTimer.stop();
    m_reader.setLimit(m_server.options().callFrameLimit);
    m_state = State::Ready;
    m_server.log().write(QStringLiteral("connected %1").arg(m_peer));
}

void ServerConnection::serve(const wire::Frame& frame)
{
    if (frame.type != wire::Type::Call) throw wire::WireError("expected a call");
    const wire::Call call = wire::decodeCall(frame.body);
    m_server.answer(this, wire::encode(m_server.execute(call, m_peer)));
}

void ServerConnection::send(const QByteArray& frame)
{
    if (m_state == State::Ready) m_socket->write(frame);
}

void ServerConnection::closeAfterSending()
{
    if (m_state == State::Closed) return;
    m_socket->flush();
    if (m_socket->bytesToWrite() > 0) m_socket->waitForBytesWritten(1000);
    closeQuietly();
}

void ServerConnection::refuseNow(const QString& message, const QString& logReason)
{
    m_server.log().write(QStringLiteral("refused %1: %2").arg(m_peer, logReason));
    m_state = State::Refusing;
    m_handshakeTimer.stop();
    m_socket->write(wire::encode(wire::Refused{message}));
    m_socket->disconnectFromHost();
}

void ServerConnection::refuseSlowly(const QString& logReason)
{
    const int delay = m_server.throttle().fail(m_address);
    m_state = State::Refusing;
    m_handshakeTimer.stop();
    QTimer::singleShot(delay, this, [this, logReason] {
        if (m_state == State::Closed) return;
        refuseNow(QStringLiteral("共有の秘密が一致しません。接続を拒否しました。"), logReason);
    });
}

}  // namespace krb

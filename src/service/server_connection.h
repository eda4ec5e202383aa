#pragma once

#include "service/wire_format.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QSslSocket;

namespace krb {

class AppServer;

// One client's connection: the handshake, then calls answered in order. Anything
// malformed, oversized or late closes this connection and nothing else.
class ServerConnection : public QObject
{
    Q_OBJECT
public:
    ServerConnection(AppServer& server, qintptr descriptor, QObject* parent);
    QString peer() const { return m_peer; }
    // Whether the peer has proved it holds the secret.
    bool isAuthenticated() const { return m_state == State::Ready; }
    void abort(const QString& why);
    void send(const QByteArray& frame);
    // Hands what is written to the system (waiting a moment at most), then closes.
    void closeAfterSending();

private:
    enum class State { Greeting, Proving, Ready, Refusing, Closed };

    void readIncoming();
    void handle(const wire::Frame& frame);
    void greet(const wire::Frame& frame);
    void checkProof(const wire::Frame& frame);
    void serve(const wire::Frame& frame);
    void refuseNow(const QString& message, const QString& logReason);
    void refuseSlowly(const QString& logReason);
    void closeQuietly();
    void peerLeft();

    AppServer& m_server;
    QSslSocket* m_socket;
    wire::FrameReader m_reader;
    State m_state = State::Greeting;
    QString m_peer;
    QString m_address;
    QByteArray m_clientNonce;
    QByteArray m_serverNonce;
    QTimer m_handshakeTimer;
    QTimer m_readTimer;
};

}  // namespace krb

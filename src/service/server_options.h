#pragma once

#include "service/wire_format.h"

#include <QByteArray>
#include <QString>

namespace krb {

// What an AppServer listens on and how it guards the door.
struct ServerOptions
{
    QString host = QStringLiteral("127.0.0.1");  // an address to listen on
    quint16 port = 0;              // 0: any free port (serverPort() tells which)
    QByteArray key;                // the shared secret's key (secretKey())
    QString certificatePath;       // PEM; with keyPath: TLS. Required off loopback.
    QString privateKeyPath;
    qint64 callFrameLimit = wire::kDefaultCallFrameLimit;
    int readTimeoutMs = 30000;     // a started frame must be whole within this
    int handshakeTimeoutMs = 10000;
    int refusalDelayMs = 1000;     // the first refusal's delay; doubles per repeated failure
    int maxRefusalDelayMs = 30000;
    // Connections still in their handshake (or being refused) at one time; more are closed
    // at once, so a flood of strangers cannot use up the server.
    int maxPendingConnections = 64;
    // Answers the requests that arrived together after one sync of the journal.
    bool groupCommit = true;
};

}  // namespace krb

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace krb {

// How the program reaches karuneda-server.
struct ClientSettings
{
    QString host;
    quint16 port = 0;
    QByteArray key;            // from the SECRET stored form (secretKey())
    QString certificatePath;   // server certificate to pin; empty: no TLS (loopback only)
    int connectTimeoutMs = 5000, callTimeoutMs = 120000;
    qint64 maxResultBytes = qint64(1) << 30;
};

// The key both sides prove they hold: the hash bytes of the stored form
// "pbkdf2-sha256$iter$salt$hash" ([APPSVR] SECRET); nullopt when it is ill-formed.
std::optional<QByteArray> secretKey(const QString& storedForm);

// Whether host names this machine's loopback interface ("localhost", 127.x, ::1).
bool isLoopbackHost(const QString& host);

}  // namespace krb

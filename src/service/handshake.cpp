#include "service/handshake.h"

#include "service/wire_format.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace krb::handshake {

namespace {

QByteArray proof(const char* role, const QByteArray& key, const QString& version,
                 const QByteArray& clientNonce, const QByteArray& serverNonce)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    mac.addData(QByteArray(role));
    mac.addData(QByteArray(1, '\0'));
    mac.addData(version.toUtf8());
    mac.addData(QByteArray(1, '\0'));
    mac.addData(clientNonce);
    mac.addData(serverNonce);
    return mac.result();
}

}  // namespace

QByteArray newNonce()
{
    QByteArray nonce(wire::kNonceBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(nonce.data()),
                                          wire::kNonceBytes / 4);
    return nonce;
}

QByteArray clientProof(const QByteArray& key, const QString& version,
                       const QByteArray& clientNonce, const QByteArray& serverNonce)
{
    return proof("client", key, version, clientNonce, serverNonce);
}

QByteArray serverProof(const QByteArray& key, const QString& version,
                       const QByteArray& clientNonce, const QByteArray& serverNonce)
{
    return proof("server", key, version, clientNonce, serverNonce);
}

bool sameProof(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace krb::handshake

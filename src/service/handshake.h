#pragma once

#include <QByteArray>
#include <QString>

namespace krb::handshake {

// The mutual proof of the shared secret: each side sends a fresh random nonce, then
// proves it holds the key with an HMAC-SHA256 over its role, the protocol version and
// both nonces. Neither the key nor anything it could be read back from goes on the wire.

QByteArray newNonce();  // wire::kNonceBytes random bytes
QByteArray clientProof(const QByteArray& key, const QString& version,
                       const QByteArray& clientNonce, const QByteArray& serverNonce);
QByteArray serverProof(const QByteArray& key, const QString& version,
                       const QByteArray& clientNonce, const QByteArray& serverNonce);
// Compares two proofs in time that does not depend on where they differ.
bool sameProof(const QByteArray& a, const QByteArray& b);

}  // namespace krb::handshake

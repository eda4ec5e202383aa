#pragma once

#include <QByteArray>
#include <QString>

namespace krb {

// The start-up password is kept only as a salted hash, in the text form
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".
namespace password {

constexpr int kDefaultIterations = 100000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// The stored form of password with a fresh random salt.
QString hash(const QString& password, int iterations = kDefaultIterations);

// Whether password matches the stored form. A stored form that is not well made
// (see isWellFormed) matches nothing. The comparison takes the same time wherever the
// hashes differ.
bool verify(const QString& password, const QString& stored);

// Whether stored has the scheme, an iteration count from 1 to 10,000,000, a salt and a
// hash of at least 16 bytes in valid base64.
bool isWellFormed(const QString& stored);

// PBKDF2 with HMAC-SHA256 (RFC 8018), the password taken as UTF-8.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                        int length);

}  // namespace password

}  // namespace krb

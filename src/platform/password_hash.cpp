/*
 * Stores and checks passwords as PBKDF2-HMAC-SHA256 hashes in a four-field text joined by "$".
 * hash draws a random salt, derives kHashBytes bytes and formats all four fields. verify goes
 * through parse, which rejects any malformed or out-of-range form, then derives as many bytes as
 * the stored hash has and compares them with equalInConstantTime. isWellFormed runs the same parse
 * without deriving anything.
 */
#include "platform/password_hash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

#include <optional>

namespace krb::password {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kMaxIterations = 10000000;
constexpr int kMinBytes = 16;

struct Stored
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

std::optional<QByteArray> strictBase64(const QString& text)
{
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    // An empty field decodes to zero bytes without error, so it is refused explicitly; any
    // character outside base64 also gives nullopt.
    if (!decoded || text.isEmpty()) return std::nullopt;
    return *decoded;
}

std::optional<Stored> parse(const QString& stored)
{
    // Base64 never produces "$", so a well-made form splits into exactly four parts; any extra "$"
    // gives five and fails.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme) return std::nullopt;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations) return std::nullopt;
    const auto salt = strictBase64(parts[2]);
    const auto hash = strictBase64(parts[3]);
    if (!salt || !hash || salt->size() < kMinBytes || hash->size() < kMinBytes)
        return std::nullopt;
    return Stored{iterations, *salt, *hash};
}

bool equalInConstantTime(const QByteArray& a, const QByteArray& b)
{
    // Only a length mismatch returns early; otherwise every byte is visited and the differences
    // ORed, so the time does not depend on where the first differing byte lies.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                        int length)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray out;
    // Each block is one 32-byte HMAC output; blocks are appended until length is reached and the
    // surplus cut off: length 32 takes one block, 40 takes two and keeps 40 of their 64 bytes.
    for (quint32 block = 1; out.size() < length; ++block) {
        const char counter[4] = {char(block >> 24), char(block >> 16), char(block >> 8),
                                 char(block)};
        mac.reset();
        mac.addData(salt);
        mac.addData(counter, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype k = 0; k < t.size(); ++k) t[k] = char(t[k] ^ u[k]);
        }
        out += t;
    }
    return out.left(length);
}

QString hash(const QString& password, int iterations)
{
    Q_ASSERT(iterations >= 1 && iterations <= kMaxIterations);
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // fillRange writes whole 32-bit words: kSaltBytes 16 gives 4 words, filling all 16 bytes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          kSaltBytes / int(sizeof(quint32)));
    const QByteArray derived = pbkdf2Sha256(password.toUtf8(), salt, iterations, kHashBytes);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(derived.toBase64()));
}

bool verify(const QString& password, const QString& stored)
{
    const std::optional<Stored> s = parse(stored);
    if (!s) return false;
    const QByteArray derived =
        pbkdf2Sha256(password.toUtf8(), s->salt, s->iterations, int(s->hash.size()));
    return equalInConstantTime(derived, s->hash);
}

bool isWellFormed(const QString& stored)
{
    return parse(stored).has_value();
}

}  // namespace krb::password

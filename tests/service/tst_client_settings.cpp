/*
 * Checks two helpers of the client settings: secretKey, which turns a stored password line into
 * the shared key, and isLoopbackHost, which tells whether a host names this machine. The key test
 * rebuilds the key from the stored line's own salt and round count. The data-driven tests list the
 * lines that give no key and the host names on each side of the loopback check.
 */
#include "platform/password_hash.h"
#include "service/client_settings.h"

#include <QTest>

using namespace krb;

class TstClientSettings : public QObject
{
    Q_OBJECT
private slots:
    // The key is the hash of the stored form: the same line on both sides gives the same
    // key, and the secret itself is not needed to derive it.
    void keyIsTheStoredHash()
    {
        const QString stored = password::hash(QStringLiteral("二人だけの合言葉です"), 1000);
        const std::optional<QByteArray> key = secretKey(stored);
        QVERIFY(key);
        QCOMPARE(key->size(), password::kHashBytes);
        const QStringList parts = stored.split(u'$');
        // The third '$'-separated field is the base64 salt, so the key must equal PBKDF2 of the
        // secret over that salt with the same 1000 rounds, kHashBytes long.
        QCOMPARE(*key, password::pbkdf2Sha256(QStringLiteral("二人だけの合言葉です").toUtf8(),
                                              QByteArray::fromBase64(parts[2].toLatin1()),
                                              1000, password::kHashBytes));
        // Spaces around the stored line are ignored: the padded line gives the same key.
        QCOMPARE(secretKey(QStringLiteral("  ") + stored + QStringLiteral(" ")), key);
    }

    void illFormedStoredFormGivesNoKey_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << QString();
        QTest::newRow("the secret itself") << QStringLiteral("二人だけの合言葉です");
        // Right shape and field count, but a scheme other than pbkdf2-sha256, so it is refused.
        QTest::newRow("other scheme")
            << QStringLiteral("sha1$1000$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAA==");
        // A hash field shorter than kHashBytes is refused even though it is valid base64.
        QTest::newRow("hash too short")
            << QStringLiteral("pbkdf2-sha256$1000$AAAAAAAAAAAAAAAAAAAAAA==$AAAA");
        QTest::newRow("bad base64")
            << QStringLiteral("pbkdf2-sha256$1000$AAAAAAAAAAAAAAAAAAAAAA==$"
                              "!!!!AAAAAAAAAAAAAAAAAA==");
    }

    void illFormedStoredFormGivesNoKey()
    {
        QFETCH(QString, stored);
        QVERIFY(!secretKey(stored));
    }

    void loopbackHosts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("loopback");
        QTest::newRow("localhost") << QStringLiteral("LocalHost") << true;
        QTest::newRow("127.0.0.1") << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("127.8.9.10") << QStringLiteral("127.8.9.10") << true;
        QTest::newRow("::1") << QStringLiteral("::1") << true;
        QTest::newRow("LAN address") << QStringLiteral("192.168.1.10") << false;
        QTest::newRow("any address") << QStringLiteral("0.0.0.0") << false;
        QTest::newRow("host name") << QStringLiteral("krb-server") << false;
        // Only the exact name counts, in any letter case as LocalHost shows; a longer name that
        // starts with it does not.
        QTest::newRow("localhost look-alike") << QStringLiteral("localhost.example.com")
                                              << false;
    }

    void loopbackHosts()
    {
        QFETCH(QString, host);
        QFETCH(bool, loopback);
        QCOMPARE(isLoopbackHost(host), loopback);
    }
};

QTEST_GUILESS_MAIN(TstClientSettings)
#include "tst_client_settings.moc"

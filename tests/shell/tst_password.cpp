/*
 * Tests the password hashing helpers and the tool's "password" and "secret" commands. The hashing
 * tests check the PBKDF2-SHA256 derivation against fixed vectors. They then check the stored form
 * "pbkdf2-sha256$iterations$salt$hash": it verifies only the exact typed text, two hashes of one
 * password differ yet both verify, and any malformed stored form matches nothing. The command
 * tests write a CP932 sample KRB.INI into a temporary directory and run the command through
 * runTool, with the password on an in-memory stdin. Successful runs must put a hash in the right
 * section and key and keep every other byte; refused runs must write to stderr and leave the file
 * untouched.
 */
#include "test_support.h"

#include "platform/password_hash.h"
#include "platform/profile_file.h"
#include "platform/sjis.h"
#include "tools/tool_commands.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace password = krb::password;
using krb::ToolCommands;

using krb::test::readFile;
using krb::test::writeFile;

namespace {

// Outcome of one tool run. code stays -1 unless run returns, and both streams are decoded as
// UTF-8.
struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// Runs ToolCommands::run with in-memory buffers in place of the standard streams, so a test can
// feed a password and read the output without a console. The input is copied into inBytes because
// QBuffer takes a pointer to a modifiable array and input is const.
Run runTool(const QStringList& args, const QByteArray& input)
{
    QByteArray inBytes = input;
    QBuffer in(&inBytes);
    QBuffer out;
    QBuffer err;
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    Run r;
    // All three buffers are opened before the call, so the command reads and writes ordinary open
    // devices.
    r.code = ToolCommands::run(args, in, out, err);
    r.out = QString::fromUtf8(out.data());
    r.err = QString::fromUtf8(err.data());
    return r;
}

// A KRB.INI in CP932 with a Japanese comment, CRLF line ends.
QByteArray sampleIni(const QByteArray& passwordLines = {})
{
    // passwordLines goes between the comment and [LOCK], so an existing setting sits mid-file. The
    // CP932 comment is not valid UTF-8, so a writer that re-encoded the file would change those
    // bytes, and commandWritesTheHash would see it.
    return "[SIZE]\r\nWIDTH=0\r\nHEIGTH=0\r\n" + krb::toSjis(u"; 交換会の設定") + "\r\n"
        + passwordLines + "[LOCK]\r\nPROTECT=000000000000\r\n";
}

}  // namespace

class TestPassword : public QObject
{
    Q_OBJECT

private slots:
    void pbkdf2KnownVectors_data();
    void pbkdf2KnownVectors();
    void hashVerifies_data();
    void hashVerifies();
    void saltMakesEachHashDifferent();
    void malformedStoredFormMatchesNothing_data();
    void malformedStoredFormMatchesNothing();

    void commandWritesTheHash_data();
    void commandWritesTheHash();
    void commandRefuses_data();
    void commandRefuses();
};

void TestPassword::pbkdf2KnownVectors_data()
{
    QTest::addColumn<QByteArray>("pass");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("hex");
    // RFC 7914, section 11.
    QTest::newRow("passwd/salt/1") << QByteArray("passwd") << QByteArray("salt") << 1
                                   << QByteArray("55ac046e56e3089fec1691c22544b605f9418521"
                                                 "6dde0465e68b9d57c20dacbc49ca9cccf179b645"
                                                 "991664b39d77ef317c71b845b1e30bd509112041"
                                                 "d3a19783");
    QTest::newRow("Password/NaCl/80000") << QByteArray("Password") << QByteArray("NaCl") << 80000
                                         << QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418"
                                                       "d04c0414aeff08876b34ab56a1d425a122583354"
                                                       "9adb841b51c9b3176a272bdebba1d078478f62b3"
                                                       "97f33c8d");
}

void TestPassword::pbkdf2KnownVectors()
{
    QFETCH(QByteArray, pass);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, hex);
    // toHex gives lower-case digits, so the expected strings are lower case. A length of 64 bytes
    // gives the 128 hex digits of each row.
    QCOMPARE(password::pbkdf2Sha256(pass, salt, iterations, 64).toHex(), hex);
}

// Every row is checked against a hash of "8093s3cret". Only the exact text matches, so verify
// neither folds case nor trims blanks, and a prefix or an empty string is refused.
void TestPassword::hashVerifies_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same") << "8093s3cret" << true;
    QTest::newRow("other case") << "8093S3cret" << false;
    QTest::newRow("trailing blank") << "8093s3cret " << false;
    QTest::newRow("prefix") << "8093" << false;
    QTest::newRow("empty") << "" << false;
}

void TestPassword::hashVerifies()
{
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    const QString stored = password::hash(QStringLiteral("8093s3cret"), 1000);
    QVERIFY(password::isWellFormed(stored));
    QVERIFY(stored.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    QVERIFY(!stored.contains(QStringLiteral("s3cret")));
    QCOMPARE(password::verify(typed, stored), matches);
}

// The same password hashed twice gives two different strings that both verify, so verify must take
// its salt and count from the stored form. When the count is omitted, hash uses 100000.
void TestPassword::saltMakesEachHashDifferent()
{
    const QString a = password::hash(QStringLiteral("パスワード"), 1000);
    const QString b = password::hash(QStringLiteral("パスワード"), 1000);
    QVERIFY(a != b);
    QVERIFY(password::verify(QStringLiteral("パスワード"), a));
    QVERIFY(password::verify(QStringLiteral("パスワード"), b));
    const QString byDefault = password::hash(QStringLiteral("x"));
    QVERIFY(byDefault.startsWith(QStringLiteral("pbkdf2-sha256$100000$")));
}

void TestPassword::malformedStoredFormMatchesNothing_data()
{
    // A hash with 10 iterations split on '$' gives p[0] scheme, p[1] count, p[2] salt and p[3]
    // hash. Each row below changes exactly one part, so each check in isWellFormed is tested on
    // its own.
    const QString good = password::hash(QStringLiteral("8093"), 10);
    const QStringList p = good.split(QLatin1Char('$'));
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << QString();
    QTest::newRow("clear text") << QStringLiteral("8093");
    QTest::newRow("other scheme") << QStringLiteral("sha1$%1$%2$%3").arg(p[1], p[2], p[3]);
    QTest::newRow("zero iterations") << QStringLiteral("%1$0$%2$%3").arg(p[0], p[2], p[3]);
    QTest::newRow("iterations not a number") << QStringLiteral("%1$x$%2$%3").arg(p[0], p[2], p[3]);
    // 99999999 is refused, so the accepted count has an upper bound below it.
    QTest::newRow("too many iterations")
        << QStringLiteral("%1$99999999$%2$%3").arg(p[0], p[2], p[3]);
    QTest::newRow("salt not base64") << QStringLiteral("%1$%2$!!!!$%3").arg(p[0], p[1], p[3]);
    // "AAAA" is valid base64 but decodes to only 3 bytes, so the length check, not the decoding,
    // refuses it.
    QTest::newRow("hash too short") << QStringLiteral("%1$%2$%3$AAAA").arg(p[0], p[1], p[2]);
    QTest::newRow("extra field") << good + QStringLiteral("$x");
    QTest::newRow("field missing") << QStringLiteral("%1$%2$%3").arg(p[0], p[1], p[2]);
}

// Both a real password and an empty one must fail, so a malformed stored form can never be
// matched, not even by empty input.
void TestPassword::malformedStoredFormMatchesNothing()
{
    QFETCH(QString, stored);
    QVERIFY(!password::isWellFormed(stored));
    QVERIFY(!password::verify(QStringLiteral("8093"), stored));
    QVERIFY(!password::verify(QString(), stored));
}

void TestPassword::commandWritesTheHash_data()
{
    QTest::addColumn<QStringList>("args");     // "INI" stands for the sample file
    QTest::addColumn<QString>("section");      // where the stored form goes
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("existing");  // lines of that setting already there
    QTest::addColumn<QByteArray>("input");
    // "INI" is later swapped for the temporary file's path.
    const QStringList password{"password", "--ini", "INI"};
    QTest::newRow("new setting") << password << "PASSWORD" << "HASH" << QByteArray()
                                 << QByteArray("s3cret パス\n");
    QTest::newRow("replaces a setting")
        << password << "PASSWORD" << "HASH"
        << QByteArray("[PASSWORD]\r\nHASH=pbkdf2-sha256$1$AAAAAAAAAAAAAAAAAAAAAA==$AAAA\r\n")
        << QByteArray("s3cret パス\r\n");
    // "secret" takes the file as a plain argument and writes [APPSVR] SECRET next to the existing
    // HOST line. The next row shows it also accepts --ini.
    QTest::newRow("server secret") << QStringList{"secret", "INI"} << "APPSVR" << "SECRET"
                                   << QByteArray("[APPSVR]\r\nHOST=127.0.0.1\r\n")
                                   << QByteArray("s3cret パスの合言葉\n");
    QTest::newRow("server secret, --ini")
        << QStringList{"secret", "--ini", "INI"} << "APPSVR" << "SECRET" << QByteArray()
        << QByteArray("s3cret パスの合言葉\n");
}

void TestPassword::commandWritesTheHash()
{
    QFETCH(QStringList, args);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, input);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("KRB.INI"));
    QVERIFY(writeFile(ini, sampleIni(existing)));
    // The anchored pattern replaces only whole arguments equal to "INI".
    args.replaceInStrings(QRegularExpression(QStringLiteral("^INI$")), ini);

    const Run r = runTool(args, input);
    QCOMPARE(r.code, int(ToolCommands::Success));
    // Neither stream may echo any part of the password.
    QVERIFY(!r.out.contains(QStringLiteral("s3cret")));
    QVERIFY(!r.err.contains(QStringLiteral("s3cret")));

    const QByteArray after = readFile(ini);
    QVERIFY(!after.contains("s3cret"));
    // Every other line is kept byte for byte, the Japanese comment in CP932 included.
    QVERIFY(after.startsWith("[SIZE]\r\nWIDTH=0\r\nHEIGTH=0\r\n" + krb::toSjis(u"; 交換会の設定")));
    QVERIFY(after.contains("[LOCK]\r\nPROTECT=000000000000\r\n"));
    // Exactly one line holds this key. toLatin1 is enough because the keys are ASCII.
    QCOMPARE(after.count((key + u'=').toLatin1()), 1);

    krb::ProfileFile profile;
    QVERIFY(profile.load(ini));
    // After writing, the loader still detects CP932, so the file was not converted.
    QCOMPARE(profile.encoding(), krb::ProfileEncoding::Cp932);
    const QString stored = profile.value(section, key);
    QVERIFY(password::verify(QString::fromUtf8(input).trimmed(), stored));
    // A wrong password must fail, so the stored form is a real hash of the input and not something
    // that accepts anything.
    QVERIFY(!password::verify(QStringLiteral("8093"), stored));
}

void TestPassword::commandRefuses_data()
{
    QTest::addColumn<QStringList>("args");  // "INI" stands for the sample file
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("code");
    // These rows leave out the command name; commandRefuses adds "password" in front unless the
    // first word is "secret". An empty line and no input at all both fail.
    QTest::newRow("empty password") << QStringList{"--ini", "INI"} << QByteArray("\n")
                                    << int(ToolCommands::Failure);
    QTest::newRow("no input") << QStringList{"--ini", "INI"} << QByteArray()
                              << int(ToolCommands::Failure);
    QTest::newRow("missing file") << QStringList{"--ini", "MISSING"} << QByteArray("x\n")
                                  << int(ToolCommands::Failure);
    QTest::newRow("no --ini") << QStringList{"INI"} << QByteArray("x\n")
                              << int(ToolCommands::BadUsage);
    QTest::newRow("path missing") << QStringList{"--ini"} << QByteArray("x\n")
                                  << int(ToolCommands::BadUsage);
    QTest::newRow("secret shorter than twelve")
        << QStringList{"secret", "INI"} << QByteArray("short secret\n").left(11)
        << int(ToolCommands::Failure);
    QTest::newRow("secret, two files") << QStringList{"secret", "INI", "INI"}
                                       << QByteArray("a long enough secret\n")
                                       << int(ToolCommands::BadUsage);
    QTest::newRow("secret, no file") << QStringList{"secret"}
                                     << QByteArray("a long enough secret\n")
                                     << int(ToolCommands::BadUsage);
}

void TestPassword::commandRefuses()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, code);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("KRB.INI"));
    QVERIFY(writeFile(ini, sampleIni()));
    for (QString& a : args) {
        if (a == QLatin1String("INI")) a = ini;
        if (a == QLatin1String("MISSING")) a = dir.filePath(QStringLiteral("NONE.INI"));
    }
    // The emptiness test comes first because front() must not be called on an empty list.
    if (args.isEmpty() || args.front() != QLatin1String("secret"))
        args.prepend(QStringLiteral("password"));

    const Run r = runTool(args, input);
    QCOMPARE(r.code, code);
    // Every refusal says something on stderr, leaves the sample file byte for byte, and never
    // creates NONE.INI.
    QVERIFY(!r.err.isEmpty());
    QCOMPARE(readFile(ini), sampleIni());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("NONE.INI"))));
}

// No widgets are involved, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"

/*
 * Checks how config::configuredPath turns a KRB.INI folder entry into a path, and how
 * config::ReadStartupSettings fills AppState's folders from such a file. HOME is pinned for the
 * whole test case, so home expansion gives known results.
 */
#include "app_core/app_state.h"
#include "app_core/startup_config.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace krb;

// The folders of KRB.INI as start-up takes them.
class TestStartupConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void configuredPath_data();
    void configuredPath();
    void homeFoldersInTheConfiguration();

private:
    QByteArray m_home;
};

void TestStartupConfig::initTestCase()
{
    // The old value is kept so cleanupTestCase can restore it after all tests here have run.
    m_home = qgetenv("HOME");
    qputenv("HOME", "/home/clerk");
}

void TestStartupConfig::cleanupTestCase()
{
    qputenv("HOME", m_home);
}

void TestStartupConfig::configuredPath_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("path");

    // Backslashes become slashes. A leading "~" alone, or followed by either separator, becomes
    // HOME. "~name" and a tilde further in stay as written, and an empty entry stays empty.
    QTest::newRow("Windows separators")
        << QStringLiteral("C:\\KRB\\DATA") << QStringLiteral("C:/KRB/DATA");
    QTest::newRow("full path") << QStringLiteral("/srv/krb/DATA")
                               << QStringLiteral("/srv/krb/DATA");
    QTest::newRow("home folder") << QStringLiteral("~/karuneda/DATA")
                                 << QStringLiteral("/home/clerk/karuneda/DATA");
    QTest::newRow("home folder, Windows separator")
        << QStringLiteral("~\\karuneda\\PDF") << QStringLiteral("/home/clerk/karuneda/PDF");
    QTest::newRow("the home folder itself") << QStringLiteral("~") << QStringLiteral("/home/clerk");
    QTest::newRow("another user's home is not looked up")
        << QStringLiteral("~sato/DATA") << QStringLiteral("~sato/DATA");
    QTest::newRow("tilde inside a path")
        << QStringLiteral("/srv/~/DATA") << QStringLiteral("/srv/~/DATA");
    QTest::newRow("empty") << QString() << QString();
}

void TestStartupConfig::configuredPath()
{
    QFETCH(QString, configured);
    QFETCH(QString, path);
    QCOMPARE(config::configuredPath(configured), path);
}

// One configuration for every user of a machine: each one's folders in their own home.
void TestStartupConfig::homeFoldersInTheConfiguration()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("KRB.INI"));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The content is plain ASCII, so raw bytes need no encoding step.
    file.write("[SIZE]\r\nWIDTH=0\r\nHEIGTH=0\r\n"
               "[DIR]\r\nPRMDIR=~/karuneda/DATA/KRB.PRM\r\nBUPDIR=~/karuneda/DATA\r\n"
               "BINDIR=~/karuneda/PDF\r\n"
               "[LOCK]\r\nPROTECT=000000000000\r\nCDSONOFF=ON\r\n");
    file.close();

    AppState state;
    const config::ReadResult result = config::ReadStartupSettings(ini, state);

    // PRMDIR, BUPDIR and BINDIR land in ParamFilePath, TableFolder and BinFolder with the tilde
    // expanded.
    QCOMPARE(result.status, config::ReadResult::Status::Ok);
    QCOMPARE(state.ParamFilePath, QStringLiteral("/home/clerk/karuneda/DATA/KRB.PRM"));
    QCOMPARE(state.TableFolder, QStringLiteral("/home/clerk/karuneda/DATA"));
    QCOMPARE(state.BinFolder, QStringLiteral("/home/clerk/karuneda/PDF"));
}

QTEST_GUILESS_MAIN(TestStartupConfig)
#include "tst_startup_config.moc"

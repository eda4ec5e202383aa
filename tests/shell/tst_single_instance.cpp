/*
 * Tests the single-instance lock. A SingleInstance holds a lock file named after it in the given
 * folder: a second holder of the same name is refused, and release removes the file. A lock record
 * left by a process that has ended is taken over, while one of a running process is refused and
 * left byte for byte. Fake records come from writeLockRecord, and real child processes supply dead
 * and living pids.
 */
#include "test_support.h"

#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using krb::SingleInstance;

using krb::test::readFile;
using krb::test::writeFile;

namespace {

// A lock record as QLockFile writes it: pid, application name, host name.
bool writeLockRecord(const QString& path, qint64 pid, const QString& app)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Three newline-terminated lines, e.g. "4711\nkaruneda\n<this host>\n". The host is this
    // machine's own, so the record reads as a lock taken on this computer.
    const QByteArray record = QByteArray::number(pid) + '\n' + app.toUtf8() + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n';
    // A short write returns false, so the caller's QVERIFY stops before testing against a
    // half-written record.
    return f.write(record) == record.size();
}

}  // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondLockIsRefused();
    void releasedLockCanBeTakenAgain();
    void staleLockOfADeadProcessIsTakenOver();
    void lockOfARunningProcessIsRefusedUntouched();
};

void TestSingleInstance::secondLockIsRefused()
{
    QTemporaryDir dir;
    SingleInstance first(QStringLiteral("KRX"), dir.path());
    SingleInstance second(QStringLiteral("KRX"), dir.path());
    QVERIFY(first.tryAcquire());
    QVERIFY(first.tryAcquire());  // holding it already counts
    QVERIFY(!second.tryAcquire());
    QVERIFY(!second.held());
    QVERIFY(first.held());
    // The lock file is the instance name plus ".lock", inside the folder given to the constructor.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("KRX.lock"))));
    // Another name is another lock.
    SingleInstance other(QStringLiteral("OTHER"), dir.path());
    QVERIFY(other.tryAcquire());
}

void TestSingleInstance::releasedLockCanBeTakenAgain()
{
    QTemporaryDir dir;
    SingleInstance first(QStringLiteral("KRX"), dir.path());
    SingleInstance second(QStringLiteral("KRX"), dir.path());
    QVERIFY(first.tryAcquire());
    first.release();
    QVERIFY(!QFile::exists(first.lockPath()));
    QVERIFY(second.tryAcquire());
}

void TestSingleInstance::staleLockOfADeadProcessIsTakenOver()
{
    QProcess finished;
    finished.start(QStringLiteral("true"), {});
    QVERIFY(finished.waitForStarted());
    // The pid is read while the process runs; once waitForFinished returns, it names a process
    // that has ended.
    const qint64 deadPid = finished.processId();
    QVERIFY(finished.waitForFinished());

    QTemporaryDir dir;
    SingleInstance instance(QStringLiteral("KRX"), dir.path());
    QVERIFY(writeLockRecord(instance.lockPath(), deadPid, QStringLiteral("karuneda")));
    QVERIFY(instance.tryAcquire());
    // After the takeover, the file's first line is this test process's pid, so the stale record
    // was replaced, not kept.
    QVERIFY(readFile(instance.lockPath())
                .startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
}

void TestSingleInstance::lockOfARunningProcessIsRefusedUntouched()
{
    QProcess running;
    running.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    QVERIFY(running.waitForStarted());

    QTemporaryDir dir;
    SingleInstance instance(QStringLiteral("KRX"), dir.path());
    QVERIFY(writeLockRecord(instance.lockPath(), running.processId(), QStringLiteral("sleep")));
    const QByteArray before = readFile(instance.lockPath());
    QVERIFY(!instance.tryAcquire());
    // The refusal must not rewrite the record of the living holder.
    QCOMPARE(readFile(instance.lockPath()), before);

    running.kill();
    QVERIFY(running.waitForFinished());
    // Once the sleep process is killed and reaped, the same unchanged record is stale and can be
    // taken over.
    QVERIFY(instance.tryAcquire());
}

// No widgets are used, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"

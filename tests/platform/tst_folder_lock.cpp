/*
 * Tests a lock on a folder that can be taken in shared mode or in exclusive mode. Two lock objects
 * on one temporary folder must conflict like readers and writers. A refused caller must learn the
 * holder's role, process id and start time. The cross-process test forks a child that takes the
 * lock, and two pipes put the steps in order: the child reports its result through one pipe, the
 * parent checks that it is refused, then writes to the other pipe so the child exits without
 * releasing. After that the lock must pass to the parent.
 */
#include "platform/folder_lock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using krb::FolderLock;
using Mode = FolderLock::Mode;
using Result = FolderLock::Result;

class TestFolderLock : public QObject
{
    Q_OBJECT

private slots:
    // Each row takes the lock with one object in mode "first" and then with a second object in
    // mode "second". Only two shared holders may hold the lock together.
    void modesConflictAsReadersAndWriters_data();
    void modesConflictAsReadersAndWriters();
    void refusalNamesTheWriterHoldingIt();
    void releaseLetsTheNextWriterIn();
    void holderInAnotherProcessIsRefusedAndDeadOneTakenOver();
    void missingFolderFails();
};

void TestFolderLock::modesConflictAsReadersAndWriters_data()
{
    QTest::addColumn<Mode>("first");
    QTest::addColumn<Mode>("second");
    QTest::addColumn<Result>("expected");
    QTest::newRow("two writers") << Mode::Exclusive << Mode::Exclusive << Result::Busy;
    QTest::newRow("writer then reader") << Mode::Exclusive << Mode::Shared << Result::Busy;
    QTest::newRow("reader then writer") << Mode::Shared << Mode::Exclusive << Result::Busy;
    QTest::newRow("two readers") << Mode::Shared << Mode::Shared << Result::Acquired;
}

void TestFolderLock::modesConflictAsReadersAndWriters()
{
    QFETCH(Mode, first);
    QFETCH(Mode, second);
    QFETCH(Result, expected);
    QTemporaryDir dir;
    // Both objects live in the same process, yet they must exclude each other as if they were
    // separate processes.
    FolderLock a(dir.path(), QStringLiteral("one"));
    FolderLock b(dir.path(), QStringLiteral("two"));
    QCOMPARE(a.acquire(first), Result::Acquired);
    QCOMPARE(b.acquire(second), expected);
    // The second object's held() must agree with its result, and the first object keeps its lock
    // in every row.
    QCOMPARE(b.held(), expected == Result::Acquired);
    QVERIFY(a.held());
}

void TestFolderLock::refusalNamesTheWriterHoldingIt()
{
    QTemporaryDir dir;
    // The role given at construction is what a refused caller sees as the holder. A non-ASCII role
    // checks that it is stored and read back intact.
    FolderLock program(dir.path(), QStringLiteral("カルネダ"));
    FolderLock tool(dir.path(), QStringLiteral("krbtool import"));
    QCOMPARE(program.acquire(Mode::Exclusive), Result::Acquired);
    QCOMPARE(tool.acquire(Mode::Exclusive), Result::Busy);
    QVERIFY(tool.holder().has_value());
    QCOMPARE(tool.holder()->role, QStringLiteral("カルネダ"));
    // Both objects live in this process, so the recorded pid is the test's own.
    QCOMPARE(tool.holder()->pid, qint64(::getpid()));
    QVERIFY(tool.holder()->since.isValid());
    QVERIFY2(tool.message().contains(QStringLiteral("カルネダ")), qPrintable(tool.message()));
    // The message must carry the holder's start time in the yyyy/MM/dd HH:mm:ss form.
    QVERIFY(tool.message().contains(tool.holder()->since.toString("yyyy/MM/dd HH:mm:ss")));
}

void TestFolderLock::releaseLetsTheNextWriterIn()
{
    QTemporaryDir dir;
    FolderLock a(dir.path(), QStringLiteral("one"));
    FolderLock b(dir.path(), QStringLiteral("two"));
    QCOMPARE(a.acquire(Mode::Exclusive), Result::Acquired);
    a.release();
    QVERIFY(!a.held());
    QCOMPARE(QFile(a.path()).size(), 0);  // no record of a holder that left
    QCOMPARE(b.acquire(Mode::Exclusive), Result::Acquired);
    // After release, acquiring again is a fresh attempt, so it now meets b's exclusive hold.
    QCOMPARE(a.acquire(Mode::Shared), Result::Busy);
}

void TestFolderLock::holderInAnotherProcessIsRefusedAndDeadOneTakenOver()
{
    QTemporaryDir dir;
    // "ready" carries one byte from child to parent: '1' if the child got the lock. "finish" tells
    // the child when to exit.
    int ready[2];
    int finish[2];
    QVERIFY(::pipe(ready) == 0 && ::pipe(finish) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Dies holding the lock, without releasing it.
        FolderLock held(dir.path(), QStringLiteral("krbtool call"));
        const char ok = held.acquire(Mode::Exclusive) == Result::Acquired ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        char c;
        (void)!::read(finish[0], &c, 1);
        ::_exit(0);
    }
    char ok = 0;
    // This blocks until the child has tried, so the parent's attempt below happens while the child
    // holds the lock.
    QCOMPARE(::read(ready[0], &ok, 1), ssize_t(1));
    QCOMPARE(ok, '1');
    FolderLock mine(dir.path(), QStringLiteral("カルネダ"));
    QCOMPARE(mine.acquire(Mode::Exclusive), Result::Busy);
    QVERIFY(mine.holder().has_value());
    QCOMPARE(mine.holder()->role, QStringLiteral("krbtool call"));
    QCOMPARE(mine.holder()->pid, qint64(child));

    QCOMPARE(::write(finish[1], "x", 1), ssize_t(1));
    int status = 0;
    // The parent waits until the child has died before retrying. The retry must then take over the
    // dead holder's lock.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QCOMPARE(mine.acquire(Mode::Exclusive), Result::Acquired);
    for (int fd : {ready[0], ready[1], finish[0], finish[1]}) ::close(fd);
}

void TestFolderLock::missingFolderFails()
{
    QTemporaryDir dir;
    // The path names a folder that was never created, and the failure message must mention it.
    FolderLock lock(dir.filePath(QStringLiteral("nowhere")), QStringLiteral("one"));
    QCOMPARE(lock.acquire(Mode::Exclusive), Result::Failed);
    QVERIFY(!lock.held());
    QVERIFY(lock.message().contains(QStringLiteral("nowhere")));
}

QTEST_GUILESS_MAIN(TestFolderLock)
#include "tst_folder_lock.moc"

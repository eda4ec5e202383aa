/*
 * Exercises the file layer DurableStorage through the process-wide systemStorage(): how
 * SystemError maps error codes to a Cause and a Japanese message, positioned writes and truncation
 * on DurableFile, creating, opening and reading missing, existing, empty and non-file paths, and
 * replace, linkOrCopy, remove and syncFolder. File contents are checked with plain QFile helpers,
 * independent of the code under test, in a fresh QTemporaryDir per test. NothingThere answers
 * every call as missing and serves only to show which storage durableStorage() returns while
 * StorageOverride objects live and after they end.
 */
#include "platform/durable_storage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace krb;
using Cause = SystemError::Cause;

namespace {

// Returns empty bytes when the file cannot be opened, so a missing file and an empty one look the
// same here.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and every byte was written.
bool put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class TstDurableStorage : public QObject
{
    Q_OBJECT

private slots:
    void errorsNameTheirCause_data();
    void errorsNameTheirCause();
    void positionedWritesAndTruncateShapeTheFile();
    void createNewRefusesATakenName();
    void readWholeSaysWhyItCannot_data();
    void readWholeSaysWhyItCannot();
    void replaceAndLinkOrCopyKeepTheContents();
    void overrideLastsAsLongAsItLives();
};

void TstDurableStorage::errorsNameTheirCause_data()
{
    QTest::addColumn<int>("code");
    // Each code is built either as errno reports it (system category) or as std::errc (generic
    // category); both must map to the same cause.
    QTest::addColumn<bool>("fromSystem");  // as errno reports it, or made in code (std::errc)
    QTest::addColumn<Cause>("cause");
    QTest::addColumn<QString>("text");
    QTest::newRow("disk full") << ENOSPC << true << Cause::NoSpace
                               << QStringLiteral("ディスクの空きがありません");
    // An exhausted quota reports the same cause and text as a full disk.
    QTest::newRow("quota used up")
        << EDQUOT << true << Cause::NoSpace << QStringLiteral("ディスクの空きがありません");
    QTest::newRow("device failed")
        << EIO << false << Cause::Io
        << QStringLiteral("ディスクの読み書きに失敗しました（入出力エラー）");
    QTest::newRow("not allowed") << EACCES << true << Cause::Permission
                                 << QStringLiteral("アクセスが許可されていません");
    QTest::newRow("read-only file system")
        << EROFS << false << Cause::Permission << QStringLiteral("アクセスが許可されていません");
    QTest::newRow("file size limit")
        << EFBIG << true << Cause::TooLarge << QStringLiteral("ファイルが大きくなりすぎます");
    QTest::newRow("missing") << ENOENT << true << Cause::NotFound
                             << QStringLiteral("ファイルまたはフォルダがありません");
}

void TstDurableStorage::errorsNameTheirCause()
{
    QFETCH(int, code);
    QFETCH(bool, fromSystem);
    QFETCH(Cause, cause);
    QFETCH(QString, text);
    // Constructs the error from both kinds of error_code to show the mapping does not depend on
    // the category.
    const SystemError error(fromSystem ? std::error_code(code, std::system_category())
                                       : std::make_error_code(std::errc(code)));
    QVERIFY(error.failed());
    QCOMPARE(error.cause(), cause);
    QCOMPARE(error.text(), text);
}

void TstDurableStorage::positionedWritesAndTruncateShapeTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.bin"));
    DurableStorage& storage = systemStorage();
    {
        SystemResult<std::unique_ptr<DurableFile>> file = storage.createOrEmpty(path);
        QVERIFY(file.ok());
        QVERIFY(file.value->writeAt(0, "abcdef", 6).ok());
        // Overwrites two bytes in place: abcdef becomes abXYef, and the size stays 6.
        QVERIFY(file.value->writeAt(2, "XY", 2).ok());
        QVERIFY(file.value->syncAll().ok());
        QVERIFY(file.value->close().ok());
    }
    QCOMPARE(contentsOf(path), QByteArray("abXYef"));
    SystemResult<std::unique_ptr<DurableFile>> file = storage.openExisting(path);
    QVERIFY(file.ok());
    QCOMPARE(file.value->size().value, qint64(6));
    // Truncating to 3 leaves abX; writing at offset 3 then extends the file to 4 bytes, abX!.
    QVERIFY(file.value->truncate(3).ok());
    QVERIFY(file.value->writeAt(3, "!", 1).ok());
    QVERIFY(file.value->syncData().ok());
    QCOMPARE(file.value->size().value, qint64(4));
    QCOMPARE(contentsOf(path), QByteArray("abX!"));
    // Emptied when made again.
    QVERIFY(storage.createOrEmpty(path).ok());
    QCOMPARE(contentsOf(path), QByteArray());
}

void TstDurableStorage::createNewRefusesATakenName()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.tmp"));
    QVERIFY(systemStorage().createNew(path).ok());
    // createNew does not open an existing name: it reports Exists and gives no file.
    const SystemResult<std::unique_ptr<DurableFile>> again = systemStorage().createNew(path);
    QVERIFY(!again.ok());
    QCOMPARE(again.error.cause(), Cause::Exists);
    QVERIFY(!again.value);
    QCOMPARE(systemStorage().openExisting(dir.filePath(QStringLiteral("none"))).error.cause(),
             Cause::NotFound);
}

void TstDurableStorage::readWholeSaysWhyItCannot_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<Cause>("cause");
    QTest::newRow("missing file") << QStringLiteral("missing") << Cause::NotFound;
    QTest::newRow("a folder") << QStringLiteral("folder") << Cause::NotAFile;
    // An empty file is no error; it simply yields zero bytes.
    QTest::newRow("an empty file") << QStringLiteral("empty") << Cause::None;
    QTest::newRow("a file") << QStringLiteral("file") << Cause::None;
}

void TstDurableStorage::readWholeSaysWhyItCannot()
{
    QFETCH(QString, what);
    QFETCH(Cause, cause);
    QTemporaryDir dir;
    const QString path = dir.filePath(what);
    if (what == QLatin1String("folder")) QVERIFY(QDir(dir.path()).mkdir(what));
    if (what == QLatin1String("empty")) QVERIFY(put(path, {}));
    if (what == QLatin1String("file")) QVERIFY(put(path, "table bytes"));
    const SystemResult<FileContents> read = systemStorage().readWhole(path);
    QCOMPARE(read.error.cause(), cause);
    // Built from data and size, so on failure the contents must be empty rather than unset.
    const QByteArray bytes(read.value.data(), qsizetype(read.value.size()));
    QCOMPARE(bytes, what == QLatin1String("file") ? QByteArray("table bytes") : QByteArray());
}

void TstDurableStorage::replaceAndLinkOrCopyKeepTheContents()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("T.CDS"));
    const QString bak = dir.filePath(QStringLiteral("T.CDS.bak"));
    const QString tmp = dir.filePath(QStringLiteral("T.CDS.tmp"));
    DurableStorage& storage = systemStorage();
    QVERIFY(put(file, "old"));
    QVERIFY(put(tmp, "new"));
    // linkOrCopy makes the backup with the old contents; a second attempt finds the name taken and
    // does not overwrite it.
    QVERIFY(storage.linkOrCopy(file, bak).ok());
    QCOMPARE(storage.linkOrCopy(file, bak).cause(), Cause::Exists);
    // replace puts tmp's contents in place of file, and tmp no longer exists afterwards.
    QVERIFY(storage.replace(tmp, file).ok());
    QVERIFY(storage.syncFolder(dir.path()).ok());
    QCOMPARE(contentsOf(file), QByteArray("new"));
    QCOMPARE(contentsOf(bak), QByteArray("old"));
    QVERIFY(!storage.exists(tmp));
    QVERIFY(storage.remove(bak).ok());
    QVERIFY(!storage.exists(bak));
    // Removing a name already gone reports NotFound rather than success.
    QCOMPARE(storage.remove(bak).cause(), Cause::NotFound);
    QCOMPARE(storage.syncFolder(dir.filePath(QStringLiteral("gone"))).cause(), Cause::NotFound);
}

// Reports every file as missing; nothing else is asked of it here.
class NothingThere : public DurableStorage
{
public:
    SystemResult<std::unique_ptr<DurableFile>> openExisting(const QString&) override
    {
        return none();
    }
    SystemResult<std::unique_ptr<DurableFile>> createNew(const QString&) override { return none(); }
    SystemResult<std::unique_ptr<DurableFile>> createOrEmpty(const QString&) override
    {
        return none();
    }
    SystemResult<FileContents> readWhole(const QString&) override { return {{}, missing()}; }
    bool exists(const QString&) override { return false; }
    SystemError replace(const QString&, const QString&) override { return missing(); }
    SystemError linkOrCopy(const QString&, const QString&) override { return missing(); }
    SystemError remove(const QString&) override { return missing(); }
    SystemError syncFolder(const QString&) override { return missing(); }

private:
    // no_such_file_or_directory is the generic form of ENOENT, which maps to NotFound above.
    static SystemError missing() { return SystemError(std::errc::no_such_file_or_directory); }
    static SystemResult<std::unique_ptr<DurableFile>> none() { return {nullptr, missing()}; }
};

void TstDurableStorage::overrideLastsAsLongAsItLives()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("here"));
    QVERIFY(put(path, "x"));
    NothingThere outer;
    NothingThere inner;
    // With no override alive, durableStorage() is the system storage.
    QCOMPARE(&durableStorage(), &systemStorage());
    {
        StorageOverride first(outer);
        QCOMPARE(&durableStorage(), &outer);
        // The call goes to NothingThere, so the file that does exist is reported missing.
        QVERIFY(!durableStorage().exists(path));
        {
            // Overrides nest: when the inner one ends, the outer storage is current again, not the
            // system one.
            StorageOverride second(inner);
            QCOMPARE(&durableStorage(), &inner);
        }
        QCOMPARE(&durableStorage(), &outer);
    }
    QCOMPARE(&durableStorage(), &systemStorage());
    // Once every override has ended, the real storage sees the file again.
    QVERIFY(durableStorage().exists(path));
}

QTEST_GUILESS_MAIN(TstDurableStorage)
#include "tst_durable_storage.moc"

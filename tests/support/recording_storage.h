#pragma once

#include "platform/durable_storage.h"

#include <QString>
#include <QStringList>

#include <system_error>

namespace krb::test {

// A DurableStorage over the system's that records every call which changes files or makes
// them durable, in order, as "<call> <file name>" ("write KRB.JNL", "syncData KRB.JNL",
// "replace KRB.JNL.tmp KRB.JNL", "syncFolder <folder name>"), and can make one of them fail
// with an error of the test's choosing before it reaches the system. Put it in use with a
// StorageOverride.
class RecordingStorage : public DurableStorage
{
public:
    // The calls since the last take, and forgets them.
    QStringList take();
    // The nth call (from 1) named call from now, on a file whose name ends in nameEnd,
    // fails with error.
    void failAt(const QString& call, const QString& nameEnd, int nth, std::errc error);

    SystemResult<std::unique_ptr<DurableFile>> openExisting(const QString& path) override;
    SystemResult<std::unique_ptr<DurableFile>> createNew(const QString& path) override;
    SystemResult<std::unique_ptr<DurableFile>> createOrEmpty(const QString& path) override;
    SystemResult<FileContents> readWhole(const QString& path) override;
    bool exists(const QString& path) override;
    SystemError replace(const QString& from, const QString& to) override;
    SystemError linkOrCopy(const QString& from, const QString& to) override;
    SystemError remove(const QString& path) override;
    SystemError syncFolder(const QString& folder) override;

    // Records the call; the injected error when it is the one to fail.
    SystemError record(const QString& call, const QString& path, const QString& other = {});

private:
    SystemResult<std::unique_ptr<DurableFile>>
    opened(const QString& call, const QString& path,
           SystemResult<std::unique_ptr<DurableFile>> (DurableStorage::*open)(const QString&));

    QStringList m_calls;
    QString m_failCall;
    QString m_failNameEnd;
    int m_failIn = 0;  // calls to go until the failing one; 0: none armed
    std::errc m_failWith{};
};

// The calls with the temporary name of a table file's writer, "<file>.<pid>-<random>.tmp",
// written "<file>.tmp".
QStringList withPlainTemporaryNames(QStringList calls);

}  // namespace krb::test

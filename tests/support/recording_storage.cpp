/*
 * Wraps the system's DurableStorage so tests can watch file operations and break one of them. Each
 * changing call, whether on the storage or on a file it opened, goes through record. record
 * appends "call name [other name]" to m_calls and counts down the armed failure, and a call chosen
 * to fail returns the injected error without reaching the system. Files opened through the storage
 * are wrapped in RecordingFile, so their writes, syncs, truncates and closes are recorded against
 * the path they were opened with. Reads, size and exists pass through unrecorded.
 */
#include "recording_storage.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace krb::test {

namespace {

QString nameOf(const QString& path)
{
    // Only the last path component is recorded, so call lists stay the same whichever folder a
    // test uses.
    return QFileInfo(path).fileName();
}

// Records the call, then makes it unless it is the one to fail.
template <typename Call>
SystemError recorded(RecordingStorage& storage, const QString& call, const QString& path,
                     const QString& other, Call make)
{
    const SystemError injected = storage.record(call, path, other);
    // The real call runs only when record reports no failure, so a call made to fail leaves the
    // file system untouched.
    return injected.failed() ? injected : make();
}

// A file of the system's storage whose calls RecordingStorage records.
class RecordingFile final : public DurableFile
{
public:
    RecordingFile(RecordingStorage& storage, const QString& path, std::unique_ptr<DurableFile> file)
        : m_storage(storage), m_path(path), m_file(std::move(file))
    {
    }

    // size is not recorded and can never be the call made to fail.
    SystemResult<qint64> size() override { return m_file->size(); }
    SystemError writeAt(qint64 offset, const char* data, size_t size) override
    {
        return pass(QStringLiteral("write"), [&] { return m_file->writeAt(offset, data, size); });
    }
    SystemError syncData() override
    {
        return pass(QStringLiteral("syncData"), [&] { return m_file->syncData(); });
    }
    SystemError syncAll() override
    {
        return pass(QStringLiteral("syncAll"), [&] { return m_file->syncAll(); });
    }
    SystemError truncate(qint64 length) override
    {
        return pass(QStringLiteral("truncate"), [&] { return m_file->truncate(length); });
    }
    SystemError close() override
    {
        return pass(QStringLiteral("close"), [&] { return m_file->close(); });
    }

private:
    template <typename Call>
    SystemError pass(const QString& call, Call make)
    {
        // File calls record the path the file was opened with and no second name.
        return recorded(m_storage, call, m_path, {}, make);
    }

    RecordingStorage& m_storage;
    QString m_path;
    std::unique_ptr<DurableFile> m_file;
};

}  // namespace

QStringList RecordingStorage::take()
{
    // exchange hands back the calls and leaves an empty list in one step.
    return std::exchange(m_calls, {});
}

void RecordingStorage::failAt(const QString& call, const QString& nameEnd, int nth, std::errc error)
{
    m_failCall = call;
    m_failNameEnd = nameEnd;
    // Arming again replaces any failure still pending, and the count starts from the next recorded
    // call.
    m_failIn = nth;
    m_failWith = error;
}

SystemError RecordingStorage::record(const QString& call, const QString& path, const QString& other)
{
    // With a second path the entry names both files, as in "replace KRB.JNL.tmp KRB.JNL".
    m_calls << (other.isEmpty()
                    ? QStringLiteral("%1 %2").arg(call, nameOf(path))
                    : QStringLiteral("%1 %2 %3").arg(call, nameOf(path), nameOf(other)));
    // Only calls matching both the call name and the file-name ending count down. Once m_failIn
    // reaches 0, no call fails until failAt arms again; failAt("write", ".JNL", 2, …) lets the
    // first journal write through and fails the second.
    if (m_failIn > 0 && call == m_failCall && nameOf(path).endsWith(m_failNameEnd)
        && --m_failIn == 0)
        return SystemError(m_failWith);
    return {};
}

SystemResult<std::unique_ptr<DurableFile>> RecordingStorage::opened(
    const QString& call, const QString& path,
    SystemResult<std::unique_ptr<DurableFile>> (DurableStorage::*open)(const QString&))
{
    if (const SystemError injected = record(call, path); injected.failed())
        return {nullptr, injected};
    SystemResult<std::unique_ptr<DurableFile>> result = (systemStorage().*open)(path);
    // Only a successful open is wrapped; a failing system open passes its error back unchanged.
    if (result.ok())
        result.value = std::make_unique<RecordingFile>(*this, path, std::move(result.value));
    return result;
}

SystemResult<std::unique_ptr<DurableFile>> RecordingStorage::openExisting(const QString& path)
{
    return opened(QStringLiteral("openExisting"), path, &DurableStorage::openExisting);
}

SystemResult<std::unique_ptr<DurableFile>> RecordingStorage::createNew(const QString& path)
{
    return opened(QStringLiteral("createNew"), path, &DurableStorage::createNew);
}

SystemResult<std::unique_ptr<DurableFile>> RecordingStorage::createOrEmpty(const QString& path)
{
    return opened(QStringLiteral("createOrEmpty"), path, &DurableStorage::createOrEmpty);
}

SystemResult<FileContents> RecordingStorage::readWhole(const QString& path)
{
    // readWhole and exists are not recorded and cannot be made to fail.
    return systemStorage().readWhole(path);
}

bool RecordingStorage::exists(const QString& path)
{
    return systemStorage().exists(path);
}

SystemError RecordingStorage::replace(const QString& from, const QString& to)
{
    return recorded(*this, QStringLiteral("replace"), from, to,
                    [&] { return systemStorage().replace(from, to); });
}

SystemError RecordingStorage::linkOrCopy(const QString& from, const QString& to)
{
    return recorded(*this, QStringLiteral("linkOrCopy"), from, to,
                    [&] { return systemStorage().linkOrCopy(from, to); });
}

SystemError RecordingStorage::remove(const QString& path)
{
    return recorded(*this, QStringLiteral("remove"), path, {},
                    [&] { return systemStorage().remove(path); });
}

SystemError RecordingStorage::syncFolder(const QString& folder)
{
    return recorded(*this, QStringLiteral("syncFolder"), folder, {},
                    [&] { return systemStorage().syncFolder(folder); });
}

QStringList withPlainTemporaryNames(QStringList calls)
{
    // The pattern matches a dot, digits, a hyphen, eight lowercase hex digits and ".tmp", so
    // "KRB.JNL.1234-0a1b2c3d.tmp" becomes "KRB.JNL.tmp"; other names stay as they are.
    static const QRegularExpression writerSuffix(QStringLiteral("\\.\\d+-[0-9a-f]{8}\\.tmp"));
    for (QString& call : calls) call.replace(writerSuffix, QStringLiteral(".tmp"));
    return calls;
}

}  // namespace krb::test

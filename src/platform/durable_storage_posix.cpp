/*
 * Implements DurableStorage with POSIX calls. PosixFile wraps a raw descriptor: it writes at
 * explicit offsets with pwrite and syncs with fdatasync or fsync. PosixStorage opens files with
 * one set of flags per mode, reads a whole file by mapping it through QFile (falling back to a
 * buffered read), renames with rename(), links with a copy as fallback, and syncs a folder by
 * fsync on a descriptor of the directory. systemStorage() hands out one static instance.
 */
#include "platform/durable_storage.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace krb {

namespace {

QByteArray nameOf(const QString& path)
{
    return QFile::encodeName(path);
}

SystemError unless(bool ok)
{
    // Must run right after the call it judges, so the error taken is that call's.
    return ok ? SystemError() : SystemError::last();
}

class PosixFile final : public DurableFile
{
public:
    explicit PosixFile(int fd) : m_fd(fd) {}
    ~PosixFile() override
    {
        // Close errors are dropped here. A caller that needs them calls close() first.
        if (m_fd >= 0) ::close(m_fd);
    }

    SystemResult<qint64> size() override
    {
        struct stat st
        {
        };
        if (::fstat(m_fd, &st) != 0) return {0, SystemError::last()};
        return {qint64(st.st_size), {}};
    }

    SystemError writeAt(qint64 offset, const char* data, size_t size) override
    {
        // pwrite may write less than asked, and EINTR is retried. For example, 10000 bytes of
        // which 4096 are written continue from data + 4096 at offset + 4096 with 5904 left.
        while (size > 0) {
            const ssize_t done = ::pwrite(m_fd, data, size, off_t(offset));
            if (done < 0) {
                if (errno == EINTR) continue;
                return SystemError::last();
            }
            data += done;
            size -= size_t(done);
            offset += done;
        }
        return {};
    }

    SystemError syncData() override { return unless(::fdatasync(m_fd) == 0); }
    SystemError syncAll() override { return unless(::fsync(m_fd) == 0); }
    SystemError truncate(qint64 length) override
    {
        return unless(::ftruncate(m_fd, off_t(length)) == 0);
    }

    SystemError close() override
    {
        if (m_fd < 0) return {};
        const int fd = m_fd;
        // Cleared before closing, so neither a second close() nor the destructor closes the number
        // again, even when this close reports an error.
        m_fd = -1;
        return unless(::close(fd) == 0);
    }

private:
    int m_fd;
};

SystemResult<std::unique_ptr<DurableFile>> openFile(const QString& path, int flags)
{
    // O_CLOEXEC keeps child processes from inheriting the descriptor. Mode 0644 matters only when
    // O_CREAT makes the file.
    const int fd = ::open(nameOf(path).constData(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return {nullptr, SystemError::last()};
    return {std::make_unique<PosixFile>(fd), {}};
}

class PosixStorage final : public DurableStorage
{
public:
    SystemResult<std::unique_ptr<DurableFile>> openExisting(const QString& path) override
    {
        return openFile(path, O_RDWR);
    }
    SystemResult<std::unique_ptr<DurableFile>> createNew(const QString& path) override
    {
        // O_EXCL makes the open fail with EEXIST when the name exists.
        return openFile(path, O_WRONLY | O_CREAT | O_EXCL);
    }
    SystemResult<std::unique_ptr<DurableFile>> createOrEmpty(const QString& path) override
    {
        return openFile(path, O_WRONLY | O_CREAT | O_TRUNC);
    }

    SystemResult<FileContents> readWhole(const QString& path) override
    {
        struct stat info
        {
        };
        // Checked before opening, so a pipe or device is never opened.
        if (::stat(nameOf(path).constData(), &info) != 0) return {{}, SystemError::last()};
        if (!S_ISREG(info.st_mode)) return {{}, SystemError(SystemError::Cause::NotAFile)};
        const int fd = ::open(nameOf(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return {{}, SystemError::last()};
        auto file = std::make_shared<QFile>();
        if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return {{}, SystemError(std::errc::io_error)};
        }
        const qint64 size = file->size();
        // An empty file gives a FileContents with null data and size 0, without mapping.
        if (size == 0) return {};
        // Mapped rather than copied: the page cache is read in place.
        if (uchar* mapped = file->map(0, size)) {
            // Shares ownership of the QFile, so the file stays open while mapped. The mapping is
            // undone once, when the last FileContents holding it goes.
            struct Mapping
            {
                Mapping(std::shared_ptr<QFile> f, uchar* b) : file(std::move(f)), bytes(b) {}
                ~Mapping() { file->unmap(bytes); }
                Mapping(const Mapping&) = delete;
                Mapping& operator=(const Mapping&) = delete;
                std::shared_ptr<QFile> file;
                uchar* bytes;
            };
            auto keeper = std::make_shared<const Mapping>(file, mapped);
            return {FileContents(reinterpret_cast<const char*>(mapped), size_t(size), keeper), {}};
        }
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        qint64 done = 0;
        while (done < size) {
            const qint64 got = file->read(bytes.data() + done, size - done);
            // A read returning nothing before the expected size, for example because the file
            // shrank, counts as an I/O error.
            if (got <= 0) return {{}, SystemError(std::errc::io_error)};
            done += got;
        }
        return {FileContents::of(bytes), {}};
    }

    bool exists(const QString& path) override { return QFileInfo::exists(path); }

    SystemError replace(const QString& from, const QString& to) override
    {
        return unless(::rename(nameOf(from).constData(), nameOf(to).constData()) == 0);
    }

    SystemError linkOrCopy(const QString& from, const QString& to) override
    {
        if (::link(nameOf(from).constData(), nameOf(to).constData()) == 0) return {};
        const SystemError linkError = SystemError::last();
        // QFile::copy gives no errno, so a failed copy reports the link's error.
        return QFile::copy(from, to) ? SystemError() : linkError;
    }

    SystemError remove(const QString& path) override
    {
        return unless(::unlink(nameOf(path).constData()) == 0);
    }

    SystemError syncFolder(const QString& folder) override
    {
        // O_DIRECTORY makes the open fail for anything but a folder. Errors from closing are
        // ignored.
        const int fd = ::open(nameOf(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return SystemError::last();
        const SystemError error = unless(::fsync(fd) == 0);
        ::close(fd);
        return error;
    }
};

}  // namespace

DurableStorage& systemStorage()
{
    // Built on first use and shared by all callers.
    static PosixStorage storage;
    return storage;
}

}  // namespace krb

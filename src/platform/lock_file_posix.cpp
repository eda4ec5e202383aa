/*
 * Implements LockFile on POSIX with an open file descriptor kept in m_handle and advisory flock
 * locks, which the system drops when the descriptor is closed or the process ends. Reads and
 * writes use pread and pwrite at explicit offsets, so they neither depend on nor move the
 * descriptor's file position.
 */
#include "platform/lock_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace krb {

SystemResult<std::unique_ptr<LockFile>> LockFile::open(const QString& path, bool readOnlyWillDo)
{
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC closes the descriptor when a program is run in this process's place, so that
    // program does not carry it.
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && readOnlyWillDo) fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {nullptr, SystemError::last()};
    return {std::unique_ptr<LockFile>(new LockFile(fd)), {}};
}

LockFile::~LockFile()
{
    ::flock(int(m_handle), LOCK_UN);
    ::close(int(m_handle));
}

LockFile::Lock LockFile::lock(Mode mode, SystemError* why)
{
    const int how = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int rc;
    // A call cut short by a signal is retried instead of being reported as Failed.
    do {
        rc = ::flock(int(m_handle), how);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return Lock::Taken;
    if (errno == EWOULDBLOCK) return Lock::Busy;
    *why = SystemError::last();
    return Lock::Failed;
}

QByteArray LockFile::readStart(qsizetype max)
{
    QByteArray bytes(max, Qt::Uninitialized);
    const ssize_t n = ::pread(int(m_handle), bytes.data(), size_t(max), 0);
    bytes.truncate(n > 0 ? qsizetype(n) : 0);
    return bytes;
}

bool LockFile::rewrite(const QByteArray& bytes)
{
    const int fd = int(m_handle);
    if (::ftruncate(fd, 0) != 0) return false;
    ssize_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes also ends with false, so the loop cannot spin without progress.
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

}  // namespace krb

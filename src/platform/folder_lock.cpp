#include "platform/folder_lock.h"

#include "platform/computer_name.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace krb {

namespace {

QString loginName()
{
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

bool processAlive(qint64 pid)
{
    if (pid <= 0) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

QString errnoText(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

}  // namespace

FolderLock::FolderLock(const QString& folder, const QString& role)
    : m_folder(folder), m_path(QDir(folder).filePath(fileName())), m_role(role)
{
}

FolderLock::~FolderLock()
{
    release();
}

FolderLock::Result FolderLock::acquire(Mode mode)
{
    if (held() && m_mode == mode) return Result::Acquired;
    release();
    m_message.clear();
    m_holder.reset();

    const QByteArray name = QFile::encodeName(m_path);
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A reader may lock a file it cannot write (a folder it only reads).
    if (fd < 0 && mode == Mode::Shared) fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_message = QStringLiteral("表フォルダ %1 のロックファイルを開けません: %2")
                        .arg(QDir::toNativeSeparators(m_folder), errnoText(errno));
        return Result::Failed;
    }
    const int how = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int rc;
    do {
        rc = ::flock(fd, how);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int e = errno;
        if (e != EWOULDBLOCK) {
            ::close(fd);
            m_message = QStringLiteral("表フォルダ %1 をロックできません: %2")
                            .arg(QDir::toNativeSeparators(m_folder), errnoText(e));
            return Result::Failed;
        }
        m_holder = readHolder(fd);
        ::close(fd);
        const QString folder = QDir::toNativeSeparators(m_folder);
        if (m_holder) {
            m_message = QStringLiteral("表フォルダ %1 は使用中です。\n使用中: %2（コンピュータ %3、"
                                       "ユーザー %4、%5 から）")
                            .arg(folder, m_holder->role, m_holder->pc, m_holder->user,
                                 m_holder->since.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
        } else {
            m_message = QStringLiteral("表フォルダ %1 は使用中です。\n使用中: 表ファイルを読んでいる "
                                       "krbtool のコマンド")
                            .arg(folder);
        }
        return Result::Busy;
    }
    m_fd = fd;
    m_mode = mode;
    if (mode == Mode::Exclusive) writeHolder();
    return Result::Acquired;
}

void FolderLock::release()
{
    if (m_fd < 0) return;
    // Emptied before unlocking: a reader that finds the file empty knows no writer is in.
    if (m_mode == Mode::Exclusive && ::ftruncate(m_fd, 0) != 0) {
        // The next exclusive holder rewrites it; a stale record only colours a message.
    }
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

void FolderLock::writeHolder()
{
    const QStringList lines = {
        QStringLiteral("role=") + m_role,
        QStringLiteral("pc=") + computerName(),
        QStringLiteral("user=") + loginName(),
        QStringLiteral("since=") + QDateTime::currentDateTime().toString(Qt::ISODate),
        QStringLiteral("pid=") + QString::number(::getpid()),
    };
    const QByteArray bytes = (lines.join(u'\n') + u'\n').toUtf8();
    if (::ftruncate(m_fd, 0) != 0) return;
    ssize_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(m_fd, bytes.constData() + done, size_t(bytes.size() - done),
                                   off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += n;
    }
}

std::optional<FolderLock::Holder> FolderLock::readHolder(int fd) const
{
    char buffer[1024];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    Holder h;
    const QString text = QString::fromUtf8(buffer, qsizetype(n));
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("role")) h.role = value;
        else if (key == QLatin1String("pc")) h.pc = value;
        else if (key == QLatin1String("user")) h.user = value;
        else if (key == QLatin1String("since"))
            h.since = QDateTime::fromString(value, Qt::ISODate);
        else if (key == QLatin1String("pid")) h.pid = value.toLongLong();
    }
    if (h.role.isEmpty()) return std::nullopt;
    // A record left by a writer that died names nobody: the holder now is a reader.
    if (h.pc == computerName() && !processAlive(h.pid)) return std::nullopt;
    return h;
}

}  // namespace krb

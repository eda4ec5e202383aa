/*
 * Takes the folder's lock through a LockFile without waiting, and records the exclusive holder's
 * identity in that file. When the lock is busy it reads the record back to name the holder.
 * acquire releases a lock held in the other mode before trying the new one, so switching modes
 * leaves a moment in which another process may take the lock.
 */
#include "platform/folder_lock.h"

#include "platform/computer_name.h"
#include "platform/lock_file.h"
#include "platform/process.h"

#include <QDir>
#include <QStringList>

namespace krb {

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
    // Asking again for the mode already held returns Acquired without touching the file. Any other
    // case drops the current lock first.
    if (held() && m_mode == mode) return Result::Acquired;
    release();
    m_message.clear();
    m_holder.reset();

    // A reader may lock a file it cannot write (a folder it only reads).
    SystemResult<std::unique_ptr<LockFile>> opened = LockFile::open(m_path, mode == Mode::Shared);
    if (!opened.ok()) {
        m_message = QStringLiteral("表フォルダ %1 のロックファイルを開けません: %2")
                        .arg(QDir::toNativeSeparators(m_folder), opened.error.text());
        return Result::Failed;
    }
    SystemError why;
    switch (opened.value->lock(
        mode == Mode::Exclusive ? LockFile::Mode::Exclusive : LockFile::Mode::Shared, &why)) {
    case LockFile::Lock::Taken: break;
    case LockFile::Lock::Failed:
        m_message = QStringLiteral("表フォルダ %1 をロックできません: %2")
                        .arg(QDir::toNativeSeparators(m_folder), why.text());
        return Result::Failed;
    // No live exclusive holder is named, so the message assumes a command that only reads.
    case LockFile::Lock::Busy: {
        m_holder = readHolder(*opened.value);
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
    }
    // Only a taken lock keeps the file. On Busy or Failed the opened file is destroyed on return.
    m_file = std::move(opened.value);
    m_mode = mode;
    // Shared holders leave the record as it is: empty, or written by a writer now gone.
    if (mode == Mode::Exclusive) writeHolder();
    return Result::Acquired;
}

void FolderLock::release()
{
    if (!m_file) return;
    // Emptied before unlocking: a reader that finds the file empty knows no writer is in.
    // Should that fail, the next exclusive holder rewrites it; a stale record only colours
    // a message.
    if (m_mode == Mode::Exclusive) (void)m_file->rewrite({});
    m_file.reset();
}

// One key=value line each for role, pc, user, since and pid, each ended by a newline. A write
// error is ignored, since the record only feeds messages.
void FolderLock::writeHolder()
{
    const QStringList lines = {
        QStringLiteral("role=") + m_role,
        QStringLiteral("pc=") + computerName(),
        QStringLiteral("user=") + loginName(),
        QStringLiteral("since=") + QDateTime::currentDateTime().toString(Qt::ISODate),
        QStringLiteral("pid=") + QString::number(currentProcessId()),
    };
    (void)m_file->rewrite((lines.join(u'\n') + u'\n').toUtf8());
}

std::optional<FolderLock::Holder> FolderLock::readHolder(LockFile& file) const
{
    // At most 1024 bytes are read. Empty text means a writer released the file or none wrote it.
    // Lines without "=" and unknown keys are skipped, and an unreadable pid becomes 0.
    const QString text = QString::fromUtf8(file.readStart(1024));
    if (text.isEmpty()) return std::nullopt;
    Holder h;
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
    // A record without a role names no holder.
    if (h.role.isEmpty()) return std::nullopt;
    // A record left by a writer that died names nobody: the holder now is a reader.
    if (h.pc == computerName() && !processAlive(h.pid)) return std::nullopt;
    return h;
}

}  // namespace krb

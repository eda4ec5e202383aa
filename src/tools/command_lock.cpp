#include "tools/command_lock.h"

#include <QFileInfo>

namespace krb {

CommandLock::CommandLock(const QString& folder, const QString& command, Access access)
    : m_lock(folder, QStringLiteral("krbtool ") + command)
{
    const FolderLock::Mode mode =
        access == Access::Write ? FolderLock::Mode::Exclusive : FolderLock::Mode::Shared;
    switch (m_lock.acquire(mode)) {
    case FolderLock::Result::Acquired:
        m_ok = true;
        break;
    case FolderLock::Result::Busy:
        m_refusal = m_lock.message();
        break;
    case FolderLock::Result::Failed:
        // A reader of a folder with no lock file that it may not create: no writer can
        // be at work there either. A writer without the lock writes nothing.
        m_ok = access == Access::Read;
        m_refusal = m_lock.message();
        break;
    }
}

QString CommandLock::folderOf(const QString& filePath)
{
    return QFileInfo(filePath).absolutePath();
}

}  // namespace krb

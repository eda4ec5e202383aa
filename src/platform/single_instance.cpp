#include "platform/single_instance.h"

#include "platform/process.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>

namespace krb {

SingleInstance::SingleInstance(const QString& name, const QString& folder)
    : m_path(QDir(folder.isEmpty() ? defaultFolder() : folder).filePath(name + ".lock")),
      m_lock(std::make_unique<QLockFile>(m_path))
{
    // Age alone never makes the lock stale: only a holder that is no longer running does.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

bool SingleInstance::tryAcquire()
{
    if (m_lock->isLocked()) return true;
    if (m_lock->tryLock(0)) return true;
    if (m_lock->error() != QLockFile::LockFailedError) return false;

    // QLockFile already treats a dead holder on this host as stale; this covers a holder
    // whose record QLockFile could not judge (another application name, for instance).
    qint64 pid = 0;
    QString host;
    QString app;
    if (!m_lock->getLockInfo(&pid, &host, &app)) return false;
    const bool sameHost = host.isEmpty() || host == QSysInfo::machineHostName();
    if (!sameHost || processAlive(pid)) return false;
    return m_lock->removeStaleLockFile() && m_lock->tryLock(0);
}

void SingleInstance::release()
{
    if (m_lock->isLocked()) m_lock->unlock();
}

bool SingleInstance::held() const
{
    return m_lock->isLocked();
}

}  // namespace krb

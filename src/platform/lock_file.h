#pragma once

#include "platform/system_error.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace krb {

// A small file that a process locks, shared or exclusive, without waiting: the system
// drops the lock when the process ends, so a crashed holder never blocks anyone. What the
// file holds is for the holder to write and the others to read (FolderLock keeps its
// holder record there).
class LockFile
{
public:
    enum class Mode { Shared, Exclusive };
    enum class Lock { Taken, Busy, Failed };

    // Opens path, made when missing. With readOnlyWillDo a file this process may not
    // write is opened for reading (enough for a shared lock).
    static SystemResult<std::unique_ptr<LockFile>> open(const QString& path, bool readOnlyWillDo);
    // Unlocks and closes.
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Never waits: held by another in a conflicting mode is Busy at once. Failed sets *why.
    Lock lock(Mode mode, SystemError* why);
    // At most max bytes from the start; empty when there are none or they cannot be read.
    QByteArray readStart(qsizetype max);
    // Replaces what the file holds by bytes (empty: empties it); false when it could not.
    bool rewrite(const QByteArray& bytes);

private:
    explicit LockFile(intptr_t handle) : m_handle(handle) {}
    intptr_t m_handle;  // the system's handle of the open file
};

}  // namespace krb

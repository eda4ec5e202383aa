#pragma once

#include "platform/folder_lock.h"

#include <QString>

namespace krb {

// The table folder lock as a krbtool command takes it, at once or not at all: exclusive
// for a command that writes table files, shared for one that only reads them.
class CommandLock
{
public:
    enum class Access { Read, Write };

    CommandLock(const QString& folder, const QString& command, Access access);

    // False when the command must not go on; refusal() then says why.
    bool ok() const { return m_ok; }
    QString refusal() const { return m_refusal; }

    // The folder of a table file given by path.
    static QString folderOf(const QString& filePath);

private:
    FolderLock m_lock;
    bool m_ok = false;
    QString m_refusal;
};

}  // namespace krb

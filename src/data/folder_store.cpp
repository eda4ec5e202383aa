/*
 * Adapts a JournaledFolder to the TableStore interface. Opening takes the lock, loads the tables
 * and replays the journal, and saves at once when the journal is new to the files. notes() turns
 * the open report into status lines.
 */
#include "data/folder_store.h"

namespace krb {

FolderStore::FolderStore(const QString& folder, const QString& role)
    : m_path(folder), m_folder(folder, role)
{
}

bool FolderStore::open(QString* error)
{
    if (!m_folder.open(error)) return false;
    // A new journal whose generation the files do not carry: they are written at once.
    return !m_folder.report().saveNow || m_folder.save(error);
}

QStringList FolderStore::notes() const
{
    const Journal::OpenReport& report = m_folder.report();
    QStringList lines;
    if (report.restored > 0)
        lines << QStringLiteral("journal: %1 requests restored").arg(report.restored);
    if (!report.problem.isEmpty())
        lines << QStringLiteral("journal: %1 (set aside as %2)")
                     .arg(report.problem, report.asidePath);
    return lines;
}

QString FolderStore::description() const
{
    return QStringLiteral("folder %1").arg(m_path);
}

bool FolderStore::needsSync() const
{
    return m_folder.journal().needsSync();
}

}  // namespace krb

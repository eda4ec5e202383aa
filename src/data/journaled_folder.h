#pragma once

#include "data/journal.h"
#include "data/main_tables.h"
#include "platform/folder_lock.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace krb {

// A table folder opened for changing as the program opens it: locked, its table files
// loaded, its journal replayed. Saving writes the tables as the program's exit does and
// empties the journal.
class JournaledFolder
{
public:
    // role names this holder to others refused the folder lock ("krbtool recover").
    JournaledFolder(const QString& folder, const QString& role);

    // False with *error when the folder is locked by another, a table file does not load
    // or the journal cannot be used. *missing names the files that were not there.
    bool open(QString* error, QStringList* missing = nullptr);

    MainTables& tables() { return m_tables; }
    Journal& journal() { return m_journal; }
    const Journal& journal() const { return m_journal; }
    const Journal::OpenReport& report() const { return m_report; }

    // Saves every table whose file existed or that changed, with the journal's generation,
    // then empties the journal. False with *error when a table could not be saved (the
    // journal then keeps its records).
    bool save(QString* error);

private:
    QString m_folder;
    FolderLock m_lock;
    MainTables m_tables;
    Journal m_journal;
    Journal::OpenReport m_report;
    QStringList m_missing;
    std::vector<quint64> m_loadedAt;  // each table's ChangeCount after loading
};

// The folder's journal as `krbtool check` reports it.
struct JournalState
{
    QString line;      // what check prints
    bool damaged = false;
    int pending = 0;   // records not yet in the table files
};
JournalState describeJournal(const QString& folder);

}  // namespace krb

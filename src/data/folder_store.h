#pragma once

#include "data/journaled_folder.h"
#include "data/table_store.h"

namespace krb {

// The tables of one table folder: loaded with the journal replayed, every change set
// appended to the journal, the table files written and the journal emptied at the stop.
class FolderStore : public TableStore
{
public:
    FolderStore(const QString& folder, const QString& role);

    MainTables& tables() override { return m_folder.tables(); }
    bool open(QString* error) override;
    QStringList notes() const override;
    QString description() const override;

    void commit(const ChangeSet& changes) override { m_folder.journal().commit(changes); }
    void setDeferredSync(bool deferred) override { m_folder.journal().setDeferredSync(deferred); }
    bool needsSync() const override;
    void sync() override { m_folder.journal().sync(); }
    bool save(QString* error) override { return m_folder.save(error); }
    QString savedNote() const override { return QStringLiteral("tables saved, journal emptied"); }

    JournaledFolder& folder() { return m_folder; }
    const JournaledFolder& folder() const { return m_folder; }

private:
    QString m_path;
    JournaledFolder m_folder;
};

}  // namespace krb

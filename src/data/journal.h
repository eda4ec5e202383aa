#pragma once

#include "data/change_set.h"
#include "data/journal_file.h"
#include "data/table_generation.h"

#include <QList>
#include <QString>

namespace krb {

class ClientTable;

// The commit journal of a table folder (KRB.JNL): every answered request's change set,
// durable before the answer, from the last time all tables were saved. At start the
// records the loaded tables lack are replayed; after every table was saved at exit the
// journal is emptied (checkpoint). One writer per folder (the folder lock).
class Journal : public ChangeSink
{
public:
    struct OpenReport
    {
        int restored = 0;   // requests replayed into the tables
        QString problem;    // why the replay stopped or the journal was set aside
        QString asidePath;  // where the previous journal went when it was set aside
        // A new journal whose generation the table files do not carry: save them all now.
        bool saveNow = false;
    };

    explicit Journal(const QString& folder);
    ~Journal() override;

    // Reads the folder's journal for tables just loaded and replays what they lack, in
    // order. loaded: tables filled from their files (their generation says what they
    // hold); created: open tables whose file was missing (empty, so they take every
    // record). Other tables are left alone and keep their records in the journal. A
    // damaged record, or a journal that belongs to another generation of the files,
    // stops the replay: the journal is renamed aside and a consistent one is started.
    // Raises TableError (Kind::File) only when no journal can be written at all.
    OpenReport open(const QList<ClientTable*>& loaded, const QList<ClientTable*>& created);

    // Appends the change set and syncs it; raises TableError when it cannot (the caller
    // undoes the request). With deferred syncs the change set is written but only synced
    // by the next sync(): a server answers a batch of requests after one sync.
    void commit(const ChangeSet& changes) override;
    void setDeferredSync(bool deferred) { m_deferredSync = deferred; }
    bool needsSync() const { return m_appender.needsSync(); }
    // Raises TableError (Kind::File) when the records written since the last sync cannot
    // be made durable; the journal then takes no more records.
    void sync();

    // What tables saved now hold: to be written into every table file.
    TableGeneration generation() const { return {m_folderId, m_lastSeq}; }
    // Records since the journal was last emptied.
    int pendingRecords() const { return m_records; }
    // After every table was saved with generation(): empties the journal. Raises
    // TableError (Kind::File) when it cannot; the records then stay. Where some table
    // files were left as they were because no record touched them, oldestSeq is the
    // lowest sequence number those files carry.
    void checkpoint();
    void checkpoint(uint64_t oldestSeq);

    QString path() const { return m_path; }
    bool isOpen() const { return m_appender.isOpen() || m_unwritten; }

private:
    journalfile::Header freshHeader(const QList<ClientTable*>& loaded, bool* saveNow);
    // The journal a missing one is replaced by; written at once, or with the first record
    // (so a run that changes nothing leaves the folder as it was).
    void startFresh(const journalfile::Header& header, bool writeNow = true);
    void writeFresh();

    QString m_path;
    QUuid m_folderId;
    uint64_t m_lastSeq = 0;
    int m_records = 0;
    journalfile::Header m_header;
    bool m_unwritten = false;  // the fresh journal is not on disk yet
    bool m_deferredSync = false;
    journalfile::Appender m_appender;
};

}  // namespace krb

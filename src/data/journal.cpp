/*
 * Keeps a folder's commit journal in step with the tables in memory. open scans the file and
 * checks each loaded table's generation against the header. It then replays the records each table
 * lacks, one record at a time inside a ChangeRecording, and opens the appender at the end of the
 * good records. A generation mismatch or an unusable record sets the file aside and starts a
 * consistent one. commit numbers records on from m_lastSeq, and checkpoint replaces the file with
 * an empty one based on the oldest sequence a table file still carries.
 */
#include "data/journal.h"

#include "data/change_recording.h"
#include "data/client_table.h"
#include "data/table_error.h"

#include <QDir>
#include <QHash>

#include <algorithm>

namespace krb {

namespace {

QDateTime nowUtc()
{
    return QDateTime::currentDateTimeUtc();
}

// Linear search by name; it gives nullptr when no table has that name, so open skips the changes
// of tables it was not given.
ClientTable* tableNamed(const QList<ClientTable*>& tables, const QString& name)
{
    for (ClientTable* t : tables)
        if (t->Name() == name) return t;
    return nullptr;
}

}  // namespace

Journal::Journal(const QString& folder)
    : m_path(QDir(folder).filePath(journalfile::fileName()))
{
}

Journal::~Journal() = default;

// Picks the header for a new journal from the loaded tables' generations. Example: two tables that
// both carry folder F, with seq 5 and 9, give header {F, base 5} and m_lastSeq 9. One table with
// no folder plus one with F counts as mixed, so the new uuid stays, m_lastSeq resets to 0 and
// saveNow is set.
journalfile::Header Journal::freshHeader(const QList<ClientTable*>& loaded, bool* saveNow)
{
    journalfile::Header header{QUuid::createUuid(), 0, nowUtc()};
    *saveNow = false;
    QUuid shared;
    bool legacy = false;
    bool mixed = false;
    uint64_t lowest = UINT64_MAX;
    m_lastSeq = 0;
    for (ClientTable* t : loaded) {
        const TableGeneration& g = t->LoadedGeneration();
        if (g.folder.isNull()) {
            legacy = true;
            // A table with no folder but a nonzero seq cannot be matched to any journal.
            mixed = mixed || g.seq != 0;
            continue;
        }
        mixed = mixed || (!shared.isNull() && shared != g.folder);
        shared = g.folder;
        lowest = std::min(lowest, g.seq);
        m_lastSeq = std::max(m_lastSeq, g.seq);
    }
    // Every table lacks a folder and has seq 0, or there are no tables, so the header keeps its
    // new uuid with base 0.
    if (shared.isNull() && !mixed) return header;  // files from before journals, or none
    if (!mixed && !legacy) {
        header.folder = shared;
        header.base = lowest;
        return header;
    }
    // Files of different origins: only saving them all under the new journal makes them
    // agree with it.
    m_lastSeq = 0;
    *saveNow = true;
    return header;
}

void Journal::startFresh(const journalfile::Header& header, bool writeNow)
{
    m_header = header;
    m_folderId = header.folder;
    // Numbering continues above whatever sequence freshHeader found in the files.
    m_lastSeq = std::max(m_lastSeq, header.base);
    m_records = 0;
    m_unwritten = true;
    if (writeNow) writeFresh();
}

void Journal::writeFresh()
{
    journalfile::writeWhole(m_path, m_header, {});
    m_unwritten = false;
    // The appender starts just past the header, since the new file holds no records.
    m_appender.open(m_path, journalfile::encodeHeader(m_header).size());
}

Journal::OpenReport Journal::open(const QList<ClientTable*>& loaded,
                                  const QList<ClientTable*>& created)
{
    using journalfile::Scan;
    OpenReport report;
    m_appender.close();
    const Scan scan = journalfile::scan(m_path);
    const auto setAsideAndStartFresh = [&](const QString& problem) {
        report.problem = problem;
        report.asidePath = journalfile::setAside(m_path);
        startFresh(freshHeader(loaded, &report.saveNow));
        return report;
    };
    // Cleared before the branches; startFresh sets it again when it does not write the file.
    m_unwritten = false;
    if (scan.status == Scan::Status::Missing) {
        // A missing journal is first written with the first commit.
        startFresh(freshHeader(loaded, &report.saveNow), false);
        return report;
    }
    if (scan.status == Scan::Status::BadHeader) return setAsideAndStartFresh(scan.problem);

    // Where each table's replay starts: after the last record its file already holds.
    QHash<ClientTable*, uint64_t> start;
    for (ClientTable* t : loaded) {
        const TableGeneration& g = t->LoadedGeneration();
        // Files from before journals fit a journal whose base is 0, whatever its uuid.
        const bool beforeJournals = g.folder.isNull() && g.seq == 0 && scan.header.base == 0;
        // Example: a header with base 10 and a table at seq 7 means records 8 to 10 are no longer
        // here, so this journal cannot bring that table up to date.
        if (!beforeJournals && (g.folder != scan.header.folder || g.seq < scan.header.base)) {
            return setAsideAndStartFresh(
                QStringLiteral("表 %1 の世代がジャーナルと合いません。").arg(t->Name()));
        }
        start[t] = g.seq;
    }
    // Created tables start empty, so they take every record after the base.
    for (ClientTable* t : created) start[t] = scan.header.base;
    const QList<ClientTable*> all = loaded + created;

    size_t kept = 0;
    QString stopped = scan.status == Scan::Status::BadRecord ? scan.problem : QString();
    for (; kept < scan.records.size(); ++kept) {
        const journalfile::Record& record = scan.records[kept];
        ChangeSet wanted;
        try {
            const ChangeSet changes = ChangeSet::decode(record.payload);
            for (const TableChanges& t : changes.tables()) {
                ClientTable* table = tableNamed(all, t.table);
                // Only changes past what the table's file already holds are applied. Example: a
                // table at seq 12 skips record 12 and takes record 13.
                if (table && start.value(table) < record.seq)
                    wanted.changesOf(t.table).rows = t.rows;
            }
        } catch (const TableError& e) {
            stopped = QStringLiteral("%1 件目の記録が読めません: %2").arg(kept + 1).arg(e.message());
            break;
        }
        // A record that every table already holds still counts in kept, so it stays in the
        // rewritten journal.
        if (wanted.isEmpty()) continue;
        // Applies each record as a unit: rollBack undoes a partly applied record, so memory ends
        // at the previous record.
        ChangeRecording recording(all);
        try {
            applyChanges(wanted, all);
            recording.keep();
            ++report.restored;
        } catch (const TableError& e) {
            recording.rollBack();
            stopped = QStringLiteral("%1 件目の記録を適用できません: %2").arg(kept + 1).arg(e.message());
            break;
        }
    }

    m_folderId = scan.header.folder;
    // m_lastSeq must be above every seq that a table file carries, or new records would reuse
    // numbers that the next open skips for that table.
    m_lastSeq = kept > 0 ? scan.records[kept - 1].seq : scan.header.base;
    for (uint64_t s : start) m_lastSeq = std::max(m_lastSeq, s);
    m_records = int(kept);
    if (stopped.isEmpty()) {
        m_appender.open(m_path, scan.goodLength);  // cuts off a torn tail
        return report;
    }
    // The records replayed stay in a journal of the same identity, so the tables in
    // memory and the journal agree; the whole original is kept aside.
    report.problem = stopped;
    report.asidePath = journalfile::setAside(m_path);
    const std::vector<journalfile::Record> good(scan.records.begin(),
                                                scan.records.begin() + qsizetype(kept));
    // The same header is kept, so the loaded tables' generations still match the rewritten
    // journal.
    journalfile::writeWhole(m_path, scan.header, good);
    // Recomputes the length writeWhole produced, which the appender requires the file to have.
    qint64 end = journalfile::encodeHeader(scan.header).size();
    for (const journalfile::Record& r : good)
        end += journalfile::encodeRecord(r.seq, r.time, r.payload).size();
    m_appender.open(m_path, end);
    return report;
}

void Journal::commit(const ChangeSet& changes)
{
    // m_lastSeq advances only after the write succeeds, so a failed commit leaves the number free.
    const uint64_t seq = m_lastSeq + 1;
    try {
        // A deferred fresh journal reaches the disk just before its first record.
        if (m_unwritten) writeFresh();
        m_appender.append(journalfile::encodeRecord(seq, nowUtc(), changes.encode()),
                          m_deferredSync ? journalfile::Appender::Sync::Later
                                         : journalfile::Appender::Sync::Now);
    } catch (const TableError& e) {
        // Rethrown with a message saying the update was not made.
        throw TableError(TableError::Kind::File,
                         QStringLiteral("更新内容をジャーナル（KRB.JNL）に書き込めなかったため、"
                                        "更新しませんでした。\n%1").arg(e.message()));
    }
    m_lastSeq = seq;
    ++m_records;
}

void Journal::sync()
{
    m_appender.sync();
}

void Journal::checkpoint()
{
    checkpoint(m_lastSeq);
}

void Journal::checkpoint(uint64_t oldestSeq)
{
    // Numbering goes on from m_lastSeq whatever the base: a saved file may hold it.
    const journalfile::Header header{m_folderId, std::min(oldestSeq, m_lastSeq), nowUtc()};
    m_appender.close();
    try {
        // Writes the empty journal at once and resets m_records to 0.
        startFresh(header);
    } catch (const TableError&) {
        // The old journal is still in place with its records; keep appending to it.
        const journalfile::Scan scan = journalfile::scan(m_path);
        // The appender is reopened only when the old file still scans as Ok; otherwise it stays
        // closed and later commits fail.
        if (scan.status == journalfile::Scan::Status::Ok) m_appender.open(m_path, scan.goodLength);
        throw;
    }
}

}  // namespace krb

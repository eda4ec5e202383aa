/*
 * Ties together a table folder's lock, its tables and its journal. open takes the exclusive lock,
 * loads the files, and notes each table's change count. It then hands the loaded and missing
 * tables to the journal for replay. save writes only the tables whose change count moved, or all
 * of them when saveNow is set, stamps them with the journal's generation, and checkpoints once
 * every write has succeeded. describeJournal reports a journal's state by scanning it without
 * opening it.
 */
#include "data/journaled_folder.h"

#include "data/client_table.h"
#include "data/journal_file.h"
#include "data/table_error.h"
#include "data/table_layouts.h"
#include "data/table_folder.h"

#include <QDir>

#include <algorithm>

namespace krb {

JournaledFolder::JournaledFolder(const QString& folder, const QString& role)
    : m_folder(folder), m_lock(folder, role), m_journal(folder)
{
}

bool JournaledFolder::open(QString* error, QStringList* missing)
{
    if (m_lock.acquire(FolderLock::Mode::Exclusive) != FolderLock::Result::Acquired) {
        *error = m_lock.message();
        return false;
    }
    if (!LoadTableFolder(m_tables, m_folder, &m_missing, error)) return false;
    // Before the replay, so a table the journal changed counts as changed.
    m_loadedAt.clear();
    // m_loadedAt follows the order of fileTables(); save looks tables up by that index.
    for (ClientTable* t : m_tables.fileTables()) m_loadedAt.push_back(t->ChangeCount());
    if (missing) *missing = m_missing;
    QList<ClientTable*> loaded;
    QList<ClientTable*> created;
    const QList<TableLayout> files = layouts::tableFiles();
    for (qsizetype i = 0; i < files.size(); ++i)
        (m_missing.contains(files[i].fileName) ? created : loaded) << m_tables.fileTables()[i];
    try {
        m_report = m_journal.open(loaded, created);
    } catch (const TableError& e) {
        *error = e.message();
        return false;
    }
    // Read once here, so the first slip saved does not pay for it.
    m_tables.slipNumbers.follow(m_tables.cdsMainKeisan);
    return true;
}

bool JournaledFolder::save(QString* error)
{
    const QList<TableLayout> files = layouts::tableFilesInSaveOrder();
    QStringList failures;
    // Starts from the journal's latest seq and is lowered by each unchanged file.
    uint64_t oldest = m_journal.generation().seq;
    for (const TableLayout& layout : files) {
        ClientTable* table = m_tables.tableForFile(layout.fileName);
        const qsizetype i = m_tables.fileTables().indexOf(table);
        const bool changed = m_report.saveNow || table->ChangeCount() != m_loadedAt[size_t(i)];
        if (!changed) {
            // No record touched it: the file stays, and so does the generation it carries.
            if (!m_missing.contains(layout.fileName))
                oldest = std::min(oldest, table->LoadedGeneration().seq);
            continue;
        }
        try {
            table->SaveToFile(QDir(m_folder).filePath(layout.fileName), m_journal.generation());
        } catch (const TableError& e) {
            // One failure does not stop the other tables from being saved.
            failures << e.message();
        }
    }
    // Checkpoints only when every save succeeded; otherwise the journal keeps its records for the
    // tables left behind.
    if (failures.isEmpty()) {
        try {
            m_journal.checkpoint(oldest);
        } catch (const TableError&) {
            // Every table holds the journal's records already; the next open skips them.
        }
        return true;
    }
    *error = failures.join(u'\n')
             + QStringLiteral("\n保存できなかった表への更新はジャーナル（KRB.JNL）に残っています。");
    return false;
}

JournalState describeJournal(const QString& folder)
{
    using journalfile::Scan;
    const QString name = journalfile::fileName();
    const Scan scan = journalfile::scan(QDir(folder).filePath(name));
    JournalState state;
    state.damaged = scan.status == Scan::Status::BadHeader
                    || scan.status == Scan::Status::BadRecord;
    // For BadRecord this counts the intact records before the damage.
    state.pending = int(scan.records.size());
    if (scan.status == Scan::Status::Missing) {
        state.line = QStringLiteral("%1: なし").arg(name);
        return state;
    }
    if (scan.status == Scan::Status::BadHeader) {
        state.line = QStringLiteral("%1: DAMAGED %2").arg(name, scan.problem);
        return state;
    }
    const auto local = [](const QDateTime& t) {
        return t.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    };
    state.line = scan.records.empty()
        ? QStringLiteral("%1: OK 未反映の更新はありません").arg(name)
        : QStringLiteral("%1: PENDING 未反映の更新 %2 件（%3 〜 %4）。krbtool recover で"
                         "表ファイルに反映できます")
              .arg(name).arg(scan.records.size())
              .arg(local(scan.records.front().time), local(scan.records.back().time));
    if (scan.tornTail) state.line += QStringLiteral("（末尾の書きかけの記録は捨てます）");
    // The damage message replaces the line built above, including any torn-tail note.
    if (scan.status == Scan::Status::BadRecord)
        state.line = QStringLiteral("%1: DAMAGED %2 件目までは読めます。%3")
                         .arg(name).arg(scan.records.size()).arg(scan.problem);
    return state;
}

}  // namespace krb

/*
 * Groups several ClientTables into one recording scope. The constructor gives each table a
 * TableChanges slot to fill, and take gathers the non-empty slots into a ChangeSet. keep or
 * rollBack ends recording once, and applyChanges replays a set onto tables found by name.
 */
#include "data/change_recording.h"

#include "data/client_table.h"

namespace krb {

ChangeRecording::ChangeRecording(const QList<ClientTable*>& tables)
    : m_tables(tables), m_changes(size_t(tables.size()))
{
    // m_changes is sized in the initializer and never grows, so the slot pointers handed to
    // StartRecording stay valid for the whole scope.
    for (qsizetype i = 0; i < m_tables.size(); ++i) {
        m_changes[size_t(i)].table = m_tables[i]->Name();
        m_tables[i]->StartRecording(&m_changes[size_t(i)]);
    }
}

ChangeRecording::~ChangeRecording()
{
    keep();
}

ChangeSet ChangeRecording::take()
{
    ChangeSet set;
    for (TableChanges& t : m_changes)
        if (!t.rows.empty()) set.changesOf(t.table).rows = std::move(t.rows);
    // Every slot is emptied, moved-from ones included, so a later take returns only what was
    // recorded after this one.
    for (TableChanges& t : m_changes) t.rows.clear();
    return set;
}

void ChangeRecording::keep()
{
    // m_open makes the end one-shot, so the destructor's keep after an explicit rollBack does
    // nothing.
    if (!m_open) return;
    m_open = false;
    for (ClientTable* t : m_tables) t->StopRecording();
}

void ChangeRecording::rollBack()
{
    if (!m_open) return;
    m_open = false;
    for (ClientTable* t : m_tables) t->RollBackRecording();
}

void applyChanges(const ChangeSet& changes, const QList<ClientTable*>& tables)
{
    for (const TableChanges& t : changes.tables()) {
        ClientTable* table = nullptr;
        for (ClientTable* candidate : tables)
            if (candidate->Name() == t.table) table = candidate;
        if (!table)
            throw TableError(TableError::Kind::State,
                             QStringLiteral("表 %1 がありません。").arg(t.table));
        for (const RowChange& c : t.rows) table->ApplyChange(c);
    }
}

}  // namespace krb

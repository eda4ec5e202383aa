#pragma once

#include "data/change_set.h"

#include <QList>

#include <vector>

namespace krb {

class ClientTable;

// Records what happens to a group of tables from construction on: the recording scope
// around one request. Ends with keep() or rollBack(); a scope left without either keeps.
class ChangeRecording
{
public:
    explicit ChangeRecording(const QList<ClientTable*>& tables);
    ~ChangeRecording();
    ChangeRecording(const ChangeRecording&) = delete;
    ChangeRecording& operator=(const ChangeRecording&) = delete;

    // The changes so far, per table in the group's order; the undo stays possible.
    ChangeSet take();
    // Ends recording, keeping the changes.
    void keep();
    // Ends recording, undoing every change.
    void rollBack();

private:
    QList<ClientTable*> m_tables;
    std::vector<TableChanges> m_changes;
    bool m_open = true;
};

// Applies a change set to the tables of the group it names (by table name). Raises
// TableError when a table is unknown or a change does not fit; the caller undoes.
void applyChanges(const ChangeSet& changes, const QList<ClientTable*>& tables);

}  // namespace krb

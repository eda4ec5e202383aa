#pragma once

#include "data/journal.h"
#include "data/local_data_service.h"
#include "data/main_tables.h"

#include <QString>

namespace krb::test {

// A table folder opened as the program opens it: its table files loaded, its journal
// replayed, and a data service whose requests are journaled.
struct JournalSession
{
    explicit JournalSession(const QString& folder);

    int call(const Request& request, const DataPacket& input);
    // Saves the file tables with the journal's generation (all when files is empty);
    // false when one could not be saved.
    bool save(const QStringList& files = {});
    // Saves every table, then empties the journal: the exit.
    void saveAndCheckpoint();
    // The number the last new slip took (採番データ).
    QString lastSlipNumber();

    QString folder;
    MainTables tables;
    LocalDataService service{tables};
    Journal journal;
    Journal::OpenReport report;
    DataPacket errors;
};

}  // namespace krb::test

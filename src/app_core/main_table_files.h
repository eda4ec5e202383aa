#pragma once

#include "data/table_generation.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace krb {

class ClientTable;
class MainTables;

// Loads the six table files into the main tables at start and writes them back at exit,
// remembering per file how its load went so the exit never overwrites a file it could
// not read.
class MainTableFiles
{
public:
    enum class Status {
        NotTried,    // start-up stopped before the tables were loaded
        Loaded,
        Missing,     // no file: the table was created empty and is saved at exit
        Unreadable,  // a file that did not load (damaged, another layout): never written
    };
    struct LoadFailure
    {
        QString fileName;
        QString message;  // the confirmation to show
    };

    explicit MainTableFiles(MainTables& tables) : m_tables(tables) {}

    // Loads the files from folder in loading order and sets each table's index. A missing
    // file leaves its table created empty (and written at exit); so does a file that does
    // not load, except the product table, which is then left closed. Gives the failures in
    // order.
    QList<LoadFailure> loadAll(const QString& folder);

    // Saves, in saving order, every table that loaded or whose file was missing (when the
    // table is open), each carrying generation. Gives one message per file that could not
    // be written; the others are written all the same.
    QStringList saveAll(const QString& folder, const TableGeneration& generation = {});
    // Tables filled from their files, and open tables whose file was missing: what the
    // journal replays into.
    QList<ClientTable*> loadedTables() const;
    QList<ClientTable*> createdTables() const;
    // Whether a file that exists could not be loaded (so it is never saved).
    bool anyUnreadable() const;

    Status status(const QString& fileName) const;
    int loadedCount() const;

    // The confirmation shown when the file does not load.
    static QString failureText(const QString& fileName);
    // Whether a file that exists but does not load leaves the table closed rather than
    // empty.
    static bool closedWhenUnreadable(const QString& fileName);

private:
    MainTables& m_tables;
    QHash<QString, Status> m_status;
};

}  // namespace krb

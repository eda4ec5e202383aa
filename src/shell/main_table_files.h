#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace krb {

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

    // Loads the files from folder in loading order and sets each table's index. A file
    // that does not load leaves its table created empty, except the product table, which
    // is left closed. Gives the failures in order.
    QList<LoadFailure> loadAll(const QString& folder);

    // Saves, in saving order, every table that loaded or whose file was missing (when the
    // table is open). Gives one message per file that could not be written; the others
    // are written all the same.
    QStringList saveAll(const QString& folder);

    Status status(const QString& fileName) const;
    int loadedCount() const;

    // The confirmation shown when the file does not load.
    static QString failureText(const QString& fileName);
    // Whether a failed load leaves the table closed rather than empty.
    static bool closedWhenFailed(const QString& fileName);

private:
    MainTables& m_tables;
    QHash<QString, Status> m_status;
};

}  // namespace krb

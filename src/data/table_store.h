#pragma once

#include "data/change_set.h"
#include "data/table_error.h"

#include <QString>
#include <QStringList>

namespace krb {

class MainTables;

// A failure of the store a change set was to be made durable in. code is what the error
// row of the refused request carries (a database failure: "ORA" and the database's own
// five-character state).
class StoreError : public TableError
{
public:
    StoreError(const QString& code, const QString& message)
        : TableError(Kind::File, message), m_code(code)
    {
    }
    const QString& code() const { return m_code; }

private:
    QString m_code;
};

// Where a server's tables come from and where each request's change set is made durable
// before the request is answered. The tables themselves are always held in memory and
// changed by the one data service; a store only loads them, keeps their changes and, at
// the end, writes what it must.
class TableStore : public ChangeSink
{
public:
    // The tables in memory the store loads and keeps.
    virtual MainTables& tables() = 0;

    // Loads every table. False with *error when the store cannot be used (locked by
    // another holder, unreadable, a newer layout). notes() then tells what was found.
    virtual bool open(QString* error) = 0;
    // Lines worth logging about the open (restored requests, a set-aside journal, ...).
    virtual QStringList notes() const { return {}; }
    // What the store is, for the log ("folder /srv/krb", "PostgreSQL krb on /tmp").
    virtual QString description() const = 0;

    // Called before each request: whether the store can take requests now. When it
    // cannot (a database that went away and is not back), throws StoreError; a store that
    // comes back may reload the tables first, so they hold exactly what it kept.
    virtual void ensureReady() {}

    // Group commit: change sets are written by commit() but made durable by sync().
    virtual void setDeferredSync(bool) {}
    virtual bool needsSync() const { return false; }
    // Raises TableError when what was written since the last sync cannot be made durable
    // and the store cannot go on (the server then stops without saving); StoreError when
    // it can: the store reloads before the next request and the waiting calls are refused.
    virtual void sync() {}

    // At a regular stop. False with *error when something could not be written.
    virtual bool save(QString* error) = 0;
    // What a successful save did, for the log.
    virtual QString savedNote() const { return QStringLiteral("nothing left to save"); }
};

}  // namespace krb

#pragma once

#include "data/table_layouts.h"

#include <QByteArray>
#include <QString>

namespace krb {

class PgConnection;

// The six tables as PostgreSQL tables: one per table file, named after its table
// (cdsMainKaiin: kaiin), `row_no` (the row's place, its primary key) followed by the
// fields in stored order as typed columns, indexes for the key and the statement queries,
// and the version table krb_schema.
namespace pgschema {

constexpr int kVersion = 1;

QString tableName(const TableLayout& layout);
// "row_no", then the fields, quoted, separated by commas.
QByteArray columnList(const TableLayout& layout);

// Creates the schema in an empty database or upgrades an older one, in one transaction.
// Raises StoreError when the database holds a newer version than this program knows.
void ensure(PgConnection& conn);
// Whether the six tables hold no row (pgcopy fills only an empty database).
bool isEmpty(PgConnection& conn);

// One server per database: a session lock the database releases when the connection
// ends. Raises StoreError with a clear message when another session still holds it after
// a second (a holder that just ended may not have been cleared away yet).
void lockForServer(PgConnection& conn);
// Gives the lock back at once, before the connection is closed; never raises.
void unlockForServer(PgConnection& conn) noexcept;

}  // namespace pgschema

}  // namespace krb

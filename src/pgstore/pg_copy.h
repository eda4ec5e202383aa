#pragma once

#include "pgstore/pg_settings.h"

#include <QList>
#include <QString>

#include <optional>

namespace krb {

// Moving the six tables between a table folder and a PostgreSQL database, both ways,
// each table with its row count and a checksum of its rows (the same on both sides when
// the rows are).
namespace pgcopy {

struct TableCopy
{
    QString fileName;  // 会員マスタ.CDS ...
    qint64 rows = 0;
    QByteArray checksum;  // 16 hex digits
};

// The table files of folder into a database whose tables are empty (the schema is
// created when missing), in one transaction. A missing file copies as an empty table.
std::optional<QList<TableCopy>> toDatabase(const QString& folder, const PgSettings& database,
                                           QString* error);
// The database's tables into table files in folder, which must hold none of them yet.
std::optional<QList<TableCopy>> toFolder(const PgSettings& database, const QString& folder,
                                         QString* error);

}  // namespace pgcopy

}  // namespace krb

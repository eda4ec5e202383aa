#pragma once

#include <QStringList>

class QIODevice;

namespace krb {

// krbtool pg-import --ini KRB.INI FOLDER: the six table files of FOLDER into the empty
// PostgreSQL database of [PGSQL] (the schema is created when missing).
// krbtool pg-export --ini KRB.INI FOLDER: the database's six tables into table files in
// FOLDER, which must hold none yet. Both print each table's row count and checksum.
int pgImportCommand(const QStringList& args, QIODevice& in, QIODevice& out, QIODevice& err);
int pgExportCommand(const QStringList& args, QIODevice& in, QIODevice& out, QIODevice& err);

}  // namespace krb

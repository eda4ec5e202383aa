#pragma once

#include <QString>
#include <QStringList>

namespace krb {

class MainTables;

// Loads the table files of folder into tables (created empty first), each with its index.
// A missing file leaves its table empty and is named in *missing; a file that cannot be
// loaded stops the load with its message in *error and false.
bool LoadTableFolder(MainTables& tables, const QString& folder, QStringList* missing,
                     QString* error);

}  // namespace krb

/*
 * Fills a MainTables from one folder's table files. Every table is created first, then each file
 * that exists is loaded into the table at the same position and given its index.
 */
#include "data/table_folder.h"

#include "data/client_table.h"
#include "data/main_tables.h"
#include "data/table_error.h"
#include "data/table_layouts.h"
#include "platform/durable_storage.h"

#include <QDir>

namespace krb {

bool LoadTableFolder(MainTables& tables, const QString& folder, QStringList* missing,
                     QString* error)
{
    tables.createAll();
    const QList<TableLayout> files = layouts::tableFiles();
    const QList<ClientTable*> fileTables = tables.fileTables();
    // Pairing is by position, so fileTables() must follow the order of layouts::tableFiles().
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString path = QDir(folder).filePath(files[i].fileName);
        if (!durableStorage().exists(path)) {
            if (missing) *missing << files[i].fileName;
            continue;
        }
        try {
            fileTables[i]->LoadFromFile(path);
            fileTables[i]->SetIndexFieldNames(files[i].indexNames);
        } catch (const TableError& e) {
            // Tables loaded before the failing file keep their rows.
            if (error) *error = e.message();
            return false;
        }
    }
    return true;
}

}  // namespace krb

/*
 * Opens a table folder with a change journal for tests. It loads the table files, opens the
 * journal over them, then routes service calls, saves and checkpoints through one session object.
 * A load failure is thrown as a TableError from the constructor.
 */
#include "journal_session.h"

#include "data/client_table.h"
#include "data/schema.h"
#include "data/table_layouts.h"
#include "data/table_folder.h"

#include <QDir>

namespace krb::test {

JournalSession::JournalSession(const QString& folder_) : folder(folder_), journal(folder_)
{
    QStringList missing;
    QString error;
    if (!LoadTableFolder(tables, folder, &missing, &error))
        throw TableError(TableError::Kind::File, error);
    QList<ClientTable*> loaded;
    QList<ClientTable*> created;
    const QList<TableLayout> files = layouts::tableFiles();
    for (qsizetype i = 0; i < files.size(); ++i)
        (missing.contains(files[i].fileName) ? created : loaded) << tables.fileTables()[i];
    report = journal.open(loaded, created);
    // The journal is opened before it becomes the service's change sink, so later service calls
    // report to an open journal.
    service.setChangeSink(&journal);
}

int JournalSession::call(const Request& request, const DataPacket& input)
{
    QList<DataPacket> results;
    // The results are dropped, while errors gather in the session's errors list across calls.
    return service.call(request, input, results, errors);
}

bool JournalSession::save(const QStringList& files)
{
    const QList<TableLayout> layouts = layouts::tableFiles();
    bool ok = true;
    for (qsizetype i = 0; i < layouts.size(); ++i) {
        // An empty list saves every table file, each stamped with the journal's current
        // generation.
        if (!files.isEmpty() && !files.contains(layouts[i].fileName)) continue;
        try {
            tables.fileTables()[i]->SaveToFile(QDir(folder).filePath(layouts[i].fileName),
                                               journal.generation());
        } catch (const TableError&) {
            // One failing file does not stop the rest from being saved.
            ok = false;
        }
    }
    return ok;
}

void JournalSession::saveAndCheckpoint()
{
    // The journal is checkpointed only when each save succeeded, so after a failed save it keeps
    // its entries.
    if (save()) journal.checkpoint();
}

QString JournalSession::lastSlipNumber()
{
    ClientTable& numbering = tables.cdsMainSaiban;
    // This moves the numbering table's cursor to its first row and reads Bango there.
    numbering.First();
    return numbering.FieldByName(schema::saiban::Bango).AsString();
}

}  // namespace krb::test

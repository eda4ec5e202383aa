/*
 * Builds a benchmark table folder. It loads whatever tables the folder already holds, then
 * replaces the statement table with generated rows and sets the index fields from its layout. It
 * then saves every table file under a newly opened journal's generation and finally checkpoints
 * the journal.
 */
#include "statement_folder.h"

#include "statement_generator.h"

#include "data/client_table.h"
#include "data/journal.h"
#include "data/main_tables.h"
#include "data/table_folder.h"
#include "data/table_layouts.h"

#include <QDir>

#include <stdexcept>

namespace krb::bench {

void writeStatementFolder(const QString& folder, uint32_t rows)
{
    MainTables tables;
    // The other tables of a folder that has them (a demo folder's members) are kept.
    QStringList missing;
    QString error;
    // Tables the folder lacks are only listed in missing and stay empty; only a read failure
    // throws.
    if (!LoadTableFolder(tables, folder, &missing, &error))
        throw std::runtime_error(error.toStdString());
    StatementGenConfig config;
    config.rows = rows;
    tables.cdsMainKeisan.SetData(DataPacket(generateStatementStore(config)));
    tables.cdsMainKeisan.SetIndexFieldNames(layouts::keisan().indexNames);
    Journal journal(folder);
    journal.open({}, tables.fileTables());
    const QList<TableLayout> files = layouts::tableFiles();
    // Relies on fileTables() and tableFiles() listing the same tables in the same order, so file i
    // is saved from table i.
    for (qsizetype i = 0; i < files.size(); ++i)
        tables.fileTables()[i]->SaveToFile(QDir(folder).filePath(files[i].fileName),
                                           journal.generation());
    // The checkpoint comes after every file is saved, leaving the folder with an empty journal.
    journal.checkpoint();
}

}  // namespace krb::bench

/*
 * Sets up the eight main tables. The constructor only names each table and declares its fields,
 * and createAll then creates the data sets and gives the six file tables their indexes. createAll
 * and tableForFile pair fileTables with layouts::tableFiles by position, so both must list the
 * files in the same order.
 */
#include "data/main_tables.h"

namespace krb {

namespace {

// The table stays without a data set until CreateDataSet is called.
void declare(ClientTable& table, const TableLayout& layout)
{
    table.SetName(layout.tableName);
    table.SetDeclaredFields(layout.fields);
}

}  // namespace

MainTables::MainTables()
{
    declare(cdsMainKaiin, layouts::kaiin());
    declare(cdsMainTanto, layouts::tanto());
    declare(cdsMainSyohn, layouts::syohin());
    declare(cdsMainZeikn, layouts::zeiritsu());
    declare(cdsMainSaiban, layouts::saiban());
    declare(cdsMainKeisan, layouts::keisan());
    declare(cdsKRB, layouts::krb());
    declare(cdsSZEI, layouts::szei());
}

void MainTables::createAll()
{
    const QList<TableLayout> files = layouts::tableFiles();
    QList<ClientTable*> tables = fileTables();
    for (qsizetype i = 0; i < files.size(); ++i) {
        tables[i]->CreateDataSet();
        tables[i]->SetIndexFieldNames(files[i].indexNames);
    }
    cdsKRB.CreateDataSet();
    cdsSZEI.CreateDataSet();
}

QList<ClientTable*> MainTables::fileTables()
{
    return {&cdsMainKaiin, &cdsMainTanto, &cdsMainSyohn,
            &cdsMainZeikn, &cdsMainSaiban, &cdsMainKeisan};
}

ClientTable* MainTables::tableForFile(const QString& fileName)
{
    const QList<TableLayout> files = layouts::tableFiles();
    QList<ClientTable*> tables = fileTables();
    for (qsizetype i = 0; i < files.size(); ++i)
        if (files[i].fileName == fileName) return tables[i];
    return nullptr;
}

}  // namespace krb

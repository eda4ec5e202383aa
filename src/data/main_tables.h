#pragma once

#include "data/client_table.h"
#include "data/slip_numbers.h"
#include "data/table_layouts.h"

#include <QList>

namespace krb {

// The tables the main window holds for the whole run: the six table files and the two
// in-memory tables. Only the local data service works on them; screens ask the service.
class MainTables
{
public:
    MainTables();
    MainTables(const MainTables&) = delete;
    MainTables& operator=(const MainTables&) = delete;

    // Creates every table empty with its declared fields and sets the file tables' indexes.
    void createAll();

    // The six file tables in loading order, each with its layout.
    QList<ClientTable*> fileTables();
    // The table of a file name ("会員マスタ.CDS"); nullptr when unknown.
    ClientTable* tableForFile(const QString& fileName);

    ClientTable cdsMainKaiin;   // 会員マスタ.CDS
    ClientTable cdsMainTanto;   // 担当者マスタ.CDS
    ClientTable cdsMainSyohn;   // 商品マスタ.CDS
    ClientTable cdsMainZeikn;   // 消費税マスタ.CDS
    ClientTable cdsMainSaiban;  // 採番データ.CDS
    ClientTable cdsMainKeisan;  // 計算書データ.CDS
    ClientTable cdsKRB;         // usage log, never saved
    ClientTable cdsSZEI;        // rates in force, never saved

    // The slip numbers cdsMainKeisan holds, kept up to date by the slip saves.
    SlipNumbers slipNumbers;
};

}  // namespace krb

#pragma once

#include "data/field_def.h"

#include <QList>
#include <optional>
#include <QString>

namespace krb {

// The six table files and the two tables that stay in memory, with their fields in
// stored order and the index set after loading.
struct TableLayout
{
    QString tableName;   // the main window's table (cdsMainKaiin, ...)
    QString fileName;    // file in the table folder; empty for in-memory tables
    QString indexNames;  // set after loading
    FieldDefs fields;
};

namespace layouts {

TableLayout kaiin();     // 会員マスタ.CDS
TableLayout tanto();     // 担当者マスタ.CDS
TableLayout syohin();    // 商品マスタ.CDS
TableLayout zeiritsu();  // 消費税マスタ.CDS
TableLayout saiban();    // 採番データ.CDS
TableLayout keisan();    // 計算書データ.CDS
TableLayout krb();       // cdsKRB, usage log, never saved
TableLayout szei();      // cdsSZEI, rates in force, never saved
TableLayout errors();    // cdsError: ERRORCD, ERRORMSG

// Request and result tables of the data service that callers build themselves.
TableLayout organizerList();        // 主催名, 最小伝票日付, 最大伝票日付
TableLayout queryConditions();      // every condition column the statement queries read
TableLayout slipMemberList();       // slip list and member list results
TableLayout dailySalesTotals();     // daily totals per seller
TableLayout dailyPurchaseTotals();  // daily totals per buyer
TableLayout periodMemberTotals();   // totals per member over a period

// The six files in loading order: members, staff, products, rates, numbering, statements.
QList<TableLayout> tableFiles();
// The same six in the order they are saved at exit.
QList<TableLayout> tableFilesInSaveOrder();
// The layout whose file name is fileName (as stored, or as the base name of a path);
// nullptr-like empty layout when none matches.
std::optional<TableLayout> layoutForFile(const QString& fileNameOrPath);

}  // namespace layouts

}  // namespace krb

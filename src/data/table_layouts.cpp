#include "data/table_layouts.h"

#include <QFileInfo>

namespace krb::layouts {

namespace {

using F = FieldDef;

// The audit block; the deletion flag is an integer in the masters, text 1 elsewhere.
FieldDefs auditBlock(bool flagIsText)
{
    return {
        flagIsText ? F::text(QStringLiteral("レコード削除フラグ"), 1)
                   : F::integer(QStringLiteral("レコード削除フラグ")),
        F::dateTime(QStringLiteral("登録日時")),
        F::text(QStringLiteral("登録担当者コード"), 6),
        F::text(QStringLiteral("登録コンピュータ名"), 8),
        F::dateTime(QStringLiteral("更新日時")),
        F::text(QStringLiteral("更新担当者コード"), 6),
        F::text(QStringLiteral("更新コンピュータ名"), 8),
    };
}

FieldDefs workBlock()
{
    return {
        F::integer(QStringLiteral("_GYONO")),
        F::text(QStringLiteral("_DELETEKB"), 1),
        F::text(QStringLiteral("_INSERTKB"), 1),
        F::text(QStringLiteral("_UPDATEKB"), 1),
    };
}

TableLayout stored(const char* table, const char* file, const char* index, FieldDefs fields,
                   bool flagIsText)
{
    fields << auditBlock(flagIsText) << workBlock();
    return {QString::fromUtf8(table), QString::fromUtf8(file), QString::fromUtf8(index), fields};
}

}  // namespace

TableLayout kaiin()
{
    return stored("cdsMainKaiin", "会員マスタ.CDS", "会員コード",
                  {F::text(QStringLiteral("会員コード"), 8), F::text(QStringLiteral("会員名"), 50),
                   F::text(QStringLiteral("会員名略称"), 10)},
                  false);
}

TableLayout tanto()
{
    return stored("cdsMainTanto", "担当者マスタ.CDS", "担当者コード",
                  {F::text(QStringLiteral("担当者コード"), 4),
                   F::text(QStringLiteral("担当者名"), 50),
                   F::text(QStringLiteral("担当者名略称"), 10)},
                  false);
}

TableLayout syohin()
{
    return stored("cdsMainSyohn", "商品マスタ.CDS", "商品コード",
                  {F::text(QStringLiteral("商品コード"), 6), F::text(QStringLiteral("商品名"), 30),
                   F::text(QStringLiteral("商品名カタカナ"), 30),
                   F::text(QStringLiteral("単価"), 12), F::text(QStringLiteral("入庫数"), 12),
                   F::text(QStringLiteral("出庫数"), 12), F::text(QStringLiteral("会員コード"), 8),
                   F::text(QStringLiteral("会員名"), 50),
                   F::text(QStringLiteral("会員名略称"), 10)},
                  false);
}

TableLayout zeiritsu()
{
    return stored("cdsMainZeikn", "消費税マスタ.CDS", "行番号",
                  {F::text(QStringLiteral("行番号"), 2), F::text(QStringLiteral("使用フラグ"), 1),
                   F::text(QStringLiteral("消費税率"), 5), F::text(QStringLiteral("開始日"), 10),
                   F::text(QStringLiteral("終了日"), 10)},
                  false);
}

TableLayout saiban()
{
    return stored("cdsMainSaiban", "採番データ.CDS", "区分",
                  {F::text(QStringLiteral("区分"), 1), F::text(QStringLiteral("日付"), 10),
                   F::text(QStringLiteral("番号"), 6), F::text(QStringLiteral("更新番号"), 6)},
                  true);
}

TableLayout keisan()
{
    return stored("cdsMainKeisan", "計算書データ.CDS",
                  "主催名;伝票日付;会員名略称;伝票番号;明細区分;明細行番;",
                  {F::currency(QStringLiteral("消費税額")), F::text(QStringLiteral("伝票日付"), 10),
                   F::text(QStringLiteral("会員コード"), 8), F::text(QStringLiteral("伝票番号"), 6),
                   F::text(QStringLiteral("明細区分"), 1), F::text(QStringLiteral("明細行番"), 3),
                   F::text(QStringLiteral("会員名"), 50), F::text(QStringLiteral("商品コード"), 50),
                   F::text(QStringLiteral("会員名略称"), 10), F::text(QStringLiteral("商品名"), 50),
                   F::currency(QStringLiteral("数量")), F::currency(QStringLiteral("単価")),
                   F::currency(QStringLiteral("金額")), F::text(QStringLiteral("売買先コード"), 8),
                   F::text(QStringLiteral("売買先名"), 50), F::text(QStringLiteral("売買先略称"), 10),
                   F::currency(QStringLiteral("売上合計")), F::currency(QStringLiteral("売上歩金")),
                   F::currency(QStringLiteral("買上合計")),
                   F::currency(QStringLiteral("差引支払額")), F::text(QStringLiteral("主催名"), 50),
                   F::text(QStringLiteral("担当者コード"), 4), F::text(QStringLiteral("担当者名"), 50),
                   F::text(QStringLiteral("担当者名略称"), 10)},
                  true);
}

TableLayout krb()
{
    return {QStringLiteral("cdsKRB"), QString(), QString(),
            {F::text(QStringLiteral("使用番号"), 8), F::text(QStringLiteral("使用用途"), 10),
             F::text(QStringLiteral("使用者名"), 10), F::text(QStringLiteral("使用装置名"), 10),
             F::dateTime(QStringLiteral("登録日時"))}};
}

TableLayout szei()
{
    FieldDefs fields = zeiritsu().fields.mid(0, 5);
    fields << auditBlock(false);
    return {QStringLiteral("cdsSZEI"), QString(), QString(), fields};
}

TableLayout errors()
{
    return {QStringLiteral("cdsError"), QString(), QString(),
            {F::text(QStringLiteral("ERRORCD"), 10), F::text(QStringLiteral("ERRORMSG"), 512)}};
}

TableLayout organizerList()
{
    return {QStringLiteral("cdsShusai"), QString(), QString(),
            {F::text(QStringLiteral("主催名"), 50), F::text(QStringLiteral("最小伝票日付"), 10),
             F::text(QStringLiteral("最大伝票日付"), 10)}};
}

TableLayout queryConditions()
{
    return {QStringLiteral("cdsSearch"), QString(), QString(),
            {F::text(QStringLiteral("主催名"), 50), F::text(QStringLiteral("開始日付"), 10),
             F::text(QStringLiteral("終了日付"), 10), F::text(QStringLiteral("伝票日付"), 10),
             F::text(QStringLiteral("伝票番号"), 6), F::text(QStringLiteral("会員名略称"), 10),
             F::text(QStringLiteral("略称"), 10)}};
}

TableLayout slipMemberList()
{
    return {QStringLiteral("cdsList"), QString(), QString(),
            {F::text(QStringLiteral("主催名"), 50), F::text(QStringLiteral("伝票日付"), 10),
             F::text(QStringLiteral("伝票番号"), 6), F::text(QStringLiteral("略称"), 10),
             F::text(QStringLiteral("コード"), 8), F::text(QStringLiteral("名称"), 50)}};
}

namespace {

TableLayout dailyTotals(const char* name, const char* code, const char* fullName, const char* abbr)
{
    return {QString::fromUtf8(name), QString(), QString(),
            {F::text(QStringLiteral("主催名"), 50), F::text(QStringLiteral("伝票日付"), 10),
             F::text(QStringLiteral("担当者コード"), 4), F::text(QStringLiteral("担当者名"), 50),
             F::text(QString::fromUtf8(code), 8), F::text(QString::fromUtf8(fullName), 50),
             F::text(QString::fromUtf8(abbr), 10), F::currency(QStringLiteral("総合計")),
             F::currency(QStringLiteral("総税額"))}};
}

}  // namespace

TableLayout dailySalesTotals()
{
    return dailyTotals("cdsUriage", "会員コード", "会員名", "会員名略称");
}

TableLayout dailyPurchaseTotals()
{
    return dailyTotals("cdsKaiage", "売買先コード", "売買先名", "売買先略称");
}

TableLayout periodMemberTotals()
{
    return {QStringLiteral("cdsKikan"), QString(), QString(),
            {F::text(QStringLiteral("主催名"), 50), F::text(QStringLiteral("担当者コード"), 4),
             F::text(QStringLiteral("担当者名"), 50), F::text(QStringLiteral("会員名略称"), 10),
             F::text(QStringLiteral("会員コード"), 8), F::text(QStringLiteral("会員名"), 50),
             F::text(QStringLiteral("最小日付"), 10), F::text(QStringLiteral("最大日付"), 10),
             F::currency(QStringLiteral("総合計")), F::currency(QStringLiteral("総税額")),
             F::text(QStringLiteral("売買最小日付"), 10), F::text(QStringLiteral("売買最大日付"), 10),
             F::currency(QStringLiteral("売買総合計")), F::currency(QStringLiteral("売買総税額"))}};
}

QList<TableLayout> tableFiles()
{
    return {kaiin(), tanto(), syohin(), zeiritsu(), saiban(), keisan()};
}

QList<TableLayout> tableFilesInSaveOrder()
{
    return {saiban(), keisan(), kaiin(), tanto(), syohin(), zeiritsu()};
}

std::optional<TableLayout> layoutForFile(const QString& fileNameOrPath)
{
    const QString name = QFileInfo(fileNameOrPath).fileName();
    for (const TableLayout& l : tableFiles())
        if (l.fileName == name) return l;
    return std::nullopt;
}

}  // namespace krb::layouts

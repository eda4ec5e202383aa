/*
 * Builds the field layouts of the six stored table files and of the in-memory request, result and
 * work tables. A stored layout takes its own fields, then the audit block, then the work block,
 * and carries a file name and an index text. An in-memory layout carries only a table name and its
 * fields. tableFiles fixes the loading order that tables are paired by, tableFilesInSaveOrder
 * fixes the saving order, and layoutForFile finds a stored layout by its file name.
 */
#include "data/table_layouts.h"

#include "data/schema.h"

#include <QFileInfo>

namespace krb::layouts {

namespace {

using F = FieldDef;
namespace s = schema;

// The audit block; the deletion flag is an integer in the masters, text 1 elsewhere.
FieldDefs auditBlock(bool flagIsText)
{
    using namespace s::audit;
    // Seven fields; only the type of the first one depends on flagIsText.
    return {
        flagIsText ? F::text(SakujoFlag, 1) : F::integer(SakujoFlag),
        F::dateTime(TorokuNichiji),
        F::text(TorokuTantoCD, 6),
        F::text(TorokuPcNM, 8),
        F::dateTime(KoshinNichiji),
        F::text(KoshinTantoCD, 6),
        F::text(KoshinPcNM, 8),
    };
}

FieldDefs workBlock()
{
    using namespace s::work;
    // Four fields added after the audit block of every stored layout, so the last eleven fields of
    // a stored table are the audit fields followed by the work fields.
    return {F::integer(GyoNo), F::text(DeleteKB, 1), F::text(InsertKB, 1), F::text(UpdateKB, 1)};
}

// The index text: the field names, each followed by ';'.
QString indexOf(std::initializer_list<FieldName> fields)
{
    // For {A, B, C} the result is "A;B;C;" with a trailing ';'. Layouts keyed on one field pass
    // the bare field name instead.
    QString index;
    for (const FieldName& f : fields) index += f.toString() + u';';
    return index;
}

TableLayout stored(const char* table, const char* file, const QString& index, FieldDefs fields,
                   bool flagIsText)
{
    // The caller's fields come first. For kaiin the three given fields sit at positions 0 to 2,
    // and the whole layout has 3 + 7 + 4 = 14 fields.
    fields << auditBlock(flagIsText) << workBlock();
    return {QString::fromUtf8(table), QString::fromUtf8(file), index, fields};
}

TableLayout inMemory(const char* table, FieldDefs fields)
{
    // No file name, no index, and no audit or work block is added.
    return {QString::fromUtf8(table), QString(), QString(), fields};
}

}  // namespace

TableLayout kaiin()
{
    using namespace s::kaiin;
    return stored("cdsMainKaiin", "会員マスタ.CDS", KaiinCD,
                  {F::text(KaiinCD, 8), F::text(KaiinNM, 50), F::text(KaiinRyakusyo, 10)}, false);
}

TableLayout tanto()
{
    using namespace s::tanto;
    return stored("cdsMainTanto", "担当者マスタ.CDS", TantoCD,
                  {F::text(TantoCD, 4), F::text(TantoNM, 50), F::text(TantoRyakusyo, 10)}, false);
}

TableLayout syohin()
{
    using namespace s::syohin;
    // Besides its own fields, this layout repeats the three kaiin fields at the end of its own
    // list.
    return stored("cdsMainSyohn", "商品マスタ.CDS", SyohinCD,
                  {F::text(SyohinCD, 6), F::text(SyohinNM, 30), F::text(SyohinKana, 30),
                   F::text(Tanka, 12), F::text(NyukoSu, 12), F::text(SyukoSu, 12),
                   F::text(KaiinCD, 8), F::text(KaiinNM, 50), F::text(KaiinRyakusyo, 10)},
                  false);
}

TableLayout zeiritsu()
{
    using namespace s::zeiritsu;
    return stored("cdsMainZeikn", "消費税マスタ.CDS", GyoBango,
                  {F::text(GyoBango, 2), F::text(ShiyoFlag, 1), F::text(Zeiritsu, 5),
                   F::text(KaishiBi, 10), F::text(SyuryoBi, 10)},
                  false);
}

TableLayout saiban()
{
    using namespace s::saiban;
    // One of the two stored layouts built with flagIsText true; the four layouts above pass false.
    return stored("cdsMainSaiban", "採番データ.CDS", Kubun,
                  {F::text(Kubun, 1), F::text(Hizuke, 10), F::text(Bango, 6),
                   F::text(KoshinBango, 6)},
                  true);
}

TableLayout keisan()
{
    using namespace s::keisan;
    // The only layout with a multi-field index, built by indexOf from six fields in the order
    // given. Its 24 own fields plus 11 give 35 fields.
    return stored("cdsMainKeisan", "計算書データ.CDS",
                  indexOf({ShusaiNM, DempyoBi, KaiinRyakusyo, DempyoNo, MeisaiKubun,
                           MeisaiGyoban}),
                  {F::currency(ZeiGaku), F::text(DempyoBi, 10), F::text(KaiinCD, 8),
                   F::text(DempyoNo, 6), F::text(MeisaiKubun, 1), F::text(MeisaiGyoban, 3),
                   F::text(KaiinNM, 50), F::text(SyohinCD, 50), F::text(KaiinRyakusyo, 10),
                   F::text(SyohinNM, 50), F::currency(Suryo), F::currency(Tanka),
                   F::currency(Kingaku), F::text(BaibaiCD, 8), F::text(BaibaiNM, 50),
                   F::text(BaibaiRyakusyo, 10), F::currency(UriageGokei),
                   F::currency(UriageBukin), F::currency(KaiageGokei),
                   F::currency(SashihikiShiharai), F::text(ShusaiNM, 50), F::text(TantoCD, 4),
                   F::text(TantoNM, 50), F::text(TantoRyakusyo, 10)},
                  true);
}

TableLayout krb()
{
    using namespace s::usageLog;
    return inMemory("cdsKRB", {F::text(ShiyoBango, 8), F::text(ShiyoYoto, 10),
                               F::text(ShiyosyaNM, 10), F::text(ShiyoSochiNM, 10),
                               F::dateTime(TorokuNichiji)});
}

TableLayout szei()
{
    // mid(0, 5) keeps exactly zeiritsu's five own fields, because stored() put the audit and work
    // blocks after them. The audit block is then added again with an integer flag and no work
    // block, giving 5 + 7 = 12 fields.
    FieldDefs fields = zeiritsu().fields.mid(0, 5);
    fields << auditBlock(false);
    return inMemory("cdsSZEI", fields);
}

TableLayout errors()
{
    using namespace s::errors;
    return inMemory("cdsError", {F::text(ErrorCD, 10), F::text(ErrorMsg, 512)});
}

TableLayout organizerList()
{
    using namespace s::organizerList;
    return inMemory("cdsShusai", {F::text(ShusaiNM, 50), F::text(SaisyoDempyoBi, 10),
                                  F::text(SaidaiDempyoBi, 10)});
}

TableLayout queryConditions()
{
    using namespace s::queryConditions;
    return inMemory("cdsSearch", {F::text(ShusaiNM, 50), F::text(KaishiHizuke, 10),
                                  F::text(SyuryoHizuke, 10), F::text(DempyoBi, 10),
                                  F::text(DempyoNo, 6), F::text(KaiinRyakusyo, 10),
                                  F::text(Ryakusyo, 10)});
}

TableLayout slipMemberList()
{
    using namespace s::slipMemberList;
    return inMemory("cdsList", {F::text(ShusaiNM, 50), F::text(DempyoBi, 10),
                                F::text(DempyoNo, 6), F::text(Ryakusyo, 10), F::text(Code, 8),
                                F::text(Meisyo, 50)});
}

namespace {

// The daily totals of one side: code, name and short name are the seller's or the buyer's.
TableLayout dailyTotals(const char* table, FieldName code, FieldName name, FieldName shortName)
{
    using namespace s::dailyTotals;
    // Both sides share positions 0 to 3 and the two currency totals; only positions 4 to 6 change
    // with the side.
    return inMemory(table, {F::text(ShusaiNM, 50), F::text(DempyoBi, 10), F::text(TantoCD, 4),
                            F::text(TantoNM, 50), F::text(code, 8), F::text(name, 50),
                            F::text(shortName, 10), F::currency(SoGokei),
                            F::currency(SoZeiGaku)});
}

}  // namespace

TableLayout dailySalesTotals()
{
    using namespace s::dailyTotals;
    return dailyTotals("cdsUriage", KaiinCD, KaiinNM, KaiinRyakusyo);
}

TableLayout dailyPurchaseTotals()
{
    using namespace s::dailyTotals;
    return dailyTotals("cdsKaiage", BaibaiCD, BaibaiNM, BaibaiRyakusyo);
}

TableLayout periodMemberTotals()
{
    using namespace s::periodTotals;
    return inMemory("cdsKikan",
                    {F::text(ShusaiNM, 50), F::text(TantoCD, 4), F::text(TantoNM, 50),
                     F::text(KaiinRyakusyo, 10), F::text(KaiinCD, 8), F::text(KaiinNM, 50),
                     F::text(SaisyoHizuke, 10), F::text(SaidaiHizuke, 10),
                     F::currency(SoGokei), F::currency(SoZeiGaku),
                     F::text(BaibaiSaisyoHizuke, 10), F::text(BaibaiSaidaiHizuke, 10),
                     F::currency(BaibaiSoGokei), F::currency(BaibaiSoZeiGaku)});
}

QList<TableLayout> tableFiles()
{
    // LoadTableFolder pairs this list with MainTables::fileTables() by position, so reordering it
    // changes which table each file is loaded into.
    return {kaiin(), tanto(), syohin(), zeiritsu(), saiban(), keisan()};
}

QList<TableLayout> tableFilesInSaveOrder()
{
    // The same six layouts, with the two layouts built with flagIsText true saved first.
    return {saiban(), keisan(), kaiin(), tanto(), syohin(), zeiritsu()};
}

std::optional<TableLayout> layoutForFile(const QString& fileNameOrPath)
{
    // QFileInfo::fileName drops any directory, so a full path and a bare name both match. The
    // comparison is exact and case-sensitive.
    const QString name = QFileInfo(fileNameOrPath).fileName();
    for (const TableLayout& l : tableFiles())
        if (l.fileName == name) return l;
    // In-memory layouts never match, because they are not in tableFiles().
    return std::nullopt;
}

}  // namespace krb::layouts

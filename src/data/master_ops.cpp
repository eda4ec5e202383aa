/*
 * Serves the member, staff, product and rate requests: whole-table reads, searches, the member
 * find-or-add, marked-list updates and clears. Searches walk a table's Order() with ColumnReader,
 * which reads stored text by row number without moving the cursor, and return the chosen rows as
 * one packet. lookup turns any std::exception into an empty packet in the table's layout and a
 * count of 0. Updates run through applyMarkedList, which applies each working-list row by its mark
 * and answers service::kErrors on a duplicate unique text, leaving the undo to the data service's
 * recording.
 */
#include "data/master_ops.h"

#include "data/client_table.h"
#include "data/code_numbering.h"
#include "data/data_service.h"
#include "data/main_tables.h"
#include "data/schema.h"
#include "data/work_rows.h"
#include "platform/text_trim.h"

#include <QSet>

#include <functional>
#include <vector>

namespace krb::ops {

namespace {

// Longest member code that NextCode and CodeFits allow here.
constexpr int kMemberCodeBytes = 8;

const QString kMemberCode = schema::kaiin::KaiinCD;
const QString kMemberName = schema::kaiin::KaiinNM;
const QString kMemberAbbr = schema::kaiin::KaiinRyakusyo;
const QString kDeletedFlag = schema::audit::SakujoFlag;
const QString kCreatedAt = schema::audit::TorokuNichiji;
const QString kCreatedBy = schema::audit::TorokuTantoCD;
const QString kCreatedOn = schema::audit::TorokuPcNM;
const QString kUpdatedAt = schema::audit::KoshinNichiji;
const QString kUpdatedBy = schema::audit::KoshinTantoCD;
const QString kUpdatedOn = schema::audit::KoshinPcNM;
const QString kDeleteKb = schema::work::DeleteKB;
const QString kInsertKb = schema::work::InsertKB;
const QString kUpdateKb = schema::work::UpdateKB;

// An active table answers with its live fields and an inactive one with its declared fields, so
// lookup's empty result carries the right columns either way.
const FieldDefs& layoutOf(const ClientTable& table)
{
    return table.Active() ? table.ActiveFields() : table.DeclaredFields();
}

// Text of a stored row without moving the table's cursor; null reads as empty.
class ColumnReader
{
public:
    // The column is resolved once; a missing or non-text field throws NoSuchField here, so the
    // per-row reads need no type check.
    ColumnReader(const ClientTable& table, const QString& field)
        : m_column(&table.Store().column(fieldIndex(table, field)))
    {
    }

    QString operator()(uint32_t row) const
    {
        return m_column->isNull(row) ? QString() : m_column->text(row);
    }

private:
    static int fieldIndex(const ClientTable& table, const QString& field)
    {
        const int i = table.Store().fieldIndex(field);
        if (i < 0 || table.Store().fields()[i].type != FieldType::Text)
            throw TableError(TableError::Kind::NoSuchField,
                             QStringLiteral("%1: 文字項目 '%2' がありません").arg(table.Name(), field));
        return i;
    }

    const Column* m_column;
};

// A condition of the first input row; a field the input does not carry is no condition.
QString inputText(ClientTable& input, const QString& field)
{
    const Field f = input.FindField(field);
    return f.isValid() ? f.AsString() : QString();
}

DataPacket rowsOf(const ClientTable& table, const std::vector<uint32_t>& rows)
{
    return DataPacket(table.Store().extract(rows));
}

// Runs a lookup; any failure leaves one empty result in the table's layout and gives 0.
int lookup(ClientTable& table, QList<DataPacket>& results,
           const std::function<std::vector<uint32_t>()>& select)
{
    // Cleared on both paths so results holds exactly one packet whatever happens.
    results.clear();
    try {
        const std::vector<uint32_t> rows = select();
        results.append(rowsOf(table, rows));
        // The count of rows found, so 0 means no match as well as a failed search.
        return int(rows.size());
    } catch (const std::exception&) {
        results.clear();
        results.append(DataPacket(ColumnStore(layoutOf(table))));
        return 0;
    }
}

int wholeTable(ClientTable& table, QList<DataPacket>& results)
{
    results.clear();
    results.append(table.GetData());
    return results.first().rowCount();
}

int clearTable(ClientTable& table)
{
    table.EmptyDataSet();
    return 0;
}

// Acts on the row being edited: drops the three marks and sets the deleted flag to "0", so a row
// copied from a working list is stored unmarked and live.
void clearFlags(ClientTable& table)
{
    for (const QString& flag : {kDeleteKb, kInsertKb, kUpdateKb}) table.FieldByName(flag).Clear();
    table.FieldByName(kDeletedFlag).SetAsString(QStringLiteral("0"));
}

// Applies a marked working list to the table row by row. A refused commit returns
// service::kErrors, and the data service undoes the rows already applied, so the table
// stays as it was.
int applyMarkedList(OperationContext& ctx, ClientTable& table, const QString& key,
                    const DataPacket& input)
{
    // Only the member table has a unique text; for the others this is empty and the duplicate
    // check is skipped.
    const QString unique = UniqueTextField(table.Name());
    ClientTable list;
    list.SetData(input);
    const QString now = dateTimeText(ctx.now);

    // Marks are tested in the order update, delete, insert, and a row carrying several is handled
    // by the first. A row marked both update and insert whose key is not in the table is therefore
    // skipped, not inserted.
    for (list.First(); !list.Eof(); list.Next()) {
        if (FlagSet(list, kUpdateKb)) {
            // Locate leaves the table on the matching row, which CopyRow then overwrites; an
            // update for a missing key is ignored, and so is a delete.
            if (!table.Locate(key, list.FieldByName(key).AsString())) continue;
            CopyRow(list, table, true);
            table.Edit();
            clearFlags(table);
            table.Post();
        } else if (FlagSet(list, kDeleteKb)) {
            if (table.Locate(key, list.FieldByName(key).AsString())) table.Delete();
        } else if (FlagSet(list, kInsertKb)) {
            // Stops the whole list: inserting abbreviation "AB" when a member already has "AB"
            // returns kErrors, and the service undoes the rows this loop already applied.
            if (!unique.isEmpty() && table.Locate(unique, list.FieldByName(unique).AsString()))
                return service::kErrors;
            CopyRow(list, table, false);
            table.Edit();
            // Only the updated columns are stamped, with the request time and the operator.
            table.FieldByName(kUpdatedAt).SetAsString(now);
            table.FieldByName(kUpdatedBy).SetAsString(ctx.op.userCd);
            table.FieldByName(kUpdatedOn).SetAsString(ctx.op.pcName);
            clearFlags(table);
            table.Post();
        }
    }
    return 0;
}

}  // namespace

QString UniqueTextField(const QString& tableName)
{
    // Matches on the table's Name, so only a table named cdsMainKaiin has a unique field.
    return tableName == QLatin1String("cdsMainKaiin") ? kMemberAbbr : QString();
}

int GetKaiinMaster(OperationContext& ctx, const DataPacket&, QList<DataPacket>& results)
{
    return wholeTable(ctx.tables.cdsMainKaiin, results);
}

int FindKaiin(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results)
{
    ClientTable& members = ctx.tables.cdsMainKaiin;
    // Returns at most one row: the first member in Order() whose abbreviation after trimBlanks
    // equals the typed text after trimBlanks. An absent or empty input field gives none.
    return lookup(members, results, [&] {
        ClientTable in;
        in.SetData(input);
        // Only an empty abbreviation is skipped; a blank one matches blank abbreviations.
        const QString typed = inputText(in, kMemberAbbr);
        const QString abbr = trimBlanks(typed);
        std::vector<uint32_t> rows;
        if (typed.isEmpty()) return rows;
        const ColumnReader memberAbbr(members, kMemberAbbr);
        for (uint32_t r : members.Order()) {
            if (trimBlanks(memberAbbr(r)) == abbr) {
                rows.push_back(r);
                break;
            }
        }
        return rows;
    });
}

int FindOrAddKaiin(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results)
{
    ClientTable& members = ctx.tables.cdsMainKaiin;
    // One scan collects three things: every member whose trimmed abbreviation or trimmed name
    // equals the trimmed input, the highest code by text comparison, and the set of taken codes.
    // Matches are returned as they are; with none, a new member is added and only its row
    // returned.
    return lookup(members, results, [&] {
        ClientTable in;
        in.SetData(input);
        const QString typed = inputText(in, kMemberAbbr);
        const QString abbr = trimBlanks(typed);
        const ColumnReader code(members, kMemberCode);
        const ColumnReader name(members, kMemberName);
        const ColumnReader memberAbbr(members, kMemberAbbr);
        std::vector<uint32_t> rows;
        QString maxCode;
        QSet<QString> codes;
        for (uint32_t r : members.Order()) {
            if (!typed.isEmpty()
                && (trimBlanks(memberAbbr(r)) == abbr || trimBlanks(name(r)) == abbr))
                rows.push_back(r);
            const QString c = code(r);
            if (c > maxCode) maxCode = c;
            codes.insert(c);
        }
        // An input that trims to empty and matched nothing adds no member.
        if (!rows.empty() || abbr.isEmpty()) return rows;

        // A prefixed code can number below a code already taken (AB99 gives AB000100).
        QString next = NextCode(maxCode, kMemberCodeBytes);
        // Skips taken codes until a free one is found or the next no longer fits in
        // kMemberCodeBytes.
        while (CodeFits(next, kMemberCodeBytes) && codes.contains(next))
            next = NextCode(next, kMemberCodeBytes);
        // With no free code that fits, no member is added and the request answers 0.
        if (!CodeFits(next, kMemberCodeBytes)) return rows;

        // A std::exception rethrown below is caught by lookup, which answers 0 rather than
        // kErrors, so the service's rollback does not run; Cancel is what keeps a half-filled row
        // out of the table.
        members.Append();
        try {
            members.FieldByName(kMemberCode).SetAsString(next);
            members.FieldByName(kMemberName).SetAsString(abbr);
            members.FieldByName(kMemberAbbr).SetAsString(abbr);
            members.FieldByName(kDeletedFlag).SetAsString(QStringLiteral("0"));
            members.FieldByName(kCreatedAt).SetAsDateTime(ctx.now);
            members.FieldByName(kUpdatedAt).SetAsDateTime(ctx.now);
            // The audit by and on columns get the fixed texts ZENKEN and SERVER rather than
            // ctx.op, and both time stamps get ctx.now.
            for (const QString& f : {kCreatedBy, kUpdatedBy})
                members.FieldByName(f).SetAsString(QStringLiteral("ZENKEN"));
            for (const QString& f : {kCreatedOn, kUpdatedOn})
                members.FieldByName(f).SetAsString(QStringLiteral("SERVER"));
            members.Post();
        } catch (...) {
            members.Cancel();
            throw;
        }
        rows.push_back(members.CurrentRow());
        return rows;
    });
}

// Members are keyed by code, and an insert is also checked for a duplicate abbreviation.
int UpdateKaiin(OperationContext& ctx, const DataPacket& input, QList<DataPacket>&)
{
    return applyMarkedList(ctx, ctx.tables.cdsMainKaiin, kMemberCode, input);
}

int GetTantoMaster(OperationContext& ctx, const DataPacket&, QList<DataPacket>& results)
{
    return wholeTable(ctx.tables.cdsMainTanto, results);
}

int UpdateTanto(OperationContext& ctx, const DataPacket& input, QList<DataPacket>&)
{
    return applyMarkedList(ctx, ctx.tables.cdsMainTanto, schema::tanto::TantoCD, input);
}

int FindSyohin(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results)
{
    ClientTable& products = ctx.tables.cdsMainSyohn;
    // Each non-empty condition narrows the result. Code and name must match exactly, untrimmed,
    // and a typed abbreviation keeps products whose trimmed consignor abbreviation equals it or is
    // blank. Typing "AB" returns AB's products and those with no consignor, and no conditions
    // return every product.
    return lookup(products, results, [&] {
        ClientTable in;
        in.SetData(input);
        const QString code = inputText(in, schema::syohin::SyohinCD);
        const QString name = inputText(in, schema::syohin::SyohinNM);
        const QString typed = inputText(in, kMemberAbbr);
        const QString abbr = trimBlanks(typed);
        const ColumnReader productCode(products, schema::syohin::SyohinCD);
        const ColumnReader productName(products, schema::syohin::SyohinNM);
        const ColumnReader memberAbbr(products, kMemberAbbr);
        std::vector<uint32_t> rows;
        for (uint32_t r : products.Order()) {
            if (!code.isEmpty() && productCode(r) != code) continue;
            if (!name.isEmpty() && productName(r) != name) continue;
            if (!typed.isEmpty()) {
                const QString owner = trimBlanks(memberAbbr(r));
                if (!owner.isEmpty() && owner != abbr) continue;
            }
            rows.push_back(r);
        }
        return rows;
    });
}

int UpdateSyohin(OperationContext& ctx, const DataPacket& input, QList<DataPacket>&)
{
    return applyMarkedList(ctx, ctx.tables.cdsMainSyohn, schema::syohin::SyohinCD, input);
}

int GetZeiritsuMaster(OperationContext& ctx, const DataPacket&, QList<DataPacket>& results)
{
    return wholeTable(ctx.tables.cdsMainZeikn, results);
}

// Rate rows are keyed by their row number.
int UpdateZeiritsu(OperationContext& ctx, const DataPacket& input, QList<DataPacket>&)
{
    return applyMarkedList(ctx, ctx.tables.cdsMainZeikn, schema::zeiritsu::GyoBango, input);
}

int GetZeiritsuInUse(OperationContext& ctx, const DataPacket&, QList<DataPacket>& results)
{
    ClientTable& rates = ctx.tables.cdsMainZeikn;
    // Keeps rows whose flag text is exactly "1"; a null flag reads as empty and is left out.
    return lookup(rates, results, [&] {
        const ColumnReader inUse(rates, schema::zeiritsu::ShiyoFlag);
        std::vector<uint32_t> rows;
        for (uint32_t r : rates.Order())
            if (inUse(r) == QStringLiteral("1")) rows.push_back(r);
        return rows;
    });
}

// Each clear empties one file table and answers 0; the service marks these requests as changing
// tables, so the emptying goes to the sink as a change set.
int ClearKaiin(OperationContext& ctx, const DataPacket&, QList<DataPacket>&)
{
    return clearTable(ctx.tables.cdsMainKaiin);
}

int ClearTanto(OperationContext& ctx, const DataPacket&, QList<DataPacket>&)
{
    return clearTable(ctx.tables.cdsMainTanto);
}

int ClearSyohin(OperationContext& ctx, const DataPacket&, QList<DataPacket>&)
{
    return clearTable(ctx.tables.cdsMainSyohn);
}

int ClearZeiritsu(OperationContext& ctx, const DataPacket&, QList<DataPacket>&)
{
    return clearTable(ctx.tables.cdsMainZeikn);
}

int ClearKeisansyo(OperationContext& ctx, const DataPacket&, QList<DataPacket>&)
{
    return clearTable(ctx.tables.cdsMainKeisan);
}

}  // namespace krb::ops

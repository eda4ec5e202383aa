/*
 * Helpers for work tables, whose fields named with a leading '_' are kept out of loads and most
 * comparisons. LoadWorkRows refills a table from a packet and numbers its rows. CopyRow and the
 * differ functions copy and compare rows by field name. The style functions read row flags either
 * through the cursor or straight from the column store.
 */
#include "data/work_rows.h"

#include "data/schema.h"

namespace krb {

namespace {

bool isWorkingField(const QString& name)
{
    return name.startsWith(u'_');
}

}  // namespace

bool FlagSet(ClientTable& table, const QString& flagField)
{
    const Field f = table.FindField(flagField);
    return f.isValid() && f.AsString() == QStringLiteral("1");
}

void LoadWorkRows(const DataPacket& packet, ClientTable& table, int firstNo,
                  UnreadableValue unreadable)
{
    ClientTable source;
    source.SetData(packet);
    // Controls stay disabled for the whole refill and are re-enabled on every exit, including a
    // rethrow.
    table.DisableControls();
    try {
        if (table.Active()) table.EmptyDataSet();
        else table.CreateDataSet();
        // Working fields are left out, so the packet's values never reach them. Each other target
        // field is paired with the source field of the same name.
        std::vector<std::pair<Field, Field>> pairs;  // target, source
        for (int i = 0; i < table.FieldCount(); ++i) {
            const Field target = table.Fields(i);
            if (isWorkingField(target.FieldName())) continue;
            pairs.emplace_back(target, source.FieldByName(target.FieldName()));
        }
        const Field gyono = table.FindField(schema::work::GyoNo);
        int no = firstNo;
        for (source.First(); !source.Eof(); source.Next()) {
            table.Append();
            for (const auto& [target, from] : pairs) {
                // With Refuse, a bad value throws out of the load, leaving the rows posted so far.
                // Otherwise only that field is cleared and the row is kept.
                if (unreadable == UnreadableValue::Refuse) {
                    target.SetAsString(from.AsString());
                    continue;
                }
                try {
                    target.SetAsString(from.AsString());
                } catch (const TableError&) {
                    target.Clear();
                }
            }
            // Row numbers run from firstNo: with firstNo 1 and three source rows they are 1, 2 and
            // 3. The count advances even when there is no GyoNo field.
            if (gyono.isValid()) gyono.SetAsInteger(no);
            ++no;
            table.Post();
        }
        table.First();
    } catch (...) {
        table.EnableControls();
        throw;
    }
    table.EnableControls();
}

void CopyRow(ClientTable& source, ClientTable& target, bool overwrite)
{
    std::vector<std::pair<Field, Field>> pairs;
    for (int i = 0; i < target.FieldCount(); ++i) {
        const Field t = target.Fields(i);
        pairs.emplace_back(t, source.FieldByName(t.FieldName()));
    }
    // Every target field is copied, working fields included. A failing value cancels the edited or
    // appended row before rethrowing.
    if (overwrite) target.Edit();
    else target.Append();
    try {
        for (const auto& [to, from] : pairs) to.SetAsString(from.AsString());
    } catch (...) {
        target.Cancel();
        throw;
    }
    target.Post();
}

bool RowDiffers(ClientTable& a, ClientTable& b, int fromField)
{
    // A negative fromField is treated as 0. Fields are taken from a and looked up in b by name.
    for (int i = std::max(fromField, 0); i < a.FieldCount(); ++i) {
        const Field fa = a.Fields(i);
        const QString& name = fa.FieldName();
        if (isWorkingField(name) && name != schema::work::DeleteKB) continue;
        const Field fb = b.FieldByName(name);
        // Text is compared as text and Float by value. Any other type differs when only one side
        // is null, or when both are set and their text differs.
        switch (fa.DataType()) {
        case FieldType::Text:
            if (fa.AsString() != fb.AsString()) return true;
            break;
        case FieldType::Float:
            if (fa.AsFloat() != fb.AsFloat()) return true;
            break;
        default:
            if (fa.IsNull() != fb.IsNull()) return true;
            if (!fa.IsNull() && fa.AsString() != fb.AsString()) return true;
            break;
        }
    }
    return false;
}

bool ListDiffers(ClientTable& list, ClientTable& baseline)
{
    const auto listMark = list.GetBookmark();
    const auto baseMark = baseline.GetBookmark();
    bool differs = false;
    list.First();
    baseline.First();
    // Take list rows L1 to L3 and baseline rows B1 and B2. L1 and L2 are compared with B1 and B2;
    // then baseline reaches Eof, so L3 counts as a difference. A row flagged DeleteKB differs
    // wherever it is.
    bool baselineLeft = baseline.RecordCount() > 0;
    while (!list.Eof() && !differs) {
        if (FlagSet(list, schema::work::DeleteKB)) differs = true;
        else differs = !baselineLeft || RowDiffers(list, baseline);
        list.Next();
        baseline.Next();
        if (baseline.Eof()) baselineLeft = false;
    }
    list.GotoBookmark(listMark);
    baseline.GotoBookmark(baseMark);
    return differs;
}

WorkRowStyle DrawWorkRowStyle(ClientTable& table)
{
    WorkRowStyle style;
    style.deleted = FlagSet(table, schema::work::DeleteKB);
    style.bold = FlagSet(table, schema::work::InsertKB) || FlagSet(table, schema::work::UpdateKB);
    return style;
}

WorkRowStyle DrawWorkRowStyle(const ClientTable& table, uint32_t storedRow)
{
    const ColumnStore& store = table.Store();
    const auto flag = [&](const QString& name) {
        const int field = store.fieldIndex(name);
        // Reads the stored row without moving the cursor. An unknown field, a row past the end, a
        // non-text column or a null value all read as unset.
        if (field < 0 || storedRow >= store.rowCount()) return false;
        const Column& c = store.column(field);
        return c.type() == FieldType::Text && !c.isNull(storedRow)
               && c.text(storedRow) == QLatin1String("1");
    };
    WorkRowStyle style;
    style.deleted = flag(schema::work::DeleteKB);
    style.bold = flag(schema::work::InsertKB) || flag(schema::work::UpdateKB);
    return style;
}

}  // namespace krb

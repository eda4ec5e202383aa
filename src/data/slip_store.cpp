#include "data/slip_store.h"

#include "data/client_table.h"
#include "data/main_tables.h"
#include "data/schema.h"
#include "data/work_rows.h"
#include "platform/sjis.h"
#include "platform/text_trim.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace krb::ops {

namespace {

const QString kShusai = schema::keisan::ShusaiNM;
const QString kDate = schema::keisan::DempyoBi;
const QString kSlipNo = schema::keisan::DempyoNo;
const QString kSeller = schema::keisan::KaiinRyakusyo;
const QString kNewSlip = QStringLiteral("新規");
const QString kMinDate = schema::organizerList::SaisyoDempyoBi;
const QString kMaxDate = schema::organizerList::SaidaiDempyoBi;
// The minimum a group starts from, as a date text.
const QString kNoMinDate = QStringLiteral("9999/99/99");
const QString kLineKey =
    QStringLiteral("主催名;伝票日付;伝票番号;明細区分;明細行番;会員名略称");

// The column of a statement field; raises TableError when the table lacks it (a
// closed table has no fields).
int fieldOf(const ColumnStore& store, const QString& name)
{
    const int f = store.fieldIndex(name);
    if (f < 0)
        throw TableError(TableError::Kind::NoSuchField,
                         QStringLiteral("フィールド '%1' が見つかりません").arg(name));
    return f;
}

uint32_t textId(const Column& col, uint32_t row)
{
    return col.isNull(row) ? 0 : col.ids()[row];
}

// An equality condition on a text column of the statement table.
struct TextCondition
{
    int field = -1;
    QString text;  // not empty
};

// Storage rows of the statement rows whose columns equal every condition, in the
// table's order. When the index begins with condition fields their rows form one run
// of the order, found by binary search on the texts; the other conditions are checked
// by pool id on that run (or on the whole order).
std::vector<uint32_t> matchingRows(const ClientTable& table,
                                   const std::vector<TextCondition>& conds)
{
    const ColumnStore& store = table.Store();
    std::vector<const TextCondition*> prefix;
    for (const QString& name : table.OrderFieldNames()) {
        const int field = store.fieldIndex(name);
        const auto it = std::find_if(conds.begin(), conds.end(),
                                     [field](const TextCondition& c) { return c.field == field; });
        if (it == conds.end()) break;
        prefix.push_back(&*it);
    }
    std::vector<std::pair<const Column*, uint32_t>> rest;  // column, pool id
    for (const TextCondition& c : conds) {
        if (std::find(prefix.begin(), prefix.end(), &c) != prefix.end()) continue;
        const Column& col = store.column(c.field);
        const auto id = col.pool().find(c.text);
        if (!id) return {};  // a text no row holds
        rest.emplace_back(&col, *id);
    }

    const std::vector<uint32_t>& order = table.Order();
    auto begin = order.begin(), end = order.end();
    if (!prefix.empty()) {
        // The index puts nulls first and compares texts by their CP932 bytes.
        const auto compare = [&](uint32_t row) {
            for (const TextCondition* c : prefix) {
                const Column& col = store.column(c->field);
                if (col.isNull(row)) return -1;
                const int r = compareSjis(col.text(row), c->text);
                if (r != 0) return r;
            }
            return 0;
        };
        begin = std::partition_point(begin, end, [&](uint32_t r) { return compare(r) < 0; });
        end = std::partition_point(begin, end, [&](uint32_t r) { return compare(r) == 0; });
    }
    std::vector<uint32_t> rows;
    for (auto it = begin; it != end; ++it) {
        const uint32_t r = *it;
        const bool all = std::all_of(rest.begin(), rest.end(), [r](const auto& c) {
            return textId(*c.first, r) == c.second;
        });
        if (all) rows.push_back(r);
    }
    return rows;
}

// Reads the condition fields of the request's first row, as stored (untrimmed); only
// non-empty ones apply. Raises TableError when the request lacks one of them.
std::vector<TextCondition> readConditions(const DataPacket& input, const ClientTable& statements,
                                          const QStringList& names)
{
    ClientTable request;
    request.SetData(input);
    request.First();
    std::vector<TextCondition> conds;
    for (const QString& name : names) {
        const QString value = request.FieldByName(name).AsString();
        if (value.isEmpty()) continue;
        conds.push_back({fieldOf(statements.Store(), name), value});
    }
    return conds;
}

// The statement table's layout with no rows.
DataPacket emptyStatements(const ClientTable& statements)
{
    return DataPacket(ColumnStore(statements.ActiveFields()));
}

void setText(ColumnStore& store, const QString& field, uint32_t row, const QString& text)
{
    const int f = fieldOf(store, field);
    const FieldDef& def = store.fields()[f];
    store.column(f).set(row, text.isEmpty() ? CellValue{}
                                            : CellValue::ofText(cutToSjisBytes(text, def.size)));
}

}  // namespace

int GetShusaiIchiran(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results)
{
    ClientTable& statements = ctx.tables.cdsMainKeisan;
    ClientTable result;
    result.SetData(input);
    try {
        // The order by organizer outlives the call (the engine keeps the finer order
        // among rows of one organizer, so later queries still find one day as one run).
        statements.SetIndexFieldNames(kShusai);
        const Field nameField = result.FieldByName(kShusai);
        const Field minField = result.FieldByName(kMinDate);
        const Field maxField = result.FieldByName(kMaxDate);
        const ColumnStore& store = statements.Store();
        const Column& names = store.column(fieldOf(store, kShusai));
        const Column& dates = store.column(fieldOf(store, kDate));

        // Names that differ only by surrounding blanks share a group key.
        std::vector<int> groupKey(names.pool().size());
        QHash<QString, int> keys;
        for (uint32_t id = 0; id < names.pool().size(); ++id) {
            const QString trimmed = trimBlanks(names.pool().at(id));
            auto it = keys.constFind(trimmed);
            if (it == keys.cend()) it = keys.insert(trimmed, int(keys.size()));
            groupKey[id] = it.value();
        }
        const std::vector<uint32_t>& rank = dates.pool().ranks();
        std::vector<uint8_t> belowNoMin(dates.pool().size());
        for (uint32_t id = 0; id < dates.pool().size(); ++id)
            belowNoMin[id] = dates.pool().at(id) < kNoMinDate;

        int group = -1;
        uint32_t groupName = 0;
        constexpr uint32_t kNone = UINT32_MAX;
        uint32_t minDate = kNone;  // kNone: still kNoMinDate
        uint32_t maxDate = 0;             // the empty text
        const auto flush = [&] {
            result.Append();
            nameField.SetAsString(names.pool().at(groupName));
            minField.SetAsString(minDate != kNone ? dates.pool().at(minDate) : kNoMinDate);
            maxField.SetAsString(dates.pool().at(maxDate));
            result.Post();
        };
        bool any = false;
        for (uint32_t r : statements.Order()) {
            const uint32_t nameId = textId(names, r);
            if (!any || groupKey[nameId] != group) {
                if (any) flush();
                minDate = kNone;
                maxDate = 0;
                group = groupKey[nameId];
                groupName = nameId;
                any = true;
            }
            const uint32_t d = textId(dates, r);
            if (minDate != kNone ? rank[d] < rank[minDate] : bool(belowNoMin[d])) minDate = d;
            if (rank[d] > rank[maxDate]) maxDate = d;
        }
        if (any) flush();
        results = {result.GetData()};
        return result.RecordCount();
    } catch (const TableError&) {
        results = {DataPacket(ColumnStore(result.ActiveFields()))};
        return 0;
    }
}

int GetDempyoNoIchiran(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results)
{
    const ClientTable& statements = ctx.tables.cdsMainKeisan;
    try {
        const std::vector<TextCondition> conds =
            readConditions(input, statements, {kShusai, kDate, kSeller});
        QString dateCond, sellerCond;
        for (const TextCondition& c : conds) {
            const QString& name = statements.ActiveFields()[c.field].name;
            if (name == kDate) dateCond = c.text;
            if (name == kSeller) sellerCond = c.text;
        }
        const std::vector<uint32_t> rows = matchingRows(statements, conds);

        // One entry per run of lines with the same number, compared trimmed.
        const ColumnStore& store = statements.Store();
        const Column& slipNo = store.column(fieldOf(store, kSlipNo));
        std::vector<uint32_t> kept;
        QString last;
        uint32_t lastId = UINT32_MAX;
        for (uint32_t r : rows) {
            const uint32_t id = textId(slipNo, r);
            if (id == lastId) continue;
            const QString trimmed = trimBlanks(slipNo.pool().at(id));
            lastId = id;
            if (trimmed == last) continue;
            kept.push_back(r);
            last = trimmed;
        }
        ColumnStore out = store.extract(kept);
        if (last != kNewSlip) {
            const uint32_t row = out.appendRow();
            setText(out, kDate, row, trimBlanks(dateCond));
            setText(out, kSeller, row, trimBlanks(sellerCond));
            setText(out, kSlipNo, row, kNewSlip);
        }
        const int count = int(out.rowCount());
        results = {DataPacket(std::move(out))};
        return count > 0 ? count : -1;
    } catch (const TableError&) {
        results = {emptyStatements(statements)};
        return -1;
    }
}

int GetUriageMeisai(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results)
{
    const ClientTable& statements = ctx.tables.cdsMainKeisan;
    try {
        const std::vector<TextCondition> conds =
            readConditions(input, statements, {kShusai, kDate, kSlipNo, kSeller});
        const bool unsaved = std::any_of(conds.begin(), conds.end(), [&](const TextCondition& c) {
            return statements.ActiveFields()[c.field].name == kSlipNo && c.text == kNewSlip;
        });
        const std::vector<uint32_t> rows =
            unsaved ? std::vector<uint32_t>{} : matchingRows(statements, conds);
        results = {DataPacket(statements.Store().extract(rows))};
        return rows.empty() ? -1 : int(rows.size());
    } catch (const TableError&) {
        results = {emptyStatements(statements)};
        return -1;
    }
}

int UpdateDempyo(OperationContext& ctx, const DataPacket& input, QList<DataPacket>& results)
{
    results.clear();
    ClientTable& statements = ctx.tables.cdsMainKeisan;
    ClientTable& numbering = ctx.tables.cdsMainSaiban;
    SlipNumbers& numbers = ctx.tables.slipNumbers;
    numbers.follow(statements);
    const QStringList keyNames = kLineKey.split(u';');

    enum class Kind { Update, Delete, Insert };
    struct Step
    {
        Kind kind;
        int preparedRecNo = 0;  // row of `prepared` holding the values to store
        QVariantList key;
    };

    // Every flagged row is first converted into `prepared`, a table of the statement
    // layout, so a value the statement table refuses stops the save before anything
    // has changed. Applying the prepared rows afterwards cannot fail.
    ClientTable work;
    work.SetData(input);
    ClientTable prepared(QStringLiteral("prepared"), statements.ActiveFields());
    prepared.CreateDataSet();
    std::vector<Step> steps;
    std::optional<QString> candidate;
    const QString stamp = dateTimeText(ctx.now);
    const auto keyOf = [&](bool trimmed) {
        QVariantList key;
        for (const QString& name : keyNames) {
            const QString v = work.FieldByName(name).AsString();
            key << (trimmed ? trimBlanks(v) : v);
        }
        return key;
    };
    const auto setField = [&](const QString& name, const QString& value) {
        prepared.FieldByName(name).SetAsString(value);
    };
    const auto clearFlags = [&] {
        for (const FieldName flag : {schema::work::UpdateKB, schema::work::DeleteKB,
                                     schema::work::InsertKB})
            prepared.FieldByName(flag).Clear();
        setField(schema::audit::SakujoFlag, QStringLiteral("0"));
    };

    for (work.First(); !work.Eof(); work.Next()) {
        if (FlagSet(work, schema::work::UpdateKB)) {
            CopyRow(work, prepared, false);
            prepared.Edit();
            clearFlags();
            prepared.Post();
            steps.push_back({Kind::Update, prepared.RecNo(), keyOf(false)});
        } else if (FlagSet(work, schema::work::DeleteKB)) {
            steps.push_back({Kind::Delete, 0, keyOf(true)});
        } else if (FlagSet(work, schema::work::InsertKB)) {
            CopyRow(work, prepared, false);
            prepared.Edit();
            if (trimBlanks(work.FieldByName(kSlipNo).AsString()) == kNewSlip) {
                if (!candidate) candidate = numbers.next();
                setField(kSlipNo, *candidate);
            }
            setField(schema::audit::KoshinNichiji, stamp);
            setField(schema::audit::KoshinTantoCD, ctx.op.userCd);
            setField(schema::audit::KoshinPcNM, ctx.op.pcName);
            clearFlags();
            prepared.Post();
            steps.push_back({Kind::Insert, prepared.RecNo(), {}});
        }
    }

    // Looked up before the first change, so a numbering table without the field
    // refuses the save as a whole.
    const Field numberField =
        candidate ? numbering.FieldByName(schema::saiban::Bango) : Field();

    const Field slipNo = statements.FieldByName(kSlipNo);
    for (const Step& step : steps) {
        switch (step.kind) {
        case Kind::Update:
            if (statements.Locate(kLineKey, step.key)) {
                numbers.removed(slipNo.AsString());
                prepared.SetRecNo(step.preparedRecNo);
                CopyRow(prepared, statements, true);
                numbers.added(slipNo.AsString());
            }
            break;
        case Kind::Delete:
            if (statements.Locate(kLineKey, step.key)) {
                numbers.removed(slipNo.AsString());
                statements.Delete();
            }
            break;
        case Kind::Insert:
            prepared.SetRecNo(step.preparedRecNo);
            CopyRow(prepared, statements, false);
            numbers.added(slipNo.AsString());
            break;
        }
    }
    numbers.caughtUp(statements);
    if (candidate) {
        numbering.Edit();  // appends when the table is empty
        numberField.SetAsString(*candidate);
        numbering.Post();
    }
    return 0;
}

}  // namespace krb::ops

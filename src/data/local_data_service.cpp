/*
 * Maps each (program ID, operation code) pair to an in-program operation through the fixed table
 * kEntries and turns every failure into one error row. call finds the entry and builds an
 * OperationContext stamped once with the clock's time. For an entry that changes tables, call
 * opens a ChangeRecording over the six file tables before running the operation. A change set
 * reaches the sink before the recording is kept, while an error result or an exception rolls the
 * recording back. changesTables and knows read the same table, so an entry added to kEntries is
 * served by call and reported by both.
 */
#include "data/local_data_service.h"

#include "data/change_recording.h"
#include "data/client_table.h"
#include "data/currency.h"
#include "data/main_tables.h"
#include "data/master_ops.h"
#include "data/requests.h"
#include "data/schema.h"
#include "data/slip_store.h"
#include "data/statement_queries.h"
#include "data/table_store.h"

#include <optional>

namespace krb {

namespace {

// One row of kEntries: the request pair, the function that answers it, and whether call wraps it
// in a change recording.
struct Entry
{
    Request request;
    Operation operation;
    bool changesTables;
};

namespace r = requests;

// Every request the program knows.
constexpr Entry kEntries[] = {
    {r::GetKaiinMaster, ops::GetKaiinMaster, false},
    {r::FindKaiin, ops::FindKaiin, false},
    {r::FindOrAddKaiin, ops::FindOrAddKaiin, true},
    {r::UpdateKaiin, ops::UpdateKaiin, true},
    {r::GetTantoMaster, ops::GetTantoMaster, false},
    {r::UpdateTanto, ops::UpdateTanto, true},
    {r::FindSyohin, ops::FindSyohin, false},
    {r::UpdateSyohin, ops::UpdateSyohin, true},
    {r::GetZeiritsuMaster, ops::GetZeiritsuMaster, false},
    {r::UpdateZeiritsu, ops::UpdateZeiritsu, true},
    {r::GetZeiritsuInUse, ops::GetZeiritsuInUse, false},
    {r::GetShusaiIchiran, ops::GetShusaiIchiran, false},
    {r::GetDempyoNoIchiran, ops::GetDempyoNoIchiran, false},
    {r::GetUriageMeisai, ops::GetUriageMeisai, false},
    {r::UpdateDempyo, ops::UpdateDempyo, true},
    {r::GetDempyoIchiran, ops::GetDempyoIchiran, false},
    {r::GetKaiinIchiran, ops::GetKaiinIchiran, false},
    {r::GetDempyoMeisai, ops::GetDempyoMeisai, false},
    {r::GetKeisanSyoMeisai, ops::GetKeisanSyoMeisai, false},
    {r::GetKeisanSyoMeisaiForList, ops::GetKeisanSyoMeisai, false},
    {r::GetNichiSyukei, ops::GetNichiSyukei, false},
    {r::GetKikanSyukei, ops::GetKikanSyukei, false},
    {r::ClearKaiin, ops::ClearKaiin, true},
    {r::ClearTanto, ops::ClearTanto, true},
    {r::ClearSyohin, ops::ClearSyohin, true},
    {r::ClearZeiritsu, ops::ClearZeiritsu, true},
    {r::ClearKeisansyo, ops::ClearKeisansyo, true},
    {r::ClearSaiban, ops::ClearSaiban, true},
};

// Searches kEntries in order and gives nullptr for an unknown pair, which call reports as
// SYS00001. Two pairs may share one operation: both statement-line requests run
// GetKeisanSyoMeisai.
const Entry* find(const QString& programId, const QString& code)
{
    for (const Entry& e : kEntries)
        if (programId == e.request.programId && code == e.request.code) return &e;
    return nullptr;
}

}  // namespace

// Builds a one-row table in the error layout and returns its packet; call uses it for unknown
// requests and for every caught failure.
DataPacket errorPacket(const QString& code, const QString& message)
{
    ClientTable t(QStringLiteral("cdsError"), layouts::errors().fields);
    t.CreateDataSet();
    t.Append();
    t.FieldByName(schema::errors::ErrorCD).SetAsString(code);
    t.FieldByName(schema::errors::ErrorMsg).SetAsString(message);
    t.Post();
    return t.GetData();
}

LocalDataService::LocalDataService(MainTables& tables)
    : m_tables(tables), m_clock([] { return QDateTime::currentDateTime(); })
{
}

// False for an unknown pair as well as for a read-only one.
bool LocalDataService::changesTables(const QString& programId, const QString& operationCode)
{
    const Entry* e = find(programId, operationCode);
    return e && e->changesTables;
}

bool LocalDataService::knows(const QString& programId, const QString& operationCode)
{
    return find(programId, operationCode) != nullptr;
}

int LocalDataService::call(const QString& programId, const QString& operationCode,
                           const DataPacket& input, QList<DataPacket>& results,
                           DataPacket& errors)
{
    // Cleared first so a packet the caller reuses holds no rows from an earlier request when this
    // one succeeds.
    errors = DataPacket();
    const Entry* e = find(programId, operationCode);
    if (!e) {
        errors = errorPacket(QStringLiteral("SYS00001"),
                             QStringLiteral("未定義の処理要求です（%1 %2）。")
                                 .arg(programId, operationCode));
        return service::kErrors;
    }
    OperationContext ctx{m_tables, m_operator, m_clock()};
    // The clock has second resolution in the stored stamps.
    ctx.now = ctx.now.addMSecs(-ctx.now.time().msec());
    std::optional<ChangeRecording> recording;
    // Read-only entries get no recording and return straight after the operation.
    if (e->changesTables) recording.emplace(m_tables.fileTables());
    try {
        const int result = e->operation(ctx, input, results);
        if (!recording) return result;
        // An operation may have changed rows before answering with error rows, for instance
        // applyMarkedList refusing an insert halfway; rollBack restores them.
        if (result == service::kErrors) {
            recording->rollBack();
            return result;
        }
        // If commit throws, keep is skipped and the handlers below roll back, so the tables never
        // hold a change the sink did not take.
        const ChangeSet changes = recording->take();
        if (m_sink && !changes.isEmpty()) m_sink->commit(changes);
        recording->keep();
        return result;
    } catch (const StoreError& err) {
        errors = errorPacket(err.code(), err.message());
    } catch (const CurrencyOverflow&) {
        errors = errorPacket(QStringLiteral("SYS00003"), CurrencyOverflow::message());
    } catch (const TableError& err) {
        errors = errorPacket(QStringLiteral("SYS00002"), err.message());
    } catch (const std::exception& err) {
        errors = errorPacket(QStringLiteral("SYS00002"), QString::fromLocal8Bit(err.what()));
    }
    // Reached only after a handler; undoes whatever the operation changed before the throw.
    if (recording) recording->rollBack();
    return service::kErrors;
}

}  // namespace krb

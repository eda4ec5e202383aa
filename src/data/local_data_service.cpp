#include "data/local_data_service.h"

#include "data/change_recording.h"
#include "data/client_table.h"
#include "data/currency.h"
#include "data/main_tables.h"
#include "data/master_ops.h"
#include "data/slip_store.h"
#include "data/statement_queries.h"

#include <optional>

namespace krb {

namespace {

struct Entry
{
    const char* programId;
    const char* code;
    Operation operation;
    bool changesTables;
};

// Every request the program knows.
constexpr Entry kEntries[] = {
    {"GTN1100", "0100", ops::GetKaiinMaster, false},
    {"GTN1100", "0110", ops::FindKaiin, false},
    {"GTN1100", "0120", ops::FindOrAddKaiin, true},
    {"GTN1100", "0200", ops::UpdateKaiin, true},
    {"GTN1200", "0100", ops::GetTantoMaster, false},
    {"GTN1200", "0200", ops::UpdateTanto, true},
    {"GTN1300", "0110", ops::FindSyohin, false},
    {"GTN1300", "0200", ops::UpdateSyohin, true},
    {"GTN1400", "0100", ops::GetZeiritsuMaster, false},
    {"GTN1400", "0200", ops::UpdateZeiritsu, true},
    {"GTN1400", "0800", ops::GetZeiritsuInUse, false},
    {"GTN1000", "0110", ops::GetShusaiIchiran, false},
    {"GTN1000", "0090", ops::GetDempyoNoIchiran, false},
    {"GTN1000", "0100", ops::GetUriageMeisai, false},
    {"GTN1000", "0200", ops::UpdateDempyo, true},
    {"GTN1000", "1500", ops::GetDempyoIchiran, false},
    {"GTN1000", "1501", ops::GetKaiinIchiran, false},
    {"GTN1000", "1510", ops::GetDempyoMeisai, false},
    {"GTN1000", "1520", ops::GetKeisanSyoMeisai, false},
    {"GTN1000", "0120", ops::GetKeisanSyoMeisai, false},
    {"GTN1000", "1530", ops::GetNichiSyukei, false},
    {"GTN1000", "1540", ops::GetKikanSyukei, false},
    {"GTN1900", "1910", ops::ClearKaiin, true},
    {"GTN1900", "1920", ops::ClearTanto, true},
    {"GTN1900", "1930", ops::ClearSyohin, true},
    {"GTN1900", "1940", ops::ClearZeiritsu, true},
    {"GTN1900", "1950", ops::ClearKeisansyo, true},
    {"GTN1900", "1980", ops::ClearSaiban, true},
};

const Entry* find(const QString& programId, const QString& code)
{
    for (const Entry& e : kEntries)
        if (programId == QLatin1String(e.programId) && code == QLatin1String(e.code)) return &e;
    return nullptr;
}

}  // namespace

DataPacket errorPacket(const QString& code, const QString& message)
{
    ClientTable t(QStringLiteral("cdsError"), layouts::errors().fields);
    t.CreateDataSet();
    t.Append();
    t.FieldByName(QStringLiteral("ERRORCD")).SetAsString(code);
    t.FieldByName(QStringLiteral("ERRORMSG")).SetAsString(message);
    t.Post();
    return t.GetData();
}

LocalDataService::LocalDataService(MainTables& tables)
    : m_tables(tables), m_clock([] { return QDateTime::currentDateTime(); })
{
}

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
    if (e->changesTables) recording.emplace(m_tables.fileTables());
    try {
        const int result = e->operation(ctx, input, results);
        if (!recording) return result;
        if (result == service::kErrors) {
            recording->rollBack();
            return result;
        }
        const ChangeSet changes = recording->take();
        if (m_sink && !changes.isEmpty()) m_sink->commit(changes);
        recording->keep();
        return result;
    } catch (const CurrencyOverflow&) {
        errors = errorPacket(QStringLiteral("SYS00003"), CurrencyOverflow::message());
    } catch (const TableError& err) {
        errors = errorPacket(QStringLiteral("SYS00002"), err.message());
    } catch (const std::exception& err) {
        errors = errorPacket(QStringLiteral("SYS00002"), QString::fromLocal8Bit(err.what()));
    }
    if (recording) recording->rollBack();
    return service::kErrors;
}

}  // namespace krb
